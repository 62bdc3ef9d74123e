/* The public header as a C11 host sees it: it must compile cleanly (its
 * layout pins are static assertions) and the records must be usable. */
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
