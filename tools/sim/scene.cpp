#include "tools/sim/scene.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "tools/sim/scene_text.h"

SceneCondition SceneCondition::visible(std::string id) {
    return {Kind::Visible, std::move(id), {}, 0};
}

SceneCondition SceneCondition::hidden(std::string id) {
    return {Kind::Hidden, std::move(id), {}, 0};
}

SceneCondition SceneCondition::var(std::string name, std::string op, long long value) {
    // Other operators must be stopped here, because holds takes whatever it does not recognise as
    // ">".
    static const char* const kOps[] = {"<", "<=", "==", "!=", ">=", ">"};
    if (std::find(std::begin(kOps), std::end(kOps), op) == std::end(kOps))
        throw SceneError("unknown comparison \"" + op + "\" for variable \"" + name + "\"");
    return {Kind::Var, std::move(name), std::move(op), value};
}

// Each call adds one more condition, and the rule fires only if all of them hold. Like the setters
// below it returns the rule, so calls can be chained.
SceneRule& SceneRule::when(SceneCondition c) {
    conditions.push_back(std::move(c));
    return *this;
}
SceneRule& SceneRule::show(std::string id) {
    shows.push_back(std::move(id));
    return *this;
}
SceneRule& SceneRule::hide(std::string id) {
    hides.push_back(std::move(id));
    return *this;
}
SceneRule& SceneRule::set(std::string var, long long value) {
    sets.emplace_back(std::move(var), value);
    return *this;
}
SceneRule& SceneRule::add(std::string var, long long delta) {
    adds.emplace_back(std::move(var), delta);
    return *this;
}
SceneRule& SceneRule::move(std::string id, Point to) {
    moves.emplace_back(std::move(id), to);
    return *this;
}
SceneRule& SceneRule::setConfig(std::string section, std::string key, std::string value) {
    config.push_back({std::move(section), std::move(key), std::move(value)});
    return *this;
}
// Sets how long the effects wait after the rule has fired; with 0 they happen at once. A second
// call replaces the first value.
SceneRule& SceneRule::delay(int ms) {
    after = ms;
    return *this;
}
SceneRule& SceneRule::onlyOnce() {
    once = true;
    return *this;
}

// ---------------------------------------------------------------------------

SceneElement& Scene::addText(std::string id, std::string text, std::string color, Point at,
                             bool visible) {
    SceneElement e;
    e.kind = SceneElement::Kind::Text;
    e.id = std::move(id);
    e.text = std::move(text);
    e.color = std::move(color);
    e.at = at;
    e.visible = visible;
    elements.push_back(std::move(e));
    return elements.back();
}

SceneElement& Scene::addPicture(std::string id, std::string file, Point at, int width, int height,
                                bool visible) {
    SceneElement e;
    e.kind = SceneElement::Kind::Picture;
    e.id = std::move(id);
    e.picture = std::move(file);
    e.at = at;
    e.width = width;
    e.height = height;
    e.visible = visible;
    elements.push_back(std::move(e));
    return elements.back();
}

// Takes no size, so width and height keep the defaults of SceneElement.
SceneElement& Scene::addPixel(std::string id, Point at, std::string color, bool visible) {
    SceneElement e;
    e.kind = SceneElement::Kind::Pixel;
    e.id = std::move(id);
    e.color = std::move(color);
    e.at = at;
    e.visible = visible;
    elements.push_back(std::move(e));
    return elements.back();
}

namespace {
// The reference points into the vector and is invalid once the vector grows, so finish one rule's
// chain of calls before adding the next rule.
SceneRule& newRule(std::vector<SceneRule>& rules, SceneRule::Trigger on) {
    rules.emplace_back();
    rules.back().on = on;
    return rules.back();
}
}  // namespace

