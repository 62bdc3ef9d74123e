/*
 * Builds an SVG picture as one growing string and writes finished content to a file or stdout.
 * Text passes through valid_text() and then escaping in xml_text(), while attribute strings, path
 * data, ids and notes are appended unchanged. The constructor writes the header and background,
 * the element methods append in drawing order, and finish() closes open groups and gives the
 * string away. Number, colour and axis helpers stand apart from the class and keep no state.
 */
#include "svg_document.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace zembra_tools {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at p (RFC 3629: no overlong
// forms, no surrogates, nothing past U+10FFFF), or 0.
size_t utf8_sequence(const unsigned char* p, size_t left) {
    // Reads p[0] unconditionally, so left must be at least 1.
    const unsigned char b = p[0];
    if (b < 0x80) return 1;
    size_t n = 0;
    // Only the second byte has bounds that depend on the lead byte. ED A0 80 would encode the
    // surrogate U+D800 and is refused because A0 exceeds 9F; E0 and F0 raise the lower bound to
    // refuse overlong forms, and F4 stops at U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length test comes first, so p[1] is not read past the end of a truncated sequence.
    if (left < n || p[1] < low || p[1] > high) return 0;
    for (size_t i = 2; i < n; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    }
    return n;
}

}  // namespace

std::string valid_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t n = utf8_sequence(p + i, bytes.size() - i);
        // Only one byte is skipped, so decoding resumes at the next possible lead byte. A
        // truncated E2 82 at the end gives two replacement characters.
        if (n == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        const unsigned char b = p[i];
        // Each byte is replaced separately, so a CRLF becomes two spaces.
        if (b == '\t' || b == '\n' || b == '\r') {
            out += ' ';
        } else if (b < 0x20) {
            out += kReplacement;
        } else if (n == 3 && b == 0xEF && p[i + 1] == 0xBF && (p[i + 2] == 0xBE || p[i + 2] == 0xBF)) {
            out += kReplacement;  // U+FFFE and U+FFFF are not XML characters
        } else {
            out.append(bytes.data() + i, n);
        }
        i += n;
    }
    return out;
}

// Counts code points by skipping continuation bytes (10xxxxxx), which is why the input must
// already be valid UTF-8. Cut before escaping, since a cut through escaped text could split an
// entity.
std::string cut_text(std::string_view valid, size_t max_chars) {
    size_t chars = 0;
    for (size_t i = 0; i < valid.size(); ++i) {
        if ((static_cast<unsigned char>(valid[i]) & 0xC0) != 0x80) ++chars;
    }
    if (chars <= max_chars) return std::string(valid);
    std::string out;
    size_t kept = 0;
    for (size_t i = 0; i < valid.size(); ++i) {
        const bool starts_char = (static_cast<unsigned char>(valid[i]) & 0xC0) != 0x80;
        // One place is reserved for the ellipsis: "abcdef" with a limit of 4 keeps "abc" and adds
        // it. A limit of 0 gives an empty string.
        if (starts_char && ++kept > (max_chars == 0 ? 0 : max_chars - 1)) break;
        out += valid[i];
    }
    if (max_chars > 0) out += "\xE2\x80\xA6";  // U+2026
    return out;
}

// Escapes in a single pass, so the ampersands it adds are not escaped again. Text that is already
// escaped would be escaped twice.
std::string xml_text(std::string_view bytes) {
    const std::string valid = valid_text(bytes);
    std::string out;
    out.reserve(valid.size());
    for (char c : valid) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string svg_number(double v) {
    // NaN and infinity have no SVG number form, so they become 0 and the attribute stays
    // parseable.
    if (!std::isfinite(v)) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    std::string s = buffer;
    while (s.back() == '0') s.pop_back();
    // The decimal point stops the zero trimming: 100 goes from "100.00" to "100." to "100". A
    // value of -0.001 arrives here as "-0." and ends as "0".
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::string rgb_hex(uint32_t rgb) {
    char buffer[8];
    // Masking to 24 bits keeps the text at seven characters, which with the terminator fills the
    // buffer exactly.
    std::snprintf(buffer, sizeof buffer, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFFu));
    return buffer;
}

const char* ink_on(uint32_t rgb) {
    const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // The weighted sum is a brightness from 0 to 255. Pure green gives about 150 and gets black
    // ink; pure red gives about 76 and gets white.
    return 0.299 * r + 0.587 * g + 0.114 * b > 140.0 ? "#000000" : "#FFFFFF";
}

AxisTicks axis_ticks(double low, double high, int max_ticks) {
    AxisTicks t;
    // Written as a negated comparison so that a NaN bound also lands here, along with empty and
    // reversed ranges.
    if (!(high > low) || max_ticks < 1) {
        t.values.push_back(low);
        return t;
    }
    const double rough = (high - low) / max_ticks;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // Takes the first round step not below the rough one. For 0 to 10 with max_ticks 4, rough is
    // 2.5 and power 1, so the step is 5 and the ticks are 0, 5 and 10.
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        t.step = m * power;
        if (t.step >= rough) break;
    }
    // Counted, not stepped by adding: far from zero a tiny range would make
    // k + 1 == k and the loop endless.
    const double first = std::ceil(low / t.step - 1e-9);
    for (int i = 0; i <= 2 * max_ticks + 1; ++i) {
        const double v = (first + i) * t.step;
        if (v > high + t.step * 1e-9) break;
        t.values.push_back(v);
    }
    // A range can fall between two multiples of the step: 1.1 to 1.9 with max_ticks 1 gives step 1
    // and no tick inside, so low stands in and values is not empty.
    if (t.values.empty()) t.values.push_back(low);
    return t;
}

