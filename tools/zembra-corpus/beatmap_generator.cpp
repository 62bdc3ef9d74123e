#include "beatmap_generator.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

#include "corpus_rng.h"

namespace zembra_tools {

namespace {

// ---------------------------------------------------------------------------
// Number text. Everything is formatted from integers, never through the C
// library's floating-point printing, so the digits cannot differ between
// platforms.

void append_int(std::string* s, int64_t v) { *s += std::to_string(v); }

// num / den with at most `significant` significant digits, rounded half up,
// trailing fraction zeros dropped: "428.571428571429" for 60000 / 140,
// "-83.3333333333333" for -10000 / 120, "500" for 60000 / 120. This is the
// shape an editor writes when it prints a double with 15 digits.
void append_ratio(std::string* s, int64_t num, int64_t den, int32_t significant = 15) {
    const bool negative = (num < 0) != (den < 0) && num != 0;
    uint64_t n = static_cast<uint64_t>(num < 0 ? -num : num);
    const uint64_t d = static_cast<uint64_t>(den < 0 ? -den : den);
    const uint64_t whole = n / d;
    n %= d;

    std::string digits = std::to_string(whole);
    const size_t int_len = digits.size();
    int32_t used = whole == 0 ? 0 : static_cast<int32_t>(int_len);
    // Fraction digits until the significant digits are spent, and one more
    // to round on. Leading fraction zeros of a number below 1 are free.
    int32_t fraction = 0;
    while (used < significant && fraction < 24) {
        n *= 10;
        const char digit = static_cast<char>('0' + n / d);
        n %= d;
        digits += digit;
        ++fraction;
        if (used > 0 || digit != '0') ++used;
    }
    n *= 10;
    if (n / d >= 5) {
        size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
                continue;
            }
            ++digits[i];
            break;
        }
        if (i == 0 && digits[0] == '0') digits.insert(digits.begin(), '1');
    }
    const size_t point = digits.size() - static_cast<size_t>(fraction);
    std::string whole_text = digits.substr(0, point);
    std::string fraction_text = digits.substr(point);
    while (!fraction_text.empty() && fraction_text.back() == '0') fraction_text.pop_back();
    if (negative && (whole_text != "0" || !fraction_text.empty())) *s += '-';
    *s += whole_text;
    if (!fraction_text.empty()) {
        *s += '.';
        *s += fraction_text;
    }
}

// value / 10^decimals with trailing zeros dropped: (2565, 1) -> "256.5".
void append_fixed(std::string* s, int64_t value, int32_t decimals) {
    int64_t scale = 1;
    for (int32_t i = 0; i < decimals; ++i) scale *= 10;
    append_ratio(s, value, scale, 18);
}

// ---------------------------------------------------------------------------
// Made-up words for names and tags. Nothing here comes from a real file.

constexpr const char* kSyllables[] = {"ka", "ri", "to", "mu", "sen", "la", "vi", "no", "rel",
                                      "da", "mi", "sho", "ta", "ne", "vo", "lu", "kei", "ra",
                                      "fin", "zu", "el", "an", "mor", "is", "qua", "bel"};

// Katakana, three UTF-8 bytes each, for the Unicode forms of some titles.
constexpr const char* kKana[] = {"\xE3\x82\xAB", "\xE3\x83\xAA", "\xE3\x83\x88", "\xE3\x83\xA0",
                                 "\xE3\x82\xBB", "\xE3\x83\xB3", "\xE3\x83\xA9", "\xE3\x83\x8E",
                                 "\xE3\x83\x80", "\xE3\x83\x9F", "\xE3\x82\xBF", "\xE3\x83\x8D"};

constexpr const char* kDifficultyNames[] = {"Easy",    "Normal", "Hard",  "Insane",
                                            "Expert",  "Light",  "Heavy", "Advanced",
                                            "Another", "Extra"};

std::string make_word(CorpusRng* rng, bool capital) {
    std::string w;
    const int32_t n = rng->range(2, 3);
    for (int32_t i = 0; i < n; ++i) w += rng->pick(kSyllables);
    if (capital) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
}

std::string make_phrase(CorpusRng* rng, int32_t min_words, int32_t max_words) {
    std::string p;
    const int32_t n = rng->range(min_words, max_words);
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0) p += ' ';
        p += make_word(rng, true);
    }
    return p;
}

std::string make_kana(CorpusRng* rng) {
    std::string k;
    const int32_t n = rng->range(3, 8);
    for (int32_t i = 0; i < n; ++i) k += rng->pick(kKana);
    return k;
}

