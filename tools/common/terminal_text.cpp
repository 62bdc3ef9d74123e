/*
 * Turns bytes of unknown content into text a terminal displays without acting on it, and writes
 * that text out in blocks. Printable ASCII is copied in runs, and what lies between the runs is
 * handled one byte or one UTF-8 unit at a time. TerminalWriter gathers output in buffer_ and
 * passes it to stdio once a block's worth is held. A short write clears ok_ for good, and output
 * after that is dropped.
 */
#include "terminal_text.h"

#include "utf8_text.h"

namespace zembra_tools {

namespace {

constexpr size_t kBlock = size_t{1} << 16;

void append_escape(std::string& out, unsigned char c) {
    static const char kHex[] = "0123456789abcdef";
    switch (c) {
        case '\0':
            out += "\\0";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        default: {
            const char escaped[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
            out.append(escaped, sizeof escaped);
        }
    }
}

}  // namespace

void append_terminal_text(std::string& out, std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        size_t run = i;
        while (run < n && bytes[run] >= 0x20 && bytes[run] < 0x7F) ++run;
        out.append(text.data() + i, run - i);
        i = run;
        if (i == n) break;
        if (bytes[i] < 0x80) {
            append_escape(out, bytes[i]);
            ++i;
            continue;
        }
        const zembra_json::Utf8Unit unit = zembra_json::read_utf8(bytes + i, n - i);
        if (!unit.valid) {
            out += zembra_json::kReplacementUtf8;
        } else if (unit.code_point <= 0x9F) {  // C1 controls: U+0080 to U+009F
            static const char kHex[] = "0123456789abcdef";
            const char escaped[6] = {'\\', 'u', '0', '0', kHex[unit.code_point >> 4], kHex[unit.code_point & 0xF]};
            out.append(escaped, sizeof escaped);
        } else {
            out.append(text.data() + i, unit.size);
        }
        i += unit.size;
    }
}

std::string terminal_text(std::string_view text) {
    std::string out;
    append_terminal_text(out, text);
    return out;
}

void TerminalWriter::plain(std::string_view text) {
    buffer_ += text;
    drain_if_full();
}

void TerminalWriter::text(std::string_view text) {
    // In pieces, so that a huge text is never held twice.
    while (!text.empty()) {
        size_t piece = text.size() < kBlock ? text.size() : kBlock;
        // Cut before a byte that is no continuation byte (no character,
        // whole or ill-formed, spans such a cut), found within three bytes
        // back; four continuation bytes in a row are a cut anywhere.
        if (piece < text.size()) {
            // With piece at 65536 and a three-byte character starting at 65535, byte 65536 is a
            // continuation byte and 65535 is not, so back stops at 1 and the cut moves to 65535.
            // At most three bytes come off a full block, so piece stays above zero and the loop
            // ends.
            size_t back = 0;
            while (back < 3 && (static_cast<unsigned char>(text[piece - back]) & 0xC0) == 0x80) ++back;
            if (back < 3 || (static_cast<unsigned char>(text[piece - back]) & 0xC0) != 0x80) piece -= back;
        }
        append_terminal_text(buffer_, text.substr(0, piece));
        text.remove_prefix(piece);
        drain_if_full();
    }
}

bool TerminalWriter::flush() {
    // After a failed write the buffer is still emptied below, so a caller that goes on writing
    // does not pile up memory.
    if (ok_ && !buffer_.empty()) ok_ = std::fwrite(buffer_.data(), 1, buffer_.size(), out_) == buffer_.size();
    buffer_.clear();
    return ok_;
}

void TerminalWriter::drain_if_full() {
    if (buffer_.size() >= kBlock) flush();
}

}  // namespace zembra_tools
