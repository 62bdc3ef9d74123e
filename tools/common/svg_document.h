// A small SVG writer for the tools' pictures: elements appended to a
// string, every piece of text that comes from an input made valid XML, and
// the axis and colour choices the pictures share.
//
// Attribute strings (`style` arguments) are written as they are: they come
// from the tools' own code, never from an input. Text content always goes
// through xml_text().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zembra_tools {

// Colours that stay apart for readers with the common colour-vision
// deficiencies (Okabe and Ito's palette).
namespace palette {
inline constexpr const char* kBlack = "#000000";
inline constexpr const char* kOrange = "#E69F00";
inline constexpr const char* kSkyBlue = "#56B4E9";
inline constexpr const char* kGreen = "#009E73";
inline constexpr const char* kYellow = "#F0E442";
inline constexpr const char* kBlue = "#0072B2";
inline constexpr const char* kVermillion = "#D55E00";
inline constexpr const char* kPurple = "#CC79A7";
}  // namespace palette

inline constexpr const char* kFontFamily = "DejaVu Sans, Verdana, Arial, sans-serif";

// `bytes` as characters XML 1.0 allows: every byte sequence that is not
// well-formed UTF-8, and every character XML forbids (C0 controls but tab,
// U+FFFE, U+FFFF), becomes U+FFFD; tabs and line ends become spaces.
std::string valid_text(std::string_view bytes);

// At most `max_chars` characters of valid text, the last one replaced by an
// ellipsis when it is cut.
std::string cut_text(std::string_view valid, size_t max_chars);

// valid_text() with & < > " ' escaped: safe as element content and as an
// attribute value.
std::string xml_text(std::string_view bytes);

// A number in the shortest of the forms "12", "12.5", "12.25" (two decimals
// at most, -0 as 0): coordinates need no more at the sizes drawn.
std::string svg_number(double v);

// "#RRGGBB" of red * 65536 + green * 256 + blue.
std::string rgb_hex(uint32_t rgb);

// Black or white, whichever reads better on that colour.
const char* ink_on(uint32_t rgb);

// Ticks of a linear axis over [low, high]: steps of 1, 2 or 5 times a power
// of ten, at most about `max_ticks` of them, all inside the range.
struct AxisTicks {
    double step = 1;
    std::vector<double> values;
};
AxisTicks axis_ticks(double low, double high, int max_ticks);

// A tick label with as many decimals as the step needs ("0.5", "10", "2.25").
std::string tick_label(double value, double step);

struct Box {
    double x, y, width, height;
};

class SvgDocument {
public:
    // `title` and `description` may come from an input; both are escaped.
    SvgDocument(double width, double height, std::string_view title, std::string_view description);

    // A clip path named `id` (letters, digits and '-') over `box`.
    void clip_path(std::string_view id, const Box& box);
    void open_group(std::string_view attributes);
    void close_group();

    void rect(const Box& box, std::string_view style);
    void line(double x1, double y1, double x2, double y2, std::string_view style);
    void circle(double cx, double cy, double r, std::string_view style);
    void path(std::string_view d, std::string_view style);
    // Text from anywhere: made valid and escaped here.
    void text(double x, double y, std::string_view content, std::string_view style);
    // A comment for readers of the file (the tools' own words only).
    void comment(std::string_view note);

    // The finished document; the object is spent afterwards.
    std::string finish();

private:
    std::string out_;
    int open_groups_ = 0;
};

// Writes `content` to `path`, or to stdout for "-" or an empty path.
// Returns false when a write fails, with a message naming the output and
// the cause in *error, or *error empty when stdout's reader has gone (a
// closed pipe): a tool then ends with its status alone, quietly.
bool write_output(const std::string& path, const std::string& content, std::string* error);

}  // namespace zembra_tools