SceneRule& Scene::onClick(const Rect& area) {
    auto& r = newRule(rules, SceneRule::Trigger::Click);
    r.area = area;
    return r;
}
SceneRule& Scene::onRightClick(const Rect& area) {
    auto& r = newRule(rules, SceneRule::Trigger::RightClick);
    r.area = area;
    return r;
}
SceneRule& Scene::onReload() { return newRule(rules, SceneRule::Trigger::Reload); }
SceneRule& Scene::onStatus(std::string text) {
    auto& r = newRule(rules, SceneRule::Trigger::Status);
    r.text = std::move(text);
    return r;
}
// The rule is due at ms and then at each further step of every: atTime(1000, 500) is due at 1000,
// 1500, 2000 and so on. With every 0 it is due a single time.
SceneRule& Scene::atTime(std::int64_t ms, std::int64_t every) {
    auto& r = newRule(rules, SceneRule::Trigger::Time);
    r.at = ms;
    r.every = every;
    return r;
}

void Scene::setConfig(std::string section, std::string key, std::string value) {
    // The map is created on the first entry; setting the same section and key again replaces the
    // value.
    if (!config) config.emplace();
    (*config)[std::move(section)][std::move(key)] = std::move(value);
}

void Scene::validate() const {
    if (operationMs < 0) throw SceneError("operationMs must not be negative");
    if (!isColorText(defaultPixel))
        throw SceneError("defaultPixel: \"" + defaultPixel + "\" is not a colour rrggbb");
    std::map<std::string, std::size_t> ids;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& e = elements[i];
        const std::string where =
            "element " + std::to_string(i) + (e.id.empty() ? std::string() : " \"" + e.id + "\"");
        if (!e.id.empty() && !ids.emplace(e.id, i).second)
            throw SceneError(where + ": the id is used twice");
        if (e.kind != SceneElement::Kind::Picture && !isColorText(e.color))
            throw SceneError(where + ": \"" + e.color + "\" is not a colour rrggbb");
        if (e.kind != SceneElement::Kind::Text && (e.width <= 0 || e.height <= 0))
            throw SceneError(where + ": the size must be positive");
        if (e.kind == SceneElement::Kind::Picture && e.picture.empty())
            throw SceneError(where + ": a picture needs a file name");
        if (e.kind == SceneElement::Kind::Text && e.text.empty())
            throw SceneError(where + ": a text needs a text");
    }
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const auto& r = rules[i];
        const std::string where = "rules[" + std::to_string(i) + "]";
        auto known = [&](const std::string& id) {
            if (!ids.count(id)) throw SceneError(where + ": no element with id \"" + id + "\"");
        };
        for (const auto& id : r.shows) known(id);
        for (const auto& id : r.hides) known(id);
        for (const auto& m : r.moves) known(m.first);
        for (const auto& c : r.conditions)
            if (c.kind != SceneCondition::Kind::Var) known(c.name);
        if (r.after < 0) throw SceneError(where + ": \"after\" must not be negative");
        if (r.on == SceneRule::Trigger::Time && (r.at < 0 || r.every < 0))
            throw SceneError(where + ": times must not be negative");
        if ((r.on == SceneRule::Trigger::Click || r.on == SceneRule::Trigger::RightClick) &&
            r.area.empty())
            throw SceneError(where + ": a click rule needs a non-empty area");
    }
}

// --- state ------------------------------------------------------------------

SceneElement* Scene::find(std::string_view id) {
    // An empty id matches nothing, so elements without an id cannot be reached by name.
    for (auto& e : elements)
        if (!id.empty() && e.id == id) return &e;
    return nullptr;
}

const SceneElement* Scene::find(std::string_view id) const {
    for (const auto& e : elements)
        if (!id.empty() && e.id == id) return &e;
    return nullptr;
}

// An unknown id counts as not visible, so a Hidden condition on it would hold; validate refuses
// such ids beforehand.
bool Scene::visible(std::string_view id) const {
    const auto* e = find(id);
    return e && e->visible;
}

