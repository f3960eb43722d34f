#include "digger_scene.h"

#include "core/stop.h"
#include "digging/dig_loop.h"

Script openBag() {
    return Script().wait(1000).clickWait(577, 646, 1000).clickWait(767, 197, 1000).clickWait(
        799, 196, 1000);
}

Script emptyBag() {
    Script s;
    s.findPicture(kWholePage, "藏宝图.bmp", 0);
    for (int x : {650, 680, 715, 750})
        s.clickWait(x, 470, 1000).findPicture(kWholePage, "藏宝图.bmp", 0);
    return s;
}

Script noMapLeft() {
    return Script()
        .noPopup()
        .then(openBag())
        .then(emptyBag())
        .messageBox("Sorry,找不到宝藏图!")
        .menu("idle");
}

void StopRecorder::stopAssistant() {
    ++stops;
    shell_.setMenuState(MenuState::Idle);
    throw Stopped{};
}

SceneElement& addMapItem(Scene& scene, std::string id, Point at, bool visible) {
    return scene.addPicture(std::move(id), "藏宝图.bmp", at, 12, 12, visible);
}

Rect itemBox(Point at) { return {at.x, at.y, at.x + 11, at.y + 11}; }

SceneRule& MapBag::add(const std::string& id, Point at, const std::string& colour) {
    addMapItem(scene_, id, at);
    const std::string picture = pictureId(id);
    scene_.addPixel(picture, kProbe, colour, false);
    // Each map's use shows its own picture and hides every other one.
    for (const std::size_t rule : useRules_) scene_.rules[rule].hide(picture);
    SceneRule& use = scene_.onRightClick(itemBox(at)).when(SceneCondition::visible(id));
    use.hide(id).show(picture);
    for (const auto& other : pictures_) use.hide(other);
    pictures_.push_back(picture);
    useRules_.push_back(scene_.rules.size() - 1);
    return use;
}

DiggerRun::DiggerRun(Scene scene) : sim_(std::move(scene)), control(sim_.shell()) {
    sim_.game().control = &control;
}

VirtualScheduler::RunResult DiggerRun::run(std::int64_t limitMs) {
    sim_.start("worker", [](Game& g) { runDigLoop(g); });
    return sim_.runFor(limitMs);
}

VirtualScheduler::Outcome DiggerRun::outcome() {
    const auto threads = sim_.scheduler().threads();
    return threads.empty() ? VirtualScheduler::Outcome::Running : threads.back().outcome;
}

std::size_t indexOf(const std::vector<std::string>& steps, const std::string& step,
                    std::size_t from) {
    for (std::size_t i = from; i < steps.size(); ++i)
        if (steps[i] == step) return i;
    return steps.size();
}
