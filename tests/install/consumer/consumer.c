/* A host as a user of the installed package writes it: C only (C99 will
 * do), the helper's interface, the engine found beside the helper. It has
 * types of its own named as a program of this domain names them (Beatmap,
 * Slider, HitObject): the helper's names are all prefixed, so they do not
 * clash. Prints one line per file. */
#include <stdio.h>
#include <stdlib.h>

#include "zembra_host.h"

typedef struct HitObject {
    double time;
    int is_slider;
} HitObject;

typedef struct Slider {
    HitObject head;
    unsigned points;
} Slider;

typedef struct Beatmap {
    const char* title;
    int title_size;
    unsigned long long hit_objects, sliders, timing_points;
    unsigned rejected_lines;
} Beatmap;

static Beatmap own_beatmap(const ZembraBeatmap* map) {
    Beatmap own;
    own.title = map->Title.data;
    own.title_size = (int)map->Title.size;
    own.hit_objects = map->HitObjects.count;
    own.sliders = map->Sliders.count;
    own.timing_points = map->TimingPoints.count;
    own.rejected_lines = map->RejectedLines;
    return own;
}

/* The first slider, with its head from the hit object that points at it. */
static Slider own_first_slider(const ZembraBeatmap* map) {
    Slider slider = {{0.0, 0}, 0};
    uint64_t i;
    for (i = 0; i < map->HitObjects.count && map->Sliders.count > 0; ++i) {
        if (map->HitObjects.items[i].SliderIndex == 0) {
            slider.head.time = map->HitObjects.items[i].Time;
            slider.head.is_slider = 1;
            slider.points = map->Sliders.items[0].PointCount;
            break;
        }
    }
    return slider;
}

int main(int argc, char** argv) {
    char error[ZEMBRA_ERROR_SIZE];
    ZembraEngine* engine = NULL;
    int status = 0;
    int i;
    if (zembra_engine_load(NULL, &engine, error, sizeof error) != ZEMBRA_OK) {
        fprintf(stderr, "consumer: %s\n", error);
        return 1;
    }
    for (i = 1; i < argc; ++i) {
        ZembraResult* result = NULL;
        Beatmap map;
        Slider first;
        if (zembra_parse_file(engine, argv[i], ZEMBRA_ALL_SECTIONS, &result, error, sizeof error) != ZEMBRA_OK) {
            fprintf(stderr, "consumer: %s\n", error);
            status = 1;
            continue;
        }
        map = own_beatmap(zembra_result_beatmap(result));
        first = own_first_slider(zembra_result_beatmap(result));
        if (map.sliders > 0 && (!first.head.is_slider || first.points == 0)) {
            fprintf(stderr, "consumer: %s: the first slider has no head or no points\n", argv[i]);
            status = 1;
        }
        printf("%.*s: %llu hit objects, %llu sliders, %llu timing points, %u rejected lines\n", map.title_size,
               map.title, map.hit_objects, map.sliders, map.timing_points, map.rejected_lines);
        zembra_result_free(result);
    }
    zembra_engine_unload(engine);
    return status;
}
