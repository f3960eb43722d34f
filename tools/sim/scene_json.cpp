// Reading a scene from its JSON text (format in docs/scenes.md).
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tools/sim/scene.h"

namespace {

using nlohmann::json;

// The where argument names the spot in the scene, such as rules[2].if[0], and comes first in the
// message. Because the function is declared noreturn, condition() can end in a call to it without
// returning a value.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw SceneError(where + ": " + what);
}

// Checks the type first, so the readers that call this can go on to look up keys knowing they have
// an object. A misspelled key is reported with its name instead of being ignored.
void onlyKeys(const json& j, const std::string& where, std::set<std::string> allowed) {
    if (!j.is_object()) fail(where, "must be an object");
    for (const auto& [key, value] : j.items())
        if (!allowed.count(key)) fail(where, "unknown key \"" + key + "\"");
}

std::string str(const json& j, const std::string& where) {
    if (!j.is_string()) fail(where, "must be a string");
    return j.get<std::string>();
}

// The test is on how the number is written: 5 passes, while 5.0 is parsed as a floating-point
// value and refused.
long long integer(const json& j, const std::string& where) {
    if (!j.is_number_integer()) fail(where, "must be an integer");
    return j.get<long long>();
}

// The bounds are checked on the long long, before the cast, so no value is cut off by the
// narrowing. For example 3000000000 passes integer() but is refused here, while 1000000000 itself
// is still accepted.
int smallInt(const json& j, const std::string& where) {
    const long long v = integer(j, where);
    if (v < -1'000'000'000LL || v > 1'000'000'000LL) fail(where, "is out of range");
    return static_cast<int>(v);
}

bool boolean(const json& j, const std::string& where) {
    if (!j.is_boolean()) fail(where, "must be true or false");
    return j.get<bool>();
}

// The length must match exactly, which lets callers index the result up to count - 1 without a
// check of their own. An error in one item is reported under the name of the whole list.
std::vector<int> ints(const json& j, std::size_t count, const std::string& where) {
    if (!j.is_array() || j.size() != count)
        fail(where, "must be a list of " + std::to_string(count) + " integers");
    std::vector<int> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(smallInt(j[i], where));
    return out;
}

Point point(const json& j, const std::string& where) {
    auto v = ints(j, 2, where);
    return {v[0], v[1]};
}

// A single string is short for a list of one: "door" and ["door"] give the same result, and an
// empty list gives an empty result. Whether the ids exist in the scene is not looked at here.
std::vector<std::string> ids(const json& j, const std::string& where) {
    if (j.is_string()) return {j.get<std::string>()};
    if (!j.is_array()) fail(where, "must be an id or a list of ids");
    std::vector<std::string> out;
    for (const auto& item : j) out.push_back(str(item, where));
    return out;
}

// The json type keeps an object's members sorted by key, so the pairs come out in the order of the
// names, not in the order they were written. Rule effects read through this keep that sorted
// order.
std::vector<std::pair<std::string, long long>> varValues(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "must be an object of variable -> integer");
    std::vector<std::pair<std::string, long long>> out;
    for (const auto& [name, value] : j.items())
        out.emplace_back(name, integer(value, where + "." + name));
    return out;
}

using ConfigMap = std::map<std::string, std::map<std::string, std::string>>;

// Values have to be strings, so a number is written "5" and not 5. A section without keys leaves
// no entry in the result, since out[section] is created when its first key is stored.
ConfigMap configMap(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "must be an object of section -> key -> value");
    ConfigMap out;
    for (const auto& [section, keys] : j.items()) {
        if (!keys.is_object()) fail(where + "." + section, "must be an object of key -> value");
        for (const auto& [key, value] : keys.items())
            out[section][key] = str(value, where + "." + section + "." + key);
    }
    return out;
}

