/*
 * Tells which dialog is open by its mark and clicks through it.
 */
#include "assistant/quests/dialog_probe.h"

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/searching.h"
#include "catalogue/quest_searches.h"

namespace {
constexpr int kDialogButtonMs = 500;
}  // namespace

const DialogProbe* answerFirstProbe(Game& game, std::span<const DialogProbe> probes) {
    for (const DialogProbe& probe : probes) {
        // Order decides when several marks show: the earlier probe wins and the later ones are not
        // searched.
        if (!shows(game, *probe.mark)) continue;
        for (int i = 0; i < probe.confirmClicks; ++i)
            clickAndWait(game, places::dialog::button, kDialogButtonMs);
        // Points into the caller's array, which must outlive its use.
        return &probe;
    }
    return nullptr;
}
