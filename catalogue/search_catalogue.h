#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "catalogue/click_place.h"
#include "catalogue/search.h"

// Every search the routines make, in an order in which each relative entry
// comes after the entries its area hangs on. The screen check, `dictmaker
// check` and the tests walk this list; the routines name entries directly
// (catalogue/*_searches.h).
std::span<const Search* const> searchCatalogue();

// The entry with that name, or nullptr.
const Search* findSearch(std::string_view name);

// Every place the routines click, by routine.
std::span<const ClickPlace* const> placeCatalogue();
const ClickPlace* findPlace(std::string_view name);

// The routines of the catalogue, each once, in catalogue order.
std::vector<std::string_view> catalogueRoutines();
