/*
 * Turns one parsed record into a single JSON object by driving a JsonWriter from top to bottom.
 * The order of the calls is the order of the output: optional path members, the header flag, the
 * scalar members, then the arrays. Sliders are written with their points and segments resolved in
 * place, and the flat arrays they index follow in full, so a reader can use either view. Nothing
 * in the record is changed, and the only failure reported is the writer's.
 */
#include "json_form.h"

namespace zembra_json {

namespace {

void write_point(JsonWriter& w, const ZembraPathPoint& p) {
    w.begin_object();
    w.member("X", p.X);
    w.member("Y", p.Y);
    w.end_object();
}

// Used both for a slider's nested segments and for the flat array, so the two lists have the same
// shape. FirstPoint is written as stored and is not renumbered to suit a slider's own "Points"
// list.
void write_segment(JsonWriter& w, const ZembraPathSegment& s) {
    w.begin_object();
    w.key("Type");
    // Written as a one-character string; the plain value() overloads would offer a char only as a
    // number or a bool.
    w.value_char(s.Type);
    w.key("Degree");
    // The key is present either way, so every segment has the same members. A stored Degree is
    // shown only when HasDegree vouches for it, which keeps meaningless numbers out of the output.
    if (s.HasDegree) {
        w.value(s.Degree);
    } else {
        w.null();  // undefined content
    }
    w.member("HasDegree", s.HasDegree);
    w.member("FirstPoint", s.FirstPoint);
    w.member("PointCount", s.PointCount);
    w.end_object();
}

// Writes into an object the caller has already opened and leaves it open. Each member() call picks
// the value() overload from the field's type, so a number, a flag or a text view needs no
// conversion here, and a text view without data comes out as null.
void write_members(JsonWriter& w, const ZembraBeatmap& m) {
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
    // Only the first count items are read, so an array with count 0 gives [] and its items pointer
    // is never followed.
    for (uint64_t i = 0; i < m.VelocityPresets.count; ++i) w.value(m.VelocityPresets.items[i]);
    w.end_array();

    w.key("Breaks");
    w.begin_array();
    for (uint64_t i = 0; i < m.Breaks.count; ++i) {
        const ZembraBreakPeriod& b = m.Breaks.items[i];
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
        const ZembraTimingPoint& t = m.TimingPoints.items[i];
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
        const ZembraHitObject& h = m.HitObjects.items[i];
        w.begin_object();
        w.member("X", h.X);
        w.member("Y", h.Y);
        w.member("Type", h.Type);
        w.member("HitSound", h.HitSound);
        w.member("Time", h.Time);
        w.member("EndTime", h.EndTime);
        // The index is written as stored, with no check against the slider count. It refers to
        // positions in the "Sliders" array below, which therefore has to keep the record's order.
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
        const ZembraSlider& s = m.Sliders.items[i];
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
        // Stops at the slider's own end or at the end of the flat array, whichever comes first.
        // With FirstPoint 4 and PointCount 3 it writes points 4, 5 and 6, but only 4 and 5 if the
        // record holds 6 points. The sum is taken in 64 bits so that a large start plus count
        // cannot wrap in a narrower type and end the loop early.
        for (uint64_t p = s.FirstPoint; p < uint64_t{s.FirstPoint} + s.PointCount && p < m.PathPoints.count; ++p) {
            write_point(w, m.PathPoints.items[p]);
        }
        w.end_array();
        w.key("Segments");
        w.begin_array();
        // Bounded in the same way as the points, so a range reaching past the stored segments is
        // cut short instead of reading beyond them.
        for (uint64_t g = s.FirstSegment;
             g < uint64_t{s.FirstSegment} + s.SegmentCount && g < m.PathSegments.count; ++g) {
            write_segment(w, m.PathSegments.items[g]);
        }
        w.end_array();
        w.end_object();
    }
    w.end_array();

    // Written whole and in index order, because a slider's FirstSegment and SegmentCount count
    // positions in this array. The segments already nested in sliders appear here a second time.
    w.key("PathSegments");
    w.begin_array();
    for (uint64_t i = 0; i < m.PathSegments.count; ++i) write_segment(w, m.PathSegments.items[i]);
    w.end_array();

    w.key("PathPoints");
    w.begin_array();
    for (uint64_t i = 0; i < m.PathPoints.count; ++i) write_point(w, m.PathPoints.items[i]);
    w.end_array();
}

}  // namespace

bool write_beatmap_document(JsonWriter& w, const ZembraBeatmap& map, bool format_header,
                            const std::string_view* path) {
    w.begin_object();
    // A null path leaves the path members out altogether, while an empty path still writes "path"
    // as an empty string.
    if (path != nullptr) w.path_members(*path);
    w.member("format_header", format_header);
    write_members(w, map);
    w.end_object();
    // Must come after the object is closed: it adds the newline and sends the sink whatever text
    // is still held back.
    return w.finish();
}

}  // namespace zembra_json
