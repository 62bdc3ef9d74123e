// The parts of a map's picture, each drawn into its own box of the SVG
// document: the playfield (or the columns of a column-mode map) for the
// objects of the time window, the timeline of the whole map, the legend.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "curve_geometry.h"
#include "map_facts.h"
#include "svg_document.h"
#include "zembra_host.hpp"

namespace zembra_draw {

using zembra_tools::Box;
using zembra_tools::SvgDocument;

// Everything the parts share, worked out once.
struct MapScene {
    const zembra::Result* map;
    std::string source;              // the file name as given
    TimeRange window;                // objects drawn on the playfield
    TimeRange span;                  // the timeline: the whole map and the window
    std::vector<ComboMark> marks;    // one per hit object
    std::vector<uint32_t> palette;   // combo colours
    KindCounts counts;
    uint64_t shown = 0;              // objects whose time is in the window
    bool columns = false;            // a column-mode map (Mode 3)
};

MapScene make_scene(const zembra::Result& map, std::string source, TimeRange window);

// Margin drawn around the 512 x 384 playfield, in playfield units, so that
// objects at its edge show whole.
inline constexpr double kPlayfieldMargin = 24.0;
inline constexpr double kPlayfieldWidth = 512.0;
inline constexpr double kPlayfieldHeight = 384.0;
// Circles and slider bodies are drawn at this share of their size in play.
inline constexpr double kDrawnSize = 0.5;

// Bounds on what one picture draws, so that its size stays bounded whatever
// the map or the window: the objects of a window (the first ones; a note
// says how many more there are), and the points all slider paths of the
// playfield share (each at most kMaxCurvePoints).
inline constexpr uint64_t kMaxDrawnObjects = 400;
inline constexpr uint64_t kMaxDrawnNotes = 2000;  // column-mode notes, which are small
inline constexpr size_t kMaxPicturePathPoints = 6000;
// More objects than this in a window overlap too much to read one by one.
inline constexpr uint64_t kReadableObjects = 50;
inline constexpr uint64_t kReadableNotesPerColumn = 40;

void draw_playfield(SvgDocument& svg, const Box& frame, const MapScene& scene);
void draw_columns(SvgDocument& svg, const Box& frame, const MapScene& scene);
void draw_timeline(SvgDocument& svg, const Box& frame, const MapScene& scene);
void draw_legend(SvgDocument& svg, const Box& frame, const MapScene& scene);

// The whole picture.
std::string draw_map(const MapScene& scene);

// Shared by the parts: the style of axis text and titles, and a tick mark.
inline constexpr const char* kAxisText = "font-size=\"12\" fill=\"#000000\"";
inline constexpr const char* kAxisTitle = "font-size=\"13\" fill=\"#000000\"";
inline constexpr const char* kFrameStyle = "fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"";
inline constexpr const char* kGridStyle = "stroke=\"#D9D9D9\" stroke-width=\"1\"";

// A group clipped to `frame` (by a clip path named `id`), so nothing drawn
// in it shows outside; close_clipped ends it and draws the frame on top.
void open_clipped(SvgDocument& svg, std::string_view id, const Box& frame);
void close_clipped(SvgDocument& svg, const Box& frame);

// A line in the middle of `frame` when the window holds no object; a note
// at its top when the window holds more than `readable` objects, or more
// than `drawn` of them were drawn.
void note_window(SvgDocument& svg, const Box& frame, const MapScene& scene, uint64_t readable, uint64_t drawn);

}  // namespace zembra_draw