// Reading an unset variable gives 0 and does not create it.
long long Scene::variable(std::string_view name) const {
    auto it = variables.find(std::string(name));
    return it == variables.end() ? 0 : it->second;
}

// Replaces {name} by the variable's value: with n at 3, "HP {n}/9" shows as "HP 3/9". An unset
// name gives 0, and an opening brace with no closing one after it stays as text. Searches and
// readText work on this result, so they follow the variables as they change.
std::string Scene::shownText(const SceneElement& e) const {
    std::string out;
    const std::string& t = e.text;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] == '{') {
            auto close = t.find('}', i + 1);
            if (close != std::string::npos) {
                out += std::to_string(variable(std::string_view(t).substr(i + 1, close - i - 1)));
                i = close + 1;
                continue;
            }
        }
        out += t[i++];
    }
    return out;
}

// --- the screen -----------------------------------------------------------

namespace {

// The box must lie wholly in the area, edges included; an empty area holds nothing.
bool inside(const Rect& area, const Rect& box) {
    return !area.empty() && box.x1 >= area.x1 && box.y1 >= area.y1 && box.x2 <= area.x2 &&
           box.y2 <= area.y2;
}

// Both corners belong to the box, hence the - 1: a width of 10 at x 5 covers 5 to 14.
Rect boxAt(Point at, int width, int height) {
    return {at.x, at.y, at.x + width - 1, at.y + height - 1};
}

}  // namespace

Point Scene::findText(const Rect& area, std::string_view text, std::string_view colorFormat) const {
    const auto formats = parseColorFormat(colorFormat);
    if (text.empty()) return kNotFound;
    std::optional<Point> best;
    for (const auto& e : elements) {
        if (e.kind != SceneElement::Kind::Text || !e.visible) continue;
        if (!colorMatches(e.color, formats)) continue;
        const std::string shown = shownText(e);
        for (auto pos = shown.find(text); pos != std::string::npos;
             pos = shown.find(text, pos + 1)) {
            const int offset = glyphWidth(std::string_view(shown).substr(0, pos));
            const int width = glyphWidth(text);
            const Point top{e.at.x + offset, e.at.y};
            if (!inside(area, boxAt(top, width, kGlyphHeight))) continue;
            if (!best || std::tie(top.y, top.x) < std::tie(best->y, best->x)) best = top;
        }
    }
    return best.value_or(kNotFound);
}

// Directions 0 and 2 search from the top, 1 and 3 from the bottom; 0 and 1 prefer the left, 2 and
// 3 the right. Returns the top left corner of the first match in that order, or kNotFound. Height
// counts before the horizontal position in each of them.
Point Scene::findPicture(const Rect& area, std::string_view paths, int direction) const {
    if (direction < 0 || direction > 3)
        throw SceneError("picture search direction " + std::to_string(direction) +
                         " is not 0 to 3");
    const auto names = pictureNames(paths);
    std::optional<Point> best;
    const bool bottomUp = direction == 1 || direction == 3;
    const bool rightToLeft = direction == 2 || direction == 3;
    // Negating a coordinate reverses its order: from the bottom, y 200 becomes -200 and so comes
    // before y 100 as -100.
    auto before = [&](Point a, Point b) {
        const int ay = bottomUp ? -a.y : a.y, by = bottomUp ? -b.y : b.y;
        const int ax = rightToLeft ? -a.x : a.x, bx = rightToLeft ? -b.x : b.x;
        return std::tie(ay, ax) < std::tie(by, bx);
    };
    for (const auto& e : elements) {
        if (e.kind != SceneElement::Kind::Picture || !e.visible) continue;
        // Only the element's name is lowered here, so the comparison needs pictureNames to give
        // lower case names.
        if (std::find(names.begin(), names.end(), asciiLower(e.picture)) == names.end()) continue;
        if (!inside(area, boxAt(e.at, e.width, e.height))) continue;
        if (!best || before(e.at, *best)) best = e.at;
    }
    return best.value_or(kNotFound);
}

