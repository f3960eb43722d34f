#include "commands.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "automation/data_archive.h"
#include "check_command.h"
#include "core/plugin_history.h"
#include "history_command.h"
#include "layout_command.h"
#include "screenshot.h"
#include "vision/bmp.h"
#include "vision/color_format.h"
#include "vision/dictionary.h"
#include "vision/dictionary_file.h"
#include "vision/glyph_cutter.h"
#include "vision/path_case.h"
#include "vision/picture_matcher.h"
#include "vision/text_finder.h"
#include "vision/text_lesson.h"
#include "vision/text_mask.h"

namespace {

// These are the process exit statuses that the usage text promises to scripts, so a change here
// must be made there too.
constexpr int kFound = 0, kNotFound = 1, kBadInput = 2, kNotStored = 3;

// Thrown by the helpers and handlers below and caught only in runDictmaker, which adds the
// "dictmaker: " prefix. Messages therefore leave the prefix out.
struct BadInput {
    std::string message;
};

int toInt(const std::string& s, const char* what) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        throw BadInput{std::string(what) + " must be a whole number, not \"" + s + "\""};
    return v;
}

double toSimilarity(const std::string& s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The range test is written as a negation so that "nan", which from_chars accepts, is refused:
    // both comparisons are false for it.
    if (ec != std::errc() || end != s.data() + s.size() || !(v >= 0.0 && v <= 1.0))
        throw BadInput{"the similarity must be a number from 0 to 1, not \"" + s + "\""};
    return v;
}

// Turns the reader's result, an image or an error text, into an image or a BadInput, so handlers
// need no error branch of their own.
Image loadShot(const std::string& path) {
    auto shot = readScreenshot(path);
    if (auto* error = std::get_if<std::string>(&shot)) throw BadInput{*error};
    return std::move(std::get<Image>(shot));
}

// The region x1 y1 x2 y2 (both corners inclusive), which must lie inside
// the screenshot.
Rect region(const std::vector<std::string>& a, std::size_t at, const Image& shot) {
    const Rect r{toInt(a[at], "x1"), toInt(a[at + 1], "y1"), toInt(a[at + 2], "x2"),
                 toInt(a[at + 3], "y2")};
    if (r.empty())
        throw BadInput{"the region is empty: x2 must not be less than x1, nor y2 less than y1"};
    if (r.x1 < 0 || r.y1 < 0 || r.x2 >= shot.width || r.y2 >= shot.height)
        throw BadInput{"the region lies outside the screenshot, which is " +
                       std::to_string(shot.width) + "x" + std::to_string(shot.height) +
                       " pixels (x 0.." + std::to_string(shot.width - 1) + ", y 0.." +
                       std::to_string(shot.height - 1) + ")"};
    return r;
}

ColorFormat colorFormat(const std::string& s) {
    auto f = ColorFormat::parse(s);
    if (!f)
        throw BadInput{"the colour format must be rrggbb-DDDDDD (several joined by |), not \"" + s +
                       "\""};
    return *f;
}

// Tells the user how many lines of a dictionary could not be read, so that
// a damaged file does not pass for a short one.
void reportSkippedLines(const Dictionary& dict, const std::string& path, std::ostream& err) {
    if (dict.skippedLines > 0)
        err << "dictmaker: " << path << ": skipped " << dict.skippedLines << " unreadable line"
            << (dict.skippedLines == 1 ? "" : "s") << '\n';
}

// Reports skipped lines at once, before the caller prints any results. They are a warning and do
// not stop the command.
DictionaryFile readDictionaryFile(const std::string& path, std::ostream& err) {
    DictionaryFile file(path);
    if (auto error = file.read()) throw BadInput{*error};
    reportSkippedLines(file.dictionary(), path, err);
    return file;
}

void requireDictionary(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(resolvePathIgnoringCase(path), ec))
        throw BadInput{path + ": no such dictionary file"};
}

Dictionary loadExistingDictionary(const std::string& path, std::ostream& err) {
    requireDictionary(path);
    return readDictionaryFile(path, err).dictionary();
}

void printStored(std::ostream& out, const std::vector<GlyphChange>& changes, int gapBefore,
                 int gapAfter) {
    for (const GlyphChange& c : changes)
        out << c.glyph.text << '\t' << c.glyph.width << 'x' << c.glyph.height << '\n';
    for (const GlyphChange& c : changes)
        if (c.kind == GlyphChange::Kind::Replaced) out << "replaced: " << describeChange(c) << '\n';
    if (gapAfter != gapBefore) out << "gap " << gapAfter << '\n';
}

