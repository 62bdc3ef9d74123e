#include "beatmap_json.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <string>
#include <string_view>

#include "shortest_number.h"

namespace zembra_tools {

namespace {

// Writes JSON text into a string. Indented: one member or element per line,
// two spaces per level, ": " after a key. Compact: the same tokens with no
// whitespace at all, for one object per line. With a drain stream the text
// goes out in blocks of about 64 KiB, so a huge record never sits in memory
// as text; the first failed write is remembered and later text dropped.
class JsonWriter {
public:
    JsonWriter(std::string& text, JsonLayout layout, std::FILE* drain = nullptr)
        : text_(text), drain_(drain), compact_(layout == JsonLayout::compact) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    void key(const char* name) {
        separate();
        append_json_string(text_, name);
        text_ += compact_ ? ":" : ": ";
        after_key_ = true;
    }

    void value(int64_t v) {
        separate();
        integer(v);
    }
    void value(uint64_t v) {
        separate();
        integer(v);
    }
    void value(int32_t v) { value(static_cast<int64_t>(v)); }
    void value(uint32_t v) { value(static_cast<uint64_t>(v)); }
    void value(uint8_t v) { value(static_cast<uint64_t>(v)); }
    void value(double v) { number(v); }
    void value(float v) { number(v); }
    void value(const zembra::StrView& s) {
        separate();
        if (s.data == nullptr) {
            text_ += "null";
        } else {
            append_json_string(text_, std::string_view(s.data, static_cast<size_t>(s.size)));
        }
    }
    void value_char(char c) {
        separate();
        append_json_string(text_, std::string_view(&c, 1));
    }

    template <typename T>
    void member(const char* name, const T& v) {
        key(name);
        value(v);
    }

    // Ends the document with a newline; false if a write to the drain failed.
    bool finish() {
        text_ += '\n';
        drain();
        return ok_;
    }

private:
    static constexpr size_t kDrainBlock = size_t{1} << 16;

    template <typename I>
    void integer(I v) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        text_.append(buf, static_cast<size_t>(r.ptr - buf));
    }

    template <typename F>
    void number(F v) {
        separate();
        if (std::isnan(v)) {
            text_ += "\"NaN\"";
        } else if (std::isinf(v)) {
            text_ += v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        } else {
            char buf[kShortestNumberSize];
            text_.append(buf, static_cast<size_t>(write_shortest(buf, v) - buf));
        }
    }

    void open(char c) {
        separate();
        text_ += c;
        ++depth_;
        first_ = true;
    }

    void close(char c) {
        --depth_;
        if (!first_) newline();
        text_ += c;
        first_ = false;
    }

    // A comma before every element but the first of its container; a value
    // right after its key needs neither.
    void separate() {
        if (after_key_) {
            after_key_ = false;
            return;
        }
        if (!first_) text_ += ',';
        if (depth_ > 0) newline();
        first_ = false;
        if (drain_ != nullptr && text_.size() >= kDrainBlock) drain();
    }

    void newline() {
        if (compact_) return;
        text_ += '\n';
        text_.append(static_cast<size_t>(depth_) * 2, ' ');
    }

    void drain() {
        if (drain_ == nullptr) return;
        if (ok_ && !text_.empty() && std::fwrite(text_.data(), 1, text_.size(), drain_) != text_.size()) {
            ok_ = false;
        }
        text_.clear();
    }

    std::string& text_;
    std::FILE* drain_;
    bool compact_;
    bool ok_ = true;
    int depth_ = 0;
    bool first_ = true;
    bool after_key_ = false;
};

// Length of a valid UTF-8 sequence at s, or 0.
size_t utf8_sequence_length(const char* s, size_t n) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    size_t len;
    uint32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07u;
    } else {
        return 0;
    }
    if (n < len) return 0;
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

void append_escaped_byte(std::string& text, unsigned char c) {
    static const char kHex[] = "0123456789abcdef";
    const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
    text.append(esc, sizeof esc);
}

void write_point(JsonWriter& w, const zembra::PathPoint& p) {
    w.begin_object();
    w.member("X", p.X);
    w.member("Y", p.Y);
    w.end_object();
}

void write_segment(JsonWriter& w, const zembra::PathSegment& s) {
    w.begin_object();
    w.key("Type");
    w.value_char(s.Type);
    w.key("Degree");
    if (s.HasDegree) {
        w.value(s.Degree);
    } else {
        w.value(zembra::StrView{nullptr, 0});  // undefined content: shown as null
    }
    w.member("HasDegree", s.HasDegree);
    w.member("FirstPoint", s.FirstPoint);
    w.member("PointCount", s.PointCount);
    w.end_object();
}

}  // namespace

