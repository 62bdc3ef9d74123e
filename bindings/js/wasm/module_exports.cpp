// The functions of the WebAssembly module that the JavaScript package calls:
// the linked engine, a parse into an owned result, that result's JSON (the
// helper's writer, as zembra-dump's) and its picture as zembra-draw draws
// it. Everything else the package reads straight from the module's memory,
// at the offsets the layout table gives.
//
// A result handle is a zembra::Result on the heap, so that the picture code
// takes it as the tool does. The picture is handed out as a std::string on
// the heap: its bytes, its length, and a call that frees it; the JSON as the
// helper's buffer, freed with zembra_free.
// Running out of memory is an answer (a null handle or status
// ZEMBRA_ERROR_MEMORY), never an abort of the module.
#include <emscripten/emscripten.h>
#include <malloc.h>

#include <cstdint>
#include <new>
#include <string>

#include "map_figures.h"
#include "zembra_host.hpp"

namespace {

using ResultHandle = zembra::Result;

std::string* hand_out(std::string&& text) { return new (std::nothrow) std::string(std::move(text)); }

}  // namespace

extern "C" {

// The size of a message buffer that holds every message of the helper whole.
EMSCRIPTEN_KEEPALIVE uint32_t zembra_js_error_size() { return ZEMBRA_ERROR_SIZE; }

EMSCRIPTEN_KEEPALIVE ZembraEngine* zembra_js_load_engine(char* error, uint32_t error_size) {
    ZembraEngine* engine = nullptr;
    zembra_engine_load(nullptr, &engine, error, error_size);
    return engine;
}

// The mask of a comma-separated list of section names (the helper's
// names), or -1 when a name is unknown.
EMSCRIPTEN_KEEPALIVE int32_t zembra_js_section_mask(const char* names) {
    zembra::SectionMask mask = 0;
    if (!zembra_section_mask_from_names(names, &mask)) return -1;
    return static_cast<int32_t>(mask);
}

// Parses `size` bytes at `data` (copied into the result) into *handle.
EMSCRIPTEN_KEEPALIVE int32_t zembra_js_parse(const ZembraEngine* engine, const char* data, uint32_t size,
                                             uint32_t sections, ResultHandle** handle, char* error,
                                             uint32_t error_size) {
    *handle = nullptr;
    ZembraResult* result = nullptr;
    const ZembraStatus status = zembra_parse_bytes(engine, data, size, sections, &result, error, error_size);
    if (status != ZEMBRA_OK) return status;
    *handle = new (std::nothrow) ResultHandle(result);
    if (*handle == nullptr) {
        zembra_result_free(result);
        const char message[] = "out of memory";
        if (error_size > sizeof message) __builtin_memcpy(error, message, sizeof message);
        return ZEMBRA_ERROR_MEMORY;
    }
    return ZEMBRA_OK;
}

EMSCRIPTEN_KEEPALIVE const zembra::Beatmap* zembra_js_beatmap(const ResultHandle* handle) { return &handle->map(); }

EMSCRIPTEN_KEEPALIVE void zembra_js_free(ResultHandle* handle) { delete handle; }

// 1 when the parsed input is a beatmap by its header line (the helper's rule).
EMSCRIPTEN_KEEPALIVE int32_t zembra_js_header_found(const ResultHandle* handle) {
    return handle->has_format_header() ? 1 : 0;
}

// The JSON of zembra-dump, indented as `zembra-dump FILE` prints it or on
// one line, ending in a newline, written by the helper's export (the one
// definition of the form): its address and size go into out[0] and out[1],
// to be freed with zembra_free. Returns the helper's status; its message
// goes into `error`.
EMSCRIPTEN_KEEPALIVE int32_t zembra_js_json(const ResultHandle* handle, int32_t one_line, uint32_t* out, char* error,
                                            uint32_t error_size) {
    char* json = nullptr;
    uint64_t size = 0;
    const ZembraStatus status =
        zembra_write_json(&handle->map(), handle->has_format_header() ? 1 : 0, nullptr, 0,
                          one_line ? ZEMBRA_JSON_ONE_LINE : 0u, &json, &size, error, error_size);
    out[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(json));
    out[1] = static_cast<uint32_t>(size);
    return status;
}

// The time the whole map spans, as the picture's timeline shows it, and the
// window the picture draws when given no bounds: four doubles into `out`.
EMSCRIPTEN_KEEPALIVE void zembra_js_time_ranges(const ResultHandle* handle, double* out) {
    const zembra_draw::TimeRange span = zembra_draw::map_time_range(handle->map());
    const zembra_draw::TimeRange window = zembra_draw::choose_window(handle->hit_objects(), nullptr, nullptr);
    out[0] = span.begin;
    out[1] = span.end;
    out[2] = window.begin;
    out[3] = window.end;
}

// zembra-draw's picture of the result with the playfield showing the window
// [from, to] (a NaN bound: the tool's default for that side); `source` names
// the file in the picture. Null when memory runs out.
EMSCRIPTEN_KEEPALIVE std::string* zembra_js_draw(const ResultHandle* handle, double from, double to,
                                                 const char* source) {
    try {
        const bool has_from = from == from;
        const bool has_to = to == to;
        const zembra_draw::TimeRange window = zembra_draw::choose_window(
            handle->hit_objects(), has_from ? &from : nullptr, has_to ? &to : nullptr);
        return hand_out(zembra_draw::draw_map(zembra_draw::make_scene(*handle, source, window)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

EMSCRIPTEN_KEEPALIVE const char* zembra_js_text_data(const std::string* text) { return text->data(); }
EMSCRIPTEN_KEEPALIVE uint32_t zembra_js_text_size(const std::string* text) {
    return static_cast<uint32_t>(text->size());
}
EMSCRIPTEN_KEEPALIVE void zembra_js_text_free(std::string* text) { delete text; }

// Bytes the module's allocator has handed out and not taken back: what the
// tests watch to see every parse freed.
EMSCRIPTEN_KEEPALIVE uint32_t zembra_js_allocated_bytes() { return static_cast<uint32_t>(mallinfo().uordblks); }

}  // extern "C"
