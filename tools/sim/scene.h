#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"

// A fake game screen: texts, pictures and pixel colours that are shown or
// hidden, integer variables that texts can show, and rules that change all of
// these on clicks, on page reloads, on status texts and at virtual times.
// The file format is described in docs/scenes.md; scenes can also be built in
// C++ with the members below.
//
// Glyph boxes: a text is drawn from its top-left point, one line, 12 x 12
// pixels per character, 6 x 12 for ASCII characters. A search finds a text
// only when the box of the matched characters lies wholly inside its area.
//
// A Scene is a plain value and not thread-safe; inside a Simulation it is used
// under the plugin's lock, and tests read it while the run is paused.

class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SceneElement {
    enum class Kind { Text, Picture, Pixel };
    Kind kind = Kind::Text;
    std::string id;       // optional; needed when rules refer to it
    std::string text;     // Text: may show variables as "{name}"
    std::string color;    // Text and Pixel: "rrggbb"
    std::string picture;  // Picture: file name such as "关闭.bmp"
    Point at;             // top-left
    int width = 1;        // Picture and Pixel (a Pixel may cover an area)
    int height = 1;
    bool visible = true;
};

// A condition on the scene; a rule fires only when all of its conditions hold.
struct SceneCondition {
    enum class Kind { Visible, Hidden, Var };
    Kind kind = Kind::Visible;
    std::string name;  // element id or variable name
    std::string op;    // Var: "<", "<=", "==", "!=", ">=", ">"
    long long value = 0;

    static SceneCondition visible(std::string id);
    static SceneCondition hidden(std::string id);
    static SceneCondition var(std::string name, std::string op, long long value);
};

struct SceneRule {
    enum class Trigger {
        Click,       // left click inside area
        RightClick,  // itemAction with the mouse inside area
        Reload,      // the shell's goToAddress
        Status,      // a status text containing `text`
        Time,        // at virtual time `at`, then every `every` ms if set
    };
    Trigger on = Trigger::Click;
    Rect area;
    std::string text;
    std::int64_t at = 0;
    std::int64_t every = 0;
    std::vector<SceneCondition> conditions;
    bool once = false;
    int after = 0;  // delay of the effects in ms; 0 = at once

    // Effects, applied in this order.
    std::vector<std::string> shows;
    std::vector<std::string> hides;
    std::vector<std::pair<std::string, long long>> sets;
    std::vector<std::pair<std::string, long long>> adds;
    std::vector<std::pair<std::string, Point>> moves;
    struct ConfigItem {
        std::string section, key, value;
    };
    std::vector<ConfigItem> config;  // written to Config.ini

    // Fluent building: scene.onClick({490, 95, 515, 115}).hide("close").onlyOnce();
    SceneRule& when(SceneCondition c);
    SceneRule& show(std::string id);
    SceneRule& hide(std::string id);
    SceneRule& set(std::string var, long long value);
    SceneRule& add(std::string var, long long delta);
    SceneRule& move(std::string id, Point to);
    SceneRule& setConfig(std::string section, std::string key, std::string value);
    SceneRule& delay(int ms);
    SceneRule& onlyOnce();
};

class Scene {
public:
    // Parses a scene; throws SceneError naming the faulty place.
    static Scene fromJson(std::string_view json);
    static Scene fromFile(const std::string& path);

    // --- description -------------------------------------------------------
    int operationMs = 5;  // virtual cost of each plugin operation
    std::string defaultPixel = "000000";
    std::vector<SceneElement> elements;
    std::map<std::string, long long> variables;
    std::vector<SceneRule> rules;
    // Config.ini of the run: section -> key -> value. Without it the run has
    // no Config.ini at all.
    std::optional<std::map<std::string, std::map<std::string, std::string>>> config;

    // Building in C++; each returns the new element or rule.
    SceneElement& addText(std::string id, std::string text, std::string color, Point at,
                          bool visible = true);
    SceneElement& addPicture(std::string id, std::string file, Point at, int width, int height,
                             bool visible = true);
    SceneElement& addPixel(std::string id, Point at, std::string color, bool visible = true);
    SceneRule& onClick(const Rect& area);
    SceneRule& onRightClick(const Rect& area);
    SceneRule& onReload();
    SceneRule& onStatus(std::string text);
    SceneRule& atTime(std::int64_t ms, std::int64_t every = 0);
    void setConfig(std::string section, std::string key, std::string value);

    // Throws SceneError when an id is used twice, a rule names an unknown
    // element, a colour is not "rrggbb" or a size is not positive. Done by the
    // simulation before it starts.
    void validate() const;

    // --- state -------------------------------------------------------------
    SceneElement* find(std::string_view id);
    const SceneElement* find(std::string_view id) const;
    bool visible(std::string_view id) const;          // false for unknown ids
    long long variable(std::string_view name) const;  // 0 when never set
    // The text as shown, variables filled in.
    std::string shownText(const SceneElement& e) const;

    // --- the screen, as the plugin sees it ----------------------------------
    // Top-left of the first match in reading order, or kNotFound. colorFormat
    // is "rrggbb-DDDDDD", several joined by "|"; throws SceneError when it is
    // malformed.
    Point findText(const Rect& area, std::string_view text, std::string_view colorFormat) const;
    // paths: full paths joined by "|", compared by base name without regard
    // to ASCII case. Direction 0: rows top to bottom, each left to right;
    // 1: bottom to top, left to right; 2: top to bottom, right to left;
    // 3: bottom to top, right to left.
    Point findPicture(const Rect& area, std::string_view paths, int direction) const;
    // Characters of matching colour whose boxes lie inside the area, in reading
    // order: texts with the same top joined, lines joined by "\n".
    std::string readText(const Rect& area, std::string_view colorFormat) const;
    // The last visible pixel element covering the point, else defaultPixel.
    std::string pixelColor(Point p) const;

    // --- changes -------------------------------------------------------------
    // Runs the rules of a trigger at virtual time now. Conditions are all
    // evaluated before any effect is applied. Effects with a delay are queued.
    // Returns the config items to write (the caller owns Config.ini).
    std::vector<SceneRule::ConfigItem> click(Point p, bool right, std::int64_t now);
    std::vector<SceneRule::ConfigItem> reload(std::int64_t now);
    std::vector<SceneRule::ConfigItem> status(std::string_view text, std::int64_t now);
    // The time of the next timed rule or delayed effect, if any.
    std::optional<std::int64_t> nextEventTime() const;
    // Fires everything due at or before now, in time order.
    std::vector<SceneRule::ConfigItem> fireDue(std::int64_t now);

private:
    struct Pending {
        std::int64_t time;
        std::uint64_t seq;
        std::size_t rule;
    };
    std::vector<Pending> pending_;
    std::map<std::size_t, std::int64_t> nextTimed_;  // rule index -> next firing
    std::vector<bool> spent_;                        // "once" rules that fired
    std::uint64_t seq_ = 0;
    std::size_t armed_ = 0;  // rules whose timers and once-state are set up

    void armRules();
    std::vector<SceneRule::ConfigItem> trigger(SceneRule::Trigger on, Point p,
                                               std::string_view text, std::int64_t now);
    void apply(const SceneRule& rule, std::vector<SceneRule::ConfigItem>& config);
    bool holds(const SceneRule& rule) const;
};
