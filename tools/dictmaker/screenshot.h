#pragma once

#include <string>
#include <variant>

#include "vision/image.h"

// Reads a screenshot from a BMP or PNG file (by its first bytes, not its
// name). Returns the picture or an error message for the user.
std::variant<Image, std::string> readScreenshot(const std::string& path);
