/*
 * Checks the decoded text of a Config.ini line by line and explains, in Chinese, each line that is
 * not taken as written. Bytes go through IniDocument, whose entries are walked once in file order
 * while the loop remembers the current section and the first line of each section and key. Only
 * items in the first section of a name reach the value checks, which differ between the options
 * section, the quest ticks and the quest order. The resulting list is then turned into a single
 * message; nothing here changes the file.
 */
#include "settings/config_review.h"

#include <algorithm>
#include <map>

#include "settings/durable_file.h"
#include "settings/ini_document.h"
#include "settings/option_keys.h"

namespace {

using Kind = IniDocument::Entry::Kind;

// U+FFFD in UTF-8, which FileEncoding::decode puts in place of invalid sequences, so finding it in
// decoded text means the file's bytes were damaged.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kQuestOrder = "任务列表";
constexpr std::string_view kQuestTicks = "任务";

bool isBoolean(std::string_view v) { return v == options::kTrue || v == options::kFalse; }

// Strips the same blanks as IniDocument's own parsing; line ends need no care because the entries'
// text excludes them.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\v\f\x1A");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\v\f\x1A");
    return s.substr(first, last - first + 1);
}

std::string joined(std::span<const std::string_view> items) {
    std::string out;
    for (std::string_view item : items) {
        if (!out.empty()) out += "、";
        out += item;
    }
    return out;
}

// The Trial Road takes a number that starts the value, after blanks and a
// plus sign.
bool startsWithDigit(std::string_view v) {
    // Only one plus sign is dropped and only the first character after it is tested: "+12" and
    // "3x" pass, "-3" and "++1" do not.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    return !v.empty() && v.front() >= '0' && v.front() <= '9';
}

// What is wrong with the value of a settings window item, empty when nothing.
std::string optionProblem(const options::Key& key, const std::string& value) {
    // An empty value counts as not set, so it is not reported for any kind of key.
    if (value.empty()) return {};
    switch (key.kind) {
        case options::Kind::Flag:
            if (isBoolean(value)) return {};
            return "只有“真”表示是，按“假”（不勾选）处理";
        case options::Kind::Choice: {
            if (std::find(key.choices.begin(), key.choices.end(), value) != key.choices.end())
                return {};
            std::string text = "不是可选的值（" + joined(key.choices) + "）";
            if (!key.otherwise.empty()) text += "，按“" + std::string(key.otherwise) + "”处理";
            return text + "；设置窗口原样保存它，除非在下拉框中另选";
        }
        case options::Kind::Number:
            if (startsWithDigit(value)) return {};
            return "不是数字，试炼之路不按它选关";
    }
    return {};
}

bool isQuestName(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<UnclearLine> unclearLines(std::string_view fileBytes,
                                      std::span<const std::string_view> questNames) {
    std::vector<UnclearLine> out;
    const std::vector<IniDocument::Entry> entries = IniDocument(fileBytes).entries();
    // Line numbers of the first header of each section and of the first line
    // of each key in it.
    std::map<std::string, int> sectionLines;
    std::map<std::string, int> keyLines;
    std::string section;
    bool inSection = false;    // an item line belongs to a section
    bool firstOfName = false;  // and to the first section of its name, the one read
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const IniDocument::Entry& e = entries[i];
        const int number = static_cast<int>(i) + 1;
        auto note = [&](std::string instead, bool damaged = false) {
            out.push_back({number, trimmed(e.text), std::move(instead), damaged});
        };
        // Tested before the kind, so a damaged comment line is reported too.
        if (e.text.find(kReplacement) != std::string::npos) {
            note("含有无法识别的字符（文件可能被编辑器按别的编码保存过），这一行不起作用", true);
            if (e.kind == Kind::Section) {
                // The name of a damaged header is unknown. These two flags make the items below it
                // pass silently, neither reported as outside a section nor checked against the
                // previous section's rules.
                inSection = true;
                firstOfName = false;
            }
            continue;
        }
        if (e.kind == Kind::Nothing) continue;
        // An editor that saved the file in a charset without Chinese puts "?"
        // for each character; no section or key of the program holds one.
        if (e.name.find('?') != std::string::npos) {
            note("名字里有“?”（文件可能被编辑器按不含中文的编码保存过），这一行不起作用", true);
            if (e.kind == Kind::Section) {
                inSection = true;
                firstOfName = false;
            }
            continue;
        }
        if (e.kind == Kind::Section) {
            section = e.name;
            inSection = true;
            const auto [at, inserted] = sectionLines.emplace(section, number);
            firstOfName = inserted;
            if (!firstOfName)
                note("这一节重复了，只有第" + std::to_string(at->second) +
                     "行开始的那一节起作用，这一节的内容都不起作用");
            keyLines.clear();
            continue;
        }
        if (!inSection) {
            note("不在任何“[节]”之下，这一行不起作用");
            continue;
        }
        // The note on the header already covers these items.
        if (!firstOfName) continue;
        const auto [at, inserted] = keyLines.emplace(e.name, number);
        if (!inserted) {
            note("这个键重复了，只有第" + std::to_string(at->second) + "行的起作用");
            continue;
        }
        if (e.kind == Kind::BareKey) {
            note("缺少“=”，不是一个设置项，按没有这一项处理");
            continue;
        }
        if (section == options::kSection) {
            // Keys that options::find does not know are passed over without a note.
            if (const options::Key* key = options::find(e.name)) {
                const std::string problem = optionProblem(*key, e.value);
                if (!problem.empty()) note(problem);
            }
        } else if (section == kQuestTicks) {
            if (isQuestName(questNames, e.name) && !e.value.empty() && !isBoolean(e.value))
                note("只有“真”表示勾选，按“假”（不勾选）处理");
        } else if (section == kQuestOrder) {
            // Here the quest name is the item's value, whereas in the ticks section it is the key.
            if (!e.value.empty() && !isQuestName(questNames, e.value))
                note("“" + e.value + "”不是辅助认识的任务名，挂机时跳过它");
        }
    }
    return out;
}

std::vector<UnclearLine> unclearLinesOfFile(const std::string& path,
                                            std::span<const std::string_view> questNames) {
    std::string bytes;
    // A failed read gives the same empty list as a file with nothing to report.
    if (DurableFile(path).read(bytes) != DurableFile::ReadStatus::Ok) return {};
    return unclearLines(bytes, questNames);
}

std::string describeUnclearLines(const std::vector<UnclearLine>& lines, std::size_t maxLines) {
    if (lines.empty()) return {};
    std::string text = "Config.ini 中有 " + std::to_string(lines.size()) + " 行无法按原样理解：\n";
    // Looks at all lines, so the damage warning appears even when the damaged line falls beyond
    // maxLines.
    if (std::any_of(lines.begin(), lines.end(), [](const UnclearLine& l) { return l.damaged; }))
        text +=
            "文件中有损坏的字符：它可能被编辑器按别的编码打开后又保存过（辅助保存的 Config.ini "
            "是 GBK 编码）。这些行里的设置按默认值处理，请在本窗口中重新设置。\n";
    text += "\n";
    for (std::size_t i = 0; i < lines.size() && i < maxLines; ++i)
        text += "第" + std::to_string(lines[i].number) + "行 “" + lines[i].text + "”：" +
                lines[i].instead + "。\n";
    // With 15 lines and a limit of 12, the loop lists 12 and this adds that 3 more exist.
    if (lines.size() > maxLines)
        text += "……另有 " + std::to_string(lines.size() - maxLines) + " 行。\n";
    return text;
}
