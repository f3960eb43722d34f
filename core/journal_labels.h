#pragma once

#include <string>
#include <string_view>

// How the journal window names the kinds of lines and the reasons: the file
// keeps its short English words, the player reads Chinese. A word that has
// no name here (a kind of a later version) is shown as it is.
std::string journalKindLabel(std::string_view kind);
std::string journalReasonLabel(std::string_view reason);