// Reads one of the three element lists and appends to scene.elements, so elements of earlier lists
// stay in front. The first bad entry ends the reading with an error that names its index, e.g.
// pixels[3].at.
void readElements(const json& list, SceneElement::Kind kind, const std::string& name,
                  Scene& scene) {
    if (!list.is_array()) fail(name, "must be a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& j = list[i];
        const std::string where = name + "[" + std::to_string(i) + "]";
        SceneElement e;
        e.kind = kind;
        // Each kind has its own set of keys, so "size" on a text is an unknown key. Required keys
        // are tested with contains() before they are read: operator[] on a const json object must
        // not be used with a key that is absent.
        switch (kind) {
            case SceneElement::Kind::Text:
                onlyKeys(j, where, {"id", "text", "color", "at", "visible"});
                if (!j.contains("text")) fail(where, "needs \"text\"");
                e.text = str(j["text"], where + ".text");
                break;
            case SceneElement::Kind::Picture:
                onlyKeys(j, where, {"id", "file", "at", "size", "visible"});
                if (!j.contains("file")) fail(where, "needs \"file\"");
                e.picture = str(j["file"], where + ".file");
                // Size of a picture that gives none; a "size" key further down replaces it. A
                // pixel without "size" keeps the defaults of SceneElement.
                e.width = e.height = 16;
                break;
            case SceneElement::Kind::Pixel:
                onlyKeys(j, where, {"id", "color", "at", "size", "visible"});
                break;
        }
        // Texts and pixels must have a colour. For pictures the key was already refused by
        // onlyKeys above.
        if (kind != SceneElement::Kind::Picture) {
            if (!j.contains("color")) fail(where, "needs \"color\"");
            e.color = str(j["color"], where + ".color");
        }
        if (!j.contains("at")) fail(where, "needs \"at\"");
        e.at = point(j["at"], where + ".at");
        if (j.contains("size")) {
            auto size = ints(j["size"], 2, where + ".size");
            e.width = size[0];
            e.height = size[1];
        }
        if (j.contains("id")) e.id = str(j["id"], where + ".id");
        if (j.contains("visible")) e.visible = boolean(j["visible"], where + ".visible");
        scene.elements.push_back(std::move(e));
    }
}

// The first of the three forms found decides how the object is read, and anything beside it is
// then refused. With both "visible" and "hidden" present, the error is an unknown key "hidden".
SceneCondition condition(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "must be an object");
    if (j.contains("visible")) {
        onlyKeys(j, where, {"visible"});
        return SceneCondition::visible(str(j["visible"], where + ".visible"));
    }
    if (j.contains("hidden")) {
        onlyKeys(j, where, {"hidden"});
        return SceneCondition::hidden(str(j["hidden"], where + ".hidden"));
    }
    if (j.contains("var")) {
        // Two members with one of them "var" leave exactly one comparison, so the loop below
        // returns at the first other key. {"var": "gold", "<": 10} becomes
        // SceneCondition::var("gold", "<", 10).
        if (j.size() != 2) fail(where, "needs \"var\" and one comparison such as \"<\": 10");
        const std::string name = str(j["var"], where + ".var");
        for (const auto& [key, value] : j.items()) {
            if (key == "var") continue;
            // A SceneError raised while the comparison is built is thrown again with the position
            // of the condition in front, so the message shows which rule it belongs to.
            try {
                return SceneCondition::var(name, key, integer(value, where + "." + key));
            } catch (const SceneError& e) {
                fail(where, e.what());
            }
        }
    }
    // Reached when none of the three keys is present, for instance with an empty object.
    fail(where, "needs \"visible\", \"hidden\" or \"var\"");
}

