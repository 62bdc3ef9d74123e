// A strict reader of one JSON document (RFC 8259) for tests and fuzz
// targets: it checks the grammar, that the whole text is valid UTF-8, that
// strings hold no raw control characters and only valid escapes (surrogate
// escapes in pairs), and keeps the top-level object's keys in order with the
// decoded text of its string members. No library is needed, and nothing is
// taken on trust from the writer under test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zembra_test {

// The outcome of one read. After a failure keys and strings still hold what was collected before
// the fault, so check ok before using them. A duplicated key appears once per occurrence in both
// lists.
struct JsonDocument {
    bool ok = false;
    std::string error;                                          // why not, when !ok
    std::vector<std::string> keys;                              // of the top-level object, in order
    std::vector<std::pair<std::string, std::string>> strings;  // its string members, decoded

    // The first string member wins when a key is repeated. Null means the key is absent or its
    // value is not a string; keys tells the two apart. The pointer refers into strings, so it
    // lasts only as long as this document stays alive and unchanged.
    const std::string* string_member(std::string_view key) const {
        for (const auto& [k, v] : strings) {
            if (k == key) return &v;
        }
        return nullptr;
    }
};

namespace json_check_detail {

// Recursive descent over one shared cursor, i_: each grammar method starts on the first byte of
// its construct and leaves i_ just past it. On a mismatch it returns false with error_ set, and
// the callers unwind without resuming. The cursor is not rewound, so one Reader serves one read().
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    JsonDocument read() {
        JsonDocument doc;
        // Checked before any parsing, which lets string() copy bytes from 0x80 up without looking
        // at them again.
        if (!valid_utf8()) return fail(doc, "not valid UTF-8");
        skip_space();
        // A top-level object bypasses value() so that it can receive doc and record its members.
        // It therefore does not count towards the depth limit, while a top-level array does.
        if (peek() == '{') {
            if (!object(&doc)) return fail(doc, error_);
        } else if (!value()) {
            return fail(doc, error_);
        }
        skip_space();
        if (i_ != s_.size()) return fail(doc, "text after the document");
        doc.ok = true;
        return doc;
    }

private:
    static JsonDocument fail(JsonDocument& doc, std::string why) {
        doc.ok = false;
        doc.error = std::move(why);
        return doc;
    }

    bool valid_utf8() const {
        const auto* b = reinterpret_cast<const unsigned char*>(s_.data());
        size_t i = 0;
        while (i < s_.size()) {
            const unsigned c = b[i];
            size_t more = 0;
            // The range allowed for the first continuation byte only; the loop below widens it
            // back to 0x80..0xBF for the rest. The lead byte narrows it: E0 and F0 to refuse
            // overlong forms, ED to refuse surrogates (ED A0 80 would be U+D800), F4 to stop at
            // U+10FFFF. C0 and C1 could only start overlong forms and match no branch.
            unsigned low = 0x80, high = 0xBF;
            if (c < 0x80) {
                ++i;
                continue;
            } else if (c >= 0xC2 && c <= 0xDF) {
                more = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                more = 2;
                if (c == 0xE0) low = 0xA0;
                if (c == 0xED) high = 0x9F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                more = 3;
                if (c == 0xF0) low = 0x90;
                if (c == 0xF4) high = 0x8F;
            } else {
                return false;
            }
            for (size_t k = 1; k <= more; ++k) {
                if (i + k >= s_.size() || b[i + k] < low || b[i + k] > high) return false;
                low = 0x80;
                high = 0xBF;
            }
            i += more + 1;
        }
        return true;
    }

