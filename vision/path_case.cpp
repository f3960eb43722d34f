/*
 * Rebuilds a missing path one component at a time from its root: a component that exists as
 * spelled is kept, otherwise the directory reached so far is listed for a name equal in lower
 * case.
 */
#include "vision/path_case.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

std::string resolvePathIgnoringCase(const std::string& path) {
    std::error_code ec;
    if (path.empty() || fs::exists(fs::path(path), ec)) return path;

    const fs::path original(path);
    fs::path current = original.root_path();
    for (const fs::path& part : original.relative_path()) {
        const std::string name = part.string();
        if (name.empty() || name == "." || name == "..") {
            current /= part;
            continue;
        }
        fs::path exact = current / part;
        if (fs::exists(exact, ec)) {
            current = exact;
            continue;
        }
        // A relative path starts with an empty current, which cannot be listed, so "." is listed
        // instead; the result still grows from current and stays relative.
        const fs::path dir = current.empty() ? fs::path(".") : current;
        std::vector<std::string> matches;
        const std::string wanted = lowerAscii(name);
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            if (lowerAscii(entry) == wanted) matches.push_back(entry);
        }
        if (matches.empty()) return path;
        // Directory order is unspecified; sorting makes the choice repeatable, so "A.bmp" wins
        // over "a.bmp".
        std::sort(matches.begin(), matches.end());
        current /= matches.front();
    }
    return current.string();
}
