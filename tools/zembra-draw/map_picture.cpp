// The layout of the whole picture: a header, the playfield with the legend
// beside it, the timeline under both.
#include <algorithm>
#include <cmath>

#include "map_figures.h"
#include "time_axis.h"

namespace zembra_draw {

namespace {

// Sizes here are in pixels of the picture. The width is fixed, and the legend takes what the
// playfield leaves of it, so a larger scale or left margin narrows the legend.
constexpr double kWidth = 1074;
constexpr double kScale = 1.2;  // pixels per playfield unit
constexpr double kLeft = 84;    // room for the vertical axis labels (h:mm:ss)
constexpr double kTop = 74;     // the header above the playfield

}  // namespace

void open_clipped(SvgDocument& svg, std::string_view id, const Box& frame) {
    // The id must be unique within the document, because the group finds its clip path by that
    // name.
    svg.clip_path(id, frame);
    svg.open_group("clip-path=\"url(#" + std::string(id) + ")\"");
}

void close_clipped(SvgDocument& svg, const Box& frame) {
    // The group is closed first: drawn inside it, the frame would lose the outer half of its line
    // to the clipping.
    svg.close_group();
    svg.rect(frame, kFrameStyle);
}

void note_window(SvgDocument& svg, const Box& frame, const MapScene& scene, uint64_t readable, uint64_t drawn) {
    if (scene.shown == 0) {
        svg.text(frame.x + frame.width / 2, frame.y + frame.height / 2, "no hit object in this window",
                 "font-size=\"16\" text-anchor=\"middle\" fill=\"#333333\"");
        return;
    }
    const std::string shown = std::to_string(scene.shown);
    std::string note;
    // The drawing limit is tested first, as it is the more serious message when both apply. On the
    // playfield, with limits of 400 and 50, 450 objects give "the first 400 drawn", 60 give the
    // overlap note and 50 give none.
    if (scene.shown > drawn) {
        note = shown + " objects in this window: the first " + std::to_string(drawn) + " drawn; a shorter window shows all";
    } else if (scene.shown > readable) {
        note = shown + " objects in this window overlap: a shorter window reads better";
    } else {
        return;
    }
    // A nearly opaque strip keeps the note readable over the objects below it, which is why this
    // is called after they are drawn.
    svg.rect({frame.x + 1, frame.y + 1, frame.width - 2, 24}, "fill=\"#FFFFFF\" fill-opacity=\"0.85\"");
    svg.text(frame.x + 10, frame.y + 18, note, "font-size=\"13\" font-weight=\"bold\" fill=\"#333333\"");
}

// The scene stores the address of the map, not a copy, so the result has to outlive the scene.
MapScene make_scene(const zembra::Result& map, std::string source, TimeRange window) {
    MapScene scene;
    scene.map = &map;
    scene.source = std::move(source);
    scene.window = window;
    scene.span = map_time_range(map.map());
    // The window stretches the span only as far as the map's own times may
    // reach, so that any window leaves the timeline's arithmetic finite.
    auto held = [](double t) { return std::isfinite(t) ? std::clamp(t, -kFarMs, kFarMs) : 0.0; };
    // A bound that is not finite counts as 0, which the map's span already includes, so it changes
    // nothing. Only the span is limited here; the window itself keeps its bounds as given.
    scene.span.begin = std::min(scene.span.begin, held(window.begin));
    scene.span.end = std::max(scene.span.end, held(window.end));
    // A little room at both ends, so that marks at the first and last
    // moment stay off the frame.
    const double pad = (scene.span.end - scene.span.begin) * 0.015;
    // The padding is worked out once, before either end moves, so both get the same: 0 to 10000 ms
    // becomes -150 to 10150.
    scene.span.begin -= pad;
    scene.span.end += pad;
    scene.palette = combo_palette(map.combo_colours());
    scene.marks = combo_marks(map.hit_objects(), static_cast<uint32_t>(scene.palette.size()));
    scene.counts = count_kinds(map.hit_objects());
    // Counts every object in the window, even those beyond the drawing limit, since note_window
    // compares this total with the number drawn.
    for (const zembra::HitObject& o : map.hit_objects()) scene.shown += window.contains(o.Time) ? 1 : 0;
    scene.columns = map->Mode == 3;
    return scene;
}

std::string draw_map(const MapScene& scene) {
    const zembra::Beatmap& map = scene.map->map();
    // With the present constants the playfield frame is 672 by 518.4 pixels. The legend then
    // starts at x 792 and is 266 wide, the timeline starts at y 662.4, and the picture is 942.4
    // high.
    const double frame_w = (kPlayfieldWidth + 2 * kPlayfieldMargin) * kScale;
    const double frame_h = (kPlayfieldHeight + 2 * kPlayfieldMargin) * kScale;
    const Box frame{kLeft, kTop, frame_w, frame_h};
    const double legend_x = kLeft + frame_w + 36;
    const Box legend{legend_x, kTop, kWidth - legend_x - 16, frame_h};
    const double timeline_y = kTop + frame_h + 70;
    const Box timeline{kLeft, timeline_y, kWidth - kLeft - 24, 170};
    const double height = timeline_y + timeline.height + 110;

    std::string title(zembra::text(map.Title));
    if (title.empty()) title = "(no title)";
    const std::string version(zembra::text(map.Version));
    const std::string heading = version.empty() ? title : title + " [" + version + "]";
    SvgDocument svg(kWidth, height, heading,
                    "What the engine read from " + scene.source +
                        ": the hit objects of a time window on the playfield, the whole map on a timeline.");

    // The document receives the full heading as its title, while this visible line is cut to fit
    // the width.
    svg.text(16, 30, zembra_tools::cut_text(zembra_tools::valid_text(heading), 80),
             "font-size=\"20\" font-weight=\"bold\"");
    const std::string what = scene.columns ? "columns" : "playfield";
    svg.text(16, 52,
             zembra_tools::cut_text(zembra_tools::valid_text(what + " from " + time_text(scene.window.begin) + " to " +
                                                             time_text(scene.window.end) + "; the whole map below; file " +
                                                             scene.source),
                                    130),
             "font-size=\"13\" fill=\"#333333\"");

    // Either figure fills the same frame, so the legend and the timeline keep their places in both
    // modes.
    if (scene.columns) {
        draw_columns(svg, frame, scene);
    } else {
        draw_playfield(svg, frame, scene);
    }
    draw_legend(svg, legend, scene);
    draw_timeline(svg, timeline, scene);
    return svg.finish();
}

}  // namespace zembra_draw