void printArt(std::ostream& out, const TextMask& mask) {
    for (int y = 0; y < mask.height(); ++y) {
        // Rows carry the mask's origin added to their index, so with an origin at y 120 the first
        // row is labelled 120 and not 0.
        std::string line = std::to_string(mask.origin().y + y);
        // Pads the label to five characters, "120" getting two spaces. The test keeps the unsigned
        // subtraction from wrapping for longer labels.
        line.insert(0, line.size() < 5 ? 5 - line.size() : 0, ' ');
        line += ' ';
        for (int x = 0; x < mask.width(); ++x) line += mask.at(x, y) ? '#' : '.';
        out << line << '\n';
    }
}

using Args = std::vector<std::string>;
using Flags = std::set<std::string>;

// One row of the command table. The argument limits include the command name itself, and accepted
// lists the flags the command takes; a row that leaves it out takes none.
struct Command {
    std::size_t minArgs, maxArgs;
    std::function<int(const Args&, const Flags&, std::ostream&, std::ostream&)> run;
    Flags accepted = {};
};

constexpr const char* kAcceptDoubt = "--accept-doubt";
constexpr const char* kReplace = "--replace";

// Stores a lesson into its dictionary unless the cut is in doubt or would
// replace entries the user has not agreed to lose; then it shows why and
// stores nothing.
int storeLesson(const Args& a, TextLesson::Form form, const Flags& flags, std::ostream& out,
                std::ostream& err) {
    const Image shot = loadShot(a[2]);
    auto prepared =
        TextLesson::prepare(shot, region(a, 3, shot), colorFormat(a[7]), a[8], a[1], form);
    if (auto* error = std::get_if<std::string>(&prepared)) throw BadInput{*error};
    TextLesson& lesson = std::get<TextLesson>(prepared);
    reportSkippedLines(lesson.file().dictionary(), a[1], err);
    if (lesson.inDoubt() && !flags.contains(kAcceptDoubt)) {
        err << "dictmaker: the cut is in doubt, nothing was stored:\n";
        for (const std::string& d : lesson.cut().doubts) err << "  " << d << '\n';
        err << cutArt(lesson.mask(), lesson.cut()) << "Check each glyph's box; store this cut with "
            << kAcceptDoubt << ", or add the characters one at a time with a region around each.\n";
        return kNotStored;
    }
    if (lesson.replaces() && !flags.contains(kReplace)) {
        err << "dictmaker: these entries would be replaced, nothing was stored:\n";
        for (const GlyphChange& c : lesson.changes())
            if (c.kind == GlyphChange::Kind::Replaced) err << "  " << describeChange(c) << '\n';
        err << cutArt(lesson.mask(), lesson.cut()) << "Store them anyway with " << kReplace
            << ".\n";
        return kNotStored;
    }
    const int gapBefore = lesson.file().dictionary().maxGap;
    if (auto error = lesson.store()) throw BadInput{*error};
    printStored(out, lesson.changes(), gapBefore, lesson.file().dictionary().maxGap);
    return kFound;
}

int addGlyphs(const Args& a, const Flags& flags, std::ostream& out, std::ostream& err) {
    return storeLesson(a, TextLesson::Form::Glyphs, flags, out, err);
}

int addWord(const Args& a, const Flags& flags, std::ostream& out, std::ostream& err) {
    return storeLesson(a, TextLesson::Form::WholeWord, flags, out, err);
}

int setGap(const Args& a, const Flags&, std::ostream& out, std::ostream& err) {
    requireDictionary(a[1]);
    const int gap = toInt(a[2], "the gap");
    if (gap < 0 || gap > Dictionary::kMaxGlyphSide)
        throw BadInput{"the gap must be 0 to 64 pixels"};
    DictionaryFile file = readDictionaryFile(a[1], err);
    if (auto error = file.store({}, gap, true)) throw BadInput{*error};
    out << "gap " << gap << '\n';
    return kFound;
}

