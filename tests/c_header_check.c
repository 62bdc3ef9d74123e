/* The public headers as a C host sees them: they must compile cleanly, as
 * C11 with the layout pins (static assertions) and as C99 without them, and
 * the records must be usable. */
#include <stdio.h>

#include "zembra_engine.h"
#include "zembra_host.h"

int main(void) {
    ZembraBeatmap map = {0};
    ZembraPathPoint points[2];
    map.PathPoints.items = points;
    map.PathPoints.count = 2;
    ZembraCapacities capacities = {0};
    if (sizeof map != 560 || map.PathPoints.items != points || sizeof capacities != 64) {
        fprintf(stderr, "Beatmap layout differs in C\n");
        return 1;
    }
    return 0;
}
