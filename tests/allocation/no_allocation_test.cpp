// parse allocates nothing. This program replaces every allocator entry point
// with a forwarder to the C library's own that counts calls while a flag is
// set, loads both engine libraries as a host does (dlopen, then the export),
// and parses a complete file under every mask with the flag set. Any call
// counted in that window fails the test.
//
// Built only without sanitizers: those bring their own allocator.
#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>

#include "support/beatmap_fixture.h"
#include "support/sample_beatmap.h"
#include "zembra_engine.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<unsigned long> g_calls{0};

void note_call() {
    if (g_counting.load(std::memory_order_relaxed)) g_calls.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(size_t size) noexcept {
    note_call();
    return __libc_malloc(size);
}

void* calloc(size_t n, size_t size) noexcept {
    note_call();
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size) noexcept {
    note_call();
    return __libc_realloc(p, size);
}

void free(void* p) noexcept {
    note_call();
    __libc_free(p);
}

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    note_call();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
    note_call();
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size) noexcept {
    note_call();
    return __libc_memalign(alignment, size);
}

}  // extern "C"

namespace {

const zembra::EngineInterface* load(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return nullptr;
    }
    auto entry = reinterpret_cast<ZembraEngineEntry>(dlsym(handle, "zembra_engine_v2"));
    return entry != nullptr ? entry() : nullptr;
}

// Counts the allocator calls made by `parse` alone: every fixture is set up
// before the window opens.
unsigned long allocations_during_parse(const zembra::EngineInterface* engine, const std::string& text) {
    const zembra::SectionMask masks[] = {0u, ZEMBRA_ALL_SECTIONS, 0xFFFFFFFFu,
                                         ZEMBRA_SECTION_BIT(zembra::SectionHitObjects),
                                         ZEMBRA_SECTION_BIT(zembra::SectionEditor)};
    zembra_test::BeatmapFixture fixtures[sizeof masks / sizeof masks[0]];
    const zembra::StrView input{text.data(), text.size()};
    g_calls = 0;
    g_counting = true;
    for (size_t i = 0; i < sizeof masks / sizeof masks[0]; ++i) {
        engine->parse(&input, &fixtures[i].map, &masks[i]);
    }
    g_counting = false;
    return g_calls.load();
}

}  // namespace

int main() {
    // The counter must see an allocation, or a zero below would prove
    // nothing (the replacement would not be the one in use).
    void* (*volatile allocate)(size_t) = malloc;
    g_calls = 0;
    g_counting = true;
    void* probe = allocate(64);
    g_counting = false;
    free(probe);
    if (g_calls.load() != 1) {
        std::fprintf(stderr, "FAIL: the counting allocator is not in use (%lu calls seen)\n",
                     g_calls.load());
        return 1;
    }

    const std::string lf = kSampleBeatmap;
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string empty_text;

    int failures = 0;
    const struct {
        const char* name;
        const char* path;
    } libraries[] = {{"avx2", ZEMBRA_ENGINE_PATH}, {"baseline", ZEMBRA_BASELINE_ENGINE_PATH}};
    for (const auto& library : libraries) {
        const zembra::EngineInterface* engine = load(library.path);
        if (engine == nullptr) {
            std::fprintf(stderr, "FAIL: %s library not loadable\n", library.name);
            ++failures;
            continue;
        }
        for (const std::string* text : {&lf, static_cast<const std::string*>(&crlf), &empty_text}) {
            const unsigned long n = allocations_during_parse(engine, *text);
            if (n != 0) {
                std::fprintf(stderr, "FAIL: %s library: %lu allocator calls during parse of %zu bytes\n",
                             library.name, n, text->size());
                ++failures;
            }
        }
    }
    std::printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}
