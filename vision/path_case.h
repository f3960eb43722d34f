#pragma once

#include <string>

// The plugin's files are named without regard to case ("/plugin/关闭.bmp"
// finds "Plugin/关闭.BMP"). Returns the path itself when it exists, else the
// existing path whose components equal it ignoring ASCII case (the first
// such entry of each directory in name order), else the path unchanged.
std::string resolvePathIgnoringCase(const std::string& path);
