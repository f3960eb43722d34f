/*
 * Turns the text of a JSON change file into a layout, and edits such a text entry by entry. Both
 * ways in go through parseDocument, which checks size and depth before parsing, and both check an
 * entry's values with applyEntry, which hands each field to the setter for a search or a click
 * place. The helpers report by error text, where an empty string means success, and each caller
 * puts its own context in front. Loading skips a faulty entry and goes on with the next, while an
 * edit is stored only after the whole entry has passed on a scratch layout.
 */
#include "catalogue/layout_changes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "catalogue/search_constants.h"

using nlohmann::json;

namespace {

// Points lie on the page the catalogue's widest search covers.
constexpr Rect kPage{0, 0, searches::kWholePage.x2 - 1, searches::kWholePage.y2 - 1};
// Deeper than any change file needs; a deeper text is not a change file.
constexpr int kMaxDepth = 8;

std::string named(std::string_view name) { return "“" + std::string(name) + "”"; }

// The depth of brackets outside strings, so that a crafted text does not
// take the parser down a long way.
int nestingDepth(std::string_view text) {
    // Only the deepest level counts: {"a": {"point": [1, 2]}} gives 3.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so the quote in "a\"[" does not end
            // the string and the bracket is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // The increment comes first, so the bracket just opened is part of the depth.
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

bool isHex6(std::string_view s) {
    if (s.size() != 6) return false;
    // isxdigit is defined only for unsigned char values, and bytes of Chinese text can be negative
    // as plain char.
    for (const char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "rrggbb-rrggbb", several joined by "|".
bool isColourFormat(std::string_view s) {
    // Each round checks the part before the next bar. Without a bar, substr takes all that is
    // left, and a trailing bar leaves an empty part, which fails the length check.
    while (true) {
        const std::size_t bar = s.find('|');
        const std::string_view part = s.substr(0, bar);
        // Six digits, a dash at index 6 and six digits make 13 characters, as in "ffffff-101010".
        if (part.size() != 13 || part[6] != '-' || !isHex6(part.substr(0, 6)) ||
            !isHex6(part.substr(7)))
            return false;
        if (bar == std::string_view::npos) return true;
        s.remove_prefix(bar + 1);
    }
}

// A picture name becomes a file name in Plugin/: it must not leave the folder.
bool isPictureName(std::string_view name) {
    // Refusing a leading dot also rules out "." and "..". The length is counted in bytes.
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    // The cast lets UTF-8 bytes from 0x80 up pass; as negative chars they would count as control
    // characters.
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// Each name between bars is checked by itself, so "任务+|任务-" is two names and an empty one between
// two bars is refused.
bool arePictureNames(std::string_view names) {
    while (true) {
        const std::size_t bar = names.find('|');
        if (!isPictureName(names.substr(0, bar))) return false;
        if (bar == std::string_view::npos) return true;
        names.remove_prefix(bar + 1);
    }
}

bool isPlainText(std::string_view text) {
    // The limit counts bytes: at three bytes for a common Chinese character in UTF-8, 33 of them
    // fit.
    if (text.empty() || text.size() > 100) return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// A whole number no coordinate exceeds by far, or nothing.
std::optional<int> smallInteger(const json& value) {
    constexpr std::int64_t kLimit = 100000;
    // The unsigned case comes first because is_number_integer holds for unsigned values too, and
    // reading a very large one as int64 could turn it negative.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(kLimit)) return std::nullopt;
        return static_cast<int>(n);
    }
    // A number written with decimals, such as 48.0, is stored as floating point and refused here.
    if (!value.is_number_integer()) return std::nullopt;
    const auto n = value.get<std::int64_t>();
    if (n < -kLimit || n > kLimit) return std::nullopt;
    return static_cast<int>(n);
}

// One integer, or an array of `count` integers, into out; or an error text.
std::string integers(const json& value, std::size_t count, int* out) {
    // The text leaves out the field's name, which the callers put in front.
    const std::string want =
        count == 1 ? "须是一个整数" : "须是由 " + std::to_string(count) + " 个整数组成的数组";
    if (count == 1) {
        const std::optional<int> n = smallInteger(value);
        if (!n) return want;
        out[0] = *n;
        return {};
    }
    // On failure, out may already hold the numbers before the bad one, so callers use it only when
    // the returned text is empty.
    if (!value.is_array() || value.size() != count) return want;
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<int> n = smallInteger(value[i]);
        if (!n) return want;
        out[i] = *n;
    }
    return {};
}

bool onPage(Point p) {
    return p.x >= kPage.x1 && p.x <= kPage.x2 && p.y >= kPage.y1 && p.y <= kPage.y2;
}

// The numbers are written out here, so a change of kPage needs a change of this text as well.
const std::string kOffPage = "超出页面 (0,0)-(1023,767)";

// Checks the value against the kind of search and writes the one field only when it fits. The
// caller passes a copy of the entry, because earlier fields stay written when a later one fails.
std::string setSearchField(Layout& layout, Search& s, const std::string& field, const json& value) {
    const bool pixel = s.kind == SearchKind::Pixel;
    int v[4] = {};
    if (field == "area") {
        if (s.relative) return "区域随找到的点而定，请改 left/top/right/bottom";
        if (pixel) return "取色点请改 point";
        if (auto e = integers(value, 4, v); !e.empty()) return "area " + e;
        // What reaches past the page's right or bottom edge is clipped, as the
        // defaults' whole-page area is; a top-left corner off the page finds nothing.
        const Rect r{v[0], v[1], v[2], v[3]};
        // Only the first corner has to be on the page: [1000, 700, 1100, 800] passes this check,
        // [1024, 0, 1100, 50] does not.
        if (!onPage({r.x1, r.y1})) return "area 的左上角" + kOffPage;
        if (r.empty()) return "area 的右下角须在左上角的右下方";
        s.area = r;
        return {};
    }
    if (field == "left" || field == "top" || field == "right" || field == "bottom") {
        if (!s.relative) return field + " 只用于相对区域，请改 area";
        if (auto e = integers(value, 1, v); !e.empty()) return field + " " + e;
        // Offsets may be negative, as -22 for "left". The page's width bounds the vertical edges
        // too.
        if (std::abs(v[0]) > kPage.x2) return field + " 偏移过大";
        Edge& edge = field == "left"    ? s.relative->left
                     : field == "top"   ? s.relative->top
                     : field == "right" ? s.relative->right
                                        : s.relative->bottom;
        // The edge's base stays; a change moves the edge only in relation to the same found point.
        edge.offset = v[0];
        return {};
    }
    if (field == "point") {
        if (!pixel) return "point 只用于取色点";
        if (auto e = integers(value, 2, v); !e.empty()) return "point " + e;
        if (!onPage({v[0], v[1]})) return "point " + kOffPage;
        // A pixel is kept as an area whose two corners are the same point.
        s.area = {v[0], v[1], v[0], v[1]};
        return {};
    }
    if (field == "text") {
        if (!value.is_string()) return "text 须是文字";
        const auto text = value.get<std::string>();
        // The same field holds picture names, a colour or plain words, depending on the kind. Only
        // a pixel may have it empty.
        const bool fits = s.kind == SearchKind::Picture ? arePictureNames(text)
                          : pixel                       ? text.empty() || isHex6(text)
                                                        : isPlainText(text);
        if (!fits)
            return s.kind == SearchKind::Picture ? "text 须是图片名（用 | 分隔，不含 / \\）"
                   : pixel                       ? "text 须是颜色 rrggbb 或空"
                                                 : "text 须是一到一百字节的文字";
        // The entry refers to its text without owning it, and the local string ends with this
        // call, so the layout has to hold the characters.
        s.text = layout.keep(text);
        return {};
    }
    if (field == "format") {
        if (pixel) return "取色点没有 format";
        if (!value.is_string()) return "format 须是文字";
        const auto format = value.get<std::string>();
        // A picture takes a single colour of six digits, while a text search takes pairs joined by
        // a dash.
        if (s.kind == SearchKind::Picture ? !isHex6(format) : !isColourFormat(format))
            return s.kind == SearchKind::Picture ? "format 须是偏色 rrggbb"
                                                 : "format 须是 rrggbb-rrggbb（可用 | 连接多个）";
        s.format = layout.keep(format);
        return {};
    }
    if (field == "similarity") {
        if (pixel) return "取色点没有 similarity";
        if (!value.is_number()) return "similarity 须是 0 到 1 之间的数";
        const double similarity = value.get<double>();
        // The condition is written as a negated range so that NaN, for which every comparison is
        // false, is refused as well.
        if (!(similarity > 0 && similarity <= 1)) return "similarity 须大于 0 且不大于 1";
        s.similarity = similarity;
        return {};
    }
    if (field == "direction") {
        if (s.kind != SearchKind::Picture) return "direction 只用于找图";
        if (auto e = integers(value, 1, v); !e.empty()) return "direction " + e;
        if (v[0] < 0 || v[0] > 3) return "direction 须是 0 到 3";
        s.direction = v[0];
        return {};
    }
    return "没有字段 " + named(field);
}

// Point and Limit share one field name because both are positions on the page.
const char* fieldOf(PlaceKind kind) {
    switch (kind) {
        case PlaceKind::Point:
        case PlaceKind::Limit:
            return "point";
        case PlaceKind::Offset:
            return "offset";
        case PlaceKind::Pitch:
            return "pitch";
    }
    return "point";
}

std::string setPlaceField(ClickPlace& p, const std::string& field, const json& value) {
    const std::string own = fieldOf(p.kind);
    if (field != own) return "此点击位置只有字段 " + own;
    int v[2] = {};
    if (auto e = integers(value, 2, v); !e.empty()) return field + " " + e;
    const Point at{v[0], v[1]};
    // Positions must lie on the page, but offsets and pitches are distances and may be negative: a
    // pitch of [-140, 0] is accepted.
    const bool point = p.kind == PlaceKind::Point || p.kind == PlaceKind::Limit;
    if (point && !onPage(at)) return "point " + kOffPage;
    if (!point && (std::abs(at.x) > kPage.x2 || std::abs(at.y) > kPage.y2)) return field + " 过大";
    // A zero pitch would put each following place on top of the first.
    if (p.kind == PlaceKind::Pitch && at == Point{0, 0}) return "pitch 不能为 (0,0)";
    p.at = at;
    return {};
}

bool knows(const Layout& layout, std::string_view name) {
    return layout.findSearch(name) != nullptr || layout.findPlace(name) != nullptr;
}

// Applies every field of one known entry's changes to a copy of it; the copy
// replaces the entry only when all fields fit.
std::string applyEntry(Layout& layout, const std::string& name, const json& changes) {
    // Callers check the name with knows first, since an unknown name falls through to the empty
    // text that means success. A search is looked up before a click place, so it would win if both
    // had the name.
    if (!changes.is_object()) return "须是 {字段: 值}";
    if (Search* s = layout.changeSearch(name)) {
        Search changed = *s;
        for (const auto& [field, value] : changes.items())
            if (auto e = setSearchField(layout, changed, field, value); !e.empty()) return e;
        *s = changed;
        return {};
    }
    if (ClickPlace* p = layout.changePlace(name)) {
        ClickPlace changed = *p;
        for (const auto& [field, value] : changes.items())
            if (auto e = setPlaceField(changed, field, value); !e.empty()) return e;
        *p = changed;
    }
    return {};
}

// The document of a change file's text, or an error text.
std::string parseDocument(std::string_view text, json& out) {
    // The order matters: the size bounds the scan for depth, and the depth is known before the
    // parser runs.
    if (text.size() > kLayoutFileLimit)
        return "过大（" + std::to_string(text.size()) + " 字节，最多 " +
               std::to_string(kLayoutFileLimit) + " 字节）";
    if (nestingDepth(text) > kMaxDepth) return "嵌套过深，不是布局修改文件";
    // The false turns exceptions off; a syntax error then yields a discarded value, which the next
    // line tests.
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) return "不是有效的 JSON";
    if (!document.is_object()) return "须是一个 JSON 对象 {条目名: {字段: 值}}";
    out = std::move(document);
    return {};
}

std::optional<long long> wholeNumber(const std::string& word) {
    // from_chars skips no spaces and takes no plus sign. Comparing end with the word's end refuses
    // "12x", where it stops after 12.
    long long n = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return n;
}

}  // namespace

LoadedLayout layoutWithChanges(std::string_view text) {
    auto layout = std::make_shared<Layout>();
    LoadedLayout loaded;
    json document;
    if (const std::string error = parseDocument(text, document); !error.empty()) {
        loaded.problems.push_back("布局修改文件" + error + "：全部使用默认布局");
    } else {
        // One faulty entry adds a line to problems and leaves the others to be applied.
        for (const auto& [name, changes] : document.items()) {
            if (!knows(*layout, name)) {
                loaded.problems.push_back("布局修改：没有条目" + named(name) +
                                          "，这条修改留在文件里，不使用");
                continue;
            }
            if (const std::string error = applyEntry(*layout, name, changes); !error.empty())
                loaded.problems.push_back("布局修改" + named(name) + "：" + error +
                                          "，此条沿用默认");
        }
    }
    // From here on the layout is reachable only as const.
    loaded.layout = std::move(layout);
    return loaded;
}

struct LayoutChangeSet::Data {
    // The document is an object from the start, and parse lets nothing else in; the lookups by key
    // below rely on that.
    json document = json::object();
};

LayoutChangeSet::LayoutChangeSet() : data_(std::make_unique<Data>()) {}
// Defined here because unique_ptr needs the complete Data to delete it.
LayoutChangeSet::~LayoutChangeSet() = default;
// The moved-from set is left without data, so it must be assigned a new set before its other
// methods are called.
LayoutChangeSet::LayoutChangeSet(LayoutChangeSet&&) noexcept = default;
LayoutChangeSet& LayoutChangeSet::operator=(LayoutChangeSet&&) noexcept = default;

bool LayoutChangeSet::parse(std::string_view text, std::string& error) {
    json document;
    // The new document is parsed apart, so the set keeps its old content when the text is refused.
    error = parseDocument(text, document);
    if (!error.empty()) {
        error = "布局修改文件" + error;
        return false;
    }
    data_->document = std::move(document);
    return true;
}

std::string LayoutChangeSet::set(std::string_view name, std::string_view fieldName,
                                 const std::vector<std::string>& words) {
    const std::string field(fieldName);
    // Stricter than parse, which keeps unknown names: an entry can be edited only if the catalogue
    // has it.
    if (!knows(*Layout::defaults(), name)) return "没有条目" + named(name);

    // The words as the value the file holds for the field.
    json value;
    // Zero stays for fields that do not hold integers; they are handled in the branches further
    // down.
    std::size_t count = 0;
    if (field == "area")
        count = 4;
    else if (field == "point" || field == "offset" || field == "pitch")
        count = 2;
    else if (field == "left" || field == "top" || field == "right" || field == "bottom" ||
             field == "direction")
        count = 1;
    if (count > 0) {
        if (words.size() != count) return field + " 须是 " + std::to_string(count) + " 个整数";
        json numbers = json::array();
        for (const std::string& word : words) {
            const auto n = wholeNumber(word);
            if (!n) return field + " 须是整数：" + named(word);
            numbers.push_back(*n);
        }
        // A single number is stored bare and several as an array, the forms integers expects:
        // "left": -22, but "point": [63, 122].
        value = count == 1 ? numbers[0] : numbers;
    } else if (field == "similarity") {
        if (words.size() != 1) return "similarity 须是一个数";
        // A dot for the decimals, whatever the locale.
        double s = 0;
        const std::string& word = words[0];
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), s);
        // The whole word must be a finite number, so "0.9x" and "inf" are refused. The range is
        // left to setSearchField.
        if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
            !std::isfinite(s))
            return "similarity 须是一个数：" + named(word);
        value = s;
    } else if (field == "text" || field == "format") {
        if (words.size() != 1) return field + " 须是一个词（含空格时请加引号）";
        value = words[0];
    } else {
        return "没有字段 " + named(field);
    }

    // The entry's changes with this one, checked on a layout of defaults.
    json changes = data_->document.contains(std::string(name)) &&
                           data_->document[std::string(name)].is_object()
                       ? data_->document[std::string(name)]
                       : json::object();
    // The new value replaces an earlier one for the field, and the entry's other changes stay.
    changes[field] = value;
    // applyEntry writes to the layout it checks against, so the shared defaults cannot serve here.
    Layout scratch;
    // All of the entry's changes are checked again, so an unfit value already in the file makes
    // this call fail too.
    if (const std::string error = applyEntry(scratch, std::string(name), changes); !error.empty())
        return error;
    data_->document[std::string(name)] = std::move(changes);
    return {};
}

bool LayoutChangeSet::reset(std::string_view name) {
    return data_->document.erase(std::string(name)) > 0;
}

std::vector<std::string> LayoutChangeSet::names() const {
    std::vector<std::string> names;
    // The JSON library's default object sorts its keys, which gives the name order.
    for (const auto& [name, changes] : data_->document.items()) names.push_back(name);
    return names;
}

std::string LayoutChangeSet::changesOf(std::string_view name) const {
    const auto it = data_->document.find(std::string(name));
    return it == data_->document.end() ? std::string() : it->dump();
}

// One entry a line, so that the file reads well and diffs entry by entry.
std::string LayoutChangeSet::text() const {
    std::string text = "{";
    bool first = true;
    for (const auto& [name, changes] : data_->document.items()) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        // Dumping the name as JSON adds the quotes and escapes it needs as a key.
        text += json(name).dump() + ": " + changes.dump();
    }
    // An empty set gives a brace on each of two lines, which parse accepts again.
    return text + "\n}\n";
}
