/*
 * Keeps screen shots as BMP files in one folder, with no index beside them: the file name alone
 * says which screen a shot shows. save builds names that screenOfFile can read back, list reads
 * the folder afresh on each call, and remove deletes only what list reports.
 */
#include "automation/screen_library.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/file_io.h"
#include "vision/bmp.h"

namespace fs = std::filesystem;

ScreenLibrary::ScreenLibrary(std::string folder) : folder_(std::move(folder)) {}

ScreenLibrary ScreenLibrary::ofRunDir(const std::string& runDir) {
    return ScreenLibrary((fs::path(runDir) / fs::u8path(kScreenLibraryFolder)).string());
}

// The allowed characters include no space, dot or slash, so a name stays within one path component
// and ends at the space that save puts before the time.
bool ScreenLibrary::isScreenName(std::string_view screen) {
    if (screen.empty() || screen.size() > 64 || screen.front() == '-') return false;
    return std::all_of(screen.begin(), screen.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::string ScreenLibrary::screenOfFile(std::string_view file) {
    constexpr std::string_view kBmp = ".bmp";
    if (file.size() <= kBmp.size()) return {};
    std::string lower(file.substr(file.size() - kBmp.size()));
    // tolower is undefined for negative values, which the bytes of a Chinese name can be as plain
    // char; hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower != kBmp) return {};
    std::string_view stem = file.substr(0, file.size() - kBmp.size());
    // "hud 20270104-091700.bmp" is cut at the space to "hud"; "hud.bmp" has no space and keeps its
    // whole stem, also "hud".
    stem = stem.substr(0, stem.find(' '));
    return isScreenName(stem) ? std::string(stem) : std::string();
}

std::vector<LibraryShot> ScreenLibrary::list() const {
    std::vector<LibraryShot> shots;
    std::error_code ec;
    // A missing folder sets ec and gives an empty list; an error midway ends the loop with the
    // shots gathered so far.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so that an entry whose type cannot be read is skipped without
        // ending the loop.
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        const std::string file = it->path().filename().string();
        std::string screen = screenOfFile(file);
        if (screen.empty()) continue;
        shots.push_back({it->path().string(), file, std::move(screen)});
    }
    // Directory order is unspecified. Sorting by name groups the shots by screen and, as the stamp
    // starts with the year, by the second they were taken.
    std::sort(shots.begin(), shots.end(),
              [](const LibraryShot& a, const LibraryShot& b) { return a.file < b.file; });
    return shots;
}

std::variant<LibraryShot, std::string> ScreenLibrary::save(const Image& picture,
                                                           std::string_view screen,
                                                           std::time_t when) const {
    if (!isScreenName(screen)) {
        std::string error = "“";
        error.append(screen).append("”不是画面的名字");
        return error;
    }
    if (picture.empty()) return std::string("没有可存的画面");
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // Tests ec and not the return value, which is also false when the folder already exists.
    if (ec) return "画面库 " + folder_ + " 建不起来：" + ec.message();
    std::tm parts{};
    localtime_r(&when, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    // A second shot of the same screen in the same second gets a number.
    std::string file;
    // The first name has no number, the next ends in "-2.bmp". If the existence test itself fails
    // it returns false, so the loop ends and the write decides.
    for (int n = 1;; ++n) {
        file.assign(screen).append(" ").append(stamp);
        if (n > 1) file.append("-").append(std::to_string(n));
        file.append(".bmp");
        if (!fs::exists(fs::path(folder_) / file, ec)) break;
    }
    const std::string path = (fs::path(folder_) / file).string();
    const std::vector<std::uint8_t> bytes = encodeBmp24(picture);
    if (!writeFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return "画面存不进 " + path;
    return LibraryShot{path, file, std::string(screen)};
}

std::optional<std::string> ScreenLibrary::remove(std::string_view file) const {
    // Looking the name up in the list means that a path such as "../x.bmp" matches nothing.
    const std::vector<LibraryShot> shots = list();
    const auto shot = std::find_if(shots.begin(), shots.end(),
                                   [&](const LibraryShot& s) { return s.file == file; });
    if (shot == shots.end()) return "画面库里没有 " + std::string(file);
    std::error_code ec;
    // A file that vanished after the listing makes remove return false without an error code, so
    // the message then has no reason attached.
    if (!fs::remove(shot->path, ec) || ec)
        return "删不掉 " + shot->path + (ec ? "：" + ec.message() : std::string());
    return std::nullopt;
}