// Prints the gap, then each entry's text and size with its pixels drawn below. Those rows are
// indented by four spaces, which sets them apart from the entry lines.
int list(const Args& a, const Flags&, std::ostream& out, std::ostream& err) {
    const Dictionary dict = loadExistingDictionary(a[1], err);
    out << "gap " << dict.maxGap << '\n';
    for (const Glyph& g : dict.glyphs) {
        out << g.text << '\t' << g.width << 'x' << g.height << '\n';
        for (int y = 0; y < g.height; ++y) {
            std::string line = "    ";
            for (int x = 0; x < g.width; ++x) line += g.pixel(x, y) ? '#' : '.';
            out << line << '\n';
        }
    }
    return kFound;
}

// Shows which pixels of a region a colour format picks as text, so a format can be tried without
// touching a dictionary.
int art(const Args& a, const Flags&, std::ostream& out, std::ostream&) {
    const Image shot = loadShot(a[1]);
    const Rect r = region(a, 2, shot);
    printArt(out, TextMask(shot, r, colorFormat(a[6])));
    return kFound;
}

int findText(const Args& a, const Flags&, std::ostream& out, std::ostream& err) {
    const Dictionary dict = loadExistingDictionary(a[1], err);
    const Image shot = loadShot(a[2]);
    const Rect r = region(a, 3, shot);
    const ColorFormat format = colorFormat(a[8]);
    // Text searches want an exact match unless told otherwise, while find-picture starts from 0.9.
    const double sim = a.size() > 9 ? toSimilarity(a[9]) : 1.0;
    const TextMask mask(shot, r, format);
    const auto at = findTextIn(mask, dict, a[7], sim);
    if (!at) {
        out << "-1 -1\n";
        return kNotFound;
    }
    // The match is relative to the mask, so the region's corner is added back: a hit at (7,3) in a
    // region starting at (100,50) prints "107 53".
    out << r.x1 + at->x << ' ' << r.y1 + at->y << '\n';
    return kFound;
}

int readText(const Args& a, const Flags&, std::ostream& out, std::ostream& err) {
    const Dictionary dict = loadExistingDictionary(a[1], err);
    const Image shot = loadShot(a[2]);
    const Rect r = region(a, 3, shot);
    const double sim = a.size() > 8 ? toSimilarity(a[8]) : 1.0;
    const std::string text = readTextIn(TextMask(shot, r, colorFormat(a[7])), dict, sim);
    out << text << '\n';
    // An empty line is still printed when nothing was read; the status tells the two cases apart.
    return text.empty() ? kNotFound : kFound;
}

int findPicture(const Args& a, const Flags&, std::ostream& out, std::ostream&) {
    const Image shot = loadShot(a[1]);
    const Rect r = region(a, 2, shot);
    const auto delta = parseHexColor(a.size() > 7 ? a[7] : "000000");
    if (!delta)
        throw BadInput{"the delta colour must be six hexadecimal digits, not \"" + a[7] + "\""};
    const double sim = a.size() > 8 ? toSimilarity(a[8]) : 0.9;
    const int direction = a.size() > 9 ? toInt(a[9], "the direction") : 0;
    if (direction < 0 || direction > 3) throw BadInput{"the direction must be 0, 1, 2 or 3"};
    std::vector<Image> pictures;
    std::string_view paths = a[6];
    while (true) {
        const std::size_t bar = paths.find('|');
        const std::string path(paths.substr(0, bar));
        auto picture = readBmpFile(resolvePathIgnoringCase(path));
        if (!picture) throw BadInput{path + ": missing or not a BMP picture this program reads"};
        pictures.push_back(std::move(*picture));
        if (bar == std::string_view::npos) break;
        paths.remove_prefix(bar + 1);
    }
    std::vector<const Image*> pointers;
    for (const Image& p : pictures) pointers.push_back(&p);
    const auto match = findPictureIn(shot, r, pointers, *delta, sim, direction);
    if (!match) {
        out << "-1 -1\n";
        return kNotFound;
    }
    out << match->at.x << ' ' << match->at.y;
    if (pictures.size() > 1) out << " picture " << match->picture + 1;
    out << '\n';
    return kFound;
}

int pixel(const Args& a, const Flags&, std::ostream& out, std::ostream&) {
    const Image shot = loadShot(a[1]);
    const int x = toInt(a[2], "x"), y = toInt(a[3], "y");
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
        throw BadInput{"the point lies outside the screenshot"};
    out << formatHexColor(shot.at(x, y)) << '\n';
    return kFound;
}