    // The end of the text reads as NUL, which no grammar rule accepts, so callers need no separate
    // bounds check. Where a real NUL byte must be told from the end, i_ is compared with the size
    // instead.
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    // Returns false so that a caller can fail in one statement. A later call replaces the message,
    // so the outermost one to report wins.
    bool error(const char* why) {
        error_ = std::string(why) + " at byte " + std::to_string(i_);
        return false;
    }
    void skip_space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool literal(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) return error("bad literal");
        i_ += word.size();
        return true;
    }

    // text and is_string are written only when the value is a string; for other kinds the caller's
    // initial values stand.
    bool value(std::string* text = nullptr, bool* is_string = nullptr) {
        skip_space();
        // Bounds the recursion, so deeply nested input gives an error rather than exhausting the
        // stack. Scalars count as a level too. Error paths need not restore depth_, because the
        // read ends there.
        if (++depth_ > 64) return error("too deep");
        bool ok;
        switch (peek()) {
            case '{':
                ok = object(nullptr);
                break;
            case '[':
                ok = array();
                break;
            case '"': {
                std::string decoded;
                ok = string(&decoded);
                if (ok && text != nullptr) *text = std::move(decoded);
                if (ok && is_string != nullptr) *is_string = true;
                break;
            }
            case 't':
                ok = literal("true");
                break;
            case 'f':
                ok = literal("false");
                break;
            case 'n':
                ok = literal("null");
                break;
            default:
                ok = number();
        }
        --depth_;
        return ok;
    }

    // top is non-null only for the document's own object; nested objects are checked just as
    // strictly but record nothing.
    bool object(JsonDocument* top) {
        ++i_;  // '{'
        skip_space();
        if (peek() == '}') {
            ++i_;
            return true;
        }
        for (;;) {
            skip_space();
            std::string key;
            // Also catches a trailing comma: in {"a":1,} the loop comes back here and finds '}'. A
            // fault inside the key, such as a bad escape, is reported under this message as well.
            if (peek() != '"' || !string(&key)) return error("expected a key");
            skip_space();
            if (peek() != ':') return error("expected ':'");
            ++i_;
            std::string text;
            bool is_string = false;
            if (!value(&text, &is_string)) return false;
            if (top != nullptr) {
                top->keys.push_back(key);
                if (is_string) top->strings.emplace_back(key, std::move(text));
            }
            skip_space();
            if (peek() == ',') {
                ++i_;
                continue;
            }
            if (peek() == '}') {
                ++i_;
                return true;
            }
            return error("expected ',' or '}'");
        }
    }

    bool array() {
        ++i_;  // '['
        skip_space();
        if (peek() == ']') {
            ++i_;
            return true;
        }
        for (;;) {
            // After a comma a value is mandatory, so [1,] fails in number() on the ']'.
            if (!value()) return false;
            skip_space();
            if (peek() == ',') {
                ++i_;
                continue;
            }
            if (peek() == ']') {
                ++i_;
                return true;
            }
            return error("expected ',' or ']'");
        }
    }

    // Expects a code point up to 0x10FFFF that is no surrogate, which string() ensures. For
    // example, 0x20AC takes the three-byte branch and gives E2 82 AC.
    static void put_utf8(std::string* out, uint32_t cp) {
        if (cp < 0x80) {
            *out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            *out += static_cast<char>(0xC0 | (cp >> 6));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out += static_cast<char>(0xE0 | (cp >> 12));
            *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *out += static_cast<char>(0xF0 | (cp >> 18));
            *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool hex4(uint32_t* out) {
        // Covers all four reads below, which index s_ directly.
        if (i_ + 4 > s_.size()) return error("short \\u escape");
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9') {
                v |= static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                v |= static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                v |= static_cast<uint32_t>(c - 'A' + 10);
            } else {
                return error("bad hex digit");
            }
        }
        *out = v;
        return true;
    }

    // Appends the decoded text to out without clearing it, so callers pass an empty string.
    // Entered with i_ on the opening quote.
    bool string(std::string* out) {
        ++i_;  // '"'
        for (;;) {
            if (i_ >= s_.size()) return error("unterminated string");
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return error("raw control character in a string");
            if (c != '\\') {
                *out += static_cast<char>(c);
                ++i_;
                continue;
            }
            ++i_;
            // If the text ends after the backslash, peek() gives NUL and the default case rejects
            // it.
            const char e = peek();
            ++i_;
            switch (e) {
                case '"': *out += '"'; break;
                case '\\': *out += '\\'; break;
                case '/': *out += '/'; break;
                case 'b': *out += '\b'; break;
                case 'f': *out += '\f'; break;
                case 'n': *out += '\n'; break;
                case 'r': *out += '\r'; break;
                case 't': *out += '\t'; break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!hex4(&cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return error("lone low surrogate");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        if (s_.substr(i_, 2) != "\\u" || (i_ += 2, !hex4(&low)) || low < 0xDC00 || low > 0xDFFF) {
                            return error("lone high surrogate");
                        }
                        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    put_utf8(out, cp);
                    break;
                }
                default:
                    return error("bad escape");
            }
        }
    }

    bool digits() {
        const size_t start = i_;
        while (peek() >= '0' && peek() <= '9') ++i_;
        return i_ > start;
    }

    bool number() {
        if (peek() == '-') ++i_;
        // A leading zero stands alone. In 01 the number ends after the 0, and the leftover 1 is
        // refused by whichever caller looks for a separator or the end of the text.
        if (peek() == '0') {
            ++i_;
        } else if (!digits()) {
            return error("expected a value");
        }
        if (peek() == '.') {
            ++i_;
            if (!digits()) return error("no digits after '.'");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++i_;
            if (peek() == '+' || peek() == '-') ++i_;
            if (!digits()) return error("no exponent digits");
        }
        return true;
    }

    // A view only; the text must outlive the Reader.
    std::string_view s_;
    size_t i_ = 0;
    int depth_ = 0;
    std::string error_;
};

}  // namespace json_check_detail

// The result owns copies of its strings, so text may go away after the call.
inline JsonDocument read_json_document(std::string_view text) { return json_check_detail::Reader(text).read(); }

// The bytes a base64 text (RFC 4648, padded) stands for; false if it is not
// well-formed base64.
inline bool decode_base64(std::string_view text, std::string* bytes) {
    auto sextet = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    // Empty text passes and yields no bytes. A wrong length returns before bytes is cleared; a bad
    // character later leaves the groups decoded so far.
    if (text.size() % 4 != 0) return false;
    bytes->clear();
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding is recognised only at the end of the last group; an '=' anywhere else reaches
        // sextet() and fails.
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        uint32_t group = 0;
        for (int k = 0; k < 4; ++k) {
            // Padded places count as zero to keep the group 24 bits wide. TWE= has pad 1 and the
            // values 19, 22, 4, 0, so group is 0x4D6100 and the bytes 4D 61 are kept.
            const int v = k >= 4 - pad ? 0 : sextet(text[i + static_cast<size_t>(k)]);
            if (v < 0) return false;
            group = group << 6 | static_cast<uint32_t>(v);
        }
        *bytes += static_cast<char>(group >> 16);
        if (pad < 2) *bytes += static_cast<char>((group >> 8) & 0xFF);
        if (pad < 1) *bytes += static_cast<char>(group & 0xFF);
    }
    return true;
}

}  // namespace zembra_test
