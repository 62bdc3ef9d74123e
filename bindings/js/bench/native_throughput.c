/* The native side of throughput.mjs: the same files, held in memory, parsed
 * through the host helper (zembra_parse_bytes: sizing, defaults, a copy of
 * the input, the parse; then zembra_result_free), round after round; the
 * best round is reported in MB/s over the files' bytes, by the clock and by
 * the process's processor time. This is the work a parse() of the
 * JavaScript package does, less the result object.
 *
 *   cc -O2 -Iinclude bindings/js/bench/native_throughput.c -Lbuild -lzembra_host \
 *      -Wl,-rpath,"$PWD/build" -o build/native_throughput
 *   build/native_throughput build/libzembra_engine_baseline.so FILE... [--rounds N] [--min-time SEC]
 */
#define _POSIX_C_SOURCE 199309L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "zembra_host.h"

static double seconds(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: native_throughput LIBRARY FILE... [--rounds N] [--min-time SEC]\n");
        return 2;
    }
    int rounds = 7;
    double min_time = 0.5;
    char** data = calloc((size_t)argc, sizeof *data);
    uint64_t* sizes = calloc((size_t)argc, sizeof *sizes);
    int files = 0;
    double bytes = 0;
    char error[1024];
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--min-time") == 0 && i + 1 < argc) {
            min_time = atof(argv[++i]);
        } else if (zembra_read_file(argv[i], &data[files], &sizes[files], error, sizeof error) != ZEMBRA_OK) {
            fprintf(stderr, "native_throughput: %s\n", error);
            return 1;
        } else {
            bytes += (double)sizes[files++];
        }
    }
    ZembraEngine* engine = NULL;
    if (rounds < 1 || files == 0 || zembra_engine_load(argv[1], &engine, error, sizeof error) != ZEMBRA_OK) {
        fprintf(stderr, "native_throughput: %s\n", files == 0 || rounds < 1 ? "no files or no rounds" : error);
        return rounds < 1 || files == 0 ? 2 : 1;
    }
    double best = 1e300;
    double best_cpu = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const double start = seconds(CLOCK_MONOTONIC);
        const double start_cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
        double elapsed = 0;
        int passes = 0;
        do {
            for (int f = 0; f < files; ++f) {
                ZembraResult* result = NULL;
                if (zembra_parse_bytes(engine, data[f], sizes[f], ZEMBRA_ALL_SECTIONS, &result, error, sizeof error) !=
                    ZEMBRA_OK) {
                    fprintf(stderr, "native_throughput: %s\n", error);
                    return 1;
                }
                zembra_result_free(result);
            }
            ++passes;
            elapsed = seconds(CLOCK_MONOTONIC) - start;
        } while (elapsed < min_time);
        if (elapsed / passes < best) best = elapsed / passes;
        const double cpu = (seconds(CLOCK_PROCESS_CPUTIME_ID) - start_cpu) / passes;
        if (cpu < best_cpu) best_cpu = cpu;
    }
    printf("files %d, %.2f MB; best of %d rounds\n", files, bytes / 1e6, rounds);
    printf("zembra_parse_bytes and free (%s): %.1f MB/s (processor time: %.1f MB/s)\n", zembra_engine_variant(engine),
           bytes / best / 1e6, bytes / best_cpu / 1e6);
    zembra_engine_unload(engine);
    return 0;
}
