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
constexpr bool counts_marks(TallyKind k) { return k == TallyKind::HitObjects || k == TallyKind::TypedHitObjects; }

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
        if constexpr (counts_marks(K)) {
            t->pipes += b == '|';
            t->curve_letters += is_curve_letter(b);
        }
        if constexpr (K == TallyKind::TypedHitObjects) {
            // A degree follows 'B' only; 'C' is counted with it because the
            // two differ in one bit, which the block loop tests at once.
            t->letters_after_pipe += is_curve_letter(b) && c->after_pipe;
            t->degree_starts += is_digit(b) && c->after_b;
            c->after_pipe = b == '|';
            c->after_b = b == 'B' || b == 'C';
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

template <TallyKind K>
void fold(LaneCounts* l, SectionTally* t) {
    t->line_starts += sum_lanes(l->line_starts);
    if constexpr (K == TallyKind::Editor) t->commas += sum_lanes(l->commas);
    if constexpr (counts_marks(K)) {
        t->pipes += sum_lanes(l->pipes);
        t->curve_letters += sum_lanes(l->curve_letters);
    }
    if constexpr (K == TallyKind::TypedHitObjects) {
        t->letters_after_pipe += sum_lanes(l->letters_after_pipe);
        t->degree_starts += sum_lanes(l->degree_starts);
    }
    *l = LaneCounts{};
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

inline __m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i terminators(__m128i v) {
    return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
}
// '[' bytes that start a line: only these can open a section header.
inline __m128i line_opening_brackets(__m128i v, __m128i after_term) {
    return _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('[')), after_term);
}

struct Carries {
    __m128i term, pipe, b;
};

// Counts one block that holds no section header. after_term is the block's
// terminator mask moved up one lane, with the carry below it.
template <TallyKind K>
inline void count_block(__m128i v, __m128i term, __m128i after_term, Carries* carry, LaneCounts* lanes) {
    lanes->line_starts = _mm_sub_epi8(lanes->line_starts, _mm_andnot_si128(term, after_term));
    carry->term = last_lane(term);
    if constexpr (K == TallyKind::Editor) {
        lanes->commas = _mm_sub_epi8(lanes->commas, _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
    }
    if constexpr (counts_marks(K)) {
        const __m128i pipe = _mm_cmpeq_epi8(v, _mm_set1_epi8('|'));
        // 'B' and 'C' differ in the lowest bit only.
        const __m128i b_or_c =
            _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFE))), _mm_set1_epi8('B'));
        const __m128i letter = _mm_or_si128(
            b_or_c, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('L')), _mm_cmpeq_epi8(v, _mm_set1_epi8('P'))));
        lanes->pipes = _mm_sub_epi8(lanes->pipes, pipe);
        lanes->curve_letters = _mm_sub_epi8(lanes->curve_letters, letter);
        if constexpr (K == TallyKind::TypedHitObjects) {
            // A byte is an ASCII digit exactly when the byte plus 0x50, as a
            // signed 8-bit value, is below -118.
            const __m128i digit =
                _mm_cmpgt_epi8(_mm_set1_epi8(-118), _mm_add_epi8(v, _mm_set1_epi8(0x50)));
            lanes->letters_after_pipe = _mm_sub_epi8(lanes->letters_after_pipe,
                                                     _mm_and_si128(letter, previous_lanes(pipe, carry->pipe)));
            lanes->degree_starts =
                _mm_sub_epi8(lanes->degree_starts, _mm_and_si128(digit, previous_lanes(b_or_c, carry->b)));
            carry->pipe = last_lane(pipe);
            carry->b = last_lane(b_or_c);
        }
    }
}

// 64 bytes at a time while no '[' starts a line in them; 16 bytes at a time
// around one that does (the definition decides whether it opens a header);
// the last bytes, fewer than 16, by the definition, so that no load reaches
// past the end of the input.
template <TallyKind K>
const char* tally_blocks(const char* p, const char* end, TallyCarry* c, SectionTally* t) {
    Carries carry{carry_vector(c->after_terminator), carry_vector(c->after_pipe), carry_vector(c->after_b)};
    LaneCounts lanes;
    int blocks = 0;  // since the lanes were last folded
    auto sync_out = [&] {
        c->after_terminator = carry_flag(carry.term);
        c->after_pipe = carry_flag(carry.pipe);
        c->after_b = carry_flag(carry.b);
    };
    while (end - p >= 16) {
        if (blocks > 250) {
            fold<K>(&lanes, t);
            blocks = 0;
        }
        if (end - p >= 64) {
            const __m128i v0 = load16(p), v1 = load16(p + 16), v2 = load16(p + 32), v3 = load16(p + 48);
            const __m128i t0 = terminators(v0), t1 = terminators(v1), t2 = terminators(v2), t3 = terminators(v3);
            const __m128i a0 = previous_lanes(t0, carry.term);
            const __m128i a1 = previous_lanes(t1, last_lane(t0));
            const __m128i a2 = previous_lanes(t2, last_lane(t1));
            const __m128i a3 = previous_lanes(t3, last_lane(t2));
            const __m128i opening =
                _mm_or_si128(_mm_or_si128(line_opening_brackets(v0, a0), line_opening_brackets(v1, a1)),
                             _mm_or_si128(line_opening_brackets(v2, a2), line_opening_brackets(v3, a3)));
            if (_mm_movemask_epi8(opening) == 0) {
                count_block<K>(v0, t0, a0, &carry, &lanes);
                count_block<K>(v1, t1, a1, &carry, &lanes);
                count_block<K>(v2, t2, a2, &carry, &lanes);
                count_block<K>(v3, t3, a3, &carry, &lanes);
                p += 64;
                blocks += 4;
                continue;
            }
        }
        const __m128i v = load16(p);
        const __m128i term = terminators(v);
        const __m128i after_term = previous_lanes(term, carry.term);
        if (_mm_movemask_epi8(line_opening_brackets(v, after_term)) != 0) {
            // A '[' starts a line in this block: it may be a section header,
            // which ends the tally exactly there. Rare; the definition takes
            // this block.
            fold<K>(&lanes, t);
            blocks = 0;
            sync_out();
            const char* stop = tally_bytes<K>(p, p + 16, end, c, t);
            if (stop != p + 16) return stop;
            carry = Carries{carry_vector(c->after_terminator), carry_vector(c->after_pipe), carry_vector(c->after_b)};
        } else {
            count_block<K>(v, term, after_term, &carry, &lanes);
            ++blocks;
        }
        p += 16;
    }
    fold<K>(&lanes, t);
    sync_out();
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
    case TallyKind::TypedHitObjects: return tally_kind<TallyKind::TypedHitObjects>(p, end, c, t, scalar);
    case TallyKind::Plain: break;
    }
    return tally_kind<TallyKind::Plain>(p, end, c, t, scalar);
}

