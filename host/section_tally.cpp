#include "section_tally.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zembra_host {

namespace {

constexpr bool is_terminator(unsigned char b) { return b == '\n' || b == '\r'; }
constexpr bool is_curve_letter(unsigned char b) { return b == 'B' || b == 'C' || b == 'L' || b == 'P'; }
constexpr bool is_digit(unsigned char b) { return static_cast<unsigned char>(b - '0') < 10; }

// The definition, byte by byte, over [p, limit); a header line is read up to
// its own end, which may lie past limit (never past end).
template <TallyKind K>
const char* tally_bytes(const char* p, const char* limit, const char* end, TallyCarry* c,
                        SectionTally* t) {
    for (; p < limit; ++p) {
        const unsigned char b = static_cast<unsigned char>(*p);
        const bool term = is_terminator(b);
        if (!term && c->after_terminator) {
            if (b == '[' && is_section_header_line(p, line_end(p, end))) return p;
            ++t->line_starts;
        }
        if constexpr (K == TallyKind::Editor) t->commas += b == ',';
        if constexpr (K == TallyKind::HitObjects) {
            const bool letter = is_curve_letter(b);
            t->pipes += b == '|';
            t->curve_letters += letter;
            t->letters_after_pipe += letter && c->after_pipe;
            t->degree_starts += is_digit(b) && c->after_b;
            c->after_pipe = b == '|';
            c->after_b = b == 'B';
        }
        c->after_terminator = term;
    }
    return limit;
}

#if defined(__SSE2__)

// Per-byte counters: a compare gives 0xFF (-1) where it matches, so
// subtracting it adds one to that byte lane. A lane holds at most 255, so the
// loop folds the lanes into 64-bit sums at least every 255 blocks.
struct LaneCounts {
    __m128i line_starts = _mm_setzero_si128();
    __m128i commas = _mm_setzero_si128();
    __m128i pipes = _mm_setzero_si128();
    __m128i curve_letters = _mm_setzero_si128();
    __m128i letters_after_pipe = _mm_setzero_si128();
    __m128i degree_starts = _mm_setzero_si128();
};

inline uint64_t sum_lanes(__m128i lanes) {
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    return static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}

inline void fold(const LaneCounts& l, SectionTally* t) {
    t->line_starts += sum_lanes(l.line_starts);
    t->commas += sum_lanes(l.commas);
    t->pipes += sum_lanes(l.pipes);
    t->curve_letters += sum_lanes(l.curve_letters);
    t->letters_after_pipe += sum_lanes(l.letters_after_pipe);
    t->degree_starts += sum_lanes(l.degree_starts);
}

// A carry as a vector: the flag's byte (0xFF or 0) in lane 0, ready to be
// ORed under a block's masks shifted up by one lane.
inline __m128i carry_vector(bool flag) { return _mm_cvtsi32_si128(flag ? 0xFF : 0); }
inline bool carry_flag(__m128i v) { return (_mm_movemask_epi8(v) & 1) != 0; }
// The previous byte's mask for every lane: this block's mask moved up one
// lane, with the last byte of the block before in lane 0.
inline __m128i previous_lanes(__m128i mask, __m128i carry) {
    return _mm_or_si128(_mm_slli_si128(mask, 1), carry);
}
inline __m128i last_lane(__m128i mask) { return _mm_srli_si128(mask, 15); }

template <TallyKind K>
const char* tally_blocks(const char* p, const char* end, TallyCarry* c, SectionTally* t) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i open = _mm_set1_epi8('[');
    __m128i carry_term = carry_vector(c->after_terminator);
    __m128i carry_pipe = carry_vector(c->after_pipe);
    __m128i carry_b = carry_vector(c->after_b);
    while (end - p >= 16) {
        LaneCounts lanes;
        for (int blocks = 0; blocks < 255 && end - p >= 16; ++blocks, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i term = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
            const __m128i after_term = previous_lanes(term, carry_term);
            if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(v, open), after_term)) != 0) {
                // A '[' starts a line in this block: it may be a section
                // header, which ends the tally exactly there. Rare; the
                // definition takes this block.
                fold(lanes, t);
                lanes = LaneCounts{};
                c->after_terminator = carry_flag(carry_term);
                c->after_pipe = carry_flag(carry_pipe);
                c->after_b = carry_flag(carry_b);
                const char* stop = tally_bytes<K>(p, p + 16, end, c, t);
                if (stop != p + 16) return stop;
                carry_term = carry_vector(c->after_terminator);
                carry_pipe = carry_vector(c->after_pipe);
                carry_b = carry_vector(c->after_b);
                continue;
            }
            lanes.line_starts = _mm_sub_epi8(lanes.line_starts, _mm_andnot_si128(term, after_term));
            carry_term = last_lane(term);
            if constexpr (K == TallyKind::Editor) {
                lanes.commas = _mm_sub_epi8(lanes.commas, _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
            }
            if constexpr (K == TallyKind::HitObjects) {
                const __m128i pipe = _mm_cmpeq_epi8(v, _mm_set1_epi8('|'));
                const __m128i b = _mm_cmpeq_epi8(v, _mm_set1_epi8('B'));
                // 'B' and 'C' differ in the lowest bit only.
                const __m128i letter = _mm_or_si128(
                    _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFE))),
                                   _mm_set1_epi8('B')),
                    _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('L')),
                                 _mm_cmpeq_epi8(v, _mm_set1_epi8('P'))));
                // A byte is an ASCII digit exactly when the byte plus 0x50,
                // as a signed 8-bit value, is below -118.
                const __m128i digit = _mm_cmpgt_epi8(_mm_set1_epi8(-118),
                                                     _mm_add_epi8(v, _mm_set1_epi8(0x50)));
                lanes.pipes = _mm_sub_epi8(lanes.pipes, pipe);
                lanes.curve_letters = _mm_sub_epi8(lanes.curve_letters, letter);
                lanes.letters_after_pipe = _mm_sub_epi8(
                    lanes.letters_after_pipe, _mm_and_si128(letter, previous_lanes(pipe, carry_pipe)));
                lanes.degree_starts = _mm_sub_epi8(
                    lanes.degree_starts, _mm_and_si128(digit, previous_lanes(b, carry_b)));
                carry_pipe = last_lane(pipe);
                carry_b = last_lane(b);
            }
        }
        fold(lanes, t);
    }
    c->after_terminator = carry_flag(carry_term);
    c->after_pipe = carry_flag(carry_pipe);
    c->after_b = carry_flag(carry_b);
    // Fewer than 16 bytes are left: the definition takes them, so no load
    // reaches past the end of the input.
    return tally_bytes<K>(p, end, end, c, t);
}

