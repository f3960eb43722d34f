#include "digger_scene.h"

#include "core/stop.h"
#include "digging/dig_loop.h"

namespace {
std::string pointText(Point p) {
    std::string text = "(";
    text += std::to_string(p.x);
    text += ',';
    text += std::to_string(p.y);
    text += ')';
    return text;
}
std::string areaText(const Rect& r) { return pointText({r.x1, r.y1}) + "-" + pointText({r.x2, r.y2}); }
}  // namespace

Script& Script::findText(const Rect& area, const std::string& text, Point result) {
    return line("findText " + areaText(area) + " \"" + text + "\" " + kWhite + " -> " +
                pointText(result));
}

Script& Script::findPicture(const Rect& area, const std::string& file, Point result,
                            int direction) {
    return line("findPicture " + areaText(area) + " \"<run>/plugin/" + file + "\" 000000 dir " +
                std::to_string(direction) + " -> " + pointText(result));
}

Script& Script::click(int x, int y) {
    move({x, y});
    return line("click " + pointText({x, y}));
}

Script& Script::move(Point p) { return line("move " + pointText(p)); }
Script& Script::rightClick(Point p) { return line("rightclick " + pointText(p)); }
Script& Script::wait(int ms) { return line("wait " + std::to_string(ms)); }

Script& Script::capture() {
    return line("capture " + areaText(kXianBox) + " \"<run>/截图.bmp\" -> ok");
}

Script& Script::messageBox(const std::string& text) { return line("messageBox \"" + text + "\""); }

Script& Script::line(std::string step) {
    steps_.push_back(std::move(step));
    return *this;
}

Script& Script::then(const Script& more) {
    steps_.insert(steps_.end(), more.steps_.begin(), more.steps_.end());
    return *this;
}

Script& Script::openBag() {
    return wait(1000).clickWait(577, 646, 1000).clickWait(767, 197, 1000).clickWait(799, 196, 1000);
}

Script& Script::emptyBag() {
    findPicture(kWholePage, "藏宝图.bmp");
    for (int x : {650, 680, 715, 750}) clickWait(x, 470, 1000).findPicture(kWholePage, "藏宝图.bmp");
    return *this;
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
