// The helper's C interface and its C++ layer: the choice of library by
// processor, loading and its errors (the processor check through its test
// seam), parsing files and byte
// ranges into owned results, defaults and section names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "zembra_host.hpp"

namespace {

// Exercises the helper's loading, parsing and defaults through both the C functions and
// zembra::Engine. The loading tests are steered by two environment variables: ZEMBRA_LIBRARY names
// the library for a load without a path, and ZEMBRA_ASSUME_NO_AVX2 makes the processor check
// answer no. ScopedEnv sets them through set_env and puts the previous state back, so that one
// test does not decide the outcome of the next. The environment belongs to the whole process, so
// such a scope must not overlap with threads that read it. The parsing tests load an engine by
// explicit path and inspect the owned results.
void set_env(const char* name, const char* value) {
#if defined(_WIN32)
    // On Windows an empty value removes the variable, so null and an empty string have the same
    // effect here, unlike in the other branch.
    _putenv_s(name, value ? value : "");
#else
    if (value) {
        // The last argument asks for overwriting; with 0 a variable that is already set would keep
        // its old value and nested scopes would do nothing.
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // A null value removes the variable for the scope, which shields a test from whatever the
    // surrounding shell has set.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // Copied before set_env runs, because the pointer from getenv may no longer be valid once
        // the environment changes.
        if (had_) old_ = old;
        set_env(name, value);
    }
    // Scopes on the same variable unwind in reverse order of construction, so each one restores
    // the value that the scope around it had set.
    ~ScopedEnv() { set_env(name_, had_ ? old_.c_str() : nullptr); }

private:
    // Kept as a pointer, not copied, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Tells a variable that was unset from one that was set but empty, which old_ alone cannot do.
    bool had_ = false;
    std::string old_;
};

// Binary mode keeps the line ends as they are on disk, which matters because the result's input is
// compared with these bytes. A file that cannot be opened gives an empty string, not an error.
std::string example_bytes() {
    std::ifstream in(ZEMBRA_SOURCE_DIR "/examples/example_map.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HostLoading, LoadsEitherLibraryAndReportsItsPathAndVariant) {
    const struct {
        const char* path;
        const char* variant;
    } cases[] = {{ZEMBRA_ENGINE_PATH, "avx2"}, {ZEMBRA_BASELINE_ENGINE_PATH, "baseline"}};
    for (const auto& c : cases) {
        const zembra::Engine engine = zembra::Engine::load(c.path);
        EXPECT_EQ(engine.path(), c.path);
        EXPECT_EQ(engine.variant(), c.variant) << c.path;
        ASSERT_NE(engine.interface_record(), nullptr);
        EXPECT_EQ(engine.interface_record()->version, 1u);
    }
    // Without an engine the variant is an empty string, not a null pointer, so it can be printed
    // or compared directly.
    EXPECT_STREQ(zembra_engine_variant(nullptr), "");
}

// The buffer starts uninitialised, so the call has to write a terminator even when it refuses the
// variant: for "scalar" the length is 0 and the path reads as empty. The returned length leaves
// out the terminator.
std::string variant_path(const char* variant) {
    char path[4096];
    const size_t n = zembra_variant_library_path(variant, path, sizeof path);
    EXPECT_EQ(n, std::strlen(path));
    return path;
}

// The library a default load picks: by processor, beside the helper; the
// environment variable and an explicit path come first.
TEST(HostLoading, ChoosesTheLibraryBesideTheHelperByProcessor) {
    // A value left over from outside would win over the choice by processor and spoil the default
    // loads below.
    ScopedEnv unset("ZEMBRA_LIBRARY", nullptr);
    const std::string avx2 = variant_path("avx2");
    const std::string baseline = variant_path("baseline");
    EXPECT_NE(avx2.find("zembra_engine_avx2"), std::string::npos) << avx2;
    EXPECT_NE(baseline.find("zembra_engine_baseline"), std::string::npos) << baseline;
    EXPECT_EQ(variant_path("scalar"), "");
    EXPECT_EQ(variant_path(nullptr), "");
    EXPECT_EQ(zembra::Engine::library_path("baseline"), baseline);
    // The C++ layer throws for an unknown variant where the C function only gives an empty path.
    EXPECT_THROW(zembra::Engine::library_path("sse2"), zembra::Error);

    // The first row removes the seam and relies on a machine with AVX2; the second claims there is
    // none, which moves the default from avx2 to baseline.
    const struct {
        const char* assume_no_avx2;
        const std::string& chosen;
        const char* variant;
    } cases[] = {{nullptr, avx2, "avx2"}, {"1", baseline, "baseline"}};
    for (const auto& c : cases) {
        ScopedEnv seam("ZEMBRA_ASSUME_NO_AVX2", c.assume_no_avx2);
        char path[4096];
        zembra_default_library_path(path, sizeof path);
        EXPECT_EQ(path, c.chosen);
        const zembra::Engine chosen = zembra::Engine::load();
        EXPECT_EQ(chosen.path(), c.chosen);
        EXPECT_EQ(chosen.variant(), c.variant);
        EXPECT_EQ(zembra::Engine::load(ZEMBRA_BASELINE_ENGINE_PATH).variant(), "baseline");
        // Declared only here so that the default load above still sees the variable unset. It ends
        // with the round, and the next round starts without it.
        ScopedEnv env("ZEMBRA_LIBRARY", ZEMBRA_BASELINE_ENGINE_PATH);
        EXPECT_EQ(zembra::Engine::load().path(), ZEMBRA_BASELINE_ENGINE_PATH);
    }
    ScopedEnv env("ZEMBRA_LIBRARY", ZEMBRA_ENGINE_PATH);
    EXPECT_EQ(zembra::Engine::load().path(), ZEMBRA_ENGINE_PATH);
}

struct LoadFailure {
    const char* why;
    std::string path;
    ZembraStatus status;
    const char* message_part;
};

// The three cases fail at different points: nothing to open, a file that is no library, and a real
// library that lacks the engine's export. For the last one the message has to name the missing
// symbol.
TEST(HostLoading, FailuresAreStatusesWithAMessage) {
    const LoadFailure cases[] = {
        {"no such file", std::string(ZEMBRA_BINARY_DIR) + "/no-such-library.so", ZEMBRA_ERROR_LOAD, "cannot load"},
        {"not a library", ZEMBRA_SOURCE_DIR "/examples/example_map.txt", ZEMBRA_ERROR_LOAD, "cannot load"},
        {"a library without the export", ZEMBRA_HOST_LIBRARY_PATH, ZEMBRA_ERROR_LOAD, "zembra_engine_v2"},
    };
    for (const LoadFailure& c : cases) {
        // Starts as a non-null value, its own address, so that the null check below proves the
        // failed load cleared it.
        ZembraEngine* engine = reinterpret_cast<ZembraEngine*>(&engine);
        char message[512] = "unset";
        EXPECT_EQ(zembra_engine_load(c.path.c_str(), &engine, message, sizeof message), c.status) << c.why;
        EXPECT_EQ(engine, nullptr) << c.why;
        EXPECT_NE(std::string(message).find(c.message_part), std::string::npos) << c.why << ": " << message;
    }
}

// Any library but the baseline one is taken to need AVX2, whoever names it.
TEST(HostLoading, AProcessorWithoutAvx2GetsAPlainErrorForAnyOtherLibrary) {
    ScopedEnv seam("ZEMBRA_ASSUME_NO_AVX2", "1");
    EXPECT_EQ(zembra_cpu_supports_avx2(), 0);
    ZembraEngine* engine = nullptr;
    char message[1024] = "";
    EXPECT_EQ(zembra_engine_load(ZEMBRA_ENGINE_PATH, &engine, message, sizeof message), ZEMBRA_ERROR_CPU);
    EXPECT_EQ(engine, nullptr);
    EXPECT_NE(std::string(message).find("AVX2"), std::string::npos) << message;
    // The message has to point to the library that would work, besides naming the missing feature.
    EXPECT_NE(std::string(message).find("zembra_engine_baseline"), std::string::npos) << message;
    try {
        zembra::Engine::load(ZEMBRA_ENGINE_PATH);
        ADD_FAILURE() << "loaded without AVX2";
    } catch (const zembra::Error& e) {
        EXPECT_EQ(e.status(), ZEMBRA_ERROR_CPU);
    }
    {
        ScopedEnv env("ZEMBRA_LIBRARY", ZEMBRA_ENGINE_PATH);
        // With a null path the library comes from ZEMBRA_LIBRARY, and that route passes through
        // the same processor check as an explicit path.
        EXPECT_EQ(zembra_engine_load(nullptr, &engine, message, sizeof message), ZEMBRA_ERROR_CPU);
    }
    // Not a library at all, and named like none of ours: the processor
    // check answers before the loader is asked.
    EXPECT_EQ(zembra_engine_load(ZEMBRA_SOURCE_DIR "/examples/example_map.txt", &engine, message, sizeof message),
              ZEMBRA_ERROR_CPU);
}

// The rule by which the helper tells a library that runs without AVX2: the
// baseline library's file name, whatever directory it is in. Without AVX2 a
// missing baseline library is a load error (the processor check let it
// pass), any other name a processor error.
TEST(HostLoading, OnlyTheBaselineLibrarysFileNameRunsWithoutAvx2) {
    ScopedEnv seam("ZEMBRA_ASSUME_NO_AVX2", "1");
    const std::string dir = std::string(ZEMBRA_BINARY_DIR) + "/no-such-dir/";
    // Nothing in these paths can be loaded, so the status alone shows how the name was judged.
    // Only the last path component counts: a directory named like the baseline library does not
    // help an avx2 file inside it. Letter case is ignored on Windows and matters elsewhere, and a
    // name that merely starts like the baseline one is not enough.
    const struct {
        std::string path;
        ZembraStatus status;
    } cases[] = {
#if defined(_WIN32)
        {dir + "zembra_engine_baseline.dll", ZEMBRA_ERROR_LOAD},
        {"C:\\zembra\\Zembra_Engine_Baseline.DLL", ZEMBRA_ERROR_LOAD},
        {dir + "zembra_engine_avx2.dll", ZEMBRA_ERROR_CPU},
        {dir + "zembra_engine_baseline.dll\\zembra_engine_avx2.dll", ZEMBRA_ERROR_CPU},
#else
        {dir + "libzembra_engine_baseline.so.0", ZEMBRA_ERROR_LOAD},
        {dir + "libzembra_engine_baseline.so.0.2.0", ZEMBRA_ERROR_LOAD},
        {dir + "libzembra_engine_baseline.so", ZEMBRA_ERROR_LOAD},
        {dir + "LIBZEMBRA_ENGINE_BASELINE.so.0", ZEMBRA_ERROR_CPU},
        {dir + "libzembra_engine_avx2.so.0", ZEMBRA_ERROR_CPU},
        {dir + "libzembra_engine_baseline.so.0/libzembra_engine_avx2.so.0", ZEMBRA_ERROR_CPU},
#endif
        {dir + "zembra_engine_baseline", ZEMBRA_ERROR_CPU},
        {dir + "libzembra_engine_baseline_copy.so", ZEMBRA_ERROR_CPU},
        {dir + "engine.so", ZEMBRA_ERROR_CPU},
    };
    for (const auto& c : cases) {
        ZembraEngine* engine = nullptr;
        char message[1024] = "";
        EXPECT_EQ(zembra_engine_load(c.path.c_str(), &engine, message, sizeof message), c.status)
            << c.path << ": " << message;
    }
}

TEST(HostLoading, ThisMachineRunsTheAvx2Library) {
    // Clears the seam, since a value set outside the test would make the processor check answer no
    // on any machine.
    ScopedEnv seam("ZEMBRA_ASSUME_NO_AVX2", nullptr);
    EXPECT_EQ(zembra_cpu_supports_avx2(), 1) << "the test machines have AVX2";
}

TEST(HostParsing, FileAndBytesGiveTheSameResult) {
    const zembra::Engine engine = zembra::Engine::load(ZEMBRA_ENGINE_PATH);
    const zembra::Result from_file = engine.parse_file(ZEMBRA_SOURCE_DIR "/examples/example_map.txt");
    std::string bytes = example_bytes();
    const zembra::Result from_bytes = engine.parse_bytes(bytes);
    // The result owns a copy: the caller's buffer may change or go.
    bytes.assign(bytes.size(), 'x');
    for (const zembra::Result* r : {&from_file, &from_bytes}) {
        EXPECT_EQ(zembra::text((*r)->Title), "Morning Walk");
        EXPECT_EQ(r->hit_objects().size(), 9u);
        EXPECT_EQ(r->sliders().size(), 3u);
        EXPECT_EQ((*r)->RejectedLines, 0u);
        // Compared with a fresh read of the file, because the local buffer holds only x characters
        // by now.
        EXPECT_EQ(r->input(), example_bytes());
    }
    const zembra::Slider& first = from_file.sliders()[0];
    EXPECT_EQ(from_file.points_of(first).size(), first.PointCount);
    // Comparing addresses shows that points_of returns a window into path_points, starting at
    // FirstPoint and PointCount long, and not a copy. It is therefore usable only as long as the
    // result lives.
    EXPECT_EQ(from_file.points_of(first).data(), from_file.path_points().data() + first.FirstPoint);
}

TEST(HostParsing, SectionsLimitWhatIsReadAndWhatIsSized) {
    const zembra::Engine engine = zembra::Engine::load(ZEMBRA_ENGINE_PATH);
    const zembra::Result r = engine.parse_file(ZEMBRA_SOURCE_DIR "/examples/example_map.txt",
                                               zembra::sections("Metadata,TimingPoints"));
    EXPECT_EQ(zembra::text(r->Title), "Morning Walk");
    EXPECT_EQ(r.timing_points().size(), 4u);
    EXPECT_EQ(r.hit_objects().size(), 0u);
    // The mask also reaches the sizing step: a section that was not asked for gets no room at all,
    // not just an empty list.
    EXPECT_EQ(r.capacities().HitObjects, 0u);
    EXPECT_EQ(r->FormatVersion, 14);
}

TEST(HostParsing, FileErrors) {
    const zembra::Engine engine = zembra::Engine::load(ZEMBRA_ENGINE_PATH);
    ZembraResult* result = nullptr;
    char message[512] = "";
    // A null engine is refused as a bad argument, so the file name "x" never has to exist.
    EXPECT_EQ(zembra_parse_file(nullptr, "x", ZEMBRA_ALL_SECTIONS, &result, message, sizeof message),
              ZEMBRA_ERROR_ARGUMENT);
    try {
        engine.parse_file(std::string(ZEMBRA_BINARY_DIR) + "/no-such-map.txt");
        ADD_FAILURE() << "parsed a missing file";
    } catch (const zembra::Error& e) {
        EXPECT_EQ(e.status(), ZEMBRA_ERROR_IO);
        EXPECT_NE(std::string(e.what()).find("no-such-map.txt"), std::string::npos) << e.what();
    }
    try {
        // Shares its status with a missing file, so callers handle both in one place.
        engine.parse_file(ZEMBRA_SOURCE_DIR "/examples");  // a directory
        ADD_FAILURE() << "parsed a directory";
    } catch (const zembra::Error& e) {
        EXPECT_EQ(e.status(), ZEMBRA_ERROR_IO);
    }
}

TEST(HostParsing, EmptyInputGivesTheDefaults) {
    const zembra::Engine engine = zembra::Engine::load(ZEMBRA_ENGINE_PATH);
    const zembra::Result r = engine.parse_bytes({});
    EXPECT_EQ(r->FormatVersion, 14);
    EXPECT_EQ(r->SampleVolume, 100);
    EXPECT_EQ(r->BeatmapID, -1);
    EXPECT_EQ(r.velocity_presets().size(), 3u) << "the engine's default presets";
    EXPECT_EQ(r.hit_objects().size(), 0u);
}

// One engine serves all threads, while each parse makes a result of its own. Every thread adds
// only to its own element of good, and the vector keeps its size while they run, so no lock is
// needed. The sums are read after the joins.
TEST(HostParsing, ManyThreadsAtOnce) {
    const zembra::Engine engine = zembra::Engine::load(ZEMBRA_ENGINE_PATH);
    const std::string bytes = example_bytes();
    std::vector<std::thread> threads;
    std::vector<int> good(8, 0);
    for (size_t t = 0; t < good.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const zembra::Result r = engine.parse_bytes(bytes);
                good[t] += r.hit_objects().size() == 9 && r.sliders().size() == 3;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int g : good) EXPECT_EQ(g, 50);
}

// Names must match exactly, with no trimming and no other letter case. Empty items between commas
// are skipped, so "HitObjects,,Colours," sets bits 8 and 7. One unknown name fails the whole list:
// "General,Bogus" does not leave the bit for General behind.
TEST(HostDefaults, SectionNames) {
    struct Case {
        const char* names;
        bool ok;
        zembra::SectionMask mask;
    } cases[] = {
        {"all", true, ZEMBRA_ALL_SECTIONS},
        {"General,HitObjects", true, ZEMBRA_SECTION_BIT(1) | ZEMBRA_SECTION_BIT(8)},
        {"Unknown", true, ZEMBRA_SECTION_BIT(9)},
        {"", true, 0},
        {"HitObjects,,Colours,", true, ZEMBRA_SECTION_BIT(8) | ZEMBRA_SECTION_BIT(7)},
        {"hitobjects", false, 0},
        {"General,Bogus", false, 0},
        {"General ", false, 0},
    };
    for (const Case& c : cases) {
        // A recognisable starting value shows that a failed call leaves the caller's mask
        // untouched.
        zembra::SectionMask mask = 12345;
        EXPECT_EQ(zembra_section_mask_from_names(c.names, &mask), c.ok ? 1 : 0) << c.names;
        EXPECT_EQ(mask, c.ok ? c.mask : 12345u) << c.names;
    }
}

TEST(HostDefaults, TheUsualHostValues) {
    zembra::Beatmap map;
    // Fills the record with a pattern first, so a checked field that the defaults fail to write
    // shows up as a wrong value instead of a lucky zero.
    std::memset(&map, 0x5A, sizeof map);
    zembra_set_defaults(&map);
    EXPECT_EQ(map.FormatVersion, 14);
    EXPECT_EQ(map.PreviewTime, -1);
    EXPECT_EQ(map.SampleVolume, 100);
    // An exact comparison works because the field has to hold the very same double as the literal;
    // no arithmetic comes between them.
    EXPECT_EQ(map.StackLeniency, 0.7);
    EXPECT_EQ(map.ApproachRate, 5.0);
    EXPECT_EQ(map.SliderMultiplier, 1.4);
    EXPECT_EQ(map.BeatmapSetID, -1);
    EXPECT_EQ(map.Title.data, nullptr);
    EXPECT_EQ(map.HitObjects.count, 0u);
    EXPECT_EQ(map.RejectedLines, 0u);
}

}  // namespace
