#pragma once

#include <string>
#include <string_view>
#include <vector>

// The game screens the catalogue's entries name ("hud", "welfare", …), each
// with the name a player knows it by (主界面, 福利面板, …). The code names stay
// what the entries and the shot files use; only what is shown is Chinese.

// The Chinese name of a screen, or the code name itself for one the table
// does not hold.
std::string_view screenDisplayName(std::string_view screen);

// Every screen the catalogue's searches and click places name, in the order
// of the table, then any the table lacks.
std::vector<std::string_view> catalogueScreens();

// Whether the table holds the screen.
bool hasScreenDisplayName(std::string_view screen);
