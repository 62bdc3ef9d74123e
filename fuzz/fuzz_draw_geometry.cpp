// Fuzz target: zembra-draw's slider geometry. For any runs of control points
// (any curve letter, any number of points, coordinates of any size, not
// finite ones included) a slider's polyline keeps within its bound of points,
// starts and ends where its controls do, every curve stays within its own
// bound, a Bezier point lies in the box of its control points (the weights
// make a convex combination), and the cut to the playfield keeps every point
// inside it. The time per input is bounded by the fuzzer's -timeout: the
// sampling is linear in the points.
//
// Layout:
//   0      the bound of points: 2 + 16 * byte (2 to 4082)
//   1      where the Bezier point is taken: t = byte / 255
//   then runs, until the input ends:
//     a header byte: the curve letter "BCLPX"[h % 5]; bit 6 set: a 16-bit
//     point count follows (little-endian), else one byte; bit 7 set: points
//     are two raw 32-bit floats, else two 16-bit integers in quarter units
//     (within about +-8192)
//     the points, as many as the count says and the input holds
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "curve_geometry.h"
#include "fuzz_require.h"
#include "slider_runs.h"

namespace {

using zembra_draw::Vec2;

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    size_t left() const { return static_cast<size_t>(end_ - p_); }
    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    template <typename T>
    T value() {
        T v{};
        std::memcpy(&v, p_, sizeof v);  // callers check left() first
        p_ += sizeof v;
        return v;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

bool finite_point(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::vector<zembra_draw::CurveRun> read_runs(Reader& in) {
    std::vector<zembra_draw::CurveRun> runs;
    while (in.left() > 0) {
        const uint8_t h = in.byte();
        zembra_draw::CurveRun run{"BCLPX"[h % 5], {}};
        size_t count = in.byte();
        if (h & 0x40) count |= static_cast<size_t>(in.byte()) << 8;
        const bool raw = (h & 0x80) != 0;
        const size_t point_bytes = raw ? 8 : 4;
        for (size_t i = 0; i < count && in.left() >= point_bytes; ++i) {
            if (raw) {
                const float x = in.value<float>(), y = in.value<float>();
                run.controls.push_back({x, y});
            } else {
                const int16_t x = in.value<int16_t>(), y = in.value<int16_t>();
                run.controls.push_back({x / 4.0, y / 4.0});
            }
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    const size_t max_points = 2 + 16 * static_cast<size_t>(in.byte());
    const double t = in.byte() / 255.0;
    const std::vector<zembra_draw::CurveRun> runs = read_runs(in);

    for (const zembra_draw::CurveRun& run : runs) {
        const std::vector<Vec2> path = zembra_draw::curve_path(run.type, run.controls, max_points);
        REQUIRE(path.size() <= max_points);
        REQUIRE(path.empty() == run.controls.empty());
        const bool all_finite = std::all_of(run.controls.begin(), run.controls.end(), finite_point);
        if (!path.empty() && all_finite) {
            REQUIRE(path.front() == run.controls.front());
            REQUIRE(path.back() == run.controls.back());
        }
        if (!run.controls.empty() && all_finite) {
            const Vec2 p = zembra_draw::bezier_point(run.controls, t);
            double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
            for (const Vec2& c : run.controls) {
                x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
            }
            const double slack = 1e-9 * std::max({1.0, std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
            REQUIRE(p.x >= x0 - slack && p.x <= x1 + slack && p.y >= y0 - slack && p.y <= y1 + slack);
        }
    }

    const std::vector<Vec2> polyline = zembra_draw::slider_polyline(runs, max_points);
    REQUIRE(polyline.size() <= max_points);
    const zembra_draw::Rect box{-124, -124, 636, 508};
    for (const std::vector<Vec2>& part : zembra_draw::clip_path(polyline, box)) {
        REQUIRE(!part.empty());
        for (const Vec2& p : part) REQUIRE(p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1);
    }
    return 0;
}