// ---------------------------------------------------------------------------
// What kind of file this is. Drawn once per file, before anything is written.

struct FileProfile {
    int32_t version;
    int32_t mode;     // 0 (circles and sliders) or 3 (columns with hold notes)
    int32_t keys;     // columns, when mode is 3
    bool crlf;
    bool byte_order_mark;
    bool hit_samples;           // circles end in ",0:0:0:0:"
    bool fractional_positions;  // some coordinates carry fractions (version 128)
    bool bpm_changes;
    bool storyboard;
    bool video;
    bool colours;
    int32_t bpm10;              // beats per minute, in tenths
    int32_t divisor;            // beat snap: ticks per beat
    int32_t slider_multiplier;  // hundredths
    int32_t slider_percent;     // share of sliders among objects
    int32_t sv_change_percent;  // chance per bar of an inherited point
    int32_t full_tail_percent;  // sliders that write edge sounds, sets and sample
    int32_t long_length_percent;  // slider lengths with float noise digits
};

FileProfile draw_profile(CorpusRng* rng) {
    FileProfile p{};
    const uint32_t v = rng->below(100);
    p.version = v < 70 ? 14 : v < 80 ? 12 : v < 88 ? 128 : v < 93 ? 9 : v < 97 ? 7 : 4;
    p.mode = rng->percent(10) ? 3 : 0;
    p.keys = rng->range(4, 7);
    p.crlf = rng->percent(60);
    p.byte_order_mark = rng->percent(4);
    p.hit_samples = p.version >= 12 ? rng->percent(90) : p.version >= 9 && rng->percent(30);
    p.fractional_positions = p.version >= 128;
    p.bpm_changes = rng->percent(20);
    p.storyboard = rng->percent(12);
    p.video = rng->percent(15);
    p.colours = p.version >= 7 && rng->percent(75);
    p.bpm10 = rng->percent(80) ? rng->range(90, 240) * 10 : rng->range(900, 2400);
    p.divisor = rng->percent(80) ? 4 : rng->percent(50) ? 2 : 3;
    constexpr int32_t kMultipliers[] = {100, 120, 140, 140, 160, 170, 180, 200, 220, 250};
    p.slider_multiplier = rng->pick(kMultipliers);
    p.slider_percent = rng->range(30, 60);
    p.sv_change_percent = rng->range(0, 40);
    p.full_tail_percent = p.version >= 12 ? rng->range(20, 90) : 0;
    p.long_length_percent = rng->range(20, 80);
    return p;
}

// ---------------------------------------------------------------------------
// The time line: an uninherited point starts a segment of constant tempo, and
// objects sit on ticks (1 / divisor of a beat) counted from its start.

struct TimeLine {
    int64_t segment_time = 0;  // ms where the current tempo starts
    int64_t segment_tick = 0;
    int64_t tick = 0;          // current position
    int32_t bpm10 = 1200;
    int32_t divisor = 4;
    int32_t meter = 4;

    int64_t time_at(int64_t t) const {
        return segment_time + (t - segment_tick) * 600000 / (int64_t{bpm10} * divisor);
    }
    int64_t now() const { return time_at(tick); }
    int64_t ticks_per_bar() const { return int64_t{divisor} * meter; }
    int64_t bar_of(int64_t t) const { return (t - segment_tick) / ticks_per_bar(); }
};

// Velocities of inherited points, in hundredths of the base velocity.
constexpr int32_t kVelocities[] = {50, 60, 70, 75, 80, 90, 100, 100, 110, 120,
                                   125, 130, 140, 150, 175, 200};

struct Generated {
    std::string timing;   // [TimingPoints] lines
    std::string objects;  // [HitObjects] lines
    std::vector<int64_t> break_starts, break_ends;
    int64_t first_time = 0;
    int64_t last_time = 0;
};

void append_timing_point(std::string* out, int64_t time, int64_t beat_num, int64_t beat_den,
                         int32_t meter, int32_t sample_set, int32_t sample_index, int32_t volume,
                         bool uninherited, int32_t effects) {
    append_int(out, time);
    *out += ',';
    append_ratio(out, beat_num, beat_den);
    *out += ',';
    append_int(out, meter);
    *out += ',';
    append_int(out, sample_set);
    *out += ',';
    append_int(out, sample_index);
    *out += ',';
    append_int(out, volume);
    *out += uninherited ? ",1," : ",0,";
    append_int(out, effects);
    *out += '\n';
}

void append_uninherited(std::string* out, const TimeLine& tl, int32_t sample_set, int32_t volume) {
    // beat length = 60000 / bpm = 600000 / bpm10
    append_timing_point(out, tl.now(), 600000, tl.bpm10, tl.meter, sample_set, 0, volume, true, 0);
}