#endif

template <TallyKind K>
const char* tally_kind(const char* p, const char* end, TallyCarry* c, SectionTally* t, bool scalar) {
#if defined(__SSE2__)
    if (!scalar) return tally_blocks<K>(p, end, c, t);
#else
    (void)scalar;
#endif
    return tally_bytes<K>(p, end, end, c, t);
}

const char* tally_dispatch(const char* p, const char* end, TallyKind kind, TallyCarry* c,
                           SectionTally* t, bool scalar) {
    switch (kind) {
    case TallyKind::Editor: return tally_kind<TallyKind::Editor>(p, end, c, t, scalar);
    case TallyKind::HitObjects: return tally_kind<TallyKind::HitObjects>(p, end, c, t, scalar);
    case TallyKind::Plain: break;
    }
    return tally_kind<TallyKind::Plain>(p, end, c, t, scalar);
}

struct SectionName {
    const char* text;
    SectionId id;
};
constexpr SectionName kSectionNames[] = {
    {"[General]", SectionGeneral},       {"[Editor]", SectionEditor},
    {"[Metadata]", SectionMetadata},     {"[Difficulty]", SectionDifficulty},
    {"[Events]", SectionEvents},         {"[TimingPoints]", SectionTimingPoints},
    {"[Colours]", SectionColours},       {"[HitObjects]", SectionHitObjects},
};

TallyKind kind_of(SectionId id) {
    if (id == SectionEditor) return TallyKind::Editor;
    if (id == SectionHitObjects) return TallyKind::HitObjects;
    return TallyKind::Plain;
}

}  // namespace

const char* line_end(const char* p, const char* end) {
    while (p < end && !is_terminator(static_cast<unsigned char>(*p))) ++p;
    return p;
}

bool is_section_header_line(const char* p, const char* eol) {
    if (p == eol || *p != '[') return false;
    while (eol > p && (eol[-1] == ' ' || eol[-1] == '\t')) --eol;
    return eol - p >= 2 && eol[-1] == ']';
}

SectionId section_of_header(const char* p, const char* eol) {
    const size_t length = static_cast<size_t>(eol - p);
    for (const SectionName& name : kSectionNames) {
        if (std::strlen(name.text) == length && std::memcmp(name.text, p, length) == 0) return name.id;
    }
    return SectionUnknown;
}

const char* tally_until_header(const char* p, const char* end, TallyKind kind, TallyCarry* carry,
                               SectionTally* tally) {
    return tally_dispatch(p, end, kind, carry, tally, false);
}

const char* tally_until_header_scalar(const char* p, const char* end, TallyKind kind,
                                      TallyCarry* carry, SectionTally* tally) {
    return tally_dispatch(p, end, kind, carry, tally, true);
}

void tally_input(const char* data, uint64_t size, InputTally* out, bool scalar) {
    *out = InputTally{};
    if (size == 0) return;
    const char* p = data;
    const char* const end = data + size;
    if (size >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;

    // The lines before the first section hold no elements; the tally only
    // finds where the first section begins.
    TallyCarry carry;
    carry.after_terminator = true;
    SectionTally ignored;
    p = tally_dispatch(p, end, TallyKind::Plain, &carry, &ignored, scalar);
    while (p < end) {
        const char* eol = line_end(p, end);
        const SectionId id = section_of_header(p, eol);
        // The scan resumes on the header's own terminator (or the end), so
        // the header line is not counted and the next line starts a line.
        carry = TallyCarry{};
        SectionTally section;
        p = tally_dispatch(eol, end, kind_of(id), &carry, &section, scalar);
        out->sections[id] += section;
    }
}

}  // namespace zembra_host