std::string Scene::readText(const Rect& area, std::string_view colorFormat) const {
    const auto formats = parseColorFormat(colorFormat);
    struct Glyph {
        int y, x;
        std::string ch;
    };
    std::vector<Glyph> glyphs;
    for (const auto& e : elements) {
        if (e.kind != SceneElement::Kind::Text || !e.visible) continue;
        if (!colorMatches(e.color, formats)) continue;
        int x = e.at.x;
        for (const auto& ch : sceneCharacters(shownText(e))) {
            const int w = glyphWidth(ch);
            if (inside(area, boxAt({x, e.at.y}, w, kGlyphHeight)))
                glyphs.push_back({e.at.y, x, ch});
            x += w;
        }
    }
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) {
        return std::tie(a.y, a.x) < std::tie(b.y, b.x);
    });
    std::string out;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (i > 0 && glyphs[i].y != glyphs[i - 1].y) out += '\n';
        out += glyphs[i].ch;
    }
    return out;
}

std::string Scene::pixelColor(Point p) const {
    // Goes backwards so that the pixel element added last wins where several overlap. Texts and
    // pictures do not count here; a point without a pixel element has the default colour.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (it->kind == SceneElement::Kind::Pixel && it->visible &&
            boxAt(it->at, it->width, it->height).contains(p))
            return it->color;
    }
    return defaultPixel;
}

// --- changes ----------------------------------------------------------------

// Rules may be added while a run is paused; each is set up once.
void Scene::armRules() {
    // New rules start unspent and older flags keep their value. armed_ moves past each rule once,
    // so a timed rule that has left nextTimed_ is not scheduled again.
    spent_.resize(rules.size(), false);
    for (; armed_ < rules.size(); ++armed_)
        if (rules[armed_].on == SceneRule::Trigger::Time) nextTimed_[armed_] = rules[armed_].at;
}

// All conditions must hold; a rule without conditions always passes.
bool Scene::holds(const SceneRule& rule) const {
    for (const auto& c : rule.conditions) {
        switch (c.kind) {
            case SceneCondition::Kind::Visible:
                if (!visible(c.name)) return false;
                break;
            case SceneCondition::Kind::Hidden:
                if (visible(c.name)) return false;
                break;
            case SceneCondition::Kind::Var: {
                const long long v = variable(c.name);
                const bool ok = c.op == "<"    ? v < c.value
                                : c.op == "<=" ? v <= c.value
                                : c.op == "==" ? v == c.value
                                : c.op == "!=" ? v != c.value
                                : c.op == ">=" ? v >= c.value
                                               : v > c.value;
                if (!ok) return false;
                break;
            }
        }
    }
    return true;
}

// The order is fixed, whatever the order of the setter calls: an id both shown and hidden ends
// hidden, and a variable set to 5 with an add of 2 ends at 7. Config items are only appended for
// the caller.
void Scene::apply(const SceneRule& rule, std::vector<SceneRule::ConfigItem>& config) {
    auto element = [&](const std::string& id) -> SceneElement& {
        auto* e = find(id);
        if (!e) throw SceneError("a rule refers to the unknown element \"" + id + "\"");
        return *e;
    };
    for (const auto& id : rule.shows) element(id).visible = true;
    for (const auto& id : rule.hides) element(id).visible = false;
    for (const auto& [name, value] : rule.sets) variables[name] = value;
    for (const auto& [name, delta] : rule.adds) variables[name] += delta;
    for (const auto& [id, to] : rule.moves) element(id).at = to;
    config.insert(config.end(), rule.config.begin(), rule.config.end());
}

