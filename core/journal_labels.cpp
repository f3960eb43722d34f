/*
 * Turns the English words of a journal line into the Chinese labels shown to the player. Each
 * public function passes its own constant table to one linear search, and no state is kept between
 * calls.
 */
#include "core/journal_labels.h"

#include <array>
#include <utility>

namespace {
using Pair = std::pair<std::string_view, std::string_view>;

constexpr std::array kKinds{
    Pair{"status", "状态"},    Pair{"start", "开始"},    Pair{"stop", "停止"},
    Pair{"monitor", "监视"},   Pair{"reward", "奖励"},   Pair{"dig", "挖宝"},
    Pair{"message", "提示框"}, Pair{"settings", "设置"}, Pair{"watchdog", "看门狗"},
    Pair{"page", "页面"},      Pair{"error", "错误"},    Pair{"game", "游戏画面"},
    Pair{"notify", "通知"},    Pair{"schedule", "定时"}, Pair{"refused", "拒绝启动"},
};

// Apart from the kinds because a word can read differently as a reason: "error" is 错误 as a kind
// and 出错 here.
constexpr std::array kReasons{
    Pair{"menu", "菜单"},         Pair{"F12", "F12"},         Pair{"command", "命令"},
    Pair{"recovery", "断线恢复"}, Pair{"watchdog", "看门狗"}, Pair{"end", "完成"},
    Pair{"error", "出错"},        Pair{"gave up", "放弃"},    Pair{"exit", "退出"},
    Pair{"lost", "丢失"},         Pair{"back", "恢复"},       Pair{"reload", "重新载入"},
    Pair{"tell", "只记录"},       Pair{"schedule", "定时"},   Pair{"guard", "游戏守护"},
};

template <std::size_t N>
std::string lookUp(const std::array<Pair, N>& table, std::string_view word) {
    for (const auto& [key, label] : table) {
        if (key == word) return std::string(label);
    }
    // An empty reason matches no key and so comes back empty.
    return std::string(word);
}
}  // namespace

std::string journalKindLabel(std::string_view kind) { return lookUp(kKinds, kind); }
std::string journalReasonLabel(std::string_view reason) { return lookUp(kReasons, reason); }
