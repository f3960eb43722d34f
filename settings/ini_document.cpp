#include "settings/ini_document.h"

namespace {

bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0x0B || c == 0x0C || c == 0x1A; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

enum class Kind { Other, Section, Item, BareKey };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;   // section name or key, trimmed
    std::string_view value;  // item value, trimmed, quotes not yet removed
};

Parsed parse(std::string_view line) {
    Parsed parsed;
    const std::string_view text = trim(line);
    if (text.empty() || text.front() == ';') return parsed;
    if (text.front() == '[') {
        const std::size_t close = text.rfind(']');
        if (close != std::string_view::npos && close > 0) {
            parsed.kind = Kind::Section;
            parsed.name = trim(text.substr(1, close - 1));
            return parsed;
        }
    }
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        parsed.kind = Kind::BareKey;
        parsed.name = text;
        return parsed;
    }
    parsed.kind = Kind::Item;
    parsed.name = trim(text.substr(0, eq));
    parsed.value = trim(text.substr(eq + 1));
    return parsed;
}

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool hasLineBreak(std::string_view s) {
    return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

bool storable(std::string_view section, std::string_view key, std::string_view value) {
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
    if (section.find(']') != std::string_view::npos) return false;
    const std::string_view k = trim(key);
    if (k.find('=') != std::string_view::npos) return false;
    if (!k.empty() && (k.front() == ';' || k.front() == '[')) return false;
    return true;
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes) : encoding_(FileEncoding::detect(bytes)) {
    split(bytes);
}

// Lines end at CRLF, LF or a lone CR, counted in code units of the encoding;
// the last line may have no line end.
void IniDocument::split(std::string_view bytes) {
    const std::size_t unit = encoding_.unitSize();
    std::size_t pos = encoding_.mark().size();
    while (pos < bytes.size()) {
        std::size_t i = pos;
        while (i + unit <= bytes.size()) {
            const char32_t c = encoding_.unitAt(bytes, i);
            if (c == '\n' || c == '\r') break;
            i += unit;
        }
        if (i + unit > bytes.size()) i = bytes.size();  // an odd byte left over ends the file
        std::size_t next = i;
        if (i < bytes.size()) {
            next = i + unit;
            if (encoding_.unitAt(bytes, i) == '\r' && next + unit <= bytes.size() &&
                encoding_.unitAt(bytes, next) == '\n')
                next += unit;
        }
        const std::string_view raw = bytes.substr(pos, i - pos);
        lines_.push_back(
            {std::string(raw), std::string(bytes.substr(i, next - i)), encoding_.decode(raw)});
        pos = next;
    }
}

IniDocument::Location IniDocument::locate(std::string_view section, std::string_view key) const {
    Location loc;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Parsed p = parse(lines_[i].text);
        if (!loc.section) {
            if (p.kind == Kind::Section && p.name == section) {
                loc.section = i;
                loc.lastItem = i;
            }
            continue;
        }
        if (p.kind == Kind::Section) break;  // the end of the first section of the name
        if (p.kind != Kind::Item && p.kind != Kind::BareKey) continue;
        loc.lastItem = i;
        if (!loc.item && p.name == key) loc.item = i;
    }
    return loc;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    const Location loc = locate(trim(section), trim(key));
    if (!loc.item) return std::nullopt;
    const Parsed p = parse(lines_[*loc.item].text);
    if (p.kind != Kind::Item) return std::nullopt;
    return std::string(unquote(p.value));
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    if (!store(section, key, value)) return false;
    keepGbkRecognisable();
    return true;
}

bool IniDocument::store(std::string_view section, std::string_view key, std::string_view value) {
    if (!storable(section, key, value)) return false;
    const std::string sectionName(trim(section));
    const std::string keyName(trim(key));
    const auto encodedValue = encoding_.encode(value);
    if (!encodedValue || !encoding_.encode(sectionName) || !encoding_.encode(keyName)) return false;

    const Location loc = locate(sectionName, keyName);
    const std::string itemText = keyName + "=" + std::string(value);
    if (loc.item) {
        Line& line = lines_[*loc.item];
        line.raw = rawWithValue(line, *encodedValue);
        line.text = encoding_.decode(line.raw);
        return true;
    }
    const std::string end = lineEnd();
    if (loc.section) {
        endLine(lines_[loc.lastItem]);
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(loc.lastItem) + 1,
                      makeLine(itemText, end));
        return true;
    }
    if (!lines_.empty()) endLine(lines_.back());
    lines_.push_back(makeLine("[" + sectionName + "]", end));
    lines_.push_back(makeLine(itemText, end));
    return true;
}

// A few GBK characters can also be valid UTF-8 ("值" is D6 B5), and a file
// without a mark that is valid UTF-8 reads as UTF-8. A GBK file that this
// write made look like UTF-8 gets a comment in GBK that no UTF-8 text holds
// (its first byte B4 cannot start a UTF-8 character), so that it reads back
// as written.
void IniDocument::keepGbkRecognisable() {
    if (encoding_.form() != FileEncoding::Form::Gbk) return;
    if (FileEncoding::detect(bytes()).form() == FileEncoding::Form::Gbk) return;
    if (!lines_.empty()) endLine(lines_.back());
    lines_.push_back(makeLine("; 此文件为GBK编码", lineEnd()));
}

// The key's line with a new value: the bytes up to and including the first
// "=" stay as written; a key alone loses its trailing blanks and gains "=".
std::string IniDocument::rawWithValue(const Line& line, const std::string& encodedValue) const {
    const std::size_t unit = encoding_.unitSize();
    std::size_t keep = 0;
    std::size_t eq = std::string::npos;
    for (std::size_t i = 0; i + unit <= line.raw.size(); i += unit) {
        const char32_t c = encoding_.unitAt(line.raw, i);
        if (c == '=') {
            eq = i;
            break;
        }
        if (!isBlank(c)) keep = i + unit;
    }
    if (eq != std::string::npos) return line.raw.substr(0, eq + unit) + encodedValue;
    return line.raw.substr(0, keep) + *encoding_.encode("=") + encodedValue;
}

// The line end that new lines get: the file's first one, CR LF in a file without one.
std::string IniDocument::lineEnd() const {
    for (const Line& line : lines_)
        if (!line.end.empty()) return line.end;
    return *encoding_.encode("\r\n");
}

IniDocument::Line IniDocument::makeLine(const std::string& text, const std::string& end) const {
    return {*encoding_.encode(text), end, text};
}

// Gives a last line without a line end the file's line end, so that a line can
// follow it; an odd byte left over in a UTF-16 file is completed first.
void IniDocument::endLine(Line& line) const {
    if (!line.end.empty()) return;
    if (line.raw.size() % encoding_.unitSize() != 0) line.raw += '\0';
    line.end = lineEnd();
}

std::vector<IniDocument::Entry> IniDocument::entries() const {
    std::vector<Entry> out;
    out.reserve(lines_.size());
    for (const Line& line : lines_) {
        const Parsed p = parse(line.text);
        Entry entry{Entry::Kind::Nothing, line.text, std::string(p.name),
                    std::string(unquote(p.value))};
        if (p.kind == Kind::Section) entry.kind = Entry::Kind::Section;
        if (p.kind == Kind::Item) entry.kind = Entry::Kind::Item;
        if (p.kind == Kind::BareKey) entry.kind = Entry::Kind::BareKey;
        out.push_back(std::move(entry));
    }
    return out;
}

std::string IniDocument::bytes() const {
    std::string out(encoding_.mark());
    for (const Line& line : lines_) out += line.raw + line.end;
    return out;
}