// The trigger is read first because it decides which of "area", "text" and "at" must be there and
// which must not. The conditions and effects after that are optional, and an absent key leaves the
// default of SceneRule.
SceneRule rule(const json& j, const std::string& where) {
    onlyKeys(j, where,
             {"on", "area", "text", "at", "every", "if", "once", "after", "show", "hide", "set",
              "add", "move", "config"});
    SceneRule r;
    if (!j.contains("on")) fail(where, "needs \"on\"");
    const std::string on = str(j["on"], where + ".on");
    if (on == "click")
        r.on = SceneRule::Trigger::Click;
    else if (on == "rightclick")
        r.on = SceneRule::Trigger::RightClick;
    else if (on == "reload")
        r.on = SceneRule::Trigger::Reload;
    else if (on == "status")
        r.on = SceneRule::Trigger::Status;
    else if (on == "time")
        r.on = SceneRule::Trigger::Time;
    else
        fail(where + ".on", "\"" + on + "\" is not click, rightclick, reload, status or time");

    const bool isClick =
        r.on == SceneRule::Trigger::Click || r.on == SceneRule::Trigger::RightClick;
    // One comparison covers both mistakes: a click rule without an area (true != false) and, say,
    // a reload rule with one (false != true). The same pattern is used for "text" and "at" below.
    if (isClick != j.contains("area"))
        fail(where, isClick ? "a click rule needs \"area\"" : "only click rules have \"area\"");
    if (isClick) {
        auto a = ints(j["area"], 4, where + ".area");
        r.area = {a[0], a[1], a[2], a[3]};
    }
    const bool isStatus = r.on == SceneRule::Trigger::Status;
    if (isStatus != j.contains("text"))
        fail(where, isStatus ? "a status rule needs \"text\"" : "only status rules have \"text\"");
    if (isStatus) r.text = str(j["text"], where + ".text");
    const bool isTime = r.on == SceneRule::Trigger::Time;
    if (isTime != j.contains("at"))
        fail(where, isTime ? "a time rule needs \"at\"" : "only time rules have \"at\"");
    // "every" is optional even for time rules, so it is tested in one direction and not with the
    // != pattern.
    if (!isTime && j.contains("every")) fail(where, "only time rules have \"every\"");
    if (isTime) {
        // Times go through integer() and not smallInt(), so they may lie beyond 1000000000.
        r.at = integer(j["at"], where + ".at");
        if (j.contains("every")) r.every = integer(j["every"], where + ".every");
    }
    if (j.contains("if")) {
        const auto& c = j["if"];
        // A list gives one condition per entry, in the order written, with its index in error
        // messages; a single object is short for a list of one. An empty list adds no condition,
        // just as if the key were absent.
        if (c.is_array()) {
            for (std::size_t i = 0; i < c.size(); ++i)
                r.conditions.push_back(condition(c[i], where + ".if[" + std::to_string(i) + "]"));
        } else {
            r.conditions.push_back(condition(c, where + ".if"));
        }
    }
    if (j.contains("once")) r.once = boolean(j["once"], where + ".once");
    if (j.contains("after")) r.after = smallInt(j["after"], where + ".after");
    if (j.contains("show")) r.shows = ids(j["show"], where + ".show");
    if (j.contains("hide")) r.hides = ids(j["hide"], where + ".hide");
    if (j.contains("set")) r.sets = varValues(j["set"], where + ".set");
    if (j.contains("add")) r.adds = varValues(j["add"], where + ".add");
    if (j.contains("move")) {
        // Each member is one move, with the element's id as key and the target as [x, y]. The
        // moves are stored sorted by id.
        const auto& m = j["move"];
        if (!m.is_object()) fail(where + ".move", "must be an object of id -> [x, y]");
        for (const auto& [id, to] : m.items())
            r.moves.emplace_back(id, point(to, where + ".move." + id));
    }
    if (j.contains("config")) {
        // Flattens the two levels into one item per key: {"A": {"x": "1", "y": "2"}} becomes the
        // items A/x/1 and A/y/2. The map returned by configMap lives until the loop ends, so the
        // references into it stay valid.
        for (const auto& [section, keys] : configMap(j["config"], where + ".config"))
            for (const auto& [key, value] : keys) r.config.push_back({section, key, value});
    }
    return r;
}

}  // namespace

// Parses the text, refuses unknown top-level keys, then reads the parts that are present; a
// missing part keeps the default of Scene. Malformed JSON is turned into a SceneError, so callers
// such as fromFile have one error type to handle.
Scene Scene::fromJson(std::string_view text) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        throw SceneError(std::string("scene is not valid JSON: ") + e.what());
    }
    onlyKeys(j, "scene",
             {"operationMs", "defaultPixel", "variables", "config", "texts", "pictures", "pixels",
              "rules"});
    Scene scene;
    if (j.contains("operationMs")) scene.operationMs = smallInt(j["operationMs"], "operationMs");
    if (j.contains("defaultPixel")) scene.defaultPixel = str(j["defaultPixel"], "defaultPixel");
    if (j.contains("variables"))
        for (const auto& [name, value] : varValues(j["variables"], "variables"))
            scene.variables[name] = value;
    if (j.contains("config")) scene.config = configMap(j["config"], "config");
    // The order of these three calls fixes the order in scene.elements: texts, then pictures, then
    // pixels, whatever order the JSON text uses.
    if (j.contains("texts")) readElements(j["texts"], SceneElement::Kind::Text, "texts", scene);
    if (j.contains("pictures"))
        readElements(j["pictures"], SceneElement::Kind::Picture, "pictures", scene);
    if (j.contains("pixels")) readElements(j["pixels"], SceneElement::Kind::Pixel, "pixels", scene);
    if (j.contains("rules")) {
        const auto& rules = j["rules"];
        if (!rules.is_array()) fail("rules", "must be a list");
        for (std::size_t i = 0; i < rules.size(); ++i)
            scene.rules.push_back(rule(rules[i], "rules[" + std::to_string(i) + "]"));
    }
    // Has to come last: it checks the scene as a whole, so the elements, variables and rules must
    // all be in place.
    scene.validate();
    return scene;
}

// Binary mode hands the bytes to the parser unchanged, so positions in parse errors match the
// file. Every SceneError from fromJson gets the path in front.
Scene Scene::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneError("cannot read the scene file " + path);
    std::ostringstream text;
    // An empty file leaves the text empty, which the parser then refuses as invalid JSON.
    text << in.rdbuf();
    try {
        return fromJson(text.str());
    } catch (const SceneError& e) {
        throw SceneError(path + ": " + e.what());
    }
}
