#pragma once

#include <string_view>

// The kinds of journal lines and the texts the run figures count.
namespace journal_kind {
inline constexpr const char* kStatus = "status";
inline constexpr const char* kStart = "start";
inline constexpr const char* kStop = "stop";
inline constexpr const char* kMonitor = "monitor";
inline constexpr const char* kReward = "reward";
inline constexpr const char* kDig = "dig";
inline constexpr const char* kMessage = "message";
inline constexpr const char* kSettings = "settings";
inline constexpr const char* kWatchdog = "watchdog";
inline constexpr const char* kPage = "page";
inline constexpr const char* kError = "error";
// The game guard: the game lost (reason lost) and back (reason back).
inline constexpr const char* kGame = "game";
// A start refused because Plugin files cannot serve.
inline constexpr const char* kRefused = "refused";
inline constexpr const char* kSchedule = "schedule";
}  // namespace journal_kind

// Why a mode started or stopped.
namespace journal_reason {
inline constexpr const char* kMenu = "menu";
inline constexpr const char* kF12 = "F12";
inline constexpr const char* kCommand = "command";
inline constexpr const char* kRecovery = "recovery";
inline constexpr const char* kWatchdog = "watchdog";
inline constexpr const char* kEnd = "end";
inline constexpr const char* kError = "error";
inline constexpr const char* kGaveUp = "gave up";
inline constexpr const char* kExit = "exit";
// The game guard's recovery.
inline constexpr const char* kGuard = "guard";
inline constexpr const char* kLost = "lost";
inline constexpr const char* kBack = "back";
// A start refused, and the mode it would have carried on ended.
inline constexpr const char* kRefused = "refused";
inline constexpr const char* kSchedule = "schedule";
// What follows the end of the idle assistant's list (the digger's start).
inline constexpr const char* kListDone = "list done";

// Whether a mode's start or stop belongs to a recovery (the connection
// monitor's, the stuck watchdog's or the game guard's), not to the user.
inline bool isRecovery(std::string_view reason) {
    return reason == kRecovery || reason == kWatchdog || reason == kGuard;
}
}  // namespace journal_reason
