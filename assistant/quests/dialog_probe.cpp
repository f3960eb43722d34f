#include "assistant/quests/dialog_probe.h"

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"

namespace {
constexpr Point kDialogButton{732, 438};
constexpr int kDialogButtonMs = 500;
}  // namespace

const DialogProbe* answerFirstProbe(Game& game, std::span<const DialogProbe> probes) {
    for (const DialogProbe& probe : probes) {
        if (!isFound(game.plugin.findText(probe.area, probe.text, probe.colorFormat, 1.0)))
            continue;
        for (int i = 0; i < probe.confirmClicks; ++i)
            clickAndWait(game, kDialogButton, kDialogButtonMs);
        return &probe;
    }
    return nullptr;
}