// A coordinate: mostly whole numbers, in version-128 files sometimes with a
// short fraction.
void append_coordinate(std::string* out, CorpusRng* rng, int32_t v, bool fractional) {
    if (fractional && rng->percent(35)) {
        constexpr int32_t kThousandths[] = {500, 250, 750, 125, 333, 667, 100, 900};
        const int32_t whole = v > 0 ? v - 1 : v;
        append_fixed(out, int64_t{whole} * 1000 + rng->pick(kThousandths), 3);
    } else {
        append_int(out, v);
    }
}

int32_t clamp32(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A step from v by up to `reach` that bounces off the field's edges instead
// of piling objects up on them.
int32_t step_within(CorpusRng* rng, int32_t v, int32_t reach, int32_t lo, int32_t hi) {
    const int32_t delta = rng->range(-reach, reach);
    const int32_t moved = v + delta < lo || v + delta > hi ? v - delta : v + delta;
    return clamp32(moved, lo, hi);
}

int32_t draw_hit_sound(CorpusRng* rng) {
    constexpr int32_t kSounds[] = {0, 0, 0, 0, 0, 0, 0, 2, 2, 8, 4, 6, 10, 12, 14};
    return rng->pick(kSounds);
}

const char* draw_hit_sample(CorpusRng* rng) {
    constexpr const char* kSamples[] = {"0:0:0:0:", "0:0:0:0:", "0:0:0:0:", "0:0:0:0:",
                                        "0:0:0:0:", "0:0:0:0:", "1:0:0:0:", "2:0:0:0:",
                                        "0:2:0:0:", "3:0:0:60:", "0:0:0:0:clap2.wav"};
    return rng->pick(kSamples);
}

// The running state of the play data: the time line, the mix of the last
// timing point, where the cursor is and how the combo stands.
struct PlayState {
    TimeLine tl;
    int32_t sample_set = 1;
    int32_t volume = 100;
    int32_t velocity = 100;
    bool kiai = false;
    int32_t x = 256, y = 192;
    int32_t combo_left = 0;
    int64_t last_bar = -1;
    int64_t objects_since_break = 0;
    int64_t last_end_time = 0;
    uint64_t object_count = 0;
};

// x, y (as given), time, type and hit sound: the five columns every object
// line starts with, the hit sound drawn here.
void append_object_head(std::string* out, CorpusRng* rng, const std::string& position, int64_t t,
                        int32_t type) {
    *out += position;
    *out += ',';
    append_int(out, t);
    *out += ',';
    append_int(out, type);
    *out += ',';
    append_int(out, draw_hit_sound(rng));
}

// A break: a silent gap of a few bars between two objects.
void maybe_add_break(CorpusRng* rng, PlayState* st, Generated* g) {
    if (st->objects_since_break <= 150 || !rng->percent(1)) return;
    const int64_t gap_start = st->last_end_time;
    st->tl.tick += st->tl.ticks_per_bar() * rng->range(4, 8);
    const int64_t gap_end = st->tl.now();
    g->break_starts.push_back(gap_start + 200);
    g->break_ends.push_back(gap_end - 600);
    st->objects_since_break = 0;
    st->combo_left = 0;  // the first object after a break starts a combo
}

// A tempo change now and then, starting a new segment at the current tick,
// and inherited points on the bar lines that were crossed.
void add_timing_changes(CorpusRng* rng, const FileProfile& prof, PlayState* st, Generated* g) {
    TimeLine& tl = st->tl;
    if (prof.bpm_changes && st->object_count > 64 && rng->below(1000) < 4) {
        tl.segment_time = tl.now();
        tl.segment_tick = tl.tick;
        tl.bpm10 = clamp32(tl.bpm10 + rng->range(-300, 300), 700, 2800);
        append_uninherited(&g->timing, tl, st->sample_set, st->volume);
        st->last_bar = tl.bar_of(tl.tick);
    }
    const int64_t bar = tl.bar_of(tl.tick);
    if (bar == st->last_bar) return;
    st->last_bar = bar;
    if (!rng->percent(static_cast<uint32_t>(prof.sv_change_percent))) return;
    st->velocity = rng->pick(kVelocities);
    if (rng->percent(20)) st->kiai = !st->kiai;
    if (rng->percent(15)) st->volume = rng->range(4, 10) * 10;
    const int64_t bar_time = tl.time_at(tl.segment_tick + bar * tl.ticks_per_bar());
    append_timing_point(&g->timing, bar_time, -10000, st->velocity, tl.meter, st->sample_set, 0,
                        st->volume, false, st->kiai ? 1 : 0);
}

// Columns: one row of one to three notes at time t, some of them held.
void append_column_row(CorpusRng* rng, const FileProfile& prof, PlayState* st, int64_t t,
                       std::string* objects) {
    const int32_t notes = rng->percent(70) ? 1 : rng->percent(80) ? 2 : 3;
    uint32_t used_columns = 0;
    int64_t row_end = t;
    for (int32_t n = 0; n < notes; ++n) {
        int32_t column = rng->range(0, prof.keys - 1);
        while ((used_columns >> column) & 1u) column = (column + 1) % prof.keys;
        used_columns |= 1u << column;
        append_int(objects, (int64_t{column} * 512 + 256) / prof.keys);
        *objects += ",192,";
        append_int(objects, t);
        if (rng->percent(25)) {
            const int64_t end = st->tl.time_at(st->tl.tick + rng->range(2, 8));
            *objects += ",128,";
            append_int(objects, draw_hit_sound(rng) & 2);
            *objects += ',';
            append_int(objects, end);
            *objects += ":0:0:0:0:\n";
            if (end > row_end) row_end = end;
        } else {
            *objects += st->object_count == 1 ? ",5," : ",1,";
            append_int(objects, draw_hit_sound(rng) & 2);
            *objects += ",0:0:0:0:\n";
        }
    }
    st->tl.tick += rng->percent(70) ? 1 : 2;
    st->last_end_time = row_end;
}

// A spinner of a few bars at time t.
void append_spinner(CorpusRng* rng, const FileProfile& prof, PlayState* st, int64_t t, int32_t type,
                    std::string* objects) {
    const int32_t spinner_bars = rng->range(2, 4);
    const int64_t end = st->tl.time_at(st->tl.tick + st->tl.ticks_per_bar() * spinner_bars);
    append_object_head(objects, rng, "256,192", t, type);
    *objects += ',';
    append_int(objects, end);
    if (prof.hit_samples) *objects += ",0:0:0:0:";
    *objects += '\n';
    st->tl.tick += st->tl.ticks_per_bar() * (spinner_bars + 1);
    st->last_end_time = end;
    st->combo_left = 0;
}

// The curve letter and control points of a slider starting at the cursor,
// which ends on the last point.
void append_slider_path(CorpusRng* rng, const FileProfile& prof, PlayState* st,
                        std::string* objects) {
    const uint32_t curve_roll = rng->below(100);
    const char curve = curve_roll < 72 ? 'B' : curve_roll < 86 ? 'L' : curve_roll < 99 ? 'P' : 'C';
    const int32_t points = curve == 'B'   ? rng->range(2, 6)
                           : curve == 'P' ? 2
                           : curve == 'L' ? rng->range(1, 2)
                                          : 3;
    *objects += ',';
    *objects += curve;
    int32_t px = st->x, py = st->y;
    for (int32_t i = 0; i < points; ++i) {
        *objects += '|';
        if (prof.version >= 128 && curve == 'B' && i > 0 && i + 1 < points && rng->percent(12)) {
            *objects += rng->percent(50) ? 'L' : 'B';
            *objects += '|';
        }
        const bool red_anchor = curve == 'B' && i > 0 && rng->percent(12);
        if (!red_anchor) {
            px = step_within(rng, px, 130, 10, 502);
            py = step_within(rng, py, 110, 10, 374);
        }
        append_coordinate(objects, rng, px, prof.fractional_positions);
        *objects += ':';
        append_coordinate(objects, rng, py, prof.fractional_positions);
    }
    st->x = px;
    st->y = py;
}

// Slides, length and, now and then, the edge sounds, edge sets and hit
// sample of a slider; moves the time line past it.
void append_slider_tail(CorpusRng* rng, const FileProfile& prof, PlayState* st,
                        std::string* objects) {
    const int32_t slides = rng->percent(85) ? 1 : rng->percent(75) ? 2 : rng->range(3, 4);
    constexpr int32_t kBeatQuarters[] = {2, 2, 2, 2, 4, 4, 4, 6, 8};
    const int32_t quarters = rng->pick(kBeatQuarters);  // length in quarter beats
    *objects += ',';
    append_int(objects, slides);
    *objects += ',';
    // Pixel length = multiplier * 100 * velocity * beats.
    const int64_t num = int64_t{prof.slider_multiplier} * st->velocity * quarters;
    const int64_t den = 400;
    if (rng->percent(static_cast<uint32_t>(prof.long_length_percent))) {
        // The length as the editor's float arithmetic leaves it.
        constexpr int64_t kScale = 1000000000000;
        append_ratio(objects, num * kScale + rng->range(-9000000, 9000000) * den, den * kScale);
    } else {
        append_ratio(objects, num, den);
    }
    if (rng->percent(static_cast<uint32_t>(prof.full_tail_percent))) {
        *objects += ',';
        for (int32_t i = 0; i <= slides; ++i) {
            if (i > 0) *objects += '|';
            append_int(objects, draw_hit_sound(rng) & 10);
        }
        *objects += ',';
        for (int32_t i = 0; i <= slides; ++i) {
            if (i > 0) *objects += '|';
            *objects += rng->percent(85) ? "0:0" : rng->percent(50) ? "1:2" : "2:0";
        }
        *objects += ',';
        *objects += draw_hit_sample(rng);
    }
    *objects += '\n';

    TimeLine& tl = st->tl;
    const int64_t length_ticks = int64_t{quarters} * tl.divisor / 4;
    tl.tick += (length_ticks > 0 ? length_ticks : 1) * slides +
               (rng->percent(70) ? tl.divisor / 2 : tl.divisor);
    st->last_end_time = tl.now();
}

// One circle or slider at time t, or a spinner.
void append_standard_object(CorpusRng* rng, const FileProfile& prof, PlayState* st, int64_t t,
                            std::string* objects) {
    const uint32_t roll = rng->below(100);
    const bool spinner = st->object_count > 16 && roll < 1;
    const bool slider = !spinner && roll < static_cast<uint32_t>(prof.slider_percent);

    int32_t type = spinner ? 8 : slider ? 2 : 1;
    if (st->combo_left <= 0 || spinner) {
        type |= 4;
        st->combo_left = rng->range(3, 10);
        if (!spinner && rng->percent(3)) type |= rng->range(1, 3) << 4;  // skip colours
    }
    --st->combo_left;
    if (spinner) {
        append_spinner(rng, prof, st, t, type, objects);
        return;
    }

    // Jump from the previous object by up to about a third of the field.
    st->x = step_within(rng, st->x, 150, 0, 512);
    st->y = step_within(rng, st->y, 120, 0, 384);
    const bool fractional = prof.fractional_positions && rng->percent(30);
    std::string position;
    append_coordinate(&position, rng, st->x, fractional);
    position += ',';
    append_coordinate(&position, rng, st->y, fractional);
    append_object_head(objects, rng, position, t, type);
    if (slider) {
        append_slider_path(rng, prof, st, objects);
        append_slider_tail(rng, prof, st, objects);
        return;
    }
    if (prof.hit_samples) {
        *objects += ',';
        *objects += draw_hit_sample(rng);
    }
    *objects += '\n';
    TimeLine& tl = st->tl;
    tl.tick += rng->percent(65) ? tl.divisor / 2 + (tl.divisor == 3 ? 1 : 0)
                                : rng->percent(60) ? tl.divisor : 1;
    st->last_end_time = t;
}

// Hit objects and timing points together, so inherited points sit on bar
// lines and objects follow the tempo, until `budget` bytes are used.
Generated generate_play_data(CorpusRng* rng, const FileProfile& prof, int64_t budget) {
    Generated g;
    PlayState st;
    st.tl.bpm10 = prof.bpm10;
    st.tl.divisor = prof.divisor;
    st.tl.meter = rng->percent(92) ? 4 : 3;
    st.tl.segment_time = rng->range(0, 3000);
    st.sample_set = rng->range(1, 3);
    st.volume = rng->range(5, 10) * 10;

    append_uninherited(&g.timing, st.tl, st.sample_set, st.volume);
    g.first_time = st.tl.now();
    st.last_end_time = st.tl.now();

    while (static_cast<int64_t>(g.timing.size() + g.objects.size()) < budget) {
        maybe_add_break(rng, &st, &g);
        add_timing_changes(rng, prof, &st, &g);
        const int64_t t = st.tl.now();
        ++st.object_count;
        ++st.objects_since_break;
        if (prof.mode == 3) {
            append_column_row(rng, prof, &st, t, &g.objects);
        } else {
            append_standard_object(rng, prof, &st, t, &g.objects);
        }
    }
    g.last_time = st.last_end_time;
    return g;
}

// ---------------------------------------------------------------------------
// The sections around the play data.

// The storyboard stops after the sprite that reaches `storyboard_bytes`, so
// that it cannot outweigh the play data of a small file.
std::string make_events(CorpusRng* rng, const FileProfile& prof, const Generated& g,
                        const std::string& background, int64_t storyboard_bytes) {
    std::string s = "[Events]\n//Background and Video events\n";
    s += "0,0,\"" + background + "\",0,0\n";
    if (prof.video) {
        s += rng->percent(50) ? "Video," : "1,";
        append_int(&s, rng->range(-500, 2000));
        // Operands of + are unordered: one draw per statement keeps the
        // stream the same on every compiler.
        s += ",\"" + make_word(rng, false);
        s += rng->percent(50) ? ".mp4\"\n" : ".avi\"\n";
    }
    s += "//Break Periods\n";
    for (size_t i = 0; i < g.break_starts.size(); ++i) {
        s += "2,";
        append_int(&s, g.break_starts[i]);
        s += ',';
        append_int(&s, g.break_ends[i]);
        s += '\n';
    }
    s += "//Storyboard Layer 0 (Background)\n//Storyboard Layer 1 (Fail)\n";
    s += "//Storyboard Layer 2 (Pass)\n//Storyboard Layer 3 (Foreground)\n";
    if (prof.storyboard) {
        const int32_t sprites = rng->range(4, 40);
        const int64_t span = g.last_time > g.first_time + 1000 ? g.last_time - g.first_time : 1000;
        const size_t storyboard_start = s.size();
        for (int32_t i = 0; i < sprites && static_cast<int64_t>(s.size() - storyboard_start) < storyboard_bytes; ++i) {
            const bool animation = rng->percent(15);
            s += animation ? "Animation,Foreground,Centre,\"sb/" : "Sprite,Foreground,Centre,\"sb/";
            s += make_word(rng, false);
            s += animation ? ".png\",320,240,8,50,LoopForever\n" : ".png\",320,240\n";
            const int32_t commands = rng->range(1, 6);
            for (int32_t c = 0; c < commands; ++c) {
                const int64_t start = g.first_time + static_cast<int64_t>(rng->below(static_cast<uint32_t>(span)));
                const int64_t end = start + rng->range(100, 4000);
                constexpr const char* kCommands[] = {" F,0,", " S,0,", " M,0,", " R,1,", "_F,0,"};
                s += rng->pick(kCommands);
                append_int(&s, start);
                s += ',';
                append_int(&s, end);
                s += rng->percent(50) ? ",0,1\n" : ",1,0.5\n";
            }
        }
    }
    s += "//Storyboard Layer 4 (Overlay)\n//Storyboard Sound Samples\n";
    return s;
}

std::string make_colours(CorpusRng* rng) {
    std::string s = "[Colours]\n";
    const int32_t n = rng->range(2, 8);
    for (int32_t i = 1; i <= n; ++i) {
        s += "Combo";
        append_int(&s, i);
        s += " : ";
        append_int(&s, rng->range(0, 255));
        s += ',';
        append_int(&s, rng->range(0, 255));
        s += ',';
        append_int(&s, rng->range(0, 255));
        s += '\n';
    }
    if (rng->percent(20)) s += "SliderBorder : 255,255,255\n";
    if (rng->percent(10)) s += "SliderTrackOverride : 0,0,0\n";
    return s;
}

// A difficulty value in tenths: "5", "7.5".
void append_tenths(std::string* s, int32_t tenths) { append_fixed(s, tenths, 1); }

std::string make_metadata(CorpusRng* rng, const FileProfile& prof, std::string* creator) {
    const std::string title = make_phrase(rng, 1, 3);
    const std::string artist = make_phrase(rng, 1, 2);
    *creator = make_word(rng, true);
    if (rng->percent(40)) *creator += std::to_string(rng->range(1, 99));
    std::string s = "[Metadata]\n";
    s += "Title:" + title + "\n";
    if (prof.version >= 10) s += "TitleUnicode:" + (rng->percent(30) ? make_kana(rng) : title) + "\n";
    s += "Artist:" + artist + "\n";
    if (prof.version >= 10) s += "ArtistUnicode:" + artist + "\n";
    s += "Creator:" + *creator + "\n";
    std::string version = rng->pick(kDifficultyNames);
    if (prof.mode == 3) version = std::to_string(prof.keys) + "K " + version;
    s += "Version:" + version + "\n";
    s += "Source:" + (rng->percent(40) ? make_phrase(rng, 1, 3) : std::string()) + "\n";
    s += "Tags:";
    const int32_t tags = rng->range(0, 12);
    for (int32_t i = 0; i < tags; ++i) {
        if (i > 0) s += ' ';
        s += make_word(rng, false);
    }
    s += '\n';
    if (prof.version >= 10) {
        s += "BeatmapID:";
        append_int(&s, rng->range(1, 4000000));
        s += "\nBeatmapSetID:";
        append_int(&s, rng->range(1, 2000000));
        s += '\n';
    }
    return s;
}

std::string make_difficulty(CorpusRng* rng, const FileProfile& prof) {
    std::string s = "[Difficulty]\nHPDrainRate:";
    const int32_t hp = rng->range(2, 9) * 10;
    append_tenths(&s, hp + (rng->percent(30) ? 5 : 0));
    s += "\nCircleSize:";
    append_tenths(&s, prof.mode == 3 ? prof.keys * 10 : rng->range(25, 55));
    s += "\nOverallDifficulty:";
    const int32_t od = rng->range(3, 10) * 10;
    append_tenths(&s, od - (rng->percent(30) ? 5 : 0));
    if (prof.version >= 8) {
        s += "\nApproachRate:";
        append_tenths(&s, rng->range(40, 100));
    }
    s += "\nSliderMultiplier:";
    append_fixed(&s, prof.slider_multiplier, 2);
    s += "\nSliderTickRate:";
    append_int(&s, rng->percent(85) ? 1 : 2);
    s += '\n';
    return s;
}

std::string make_general(CorpusRng* rng, const FileProfile& prof, const Generated& g) {
    constexpr const char* kSampleSets[] = {"Normal", "Normal", "Soft", "Soft", "Drum"};
    std::string s = "[General]\nAudioFilename: audio.mp3\nAudioLeadIn: ";
    append_int(&s, rng->percent(80) ? 0 : rng->range(1, 20) * 100);
    s += "\nPreviewTime: ";
    const int64_t span = g.last_time - g.first_time;
    append_int(&s, rng->percent(10) ? -1 : g.first_time + span / 3 + rng->range(0, 5000));
    s += "\nCountdown: ";
    append_int(&s, rng->percent(70) ? 0 : 1);
    s += "\nSampleSet: ";
    s += rng->pick(kSampleSets);
    s += "\nStackLeniency: ";
    append_tenths(&s, rng->range(2, 7));
    s += "\nMode: ";
    append_int(&s, prof.mode);
    s += "\nLetterboxInBreaks: ";
    append_int(&s, rng->percent(30) ? 1 : 0);
    if (prof.mode == 3) s += "\nSpecialStyle: 0";
    if (prof.version >= 12) {
        if (rng->percent(5)) s += "\nEpilepsyWarning: 1";
        s += "\nWidescreenStoryboard: ";
        append_int(&s, prof.storyboard || rng->percent(50) ? 1 : 0);
    }
    if (prof.version >= 14 && rng->percent(10)) s += "\nSamplesMatchPlaybackRate: 1";
    s += '\n';
    return s;
}

std::string make_editor(CorpusRng* rng, const FileProfile& prof, const Generated& g) {
    std::string s = "[Editor]\n";
    if (rng->percent(40)) {
        s += "Bookmarks: ";
        const int32_t n = rng->range(1, 8);
        const int64_t span = g.last_time > g.first_time ? g.last_time - g.first_time : 1;
        for (int32_t i = 0; i < n; ++i) {
            if (i > 0) s += ',';
            append_int(&s, g.first_time + span * i / n);
        }
        s += '\n';
    }
    s += "DistanceSpacing: ";
    append_tenths(&s, rng->range(5, 25));
    s += "\nBeatDivisor: ";
    append_int(&s, prof.divisor);
    s += "\nGridSize: ";
    constexpr int32_t kGrids[] = {4, 8, 16, 32};
    append_int(&s, rng->pick(kGrids));
    if (prof.version >= 12) {
        s += "\nTimelineZoom: ";
        append_tenths(&s, rng->range(5, 40));
    }
    s += '\n';
    return s;
}

}  // namespace

