#include "beatmap_json.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <string>

namespace zembra_tools {

namespace {

class JsonWriter {
public:
    explicit JsonWriter(std::FILE* out) : out_(out) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    void key(const char* name) {
        separate();
        put_string(name, std::char_traits<char>::length(name));
        std::fputs(": ", out_);
        after_key_ = true;
    }

    void value(int64_t v) {
        separate();
        std::fprintf(out_, "%" PRId64, v);
    }
    void value(uint64_t v) {
        separate();
        std::fprintf(out_, "%" PRIu64, v);
    }
    void value(int32_t v) { value(static_cast<int64_t>(v)); }
    void value(uint32_t v) { value(static_cast<uint64_t>(v)); }
    void value(uint8_t v) { value(static_cast<uint64_t>(v)); }
    void value(double v) { number(v); }
    void value(float v) { number(v); }
    void value(const StrView& s) {
        separate();
        if (s.data == nullptr) {
            std::fputs("null", out_);
        } else {
            put_string(s.data, static_cast<size_t>(s.size));
        }
    }
    void value_char(char c) {
        separate();
        put_string(&c, 1);
    }

    template <typename T>
    void member(const char* name, const T& v) {
        key(name);
        value(v);
    }

    void finish() { std::fputc('\n', out_); }

private:
    template <typename F>
    void number(F v) {
        separate();
        if (std::isnan(v)) {
            std::fputs("\"NaN\"", out_);
        } else if (std::isinf(v)) {
            std::fputs(v > 0 ? "\"Infinity\"" : "\"-Infinity\"", out_);
        } else {
            char buf[64];
            const auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest round-trip form
            std::fwrite(buf, 1, static_cast<size_t>(r.ptr - buf), out_);
        }
    }

    void open(char c) {
        separate();
        std::fputc(c, out_);
        ++depth_;
        first_ = true;
    }

    void close(char c) {
        --depth_;
        if (!first_) newline();
        std::fputc(c, out_);
        first_ = false;
    }

    // A comma before every element but the first of its container; a value
    // right after its key needs neither.
    void separate() {
        if (after_key_) {
            after_key_ = false;
            return;
        }
        if (!first_) std::fputc(',', out_);
        if (depth_ > 0) newline();
        first_ = false;
    }

    void newline() {
        std::fputc('\n', out_);
        for (int i = 0; i < depth_; ++i) std::fputs("  ", out_);
    }

    void put_string(const char* s, size_t n) {
        std::fputc('"', out_);
        size_t i = 0;
        while (i < n) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c == '"' || c == '\\') {
                std::fputc('\\', out_);
                std::fputc(c, out_);
                ++i;
            } else if (c < 0x20 || c == 0x7F) {
                std::fprintf(out_, "\\u%04x", c);
                ++i;
            } else if (c < 0x80) {
                std::fputc(c, out_);
                ++i;
            } else {
                const size_t len = utf8_sequence_length(s + i, n - i);
                if (len == 0) {
                    std::fprintf(out_, "\\u%04x", c);
                    ++i;
                } else {
                    std::fwrite(s + i, 1, len, out_);
                    i += len;
                }
            }
        }
        std::fputc('"', out_);
    }

    // Length of a valid UTF-8 sequence at s, or 0.
    static size_t utf8_sequence_length(const char* s, size_t n) {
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

    std::FILE* out_;
    int depth_ = 0;
    bool first_ = true;
    bool after_key_ = false;
};

void write_point(JsonWriter& w, const PathPoint& p) {
    w.begin_object();
    w.member("X", p.X);
    w.member("Y", p.Y);
    w.end_object();
}

void write_segment(JsonWriter& w, const PathSegment& s) {
    w.begin_object();
    w.key("Type");
    w.value_char(s.Type);
    w.key("Degree");
    if (s.HasDegree) {
        w.value(s.Degree);
    } else {
        w.value(StrView{nullptr, 0});  // undefined content: shown as null
    }
    w.member("HasDegree", s.HasDegree);
    w.member("FirstPoint", s.FirstPoint);
    w.member("PointCount", s.PointCount);
    w.end_object();
}

}  // namespace

void write_beatmap_json(std::FILE* out, const Beatmap& m) {
    JsonWriter w(out);
    w.begin_object();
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
        const BreakPeriod& b = m.Breaks.items[i];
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
        const TimingPoint& t = m.TimingPoints.items[i];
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
        const HitObject& h = m.HitObjects.items[i];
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
        const Slider& s = m.Sliders.items[i];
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

    w.end_object();
    w.finish();
}

void write_beatmap_summary(std::FILE* out, const Beatmap& m) {
    auto text = [](const StrView& s) {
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
