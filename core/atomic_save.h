#pragma once

#include <functional>
#include <string>

// Writes a file so that it is there whole or not at all: the writer fills a
// temporary file beside it (its name ends in ".part"), which is renamed over
// the path only when the writer succeeded. On failure (a full disk, say) the
// temporary file is removed and nothing is left at the path.
bool saveThroughTemporary(const std::string& path,
                          const std::function<bool(const std::string& temporary)>& write);
