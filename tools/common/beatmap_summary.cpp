/*
 * Prints a fixed layout of labelled rows for one beatmap through a single TerminalWriter. Strings
 * from the file go through text(), while labels and numbers go through plain() or line(); a new
 * row has to keep to that split. No row checks its own write, so the outcome is known only from
 * the flush() at the end.
 */
#include "beatmap_summary.h"

#include <cinttypes>
#include <string>
#include <string_view>

#include "terminal_text.h"

namespace zembra_tools {

namespace {

// The program's own text: numbers through snprintf, which never sees text
// from the file.
template <typename... Args>
void line(TerminalWriter& w, const char* format, Args... args) {
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    // snprintf returns the length it wanted, not what fitted: for a row of 300 characters n is
    // 300, but buf holds 255 and the terminator, so 255 are written. A negative n is a formatting
    // error and prints nothing.
    if (n > 0) w.plain(std::string_view(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1));
}

void text(TerminalWriter& w, const zembra::StrView& s) {
    // Only a null pointer becomes '-'; a string that is present but empty is passed on as it is.
    if (s.data == nullptr) {
        w.plain("-");
    } else {
        w.text(std::string_view(s.data, static_cast<size_t>(s.size)));
    }
}

}  // namespace

bool write_beatmap_summary(std::FILE* out, const zembra::Beatmap& m, bool format_header) {
    TerminalWriter w(out);
    line(w, "format header    %s\n", format_header ? "yes" : "no");
    line(w, "format version   %d\n", m.FormatVersion);
    w.plain("song             ");
    text(w, m.Artist);
    w.plain(" - ");
    text(w, m.Title);
    w.plain(" [");
    text(w, m.Version);
    w.plain("] by ");
    text(w, m.Creator);
    w.plain("\naudio            ");
    text(w, m.AudioFilename);
    w.plain("\n");
    line(w, "mode             %d\n", m.Mode);
    line(w, "difficulty       HP %g  CS %g  OD %g  AR %g  SV %g  tick %g\n", m.HPDrainRate, m.CircleSize,
         m.OverallDifficulty, m.ApproachRate, m.SliderMultiplier, m.SliderTickRate);
    line(w, "timing points    %" PRIu64 "\n", m.TimingPoints.count);
    line(w, "hit objects      %" PRIu64 " (%" PRIu64 " sliders, %" PRIu64 " path points, %" PRIu64 " path segments)\n",
         m.HitObjects.count, m.Sliders.count, m.PathPoints.count, m.PathSegments.count);
    line(w, "breaks           %" PRIu64 "\n", m.Breaks.count);
    line(w, "combo colours    %" PRIu64 "\n", m.ComboColours.count);
    line(w, "velocity presets %" PRIu64 "\n", m.VelocityPresets.count);
    line(w, "object lines     %u fast, %u general\n", m.FastObjectLines, m.GeneralObjectLines);
    line(w, "rejected lines   %u\n", m.RejectedLines);
    line(w, "skipped events   %u\n", m.SkippedEventLines);
    return w.flush();
}

}  // namespace zembra_tools