std::string tick_label(double value, double step) {
    int decimals = 0;
    // Adds decimals until the scaled step is whole within a small tolerance, at most 6. A step of
    // 0.25 scales to 2.5, then 25, so it gets 2.
    while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6) {
        ++decimals;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string s = buffer;
    // Text made only of '-', '0' and '.' is a rounded zero; its sign is dropped, turning "-0.0"
    // into "0.0".
    if (s.find_first_not_of("-0.") == std::string::npos) s = s.substr(s[0] == '-' ? 1 : 0);
    return s;
}

SvgDocument::SvgDocument(double width, double height, std::string_view title, std::string_view description) {
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + svg_number(width) + "\" height=\"" +
            svg_number(height) + "\" viewBox=\"0 0 " + svg_number(width) + " " + svg_number(height) +
            "\" font-family=\"" + kFontFamily + "\">\n";
    out_ += "<title>" + xml_text(title) + "</title>\n";
    out_ += "<desc>" + xml_text(description) + "</desc>\n";
    // SVG paints in document order, so the white background has to be the first shape.
    rect({0, 0, width, height}, "fill=\"#FFFFFF\"");
}

// Draws nothing itself; it takes effect when an element's attributes refer to the id.
void SvgDocument::clip_path(std::string_view id, const Box& box) {
    out_ += "<clipPath id=\"";
    out_ += id;
    out_ += "\"><rect x=\"" + svg_number(box.x) + "\" y=\"" + svg_number(box.y) + "\" width=\"" +
            svg_number(box.width) + "\" height=\"" + svg_number(box.height) + "\"/></clipPath>\n";
}

void SvgDocument::open_group(std::string_view attributes) {
    out_ += "<g ";
    out_ += attributes;
    out_ += ">\n";
    ++open_groups_;
}

void SvgDocument::close_group() {
    // A surplus call is ignored, since an unmatched end tag would make the document malformed.
    if (open_groups_ == 0) return;
    out_ += "</g>\n";
    --open_groups_;
}

void SvgDocument::rect(const Box& box, std::string_view style) {
    // SVG does not allow negative sizes, so they are clamped to 0, which draws nothing.
    out_ += "<rect x=\"" + svg_number(box.x) + "\" y=\"" + svg_number(box.y) + "\" width=\"" +
            svg_number(std::max(box.width, 0.0)) + "\" height=\"" + svg_number(std::max(box.height, 0.0)) +
            "\" ";
    out_ += style;
    out_ += "/>\n";
}

void SvgDocument::line(double x1, double y1, double x2, double y2, std::string_view style) {
    out_ += "<line x1=\"" + svg_number(x1) + "\" y1=\"" + svg_number(y1) + "\" x2=\"" + svg_number(x2) +
            "\" y2=\"" + svg_number(y2) + "\" ";
    out_ += style;
    out_ += "/>\n";
}

void SvgDocument::circle(double cx, double cy, double r, std::string_view style) {
    out_ += "<circle cx=\"" + svg_number(cx) + "\" cy=\"" + svg_number(cy) + "\" r=\"" + svg_number(r) + "\" ";
    out_ += style;
    out_ += "/>\n";
}

void SvgDocument::path(std::string_view d, std::string_view style) {
    out_ += "<path d=\"";
    out_ += d;
    out_ += "\" ";
    out_ += style;
    out_ += "/>\n";
}

void SvgDocument::text(double x, double y, std::string_view content, std::string_view style) {
    out_ += "<text x=\"" + svg_number(x) + "\" y=\"" + svg_number(y) + "\" ";
    out_ += style;
    out_ += '>';
    out_ += xml_text(content);
    out_ += "</text>\n";
}

// The note is not escaped, and XML forbids two hyphens in a row inside a comment.
void SvgDocument::comment(std::string_view note) {
    out_ += "<!-- ";
    out_ += note;
    out_ += " -->\n";
}

std::string SvgDocument::finish() {
    while (open_groups_ > 0) close_group();
    out_ += "</svg>\n";
    // out_ is a member, so without std::move the return would copy the whole document.
    return std::move(out_);
}

// Opening a path truncates an existing file, so a failed write can leave partial content behind.
bool write_output(const std::string& path, const std::string& content, std::string* error) {
    const bool to_stdout = path.empty() || path == "-";
    std::FILE* f = stdout;
    if (to_stdout) {
#if defined(_WIN32)
        // Text mode would turn each "\n" into "\r\n"; "wb" does the same job for files.
        _setmode(_fileno(stdout), _O_BINARY);
#endif
    } else {
        f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) {
            *error = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    // Cleared so that a value left by an earlier call is not reported as the cause; if it is still
    // 0 after a failure, EIO is used.
    errno = 0;
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // Buffered data may reach the disk only here, so a full disk can first show up now. The flush
    // or close comes before "&& ok" so that it runs even after a short write.
    ok = (to_stdout ? std::fflush(f) : std::fclose(f)) == 0 && ok;
    if (ok) return true;
    const int cause = errno != 0 ? errno : EIO;
    if (to_stdout && cause == EPIPE) {
        error->clear();
    } else {
        *error = "cannot write " + (to_stdout ? std::string("to stdout") : path) + ": " + std::strerror(cause);
    }
    return false;
}

}  // namespace zembra_tools