std::string corpus_file_name(uint64_t file_number) {
    char name[32];
    std::snprintf(name, sizeof name, "map-%04" PRIu64 ".txt", static_cast<uint64_t>(file_number));
    return name;
}

namespace {

// What a file is put together from before its play data: drawn once.
struct FileHead {
    FileProfile prof;
    std::string metadata, difficulty, colours, background;
};

// The whole file around its play data, the rest of its sections drawn from
// `rng`.
std::string assemble_file(CorpusRng* rng, const FileHead& head, const Generated& g, int64_t target) {
    const FileProfile& prof = head.prof;
    std::string text;
    text.reserve(static_cast<size_t>(target) + 4096);
    if (prof.byte_order_mark) text += "\xEF\xBB\xBF";
    text += "osu file format v" + std::to_string(prof.version) + "\n\n";
    text += make_general(rng, prof, g) + "\n";
    if (prof.version >= 7) text += make_editor(rng, prof, g) + "\n";
    text += head.metadata + "\n";
    text += head.difficulty + "\n";
    text += make_events(rng, prof, g, head.background, target / 4) + "\n";
    text += "[TimingPoints]\n" + g.timing + "\n\n";
    if (prof.colours) text += head.colours + "\n";
    text += "[HitObjects]\n" + g.objects;
    // Some editors leave the last line without a line break.
    if (rng->percent(30)) text.pop_back();

    if (!prof.crlf) return text;
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

// Bytes the play data takes in the file: its text, and a CR for each line
// in a file with CR LF line ends.
uint64_t written_play_bytes(const Generated& g, bool crlf) {
    uint64_t bytes = g.timing.size() + g.objects.size();
    if (crlf) {
        for (const std::string* part : {&g.timing, &g.objects}) bytes += static_cast<uint64_t>(std::count(part->begin(), part->end(), '\n'));
    }
    return bytes;
}

}  // namespace

std::string generate_beatmap(uint64_t seed, uint64_t file_number, uint64_t target_size) {
    // Each file has its own stream, so file n is the same in a corpus of any
    // size; the odd multiplier keeps neighbouring (seed, n) pairs apart.
    uint64_t mix = seed ^ (file_number * 0xD1B54A32D192ED03u);
    CorpusRng rng(splitmix64(&mix));

    FileHead head;
    head.prof = draw_profile(&rng);
    const int64_t target = static_cast<int64_t>(target_size) * rng.range(75, 125) / 100;

    std::string creator;
    head.metadata = make_metadata(&rng, head.prof, &creator);
    head.difficulty = make_difficulty(&rng, head.prof);
    head.colours = head.prof.colours ? make_colours(&rng) : std::string();
    head.background = make_word(&rng, false);
    head.background += rng.percent(70) ? ".jpg" : ".png";

    // General and Editor come out at about 400 bytes, the events' fixed lines
    // at about 250 plus the storyboard; the play data takes what is left.
    const int64_t storyboard_guess = head.prof.storyboard ? 2000 : 0;
    const int64_t fixed = static_cast<int64_t>(head.metadata.size() + head.difficulty.size() + head.colours.size()) +
                          700 + storyboard_guess;
    const CorpusRng play_start = rng;
    Generated g = generate_play_data(&rng, head.prof, target > fixed ? target - fixed : 64);
    const CorpusRng rest_start = rng;
    std::string text = assemble_file(&rng, head, g, target);

    // That guess misses when the storyboard or the line ends weigh more than
    // it allows for. A file outside the band of its size is made again: the
    // same play data, longer or shorter, and the same draws for the sections
    // around it, its budget set from what those took, aiming at its own
    // target held a little inside the band. A file inside the band keeps its
    // bytes.
    const double size = static_cast<double>(target_size);
    auto outside = [&](const std::string& t) {
        const double n = static_cast<double>(t.size());
        return n < kSizeBandLow * size || n > kSizeBandHigh * size;
    };
    // A little inside: a line of play data more or less must not leave it.
    const double margin = std::max(0.01 * size, std::min(256.0, 0.1 * size));
    const int64_t aim = std::clamp<int64_t>(target, static_cast<int64_t>(std::ceil(kSizeBandLow * size + margin)),
                                            static_cast<int64_t>(kSizeBandHigh * size - margin));
    auto miss = [&](const std::string& t) { return std::fabs(static_cast<double>(t.size()) - static_cast<double>(aim)); };
    std::string best = text;
    for (int attempt = 0; attempt < 4 && outside(best); ++attempt) {
        const uint64_t play_written = written_play_bytes(g, head.prof.crlf);
        const uint64_t play_text = g.timing.size() + g.objects.size();
        const int64_t rest = static_cast<int64_t>(text.size()) - static_cast<int64_t>(play_written);
        const double per_byte = play_text == 0 ? 1.0 : static_cast<double>(play_written) / static_cast<double>(play_text);
        const int64_t budget = std::max<int64_t>(64, static_cast<int64_t>(static_cast<double>(aim - rest) / per_byte));
        rng = play_start;
        g = generate_play_data(&rng, head.prof, budget);
        rng = rest_start;
        text = assemble_file(&rng, head, g, target);
        if (miss(text) < miss(best)) best = text;
    }
    return best;
}

}  // namespace zembra_tools
