/*
 * Builds JSON by appending to the caller's string, remembering only the nesting depth, whether the
 * container is still empty and whether a key was just written. Keys, scalars and opening brackets
 * go through separate(), which places commas and line breaks and passes gathered text to the sink.
 * The writer relies on its callers to balance begin and end calls, to put a key before each value
 * in an object, and to call finish() last.
 */
#include "json_writer.h"

#include <cmath>

#include "shortest_number.h"
#include "utf8_text.h"

namespace zembra_json {

namespace {

// A threshold, not a limit: text is handed over once it has reached this size, so one long string
// can make a larger block.
constexpr size_t kSinkBlock = size_t{1} << 16;

void append_escaped_control(std::string& text, unsigned char c) {
    static const char kHex[] = "0123456789abcdef";
    const char escaped[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
    text.append(escaped, sizeof escaped);
}

}  // namespace

void append_json_string(std::string& text, std::string_view s) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    text += '"';
    size_t i = 0;
    while (i < n) {
        // A run of plain printable ASCII is copied whole.
        size_t run = i;
        while (run < n && bytes[run] >= 0x20 && bytes[run] < 0x7F && bytes[run] != '"' && bytes[run] != '\\') ++run;
        text.append(s.data() + i, run - i);
        i = run;
        if (i == n) break;
        const unsigned char c = bytes[i];
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
            ++i;
        } else if (c < 0x80) {  // control bytes and DEL
            append_escaped_control(text, c);
            ++i;
        } else {
            const Utf8Unit unit = read_utf8(bytes + i, n - i);
            if (unit.valid) {
                text.append(s.data() + i, unit.size);
            } else {
                text += kReplacementUtf8;
            }
            // An ill-formed unit is skipped by its whole size, so it yields one replacement
            // character however many bytes it spans.
            i += unit.size;
        }
    }
    text += '"';
}

void append_base64(std::string& text, std::string_view bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        // Three bytes make 24 bits, read back as four 6-bit indexes: "Man" is 77, 97, 110, giving
        // 19, 22, 5, 46 and so "TWFu".
        const uint32_t group = uint32_t{b[i]} << 16 | uint32_t{b[i + 1]} << 8 | b[i + 2];
        const char quad[4] = {kAlphabet[group >> 18], kAlphabet[(group >> 12) & 63], kAlphabet[(group >> 6) & 63],
                              kAlphabet[group & 63]};
        text.append(quad, 4);
    }
    // One or two bytes are left. Missing bits count as zero and '=' fills the quad: "M" gives
    // "TQ==" and "Ma" gives "TWE=".
    if (i < n) {
        const bool two = i + 2 == n;
        const uint32_t group = uint32_t{b[i]} << 16 | (two ? uint32_t{b[i + 1]} << 8 : 0u);
        const char quad[4] = {kAlphabet[group >> 18], kAlphabet[(group >> 12) & 63],
                              two ? kAlphabet[(group >> 6) & 63] : '=', '='};
        text.append(quad, 4);
    }
}

void JsonWriter::key(const char* name) {
    separate();
    append_json_string(text_, name);
    text_ += one_line_ ? ":" : ": ";
    after_key_ = true;
}

// Digits written by hand rather than with std::to_chars, whose digit table
// is a symbol of the standard library's that the helper would export.
template <typename I>
void JsonWriter::integer(I v) {
    separate();
    // Filled from the back. The longest results, 20 digits or a sign and 19 digits, fit in 24
    // bytes.
    char buf[24];
    char* first = buf + sizeof buf;
    const bool negative = v < 0;
    // The magnitude as unsigned, INT64_MIN included.
    uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    // Runs at least once, so zero is written as "0".
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--first = '-';
    text_.append(first, static_cast<size_t>(buf + sizeof buf - first));
}

template <typename F>
void JsonWriter::number(F v) {
    separate();
    if (std::isnan(v)) {
        text_ += "\"NaN\"";
    } else if (std::isinf(v)) {
        text_ += v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
        char buf[kShortestNumberSize];
        text_.append(buf, static_cast<size_t>(write_shortest(buf, v) - buf));
    }
}

void JsonWriter::value(int64_t v) { integer(v); }
void JsonWriter::value(uint64_t v) { integer(v); }
void JsonWriter::value(double v) { number(v); }
void JsonWriter::value(float v) { number(v); }

void JsonWriter::value(bool v) {
    separate();
    text_ += v ? "true" : "false";
}

void JsonWriter::value(std::string_view s) {
    separate();
    append_json_string(text_, s);
}

void JsonWriter::value(const ZembraStrView& s) {
    // Data that is present but has size 0 is written as "", which keeps an empty text distinct
    // from an absent one.
    if (s.data == nullptr) {
        null();
    } else {
        value(std::string_view(s.data, static_cast<size_t>(s.size)));
    }
}

void JsonWriter::value_char(char c) { value(std::string_view(&c, 1)); }

void JsonWriter::null() {
    separate();
    text_ += "null";
}

void JsonWriter::path_members(std::string_view path) {
    member("path", path);
    if (!is_valid_utf8(path)) {
        key("path_bytes");
        // Uses up the pending key, as value() would. The base64 alphabet needs no escaping, so the
        // quotes are added by hand.
        separate();
        text_ += '"';
        append_base64(text_, path);
        text_ += '"';
    }
}

bool JsonWriter::finish() {
    text_ += '\n';
    drain();
    return ok_;
}

void JsonWriter::open(char c) {
    separate();
    text_ += c;
    ++depth_;
    first_ = true;
}

void JsonWriter::close(char c) {
    // Lowered before the line break so that the bracket lines up with the line that opened it. An
    // empty container skips the break and stays as [] or {}.
    --depth_;
    if (!first_) newline();
    text_ += c;
    // The closed container is itself an element of its parent, so the next sibling needs a comma.
    first_ = false;
}

// A comma before every element but the first of its container; a value
// right after its key needs neither.
void JsonWriter::separate() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!first_) text_ += ',';
    // The outermost value has depth 0 and starts without a line break.
    if (depth_ > 0) newline();
    first_ = false;
    if (sink_ != nullptr && text_.size() >= kSinkBlock) drain();
}

void JsonWriter::newline() {
    if (one_line_) return;
    text_ += '\n';
    text_.append(static_cast<size_t>(depth_) * 2, ' ');
}

void JsonWriter::drain() {
    if (sink_ == nullptr) return;
    // After a failed write ok_ stays false and the sink is not called again; the text is still
    // cleared, so memory stays bounded.
    if (ok_ && !text_.empty()) ok_ = sink_->write(text_.data(), text_.size());
    text_.clear();
}

}  // namespace zembra_json
