/*
 * Picks round tick steps for a time range and writes times as text. time_ticks takes its step from
 * time_step, places ticks on whole multiples of it, then settles the decimals and the hours field
 * once for the whole axis, so that TimeTicks::label gives each tick the same form through
 * clock_text. Times are in milliseconds throughout and become seconds only for display.
 */
#include "time_axis.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace zembra_draw {

namespace {

constexpr double kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute, kDay = 24 * kHour;

// The smallest of 1, 2, 5 and 10 times a power of ten of `unit` that is at
// least `rough` (which is positive and finite).
double decimal_step(double rough, double unit) {
    // For rough 30 and unit 1 the power is 10; 10 and 20 are too small, so the step is 50. For
    // rough 70 the loop finds nothing and 100 is returned.
    const double power = std::pow(10.0, std::floor(std::log10(rough / unit))) * unit;
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= rough) return m * power;
    }
    return 10 * power;
}

// Decimals of a second that the multiples of `step_ms` need, at most 6.
int decimals_for(double step_ms) {
    int decimals = 0;
    double scaled = step_ms / kSecond;
    // A 50 ms step goes 0.05, 0.5, 5 and so needs 2 decimals. The tolerance absorbs the rounding
    // error of the repeated multiplication.
    while (decimals < 6 && std::fabs(scaled - std::round(scaled)) > 1e-6 * std::max(1.0, std::fabs(scaled))) {
        scaled *= 10;
        ++decimals;
    }
    return decimals;
}

}  // namespace

double time_step(double range_ms, int max_ticks) {
    const double rough = range_ms / (max_ticks < 1 ? 1 : max_ticks);
    // Written as a negation so that NaN is caught too, along with empty and reversed ranges;
    // decimal_step needs a positive, finite value for its logarithm.
    if (!(rough > 0) || !std::isfinite(rough)) return kSecond;
    if (rough <= kSecond) return decimal_step(rough, 1);
    constexpr double kClockSteps[] = {
        2 * kSecond, 5 * kSecond, 10 * kSecond, 15 * kSecond, 30 * kSecond,
        kMinute, 2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute,
        kHour, 2 * kHour, 3 * kHour, 6 * kHour, 12 * kHour, kDay};
    for (double step : kClockSteps) {
        if (step >= rough) return step;
    }
    return decimal_step(rough, kDay);
}

TimeTicks time_ticks(double begin_ms, double end_ms, int max_ticks) {
    TimeTicks t;
    t.step_ms = time_step(end_ms - begin_ms, max_ticks);
    if (std::isfinite(begin_ms) && std::isfinite(end_ms) && end_ms >= begin_ms) {
        // Counted, not stepped by adding: far from zero a tiny range would
        // make k + 1 == k and the loop endless.
        const double first = std::ceil(begin_ms / t.step_ms - 1e-9);
        for (int i = 0; i <= 2 * max_ticks + 1; ++i) {
            const double v = (first + i) * t.step_ms;
            if (v > end_ms + t.step_ms * 1e-9) break;
            t.values_ms.push_back(v);
        }
    }
    // Callers get at least one tick, even when no multiple falls inside the range or its ends are
    // not finite.
    if (t.values_ms.empty()) t.values_ms.push_back(std::isfinite(begin_ms) ? begin_ms : 0);
    t.decimals = decimals_for(t.step_ms);
    for (double v : t.values_ms) t.hours = t.hours || std::fabs(v) >= kHour;
    return t;
}

std::string TimeTicks::label(double ms) const { return clock_text(ms, decimals, hours); }

std::string clock_text(double ms, int decimals, bool hours) {
    if (!std::isfinite(ms)) return "?";
    char buffer[96];
    const double seconds = std::fabs(ms) / kSecond;
    if (seconds >= 3.6e9) {
        std::snprintf(buffer, sizeof buffer, "%.3e s", ms / kSecond);
        return buffer;
    }
    decimals = decimals < 0 ? 0 : decimals > 6 ? 6 : decimals;
    uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // At most 3.6e9 s times 10^6: within 64 bits.
    const auto scaled = static_cast<uint64_t>(std::llround(seconds * static_cast<double>(scale)));
    const uint64_t whole = scaled / scale, fraction = scaled % scale;
    // A negative time that rounds to zero gets no sign: -4 ms with 2 decimals prints 0:00.00.
    const char* sign = ms < 0 && scaled != 0 ? "-" : "";
    int n = hours ? std::snprintf(buffer, sizeof buffer, "%s%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, sign,
                                  whole / 3600, whole / 60 % 60, whole % 60)
                  : std::snprintf(buffer, sizeof buffer, "%s%" PRIu64 ":%02" PRIu64, sign, whole / 60, whole % 60);
    if (decimals > 0 && n > 0) {
        std::snprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), ".%0*" PRIu64, decimals, fraction);
    }
    return buffer;
}

std::string time_text(double ms) { return clock_text(ms, 2, std::fabs(ms) >= kHour); }

std::string duration_text(double ms) {
    struct Unit {
        double ms;
        const char* name;
    };
    constexpr Unit kUnits[] = {{kDay, "d"}, {kHour, "h"}, {kMinute, "min"}};
    char buffer[64];
    for (const Unit& u : kUnits) {
        // A unit is used only if it divides the length evenly, largest first: 36 hours is 1.5
        // days, so it prints as 36 h, and 90000 ms falls through to 90 s.
        if (ms >= u.ms && std::fabs(ms / u.ms - std::round(ms / u.ms)) < 1e-9 * (ms / u.ms)) {
            std::snprintf(buffer, sizeof buffer, "%.15g %s", ms / u.ms, u.name);
            return buffer;
        }
    }
    std::snprintf(buffer, sizeof buffer, "%.*f s", decimals_for(ms), ms / kSecond);
    return buffer;
}

}  // namespace zembra_draw