int crop(const Args& a, const Flags&, std::ostream& out, std::ostream& err) {
    const Image shot = loadShot(a[1]);
    const Rect r = region(a, 2, shot);
    const Image part = crop(shot, r.x1, r.y1, r.width(), r.height());
    // Into a Plugin folder, the picture it replaces is kept in the history.
    const std::vector<std::uint8_t> bytes = encodeBmp24(part);
    std::error_code ec;
    const bool replaces = std::filesystem::is_regular_file(a[6], ec);
    if (auto error = savePluginFile(
            a[6], std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        throw BadInput{"the picture was not saved: " + *error};
    out << a[6] << '\t' << part.width << 'x' << part.height << '\n';
    if (replaces && isInPluginFolder(a[6]))
        err << "dictmaker: " << a[6] << " replaced; the old picture is kept in the history, "
            << "dictmaker undo puts it back\n";
    return kFound;
}

// dictmaker data export FILE [--library] | data import FILE: the Plugin
// folder of the current directory (with --library its screen library too),
// as the program's 导出游戏数据 and 导入游戏数据 do.
int shareData(const Args& a, const Flags& flags, std::ostream& out, std::ostream& err) {
    const std::string& what = a[1];
    const std::string& file = a[2];
    DataArchiveResult result;
    if (what == "export") {
        result = exportUserData(".", file, flags.contains("--library"));
    } else if (what == "import") {
        result = importUserData(".", file);
    } else {
        throw BadInput{"data takes export or import, not \"" + what + "\""};
    }
    if (!result.ok) {
        err << "dictmaker: " << result.error << '\n';
        return kBadInput;
    }
    for (const std::string& entry : result.entries) out << entry << '\n';
    if (what == "import")
        out << result.replaced.size() << " file(s) replaced, kept in the Plugin history; "
            << result.shotsAdded.size() << " shot(s) added to the screen library\n";
    return kFound;
}

const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table{
        {"add", {9, 9, addGlyphs, {kAcceptDoubt, kReplace}}},
        {"add-word", {9, 9, addWord, {kReplace}}},
        {"gap", {3, 3, setGap}},
        {"list", {2, 2, list}},
        {"art", {7, 7, art}},
        {"find-text", {9, 10, findText}},
        {"read-text", {8, 9, readText}},
        {"find-picture", {7, 10, findPicture}},
        {"pixel", {4, 4, pixel}},
        {"crop", {7, 7, crop}},
        {"data", {3, 3, shareData, {"--library"}}},
        {"history",
         {1, 2,
          [](const Args& a, const Flags&, std::ostream& out, std::ostream& err) {
              return listHistory(a, out, err);
          }}},
        {"undo",
         {1, 2,
          [](const Args& a, const Flags&, std::ostream& out, std::ostream& err) {
              return undoLastSave(a, out, err);
          }}},
        {"check",
         {2,
          4,
          [](const Args& a, const Flags& f, std::ostream& out, std::ostream& err) {
              if (!f.contains("--library")) return checkShot(a, out, err);
              if (a.size() != 2) {
                  err << "dictmaker: check --library DIR\n";
                  return 2;
              }
              return checkLibrary(a[1], f.contains("--accept"), out, err);
          },
          {"--library", "--accept"}}},
        {"layout",
         {2, 8,
          [](const Args& a, const Flags&, std::ostream& out, std::ostream& err) {
              return layoutCommand(a, out, err);
          }}},
    };
    return table;
}

}  // namespace

