/*
 * Translates screen code names into the names shown to a player and gathers the screens the
 * catalogue refers to. One constant table serves both jobs: lookups scan it from the top, and its
 * row order also sets the order of the gathered list.
 */
#include "catalogue/screen_names.h"

#include <algorithm>
#include <array>
#include <utility>

#include "catalogue/search_catalogue.h"

namespace {

// The size is written by hand: a surplus row fails to compile, but a missing one leaves an empty
// pair at the end.
constexpr std::array<std::pair<std::string_view, std::string_view>, 44> kNames{{
    {"hud", "主界面"},
    {"hud-war", "主界面（战斗模式）"},
    {"shake", "“摇”的提示"},
    {"disconnect", "断线提示"},
    {"welfare", "福利面板"},
    {"guild", "帮派窗口"},
    {"pet", "宠物窗口"},
    {"quests", "任务窗口"},
    {"quests-end", "任务窗口（列表到底）"},
    {"quests-collapsed", "任务窗口（分组收起）"},
    {"travel", "寻路确认"},
    {"daily", "日常列表"},
    {"daily-weekly", "日常列表第二页"},
    {"sect", "师门对话"},
    {"sect-refresh", "师门刷新提示"},
    {"sect-orange", "师门橙色任务提示"},
    {"sect-items", "道具不足提示"},
    {"escort", "运镖对话"},
    {"escort-notice", "运镖公告"},
    {"escort-hand-in", "运镖交付对话"},
    {"npc-pavilion-open", "聚宝阁对话"},
    {"npc-pavilion-ready", "聚宝阁交付对话"},
    {"npc-pavilion-accept", "聚宝阁接任务对话"},
    {"npc-refinement-ready", "千锤百炼交付对话"},
    {"npc-refinement-open", "千锤百炼对话"},
    {"npc-refinement-accept", "千锤百炼接任务对话"},
    {"npc-guild-none", "帮派任务已无"},
    {"npc-beast", "圣兽山对话"},
    {"token-choose", "天道令选择页"},
    {"token-prompt", "天道令拒绝提示"},
    {"token-notice", "天道令公告"},
    {"token-hand-in", "天道令交付页"},
    {"trial", "试炼之路对话"},
    {"trial-locked", "试炼关卡未开"},
    {"trial-reward", "试炼奖励"},
    {"beast-again", "圣兽山再来一次"},
    {"bag", "包裹"},
    {"map-view", "藏宝图"},
    {"vault", "仙王宝库"},
    {"vault-chest", "仙王密保"},
    {"vault-ended", "宝库结束"},
    {"warehouse-map", "到达仓库"},
    {"keeper", "仓库管理员"},
    {"warehouse", "仓库"},
}};

// "quests|quests-end" adds two names; empty pieces and names already in out are skipped. The views
// added point into the characters of joined.
void addScreens(std::string_view joined, std::vector<std::string_view>& out) {
    while (!joined.empty()) {
        const std::size_t bar = joined.find('|');
        const std::string_view one = joined.substr(0, bar);
        if (!one.empty() && std::find(out.begin(), out.end(), one) == out.end()) out.push_back(one);
        // Without this break npos + 1 would wrap to 0, nothing would be removed and the loop would
        // never end.
        if (bar == std::string_view::npos) break;
        joined.remove_prefix(bar + 1);
    }
}

}  // namespace

std::string_view screenDisplayName(std::string_view screen) {
    for (const auto& [code, name] : kNames)
        if (code == screen) return name;
    // The fallback is the caller's own view, valid only as long as its characters are.
    return screen;
}

bool hasScreenDisplayName(std::string_view screen) {
    return std::any_of(kNames.begin(), kNames.end(),
                       [&](const auto& n) { return n.first == screen; });
}

std::vector<std::string_view> catalogueScreens() {
    std::vector<std::string_view> named;
    for (const Search* s : searchCatalogue()) addScreens(s->screens, named);
    for (const ClickPlace* p : placeCatalogue()) addScreens(p->screens, named);
    std::vector<std::string_view> out;
    for (const auto& [code, name] : kNames)
        if (std::find(named.begin(), named.end(), code) != named.end()) out.push_back(code);
    // Names without a table row follow in the order first met, searches before click places.
    for (std::string_view s : named)
        if (!hasScreenDisplayName(s)) out.push_back(s);
    return out;
}