void append_json_string(std::string& text, std::string_view s) {
    text += '"';
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        // A run of plain printable ASCII is copied whole.
        size_t run = i;
        while (run < n) {
            const auto c = static_cast<unsigned char>(s[run]);
            if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
            ++run;
        }
        text.append(s.data() + i, run - i);
        i = run;
        if (i == n) break;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
            ++i;
        } else if (c < 0x80) {  // control bytes and DEL
            append_escaped_byte(text, c);
            ++i;
        } else {
            const size_t len = utf8_sequence_length(s.data() + i, n - i);
            if (len == 0) {
                append_escaped_byte(text, c);
                ++i;
            } else {
                text.append(s.data() + i, len);
                i += len;
            }
        }
    }
    text += '"';
}

namespace {

void write_members(JsonWriter& w, const zembra::Beatmap& m) {
    w.member("FormatVersion", m.FormatVersion);
    w.member("AudioFilename", m.AudioFilename);
    w.member("AudioLeadIn", m.AudioLeadIn);
    w.member("PreviewTime", m.PreviewTime);
    w.member("Countdown", m.Countdown);
    w.member("SampleSet", m.SampleSet);
    w.member("SampleVolume", m.SampleVolume);
    w.member("StackLeniency", m.StackLeniency);
    w.member("Mode", m.Mode);
    w.member("LetterboxInBreaks", m.LetterboxInBreaks);
    w.member("WidescreenStoryboard", m.WidescreenStoryboard);
    w.member("EpilepsyWarning", m.EpilepsyWarning);
    w.member("SpecialStyle", m.SpecialStyle);
    w.member("UseSkinSprites", m.UseSkinSprites);
    w.member("SamplesMatchPlaybackRate", m.SamplesMatchPlaybackRate);
    w.member("CountdownOffset", m.CountdownOffset);
    w.member("OverlayPosition", m.OverlayPosition);
    w.member("SkinPreference", m.SkinPreference);
    w.member("Bookmarks", m.Bookmarks);
    w.member("DistanceSpacing", m.DistanceSpacing);
    w.member("BeatDivisor", m.BeatDivisor);
    w.member("GridSize", m.GridSize);
    w.member("TimelineZoom", m.TimelineZoom);
    w.member("Title", m.Title);
    w.member("TitleUnicode", m.TitleUnicode);
    w.member("Artist", m.Artist);
    w.member("ArtistUnicode", m.ArtistUnicode);
    w.member("Creator", m.Creator);
    w.member("Version", m.Version);
    w.member("Source", m.Source);
    w.member("Tags", m.Tags);
    w.member("BeatmapID", m.BeatmapID);
    w.member("BeatmapSetID", m.BeatmapSetID);
    w.member("HPDrainRate", m.HPDrainRate);
    w.member("CircleSize", m.CircleSize);
    w.member("OverallDifficulty", m.OverallDifficulty);
    w.member("ApproachRate", m.ApproachRate);
    w.member("SliderMultiplier", m.SliderMultiplier);
    w.member("SliderTickRate", m.SliderTickRate);
    w.member("BackgroundFilename", m.BackgroundFilename);
    w.member("VideoFilename", m.VideoFilename);
    w.member("FastObjectLines", m.FastObjectLines);
    w.member("GeneralObjectLines", m.GeneralObjectLines);
    w.member("RejectedLines", m.RejectedLines);
    w.member("SkippedEventLines", m.SkippedEventLines);

    w.key("VelocityPresets");
    w.begin_array();
    for (uint64_t i = 0; i < m.VelocityPresets.count; ++i) w.value(m.VelocityPresets.items[i]);
    w.end_array();

    w.key("Breaks");
    w.begin_array();
    for (uint64_t i = 0; i < m.Breaks.count; ++i) {
        const zembra::BreakPeriod& b = m.Breaks.items[i];
        w.begin_object();
        w.member("StartTime", b.StartTime);
        w.member("EndTime", b.EndTime);
        w.end_object();
    }
    w.end_array();

    w.key("ComboColours");
    w.begin_array();
    for (uint64_t i = 0; i < m.ComboColours.count; ++i) w.value(m.ComboColours.items[i]);
    w.end_array();

    w.key("TimingPoints");
    w.begin_array();
    for (uint64_t i = 0; i < m.TimingPoints.count; ++i) {
        const zembra::TimingPoint& t = m.TimingPoints.items[i];
        w.begin_object();
        w.member("Time", t.Time);
        w.member("BeatLength", t.BeatLength);
        w.member("Meter", t.Meter);
        w.member("SampleSet", t.SampleSet);
        w.member("SampleIndex", t.SampleIndex);
        w.member("Volume", t.Volume);
        w.member("Uninherited", t.Uninherited);
        w.member("Effects", t.Effects);
        w.end_object();
    }
    w.end_array();

    w.key("HitObjects");
    w.begin_array();
    for (uint64_t i = 0; i < m.HitObjects.count; ++i) {
        const zembra::HitObject& h = m.HitObjects.items[i];
        w.begin_object();
        w.member("X", h.X);
        w.member("Y", h.Y);
        w.member("Type", h.Type);
        w.member("HitSound", h.HitSound);
        w.member("Time", h.Time);
        w.member("EndTime", h.EndTime);
        w.member("SliderIndex", h.SliderIndex);
        w.member("NewCombo", h.NewCombo);
        w.member("ComboSkip", h.ComboSkip);
        w.member("HitSample", h.HitSample);
        w.end_object();
    }
    w.end_array();

    // Each slider with its own points and typed runs, resolved from the flat
    // arrays below.
    w.key("Sliders");
    w.begin_array();
    for (uint64_t i = 0; i < m.Sliders.count; ++i) {
        const zembra::Slider& s = m.Sliders.items[i];
        w.begin_object();
        w.member("FirstPoint", s.FirstPoint);
        w.member("PointCount", s.PointCount);
        w.member("FirstSegment", s.FirstSegment);
        w.member("SegmentCount", s.SegmentCount);
        w.member("Slides", s.Slides);
        w.key("CurveType");
        w.value_char(s.CurveType);
        w.member("Length", s.Length);
        w.member("EdgeSounds", s.EdgeSounds);
        w.member("EdgeSets", s.EdgeSets);
        w.key("Points");
        w.begin_array();
        for (uint64_t p = s.FirstPoint; p < uint64_t{s.FirstPoint} + s.PointCount && p < m.PathPoints.count; ++p) {
            write_point(w, m.PathPoints.items[p]);
        }
        w.end_array();
        w.key("Segments");
        w.begin_array();
        for (uint64_t g = s.FirstSegment;
             g < uint64_t{s.FirstSegment} + s.SegmentCount && g < m.PathSegments.count; ++g) {
            write_segment(w, m.PathSegments.items[g]);
        }
        w.end_array();
        w.end_object();
    }
    w.end_array();

    w.key("PathSegments");
    w.begin_array();
    for (uint64_t i = 0; i < m.PathSegments.count; ++i) write_segment(w, m.PathSegments.items[i]);
    w.end_array();

    w.key("PathPoints");
    w.begin_array();
    for (uint64_t i = 0; i < m.PathPoints.count; ++i) write_point(w, m.PathPoints.items[i]);
    w.end_array();
}

bool write_document(JsonWriter& w, const zembra::Beatmap& map, const std::string_view* path) {
    w.begin_object();
    if (path != nullptr) {
        w.key("path");
        w.value(zembra::StrView{path->data(), path->size()});
    }
    write_members(w, map);
    w.end_object();
    return w.finish();
}

}  // namespace