std::string dictmakerUsage() {
    return "usage:\n"
           "  dictmaker add DICT SHOT x1 y1 x2 y2 COLORFMT TEXT [--accept-doubt] [--replace]\n"
           "                                                           cut the glyphs of TEXT into "
           "DICT\n"
           "  dictmaker add-word DICT SHOT x1 y1 x2 y2 COLORFMT TEXT [--replace]  add TEXT as one "
           "entry\n"
           "  dictmaker gap DICT N                                     widest gap between "
           "characters\n"
           "  dictmaker list DICT                                      print the entries\n"
           "  dictmaker art SHOT x1 y1 x2 y2 COLORFMT                  print the text pixels of a "
           "region\n"
           "  dictmaker find-text DICT SHOT x1 y1 x2 y2 TEXT COLORFMT [SIM]\n"
           "  dictmaker read-text DICT SHOT x1 y1 x2 y2 COLORFMT [SIM]\n"
           "  dictmaker find-picture SHOT x1 y1 x2 y2 PICTURES [DELTA [SIM [DIR]]]\n"
           "  dictmaker pixel SHOT x y\n"
           "  dictmaker crop SHOT x1 y1 x2 y2 OUT.bmp                   save a region as a "
           "picture\n"
           "  dictmaker data export|import FILE.zip [--library]         share ./Plugin's "
           "pictures,\n"
           "                     dictionaries and layout changes (an import can be undone);\n"
           "                     --library: the shots of ./画面库 too\n"
           "  dictmaker check SHOT [ROUTINE|all [SCREEN]]              run the routines' searches "
           "on SHOT\n"
           "                     with ./Plugin; SCREEN defaults to SHOT's name without extension\n"
           "  dictmaker check --library DIR [--accept]                 every entry over the shots "
           "of DIR\n"
           "                     (\"SCREEN ….bmp\"), with the similarity reached and moved "
           "areas proposed;\n"
           "                     --accept writes the proposals into ./Plugin/layout.json and "
           "checks again\n"
           "  dictmaker history [PLUGIN]                               the saves undo takes "
           "back\n"
           "  dictmaker undo [PLUGIN]                                  put back the files of "
           "the last save\n"
           "  dictmaker layout set NAME area X1 Y1 X2 Y2               move an entry's search "
           "area\n"
           "  dictmaker layout set NAME point|offset|pitch X Y         move a click place (or a "
           "pixel)\n"
           "  dictmaker layout set NAME left|top|right|bottom N        a relative area's edge "
           "offset\n"
           "  dictmaker layout set NAME text|format|similarity|direction VALUE\n"
           "  dictmaker layout reset NAME                              back to the default\n"
           "  dictmaker layout list                                    entries that differ from "
           "their default\n"
           "                     layout changes live in ./Plugin/layout.json; check uses them\n"
           "SHOT is a BMP or PNG screenshot; regions include both corners; COLORFMT is\n"
           "rrggbb-DDDDDD (several joined by |); PICTURES are BMP paths joined by |.\n"
           "A cut in doubt (glyphs that touch, a glyph wider than a character) is shown and\n"
           "stored only with --accept-doubt; entries that would change are stored only with\n"
           "--replace.\n"
           "A file written into a folder named Plugin is kept first in its history folder\n"
           "(Plugin/历史, the last 20 versions of each file); undo takes saves back, the last\n"
           "first. PLUGIN defaults to ./Plugin.\n"
           "Exit status: 0 done or found, 1 nothing found, 2 bad arguments or files,\n"
           "3 nothing stored (the cut is in doubt or would replace entries).\n";
}

// Runs one command and returns its exit status. A request for help goes to out with status 0,
// whereas a call without arguments gets the same text on err with status 2.
int runDictmaker(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? err : out) << dictmakerUsage();
        return args.empty() ? kBadInput : kFound;
    }
    const auto it = commands().find(args[0]);
    if (it == commands().end()) {
        err << "dictmaker: unknown command \"" << args[0] << "\"\n" << dictmakerUsage();
        return kBadInput;
    }
    const Command& c = it->second;
    // Receives the command name as well, since table names do not begin with "--". That is why
    // handlers count their own arguments from 1.
    Args positional;
    Flags flags;
    for (const std::string& arg : args) {
        // Flags are recognised wherever they stand. A single dash does not make a flag, so "-5"
        // stays positional and reaches the number checks.
        if (!arg.starts_with("--")) {
            positional.push_back(arg);
            continue;
        }
        if (!c.accepted.contains(arg)) {
            err << "dictmaker: " << args[0] << " does not take " << arg << "\n" << dictmakerUsage();
            return kBadInput;
        }
        flags.insert(arg);
    }
    // This check makes the fixed indexes in the handlers valid. Only the optional arguments beyond
    // minArgs are tested there with a.size().
    if (positional.size() < c.minArgs || positional.size() > c.maxArgs) {
        err << "dictmaker: wrong number of arguments for " << args[0] << "\n" << dictmakerUsage();
        return kBadInput;
    }
    // Only BadInput is turned into a status; any other exception passes on to the caller.
    try {
        return c.run(positional, flags, out, err);
    } catch (const BadInput& bad) {
        err << "dictmaker: " << bad.message << '\n';
        return kBadInput;
    }
}