std::vector<SceneRule::ConfigItem> Scene::trigger(SceneRule::Trigger on, Point p,
                                                  std::string_view text, std::int64_t now) {
    armRules();
    // Rules are chosen first and applied afterwards, so all conditions see the state before the
    // event. If one rule hides a button, another rule for the same click that needs it visible
    // still fires.
    std::vector<std::size_t> firing;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const auto& r = rules[i];
        if (r.on != on || spent_[i]) continue;
        if ((on == SceneRule::Trigger::Click || on == SceneRule::Trigger::RightClick) &&
            !r.area.contains(p))
            continue;
        // The rule's text may stand anywhere in the status text; an empty one matches every
        // status.
        if (on == SceneRule::Trigger::Status && text.find(r.text) == std::string_view::npos)
            continue;
        if (holds(r)) firing.push_back(i);
    }
    std::vector<SceneRule::ConfigItem> config;
    for (auto i : firing) {
        // Marked when the rule fires, not when its effects come, so a second click during the
        // delay does not queue them again.
        if (rules[i].once) spent_[i] = true;
        // Fired at 1000 with a delay of 300, the effects are due at 1300. seq_ keeps effects due
        // at the same time in the order they were queued.
        if (rules[i].after > 0)
            pending_.push_back({now + rules[i].after, seq_++, i});
        else
            apply(rules[i], config);
    }
    return config;
}

std::vector<SceneRule::ConfigItem> Scene::click(Point p, bool right, std::int64_t now) {
    return trigger(right ? SceneRule::Trigger::RightClick : SceneRule::Trigger::Click, p, {}, now);
}

std::vector<SceneRule::ConfigItem> Scene::reload(std::int64_t now) {
    return trigger(SceneRule::Trigger::Reload, {}, {}, now);
}

std::vector<SceneRule::ConfigItem> Scene::status(std::string_view text, std::int64_t now) {
    return trigger(SceneRule::Trigger::Status, {}, text, now);
}

// Gives the earliest time at which fireDue would have work, or nothing if no event is scheduled.
// The time may already have passed.
std::optional<std::int64_t> Scene::nextEventTime() const {
    std::optional<std::int64_t> next;
    auto consider = [&](std::int64_t t) {
        if (!next || t < *next) next = t;
    };
    // This const method cannot arm rules, so those added since the last armRules are looked at
    // directly.
    for (std::size_t i = armed_; i < rules.size(); ++i)
        if (rules[i].on == SceneRule::Trigger::Time) consider(rules[i].at);
    for (const auto& [rule, t] : nextTimed_) consider(t);
    for (const auto& p : pending_) consider(p.time);
    return next;
}

std::vector<SceneRule::ConfigItem> Scene::fireDue(std::int64_t now) {
    armRules();
    std::vector<SceneRule::ConfigItem> config;
    while (true) {
        // The earliest due event; at one time, timed rules in file order come
        // before delayed effects in the order they were queued.
        std::optional<std::pair<std::int64_t, std::size_t>> timed;
        for (const auto& [rule, t] : nextTimed_)
            if (t <= now && (!timed || t < timed->first)) timed = {{t, rule}};
        auto delayed = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if (it->time <= now &&
                (delayed == pending_.end() ||
                 std::tie(it->time, it->seq) < std::tie(delayed->time, delayed->seq)))
                delayed = it;
        if (!timed && delayed == pending_.end()) break;
        if (timed && (delayed == pending_.end() || timed->first <= delayed->time)) {
            const auto i = timed->second;
            const auto& r = rules[i];
            if (!spent_[i] && holds(r)) {
                if (r.once) spent_[i] = true;
                if (r.after > 0)
                    pending_.push_back({timed->first + r.after, seq_++, i});
                else
                    apply(r, config);
            }
            if (r.every > 0 && !spent_[i])
                nextTimed_[i] = timed->first + r.every;
            else
                nextTimed_.erase(i);
        } else {
            const auto i = delayed->rule;
            pending_.erase(delayed);
            apply(rules[i], config);
        }
    }
    return config;
}
