/*
 * Turns the text of one map into lists of records in a single pass over its lines. The first line
 * gives the format version; each later line goes to a line parser that remembers the current
 * section and picks the reader for it. Readers split a line into views, convert the columns and
 * append a record only once the whole line has been accepted. Sliders and their points go to lists
 * shared by the whole map, and records refer to them by index. Text is not copied, so the caller's
 * buffer must outlive the result.
 */
#include "reference_parser.h"

#include <charconv>

namespace zembra_reference {

namespace {

// None holds until the first section header and Other stands for unlisted names; lines under
// either are skipped without being counted as unread.
enum class Section { None, KeyValue, Events, TimingPoints, HitObjects, Other };

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The whole field as a number; false when it is not one.
template <typename T>
bool read_number(std::string_view field, T* value) {
    // from_chars does not skip leading blanks, so they have to go first.
    field = trim(field);
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, *value);
    // Requiring the conversion to stop at the end rejects trailing text: "12x" fails, and so does
    // "1.5" read as an integer. An empty field or a value out of the type's range comes back as an
    // error.
    return error == std::errc() && stop == end;
}

// Splits `line` on `separator` into `fields` (cleared first).
void split(std::string_view line, char separator, std::vector<std::string_view>* fields) {
    // There is always one more field than separators, so "a,,b" gives three with an empty middle
    // one and an empty line gives one empty field. Callers may therefore read the first field
    // without a size check.
    fields->clear();
    size_t start = 0;
    for (;;) {
        const size_t at = line.find(separator, start);
        if (at == std::string_view::npos) {
            fields->push_back(line.substr(start));
            return;
        }
        fields->push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

Section section_of(std::string_view name) {
    if (name == "General" || name == "Editor" || name == "Metadata" || name == "Difficulty" || name == "Colours") {
        return Section::KeyValue;
    }
    if (name == "Events") return Section::Events;
    if (name == "TimingPoints") return Section::TimingPoints;
    if (name == "HitObjects") return Section::HitObjects;
    return Section::Other;
}

// "ends in v14": the version is the number after the header line's last 'v'.
int32_t read_format_version(std::string_view line) {
    // A line with no 'v', or with anything but a number after the last one, yields version 0.
    const size_t v = line.rfind('v');
    int32_t version = 0;
    if (v == std::string_view::npos || !read_number(line.substr(v + 1), &version)) return 0;
    return version;
}

// Parses the lines of one file, keeping the split buffers between lines.
class LineParser {
public:
    explicit LineParser(ParsedMap* out) : out_(out) {}

    // Expects a line already trimmed and without its line end, as the comment and header tests
    // look at its outermost characters.
    void parse_line(std::string_view line) {
        if (line.empty() || line.substr(0, 2) == "//") return;
        if (line.front() == '[' && line.back() == ']') {
            section_name_ = line.substr(1, line.size() - 2);
            section_ = section_of(section_name_);
            return;
        }
        switch (section_) {
            case Section::KeyValue:
                parse_setting(line);
                break;
            case Section::Events:
                parse_event(line);
                break;
            case Section::TimingPoints:
                if (!parse_timing_point(line)) ++out_->unread_lines;
                break;
            case Section::HitObjects:
                if (!parse_hit_object(line)) ++out_->unread_lines;
                break;
            default:
                break;
        }
    }

private:
    void parse_setting(std::string_view line) {
        // Only the first colon separates, so "Title: a:b" keeps "a:b" as its value.
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return;
        const Setting s{section_name_, trim(line.substr(0, colon)), trim(line.substr(colon + 1))};
        out_->settings.push_back(s);
        if (s.section == "Colours" && s.key.substr(0, 5) == "Combo") {
            split(s.value, ',', &fields_);
            uint32_t r = 0, g = 0, b = 0;
            if (fields_.size() >= 3 && read_number(fields_[0], &r) && read_number(fields_[1], &g) &&
                read_number(fields_[2], &b)) {
                // Red sits in the high byte: "255,128,0" becomes 16711680 + 32768 + 0 = 16744448.
                out_->combo_colours.push_back(r << 16 | g << 8 | b);
            }
        }
    }

    void parse_event(std::string_view line) {
        split(line, ',', &fields_);
        if (fields_.size() < 3) return;
        const std::string_view kind = fields_[0];
        auto unquote = [](std::string_view s) {
            return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
        };
        if (kind == "0") {
            out_->background = unquote(fields_[2]);
        } else if (kind == "1" || kind == "Video") {
            out_->video = unquote(fields_[2]);
        } else if (kind == "2" || kind == "Break") {
            BreakPeriod b;
            if (read_number(fields_[1], &b.start) && read_number(fields_[2], &b.end)) out_->breaks.push_back(b);
        }
    }

    bool parse_timing_point(std::string_view line) {
        split(line, ',', &fields_);
        if (fields_.size() < 2) return false;
        TimingPoint p;
        if (!read_number(fields_[0], &p.time) || !read_number(fields_[1], &p.beat_length)) return false;
        // Read as a number first, since from_chars has no overload for bool; any nonzero value
        // then counts as true.
        int32_t uninherited = 1;
        const size_t n = fields_.size();
        // Each optional column is tested for presence before it is read. A missing one keeps its
        // default, so a two-column line gets meter 4 and volume 100, while one that is present but
        // unreadable rejects the line.
        if ((n > 2 && !read_number(fields_[2], &p.meter)) || (n > 3 && !read_number(fields_[3], &p.sample_set)) ||
            (n > 4 && !read_number(fields_[4], &p.sample_index)) || (n > 5 && !read_number(fields_[5], &p.volume)) ||
            (n > 6 && !read_number(fields_[6], &uninherited)) || (n > 7 && !read_number(fields_[7], &p.effects))) {
            return false;
        }
        p.uninherited = uninherited != 0;
        out_->timing_points.push_back(p);
        return true;
    }

    bool parse_hit_object(std::string_view line) {
        split(line, ',', &fields_);
        if (fields_.size() < 5) return false;
        HitObject h;
        if (!read_number(fields_[0], &h.x) || !read_number(fields_[1], &h.y) || !read_number(fields_[2], &h.time) ||
            !read_number(fields_[3], &h.type) || !read_number(fields_[4], &h.hit_sound)) {
            return false;
        }
        // Circles and sliders keep this value; the spinner and hold branches overwrite it.
        h.end_time = h.time;
        const size_t n = fields_.size();
        // The bits are tested in this order and the first match decides, whatever other bits are
        // set: type 6 (2 + 4) is a slider, type 12 (8 + 4) a spinner, and type 5 (1 + 4) reaches
        // the last branch.
        if ((h.type & 2) != 0) {
            if (n < 8 || !parse_slider(&h)) return false;
        } else if ((h.type & 8) != 0) {
            if (n < 6 || !read_number(fields_[5], &h.end_time)) return false;
            if (n > 6) h.hit_sample = fields_[6];
        } else if ((h.type & 128) != 0) {
            // "end:sample set:addition set:index:volume:file"
            if (n < 6) return false;
            const size_t colon = fields_[5].find(':');
            // "1500:0:0:0:0:" gives end time 1500 and hit sample "0:0:0:0:". With no colon, substr
            // takes the whole field as the end time.
            if (!read_number(fields_[5].substr(0, colon), &h.end_time)) return false;
            if (colon != std::string_view::npos) h.hit_sample = fields_[5].substr(colon + 1);
        } else if (n > 5) {
            h.hit_sample = fields_[5];
        }
        out_->hit_objects.push_back(h);
        return true;
    }

    // Columns 5 to 10 of a slider line: "B|1:2|3:4", slides, length, and
    // the edge sounds, edge sets and hit sample when present.
    bool parse_slider(HitObject* h) {
        Slider s;
        // The path has its own buffer because columns 6 and up of the line are still needed from
        // fields_ afterwards.
        split(fields_[5], '|', &path_);
        if (path_[0].size() != 1) return false;
        s.curve = path_[0][0];
        s.first_point = static_cast<uint32_t>(out_->points.size());
        // Points go straight into the shared list while the path is read, so each failure after
        // this must cut the list back to its old length, or a rejected slider would leave stray
        // points behind.
        auto drop_points = [&] {
            out_->points.resize(s.first_point);
            return false;
        };
        for (size_t i = 1; i < path_.size(); ++i) {
            const std::string_view item = path_[i];
            const size_t colon = item.find(':');
            if (colon == std::string_view::npos) {
                if (item.size() != 1) return drop_points();
                ++s.segment_letters;
                continue;
            }
            PathPoint p;
            if (!read_number(item.substr(0, colon), &p.x) || !read_number(item.substr(colon + 1), &p.y)) {
                return drop_points();
            }
            out_->points.push_back(p);
        }
        // For "B|1:2|L|3:4" with 10 points already stored, the first point is 10, the count 2, and
        // segment_letters 1; the leading letter is not counted.
        s.point_count = static_cast<uint32_t>(out_->points.size()) - s.first_point;
        if (!read_number(fields_[6], &s.slides) || !read_number(fields_[7], &s.length)) return drop_points();
        const size_t n = fields_.size();
        if (n > 8) s.edge_sounds = fields_[8];
        if (n > 9) s.edge_sets = fields_[9];
        if (n > 10) h->hit_sample = fields_[10];
        // The index is taken before the push, so it names the slot the slider is about to fill.
        // Nothing can fail after this, which keeps sliders and hit objects in step.
        h->slider = static_cast<int32_t>(out_->sliders.size());
        out_->sliders.push_back(s);
        return true;
    }

    ParsedMap* out_;
    Section section_ = Section::None;
    std::string_view section_name_;
    std::vector<std::string_view> fields_, path_;
};

}  // namespace

// The views are reset along with the lists, as they would otherwise still point into the previous
// text.
void ParsedMap::clear() {
    format_version = 0;
    settings.clear();
    combo_colours.clear();
    background = {};
    video = {};
    breaks.clear();
    timing_points.clear();
    hit_objects.clear();
    sliders.clear();
    points.clear();
    unread_lines = 0;
}

void parse_map(std::string_view text, ParsedMap* out) {
    out->clear();
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    LineParser parser(out);
    bool first_line = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline uses up the rest, and a newline at the very end adds no
        // extra empty line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The carriage return must go before the trim, which removes only spaces and tabs; left in
        // place, it would hide a header's closing bracket.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The first line is consumed as the version line whatever it holds, so a section header
        // there would not be seen.
        if (first_line) {
            first_line = false;
            out->format_version = read_format_version(line);
            continue;
        }
        parser.parse_line(trim(line));
    }
}

}  // namespace zembra_reference
