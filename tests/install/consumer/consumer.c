/* A host as a user of the installed package writes it: C only, the helper's
 * interface, the engine found beside the helper. Prints one line per file. */
#include <stdio.h>
#include <stdlib.h>

#include "zembra_host.h"

int main(int argc, char** argv) {
    char error[512];
    ZembraEngine* engine = NULL;
    int status = 0;
    int i;
    if (zembra_engine_load(NULL, &engine, error, sizeof error) != ZEMBRA_OK) {
        fprintf(stderr, "consumer: %s\n", error);
        return 1;
    }
    for (i = 1; i < argc; ++i) {
        ZembraResult* result = NULL;
        const ZembraBeatmap* map;
        if (zembra_parse_file(engine, argv[i], ZEMBRA_ALL_SECTIONS, &result, error, sizeof error) != ZEMBRA_OK) {
            fprintf(stderr, "consumer: %s\n", error);
            status = 1;
            continue;
        }
        map = zembra_result_beatmap(result);
        printf("%.*s: %llu hit objects, %llu sliders, %llu timing points, %u rejected lines\n",
               (int)map->Title.size, map->Title.data, (unsigned long long)map->HitObjects.count,
               (unsigned long long)map->Sliders.count, (unsigned long long)map->TimingPoints.count,
               map->RejectedLines);
        zembra_result_free(result);
    }
    zembra_engine_unload(engine);
    return status;
}
