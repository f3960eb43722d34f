#include "core/atomic_save.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

bool saveThroughTemporary(const std::string& path,
                          const std::function<bool(const std::string& temporary)>& write) {
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".part";
    std::error_code ec;
    bool ok = write(temporary);
    // A writer that reports success but left an empty file wrote nothing.
    ok = ok && std::filesystem::file_size(temporary, ec) > 0 && !ec;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::filesystem::remove(temporary, ec);
    return ok;
}
