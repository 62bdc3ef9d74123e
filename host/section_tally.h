// Counts, section by section, the bytes that bound how many elements a parse
// can write: the starts of non-empty lines and the separators that slider
// paths and preset lists are made of.
//
// Sections are recognised as the engine recognises them: a section header
// line starts at the first byte of the input (after a byte-order mark) or
// right after an LF or CR, begins with '[', and ends in ']' once trailing
// spaces and tabs are cut; its text is one of the eight names only when the
// whole line, untrimmed, equals "[General]", ..., "[HitObjects]".
//
// The scalar functions are the definition; the 16-byte SSE2 loop in front of
// them gives the same counts and positions (tests hold one against the
// other). Only SSE2 is used, so that the helper runs on every x86-64
// processor and can decide which engine library the processor takes.
#pragma once

#include <cstdint>

#include "zembra_engine.h"

namespace zembra_host {

// What a section's lines are counted for.
enum class TallyKind {
    Plain,            // lines only
    Editor,           // lines and commas (velocity presets are comma-separated)
    HitObjects,       // lines, '|' and curve letters
    TypedHitObjects,  // the same and the two letter pairs below, which bound
                      // path segments (written only from format version 128)
};

struct SectionTally {
    uint64_t line_starts = 0;         // bytes other than LF and CR right after an LF or CR
    uint64_t commas = 0;              // Editor only
    uint64_t pipes = 0;               // HitObjects only: '|'
    uint64_t curve_letters = 0;       // HitObjects only: 'B', 'C', 'L', 'P'
    uint64_t letters_after_pipe = 0;  // TypedHitObjects only: a curve letter right after '|'
    uint64_t degree_starts = 0;       // TypedHitObjects only: an ASCII digit right after 'B' or 'C'

    SectionTally& operator+=(const SectionTally& o) {
        line_starts += o.line_starts;
        commas += o.commas;
        pipes += o.pipes;
        curve_letters += o.curve_letters;
        letters_after_pipe += o.letters_after_pipe;
        degree_starts += o.degree_starts;
        return *this;
    }
    bool operator==(const SectionTally&) const = default;
};

// What the byte before the scan position was, so that a scan can resume.
struct TallyCarry {
    bool after_terminator = false;
    bool after_pipe = false;
    bool after_b = false;
};

// Counts the bytes of [p, end) into `tally` until the first section header
// line that starts in that range (after a terminator, or at p itself when
// carry says p starts a line), and returns its first byte, or end.
const char* tally_until_header(const char* p, const char* end, TallyKind kind, TallyCarry* carry,
                               SectionTally* tally);

// The byte-by-byte definition of tally_until_header.
const char* tally_until_header_scalar(const char* p, const char* end, TallyKind kind,
                                      TallyCarry* carry, SectionTally* tally);

// The engine's test for a section header line [p, eol).
bool is_section_header_line(const char* p, const char* eol);

// The section a header line [p, eol) opens: 1 to 8 for the eight names, 9
// (unknown) for any other header text.
zembra::SectionId section_of_header(const char* p, const char* eol);

// The end of the line that starts at p: its first LF or CR, or end.
const char* line_end(const char* p, const char* end);

// Per-section tallies of a whole input, indexed by SectionId (0 unused).
struct InputTally {
    SectionTally sections[10];
    // Whether the path segments were counted: false when the header lines
    // set a format version below 128, under which no segment is written.
    bool typed_paths = true;
};

// The format version the header lines before the first section set, read as
// the engine reads it (the last line carrying the header text wins). False
// when no line sets one: the version is then the caller's.
bool read_header_version(const char* p, const char* first_section, int32_t* version);

// Walks the whole input: the header lines, then every section, each counted
// with the kind its id calls for. `scalar` selects the definition.
void tally_input(const char* data, uint64_t size, InputTally* out, bool scalar = false);

}  // namespace zembra_host
