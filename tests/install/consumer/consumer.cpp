// The same host in C++ through zembra_host.hpp, built with the compiler's
// default language level (C++17 for GCC 12), with types of its own named
// Beatmap, Slider and HitObject at global scope beside namespace zembra.
#include <cstdio>
#include <string>
#include <vector>

#include "zembra_host.hpp"

// Loads the engine once, parses each path given on the command line and copies the result into
// structs that own their data, then prints a summary from the copy. A file that fails is reported
// and sets the exit status to 1 while the loop goes on; a failed load ends the run.
struct HitObject {
    double time;
    bool is_slider;
};

struct Slider {
    HitObject head;
    std::size_t points;
};

struct Beatmap {
    std::string title;
    std::vector<HitObject> hit_objects;
    std::vector<Slider> sliders;
    std::size_t timing_points;
    unsigned rejected_lines;
};

Beatmap own_beatmap(const zembra::Result& result) {
    Beatmap own{std::string(zembra::text(result->Title)), {}, {}, result.timing_points().size(),
                result->RejectedLines};
    for (const zembra::HitObject& o : result.hit_objects()) {
        own.hit_objects.push_back(HitObject{o.Time, o.SliderIndex >= 0});
        // A negative SliderIndex means the object is no slider, so the cast to size_t waits for
        // this test; -1 would become a huge subscript.
        if (o.SliderIndex >= 0) {
            const zembra::Slider& s = result.sliders()[static_cast<std::size_t>(o.SliderIndex)];
            own.sliders.push_back(Slider{own.hit_objects.back(), result.points_of(s).size()});
        }
    }
    return own;
}

int main(int argc, char** argv) {
    int status = 0;
    try {
        const zembra::Engine engine = zembra::Engine::load();
        for (int i = 1; i < argc; ++i) {
            try {
                // The temporary result lives until this statement ends, which suffices because the
                // title, objects and point counts are copied out of it.
                const Beatmap map = own_beatmap(engine.parse_file(argv[i]));
                std::printf("%s: %zu hit objects, %zu sliders, %zu timing points, %u rejected lines\n",
                            map.title.c_str(), map.hit_objects.size(), map.sliders.size(), map.timing_points,
                            map.rejected_lines);
            } catch (const zembra::Error& e) {
                std::fprintf(stderr, "consumer: %s\n", e.what());
                status = 1;
            }
        }
    } catch (const zembra::Error& e) {
        std::fprintf(stderr, "consumer: %s\n", e.what());
        return 1;
    }
    return status;
}
