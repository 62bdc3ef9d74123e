// What the command-line tools share to read their arguments and to report
// failures: unsigned numbers with or without a size suffix, bounded
// decimals, and the "TOOL: message" line on stderr. Header-only, so the
// corpus generator can use it without linking the host helper.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zembra_tools {

// A closed pipe then shows up as a failed write, which ends the tool with
// status 1, rather than as a signal that kills it (mid-batch, for one).
inline void treat_closed_pipes_as_write_errors() {
#if !defined(_WIN32)
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

// Prints "TOOL: MESSAGE" on stderr and returns `status` for main to return
// (1: a failure in the work).
inline int fail(const char* tool, const std::string& message, int status = 1) {
    std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    return status;
}

// An unknown or incomplete option: the usage on stderr, then fail().
inline int usage_error(const char* tool, const char* usage, const std::string& message, int status) {
    std::fputs(usage, stderr);
    return fail(tool, message, status);
}

// A plain decimal number: digits only, no sign, no blanks, at most 18 digits
// (so it cannot overflow).
inline bool parse_u64(std::string_view text, uint64_t* out) {
    if (text.empty() || text.size() > 18) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    *out = v;
    return true;
}

// A plain decimal number with an optional k/K or m/M suffix (powers of 1024).
inline bool parse_size(std::string_view text, uint64_t* out) {
    uint64_t scale = 1;
    if (!text.empty()) {
        const char suffix = text.back();
        if (suffix == 'k' || suffix == 'K') scale = 1024;
        if (suffix == 'm' || suffix == 'M') scale = 1024 * 1024;
        if (scale != 1) text.remove_suffix(1);
    }
    uint64_t v = 0;
    if (!parse_u64(text, &v) || v > UINT64_MAX / scale) return false;
    *out = v * scale;
    return true;
}

// A decimal number as strtod reads it (sign, fraction, exponent), the whole
// text, within [low, high]; NaN is refused.
inline bool parse_double(const std::string& text, double low, double high, double* out) {
    char* stop = nullptr;
    const double v = std::strtod(text.c_str(), &stop);
    if (text.empty() || *stop != '\0' || !(v >= low && v <= high)) return false;
    *out = v;
    return true;
}

}  // namespace zembra_tools