struct SectionName {
    const char* text;
    zembra::SectionId id;
};
constexpr SectionName kSectionNames[] = {
    {"[General]", zembra::SectionGeneral},   {"[Editor]", zembra::SectionEditor},
    {"[Metadata]", zembra::SectionMetadata}, {"[Difficulty]", zembra::SectionDifficulty},
    {"[Events]", zembra::SectionEvents},     {"[TimingPoints]", zembra::SectionTimingPoints},
    {"[Colours]", zembra::SectionColours},   {"[HitObjects]", zembra::SectionHitObjects},
};

TallyKind kind_of(zembra::SectionId id, bool typed_paths) {
    if (id == zembra::SectionEditor) return TallyKind::Editor;
    if (id == zembra::SectionHitObjects) return typed_paths ? TallyKind::TypedHitObjects : TallyKind::HitObjects;
    return TallyKind::Plain;
}

constexpr bool is_line_blank(unsigned char b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); }

bool is_blank_or_comment(const char* p, const char* eol) {
    while (p < eol && is_line_blank(static_cast<unsigned char>(*p))) ++p;
    return p == eol || (eol - p >= 2 && p[0] == '/' && p[1] == '/');
}

// The number after the header text: an optional sign and a run of digits,
// saturated and clamped to the signed 32-bit range. False without a digit.
bool scan_version(const char* p, const char* eol, int32_t* version) {
    bool negative = false;
    if (p < eol && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* digits = p;
    uint64_t magnitude = 0;
    for (; p < eol && is_digit(static_cast<unsigned char>(*p)); ++p) {
        if (magnitude <= 0x80000000u) magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
    }
    if (p == digits) return false;
    if (negative) {
        *version = magnitude >= 0x80000000u ? INT32_MIN : -static_cast<int32_t>(magnitude);
    } else {
        *version = magnitude > 0x7FFFFFFFu ? INT32_MAX : static_cast<int32_t>(magnitude);
    }
    return true;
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

zembra::SectionId section_of_header(const char* p, const char* eol) {
    const size_t length = static_cast<size_t>(eol - p);
    for (const SectionName& name : kSectionNames) {
        if (std::strlen(name.text) == length && std::memcmp(name.text, p, length) == 0) return name.id;
    }
    return zembra::SectionUnknown;
}

const char* tally_until_header(const char* p, const char* end, TallyKind kind, TallyCarry* carry,
                               SectionTally* tally) {
    return tally_dispatch(p, end, kind, carry, tally, false);
}

const char* tally_until_header_scalar(const char* p, const char* end, TallyKind kind,
                                      TallyCarry* carry, SectionTally* tally) {
    return tally_dispatch(p, end, kind, carry, tally, true);
}

bool read_header_version(const char* p, const char* first_section, int32_t* version) {
    static constexpr char kHeader[] = "osu file format v";
    constexpr size_t kHeaderSize = sizeof kHeader - 1;
    bool found = false;
    while (p < first_section) {
        if (is_terminator(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        const char* eol = line_end(p, first_section);
        if (!is_blank_or_comment(p, eol) && static_cast<size_t>(eol - p) >= kHeaderSize) {
            for (const char* q = p; static_cast<size_t>(eol - q) >= kHeaderSize; ++q) {
                if (std::memcmp(q, kHeader, kHeaderSize) == 0) {
                    found = scan_version(q + kHeaderSize, eol, version) || found;
                    break;
                }
            }
        }
        p = eol;
    }
    return found;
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
    const char* const header_lines = p;
    p = tally_dispatch(p, end, TallyKind::Plain, &carry, &ignored, scalar);
    int32_t version = 0;
    out->typed_paths = !read_header_version(header_lines, p, &version) || version >= 128;
    while (p < end) {
        const char* eol = line_end(p, end);
        const zembra::SectionId id = section_of_header(p, eol);
        // The scan resumes on the header's own terminator (or the end), so
        // the header line is not counted and the next line starts a line.
        carry = TallyCarry{};
        SectionTally section;
        p = tally_dispatch(eol, end, kind_of(id, out->typed_paths), &carry, &section, scalar);
        out->sections[id] += section;
    }
}

}  // namespace zembra_host
