// From a slider's records to the curves that make its path: which control
// points each curve type applies to.
#pragma once

#include <span>
#include <vector>

#include "curve_geometry.h"
#include "zembra_engine.h"

namespace zembra_draw {

// One curve of a path: its type letter and its control points.
struct CurveRun {
    char type;
    std::vector<Vec2> controls;
};

// The runs of a slider whose head is the hit object's position and whose
// own control points are `points` (its PathPoints) and typed runs
// `segments` (its PathSegments).
//
// Without segment records the whole path is one run of the slider's curve
// type: the head, then every point. With them, each record is one run of its
// own type over its points (`FirstPoint` counts from the slider's first
// point); consecutive runs share their boundary point, and the first run
// starts at the head. A record that reaches past the slider's points is
// cut to them.
std::vector<CurveRun> slider_runs(const zembra::HitObject& object, const zembra::Slider& slider,
                                  std::span<const zembra::PathPoint> points,
                                  std::span<const zembra::PathSegment> segments);

// The whole path as one polyline of at most `max_points` points: each run
// drawn by its type with a share of them in proportion to its control
// points, the joints not repeated.
std::vector<Vec2> slider_polyline(const std::vector<CurveRun>& runs, size_t max_points = kMaxCurvePoints);

}  // namespace zembra_draw
