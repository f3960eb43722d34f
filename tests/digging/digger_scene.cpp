/*
 * Builds the step scripts that a recorded trace is compared with, and the simulated screens that
 * the dig loop runs against. The screens keep their state in visible elements and a few scene
 * variables, and click rules change both: a map taken from the warehouse sets a variable that
 * makes it show in the bag at a later opening.
 */
#include "digger_scene.h"

#include "core/stop.h"
#include "digging/dig_loop.h"

Script openBag() {
    return Script()
        .wait(1000)
        .clickWait(577, 646, 1000)
        .clickWait(767, 197, 1000)
        .clickWait(799, 196, 1000);
}

Script cycleStart() { return Script().status("自动挖宝→打开包裹找藏宝图").noPopup(); }

// Five searches but only four clicks, because the bag opens on its first page and needs no tab
// click there.
Script emptyBag() {
    Script s;
    s.findPicture(kWholePage, "藏宝图.bmp", 0);
    for (int x : {650, 680, 715, 750})
        s.clickWait(x, 470, 1000).findPicture(kWholePage, "藏宝图.bmp", 0);
    return s;
}

Script noMapLeft() {
    return cycleStart()
        .then(openBag())
        .then(emptyBag())
        .messageBox("Sorry,找不到宝藏图!")
        .menu("idle");
}

// The throw comes last because it leaves this call and unwinds the worker; the count and the idle
// menu must be in place before it.
void StopRecorder::stopAssistant() {
    ++stops;
    shell_.setMenuState(MenuState::Idle);
    throw Stopped{};
}

SceneElement& addMapItem(Scene& scene, std::string id, Point at, bool visible) {
    return scene.addPicture(std::move(id), "藏宝图.bmp", at, 12, 12, visible);
}

// Edges are inclusive: the 12 x 12 item at (600, 520) ends at (611, 531).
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
    // The rule just made is the last one in the scene. Its index lets later calls add a hide for
    // their own picture to it.
    useRules_.push_back(scene_.rules.size() - 1);
    return use;
}

// The control refers to the shell inside sim_, so sim_ must be constructed first. The game points
// at this object's control, which ties it to this one DiggerRun.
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

namespace digger_world {
namespace {
Rect around(Point p) { return {p.x - 5, p.y - 5, p.x + 5, p.y + 5}; }
}  // namespace

Scene diggerWorld() {
    Scene scene;
    scene.setConfig("配置", "自动到仓库取宝图", "真");
    MapBag bag(scene);
    bag.add("first", kFirst, "1b6928");
    bag.add("second", kSecond, "6f7a27");

    // The 仙 map lies on the bag's second page.
    addMapItem(scene, "vault", kVault, false);
    // The tab click that turns to page two shows the map until it is used; the last click of
    // opening the bag hides it, as page one is back.
    scene.onClick(around({650, 470})).when(SceneCondition::var("vaultUsed", "==", 0)).show("vault");
    scene.onClick(around({799, 196})).hide("vault");
    scene.addText("xian", "仙", "ffffff", {866, 57}, false);
    scene.onRightClick(itemBox(kVault))
        .when(SceneCondition::visible("vault"))
        .hide("vault")
        .set("vaultUsed", 1)
        .show("xian");
    scene.addPicture("guard", "仙王密保.bmp", {640, 410}, 16, 16);
    scene.addPicture("vaultEnd", "仙王宝库结束.bmp", {745, 162}, 16, 16);
    scene.addText("tian", "天", "ffffff", {866, 57}, false);
    scene.onClick(around({471, 414})).hide("xian").show("tian");

    // The warehouse: its arrival text, its keeper and two maps on tabs 1 and 3.
    scene.addText("arrival", "7300,3900", "ffffff", {380, 171});
    scene.addPicture("keeper", "仓管.bmp", {700, 200}, 16, 16);
    const std::vector<std::pair<std::string, std::pair<int, Point>>> stored = {
        {"stored1", {340, kStored1}}, {"stored2", {410, kStored2}}};
    for (const auto& [id, where] : stored) {
        const auto& [tab, at] = where;
        addMapItem(scene, id, at, false);
        // Only the map's own tab shows it and the others hide it, so a whole-page search sees just
        // the page clicked last. Once the map is taken, its tab no longer brings it back.
        for (int x : {340, 375, 410, 445, 480}) {
            if (x == tab)
                scene.onClick(around({x, 420})).when(SceneCondition::var(id, "==", 0)).show(id);
            else
                scene.onClick(around({x, 420})).hide(id);
        }
        scene.onRightClick(itemBox(at)).when(SceneCondition::visible(id)).hide(id).set(id, 1);
    }
    // Maps taken from the warehouse show in the bag when it opens next.
    bag.add("fromStore1", kFromStore1, "2a8096");
    bag.add("fromStore2", kFromStore2, "e8c7bb");
    scene.find("fromStore1")->visible = false;
    scene.find("fromStore2")->visible = false;
    // stored1 stays 1 after the trip, so without onlyOnce a used map would come back at the next
    // opening of the bag.
    scene.onClick(around({577, 646}))
        .when(SceneCondition::var("stored1", "==", 1))
        .show("fromStore1")
        .onlyOnce();
    scene.onClick(around({577, 646}))
        .when(SceneCondition::var("stored2", "==", 1))
        .show("fromStore2")
        .onlyOnce();
    return scene;
}
}  // namespace digger_world
