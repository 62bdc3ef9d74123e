// The legend beside the playfield: what the map is, what the engine counted,
// and a key to the symbols.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "map_figures.h"
#include "time_axis.h"

namespace zembra_draw {

namespace {

using zembra_tools::svg_number;

constexpr double kLine = 17;           // line height, pixels
// An estimate used to cut text, not a measurement: a line indented by 26 in a box 236 pixels wide
// gets (236 - 26) / 7 = 30 characters.
constexpr double kCharWidth = 7.0;     // a 12-pixel character, on average
constexpr const char* kBody = "font-size=\"12\" fill=\"#000000\"";
constexpr const char* kHeading = "font-size=\"13\" font-weight=\"bold\" fill=\"#000000\"";

// Writes lines top-down in the legend's box, each cut to its width, and
// nothing below the box.
class Column {
public:
    // y_ is the baseline of the next line of text, not its top, so it starts 14 pixels down to
    // keep the first line inside the box.
    Column(SvgDocument& svg, const Box& box) : svg_(svg), box_(box), y_(box.y + 14) {}

    void heading(const std::string& text) { put(text, kHeading, 0); }
    void line(const std::string& text, double indent = 0) { put(text, kBody, indent); }
    // Not checked against the bottom edge; the next put or room call finds out whether anything
    // still fits.
    void gap() { y_ += kLine / 2; }
    double x() const { return box_.x; }
    double y() const { return y_; }
    bool room(double height) const { return y_ + height <= box_.y + box_.height; }
    void skip(double height) { y_ += height; }

private:
    void put(const std::string& text, const char* style, double indent) {
        // A line that does not fit is dropped without moving y_. As y_ never goes back up, every
        // later line is dropped as well, so the legend ends cleanly instead of skipping lines.
        if (!room(kLine)) return;
        // The box must be at least as wide as the indent, since converting a negative double to
        // size_t is undefined.
        const auto chars = static_cast<size_t>((box_.width - indent) / kCharWidth);
        svg_.text(box_.x + indent, y_, zembra_tools::cut_text(zembra_tools::valid_text(text), chars), style);
        y_ += kLine;
    }