bool write_beatmap_json(std::FILE* out, const zembra::Beatmap& map, JsonLayout layout, const std::string_view* path) {
    std::string text;
    JsonWriter w(text, layout, out);
    return write_document(w, map, path);
}

void append_beatmap_json(std::string& text, const zembra::Beatmap& map, JsonLayout layout,
                         const std::string_view* path) {
    JsonWriter w(text, layout);
    write_document(w, map, path);
}

void write_beatmap_summary(std::FILE* out, const zembra::Beatmap& m) {
    auto text = [](const zembra::StrView& s) {
        return s.data == nullptr ? std::string("-") : std::string(s.data, static_cast<size_t>(s.size));
    };
    std::fprintf(out, "format version   %d\n", m.FormatVersion);
    std::fprintf(out, "song             %s - %s [%s] by %s\n", text(m.Artist).c_str(),
                 text(m.Title).c_str(), text(m.Version).c_str(), text(m.Creator).c_str());
    std::fprintf(out, "audio            %s\n", text(m.AudioFilename).c_str());
    std::fprintf(out, "mode             %d\n", m.Mode);
    std::fprintf(out, "difficulty       HP %g  CS %g  OD %g  AR %g  SV %g  tick %g\n", m.HPDrainRate,
                 m.CircleSize, m.OverallDifficulty, m.ApproachRate, m.SliderMultiplier,
                 m.SliderTickRate);
    std::fprintf(out, "timing points    %" PRIu64 "\n", m.TimingPoints.count);
    std::fprintf(out, "hit objects      %" PRIu64 " (%" PRIu64 " sliders, %" PRIu64
                      " path points, %" PRIu64 " path segments)\n",
                 m.HitObjects.count, m.Sliders.count, m.PathPoints.count, m.PathSegments.count);
    std::fprintf(out, "breaks           %" PRIu64 "\n", m.Breaks.count);
    std::fprintf(out, "combo colours    %" PRIu64 "\n", m.ComboColours.count);
    std::fprintf(out, "velocity presets %" PRIu64 "\n", m.VelocityPresets.count);
    std::fprintf(out, "object lines     %u fast, %u general\n", m.FastObjectLines, m.GeneralObjectLines);
    std::fprintf(out, "rejected lines   %u\n", m.RejectedLines);
    std::fprintf(out, "skipped events   %u\n", m.SkippedEventLines);
}

}  // namespace zembra_tools
