// Times on the pictures' axes and in their text, written as a clock
// ("0:12.50", "1:05", "1:02:03") rather than as seconds, so that the times of
// a long map stay readable, with steps that fall on whole clock units.
#pragma once

#include <string>
#include <vector>

namespace zembra_draw {

// A step for about `max_ticks` ticks over `range_ms`: 1, 2 or 5 times a power
// of ten below a second; 1, 2, 5, 10, 15 or 30 seconds or minutes; 1, 2, 3,
// 6 or 12 hours; then 1, 2 or 5 times a power of ten days.
double time_step(double range_ms, int max_ticks);

// The ticks of a time axis over [begin_ms, end_ms], all inside it, with how
// their labels are written: hours shown when a tick reaches an hour, and
// the decimals of a second the step needs.
struct TimeTicks {
    double step_ms = 1000;
    std::vector<double> values_ms;
    int decimals = 0;
    bool hours = false;
    std::string label(double ms) const;
    const char* unit() const { return hours ? "h:mm:ss" : "m:ss"; }
};
TimeTicks time_ticks(double begin_ms, double end_ms, int max_ticks);

// A time as a clock: "m:ss" or, with `hours`, "h:mm:ss", with `decimals` (0
// to 6) decimals of the second and a sign when negative; "?" when not finite,
// and seconds in scientific form beyond a million hours.
std::string clock_text(double ms, int decimals, bool hours);

// A moment in running text: the clock with hundredths ("0:12.50", "1:02:03.25").
std::string time_text(double ms);

// A length of time in its largest whole unit: "0.5 s", "20 s", "5 min", "6 h", "2 d".
std::string duration_text(double ms);

}  // namespace zembra_draw
