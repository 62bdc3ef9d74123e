/*
 * Turns a slider's stored points into drawable geometry in two stages: slider_runs groups them
 * into typed curves, and slider_polyline flattens those curves into one list of points. The runs
 * must stay in path order, because the second stage appends each piece to the one before it and
 * looks for a shared joint only between those neighbours.
 */
#include "slider_runs.h"

#include <algorithm>

namespace zembra_draw {

std::vector<CurveRun> slider_runs(const zembra::HitObject& object, const zembra::Slider& slider,
                                  std::span<const zembra::PathPoint> points,
                                  std::span<const zembra::PathSegment> segments) {
    const Vec2 head{object.X, object.Y};
    auto point = [&](size_t i) { return Vec2{points[i].X, points[i].Y}; };
    std::vector<CurveRun> runs;
    if (segments.empty()) {
        CurveRun run{slider.CurveType, {head}};
        for (size_t i = 0; i < points.size(); ++i) run.controls.push_back(point(i));
        runs.push_back(std::move(run));
        return runs;
    }
    for (const zembra::PathSegment& s : segments) {
        CurveRun run{s.Type, {}};
        // Only the first record gets the head, because FirstPoint indexes the slider's own points,
        // which do not include it.
        if (runs.empty()) run.controls.push_back(head);
        const size_t first = std::min<size_t>(s.FirstPoint, points.size());
        const size_t end = std::min<size_t>(first + s.PointCount, points.size());
        for (size_t i = first; i < end; ++i) run.controls.push_back(point(i));
        runs.push_back(std::move(run));
    }
    return runs;
}

std::vector<Vec2> slider_polyline(const std::vector<CurveRun>& runs, size_t max_points) {
    size_t controls = 0;
    for (const CurveRun& run : runs) controls += run.controls.size();
    std::vector<Vec2> path;
    for (const CurveRun& run : runs) {
        // With max_points 100, runs of 3 and 1 controls get 75 and 25; the divisor's minimum of 1
        // avoids 0/0 when no run has controls.
        const double share = static_cast<double>(max_points) * static_cast<double>(run.controls.size()) /
                             static_cast<double>(std::max<size_t>(controls, 1));
        const std::vector<Vec2> piece = curve_path(run.type, run.controls, static_cast<size_t>(share));
        const bool joint = !path.empty() && !piece.empty() && path.back() == piece.front();
        path.insert(path.end(), piece.begin() + (joint ? 1 : 0), piece.end());
    }
    thin_path(&path, max_points);
    return path;
}

}  // namespace zembra_draw