    // Held by reference, so the document must outlive the Column; the box is a copy.
    SvgDocument& svg_;
    Box box_;
    double y_;
};

// A 64-bit number takes up to 20 digits, which leaves 74 characters for the label after the space
// and the terminator. snprintf cuts anything longer.
std::string count(const char* label, uint64_t n) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s %" PRIu64, label, static_cast<uint64_t>(n));
    return buffer;
}

void describe_map(Column& c, const zembra::Beatmap& map) {
    c.heading("Map");
    c.line("title: " + std::string(zembra::text(map.Title)));
    c.line("artist: " + std::string(zembra::text(map.Artist)));
    c.line("version: " + std::string(zembra::text(map.Version)));
    c.line("creator: " + std::string(zembra::text(map.Creator)));
    c.line("format version " + std::to_string(map.FormatVersion) + ", mode " + std::to_string(map.Mode));
    c.gap();
}

void describe_counts(Column& c, const MapScene& scene) {
    const zembra::Result& r = *scene.map;
    uint64_t uninherited = 0;
    for (const zembra::TimingPoint& t : r.timing_points()) uninherited += t.Uninherited ? 1 : 0;
    const uint64_t inherited = r.timing_points().size() - uninherited;
    c.heading("Read by the engine");
    c.line(count("hit objects", r.hit_objects().size()));
    // Column-mode maps have no circles: their plain objects are notes.
    c.line(count(scene.columns ? "notes" : "circles", scene.counts.circles) + ", " +
               count("sliders", scene.counts.sliders), 12);
    c.line(count("spinners", scene.counts.spinners) + ", " + count("hold notes", scene.counts.holds), 12);
    c.line(count("timing points", r.timing_points().size()));
    c.line(count("uninherited", uninherited) + ", " + count("inherited", inherited), 12);
    c.line(count("breaks", r.breaks().size()) + ", " + count("combo colours", r.combo_colours().size()));
    c.line(count("rejected lines", r->RejectedLines));
    c.line(count("skipped event lines", r->SkippedEventLines));
    c.gap();
}

// One key row: a symbol drawn by `symbol(x, y)` in a 20-pixel square at the
// left, the text beside it.
template <typename Symbol>
void key_row(Column& c, const std::string& text, Symbol&& symbol) {
    // Tests for the whole row, 17 + 4 = 21 pixels, so that symbol and text appear together or not
    // at all.
    if (!c.room(kLine + 4)) return;
    // Drawn before the text because line() moves y_ on. The 4 pixels up turn the baseline into
    // roughly the middle of the letters, where the symbol is centred.
    symbol(c.x() + 10, c.y() - 4);
    c.line(text, 26);
    c.skip(4);
}

void key_playfield(SvgDocument& svg, Column& c, const MapScene& scene) {
    const std::string dark = "stroke=\"#000000\" stroke-width=\"1.5\"";
    key_row(c, "hit circle or slider head,", [&](double x, double y) {
        svg.circle(x, y, 8, "fill=\"#FFFFFF\" " + dark);
        svg.text(x, y + 4, "1", "font-size=\"11\" font-weight=\"bold\" text-anchor=\"middle\"");
    });
    c.line("numbered within its combo", 26);
    key_row(c, "slider: body, curve (dashes), end", [&](double x, double y) {
        // The outline comes from two strokes: black 10 wide, then grey 7 wide over it, leaving 1.5
        // pixels of black on each side. Swapping them would hide the grey.
        svg.path("M" + svg_number(x - 9) + " " + svg_number(y) + "H" + svg_number(x + 9),
                 "stroke=\"#000000\" stroke-width=\"10\" stroke-linecap=\"round\"");
        svg.path("M" + svg_number(x - 9) + " " + svg_number(y) + "H" + svg_number(x + 9),
                 "stroke=\"#DDDDDD\" stroke-width=\"7\" stroke-linecap=\"round\"");
        svg.circle(x + 9, y, 3, "fill=\"#FFFFFF\" stroke=\"#000000\"");
    });
    key_row(c, "spinner (a ring at the centre)", [&](double x, double y) {
        svg.circle(x, y, 8, "fill=\"none\" stroke=\"#000000\" stroke-width=\"3\"");
    });
    c.line("sizes: half of those in play");
    c.gap();
    c.line(scene.map->combo_colours().empty() ? "default combo colours (map has none):" : "combo colours, in order:");
    // The swatches bypass put(), so they need their own check against the bottom of the box. The
    // 26 matches the skip at the end.
    if (!c.room(26)) return;
    // At most eight fit the row: at 28 pixels apart the last is centred 10 + 7 * 28 = 206 pixels
    // from the left edge and ends 216 pixels from it.
    const size_t shown = std::min<size_t>(scene.palette.size(), 8);
    for (size_t i = 0; i < shown; ++i) {
        const uint32_t rgb = scene.palette[i];
        const double x = c.x() + 10 + static_cast<double>(i) * 28, y = c.y() + 2;
        svg.circle(x, y, 10, "fill=\"" + zembra_tools::rgb_hex(rgb) + "\" " + dark);
        svg.text(x, y + 4, std::to_string(i + 1),
                 std::string("font-size=\"11\" text-anchor=\"middle\" fill=\"") + zembra_tools::ink_on(rgb) + "\"");
    }
    c.skip(26);
}

void key_columns(SvgDocument& svg, Column& c) {
    key_row(c, "note: its column and time", [&](double x, double y) {
        svg.rect({x - 9, y - 3, 18, 6},
                 std::string("fill=\"") + zembra_tools::palette::kBlue + "\" stroke=\"#000000\"");
    });
    key_row(c, "hold note: from start up to end", [&](double x, double y) {
        svg.rect({x - 4, y - 9, 8, 15},
                 std::string("fill=\"") + zembra_tools::palette::kSkyBlue + "\" stroke=\"#000000\"");
        // Drawn after the bar so that it covers the lower end: the start of a hold note is at the
        // bottom, as time runs upward in the column figure.
        svg.rect({x - 9, y + 3, 18, 6},
                 std::string("fill=\"") + zembra_tools::palette::kBlue + "\" stroke=\"#000000\"");
    });
}

}  // namespace

void draw_legend(SvgDocument& svg, const Box& frame, const MapScene& scene) {
    // One Column passes through all the sections by reference, each going on where the last
    // stopped. In a short box the later sections, the key first of all, are the ones lost.
    Column c(svg, frame);
    describe_map(c, scene.map->map());
    describe_counts(c, scene);
    c.heading(scene.columns ? "Columns" : "Playfield");
    c.line(count("hit objects shown:", scene.shown));
    // Has to name the same limit as the drawing loop of the figure; draw_columns stops at
    // kMaxDrawnNotes.
    const uint64_t most = scene.columns ? kMaxDrawnNotes : kMaxDrawnObjects;
    // Exactly as many objects as the limit are all drawn, so the note appears only from one more.
    if (scene.shown > most) c.line(count("drawn: the first", most), 12);
    c.line("from " + time_text(scene.window.begin) + " to " + time_text(scene.window.end), 12);
    c.gap();
    if (scene.columns) {
        key_columns(svg, c);
    } else {
        key_playfield(svg, c, scene);
    }
}

}  // namespace zembra_draw
