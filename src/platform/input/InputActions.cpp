/*
 * Turns a JSON description into an asset that owns maps, actions and bindings, and turns keyboard
 * state into listener calls. fromJson hands the parsed text to Parser, which throws Failure on a
 * bad value, and wraps the outcome in a ParseResult. Enabling a map registers the asset with
 * InputActionSystem; update() then walks the enabled maps, updateMap compares heldControl with
 * each action's stored actuated_, and send delivers a change as Started, Performed or Canceled. A
 * listener may destroy the asset during a call, so life->alive is checked before members are used
 * again.
 */
#include "platform/input/InputActions.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/input/InputActionSystem.h"

namespace pk::input {

namespace {

using Json = nlohmann::json;

// A description this large is not an input map; refusing it keeps a bad file from eating memory.
constexpr std::size_t kMaxDescriptionBytes = 1u << 20;

// The casts to unsigned char matter: std::tolower is undefined for most negative values, which a
// plain char can hold for bytes above 127.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A value from the description, fit for a message: short, one line.
std::string shown(std::string_view s) {
    std::string out = "\"";
    // Control characters become '?', so a value with a line break cannot split the message; past
    // 48 bytes the rest is replaced by "...".
    for (std::size_t i = 0; i < s.size() && i < 48; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        out += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    if (s.size() > 48) out += "...";
    return out + "\"";
}

// The pieces are views into the text behind `groups` and must not outlive it. Empty pieces are
// dropped: ";Keyboard;;Touch" gives "Keyboard" and "Touch". After the last piece begin is one past
// the size, which ends the loop, also when the text ends in ';'.
std::vector<std::string_view> splitGroups(std::string_view groups) {
    std::vector<std::string_view> out;
    std::size_t begin = 0;
    while (begin <= groups.size()) {
        std::size_t end = groups.find(';', begin);
        if (end == std::string_view::npos) end = groups.size();
        if (end > begin) out.push_back(groups.substr(begin, end - begin));
        begin = end + 1;
    }
    return out;
}

// "<Keyboard>" or "Keyboard" to "Keyboard".
std::string_view layoutName(std::string_view devicePath) {
    if (devicePath.size() >= 2 && devicePath.front() == '<') {
        const std::size_t close = devicePath.find('>');
        if (close != std::string_view::npos) return devicePath.substr(1, close - 1);
    }
    return devicePath;
}

// Carries a problem from any depth of Parser up to fromJson. It does not derive from
// std::exception, so it needs its own catch there.
class Failure {
public:
    explicit Failure(std::string m) : message(std::move(m)) {}
    std::string message;
};

}  // namespace

// Walks the parsed JSON; every problem is a Failure naming its place ("maps[0].actions[1].type").
struct Parser {
    static const char* typeName(const Json& v) { return v.type_name(); }

    static const Json* member(const Json& object, const char* key) {
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }
    static std::string place(const std::string& where, const char* key) {
        return where.empty() ? std::string(key) : where + "." + key;
    }
    // An absent key and a JSON null both read as "" unless the key is required. A value of another
    // type is an error even for an optional key, so a number where text belongs is reported, not
    // ignored.
    static std::string text(const Json& object, const std::string& where, const char* key, bool required = false) {
        const Json* v = member(object, key);
        if (!v || v->is_null()) {
            if (required) throw Failure(place(where, key) + ": missing");
            return {};
        }
        if (!v->is_string())
            throw Failure(place(where, key) + ": expected a string, got " + typeName(*v));
        return v->get<std::string>();
    }
    static std::string name(const Json& object, const std::string& where, const char* key) {
        std::string s = text(object, where, key, true);
        if (s.empty()) throw Failure(place(where, key) + ": must not be empty");
        return s;
    }
    static bool flag(const Json& object, const std::string& where, const char* key) {
        const Json* v = member(object, key);
        if (!v || v->is_null()) return false;
        if (!v->is_boolean()) throw Failure(place(where, key) + ": expected true or false, got " + typeName(*v));
        return v->get<bool>();
    }
    static const Json* list(const Json& object, const std::string& where, const char* key) {
        const Json* v = member(object, key);
        if (!v || v->is_null()) return nullptr;
        if (!v->is_array()) throw Failure(place(where, key) + ": expected an array, got " + typeName(*v));
        return v;
    }
    static void needObject(const Json& v, const std::string& where) {
        if (!v.is_object()) throw Failure(where + ": expected an object, got " + typeName(v));
    }
    static std::string at(const std::string& where, const char* key, std::size_t i) {
        return place(where, key) + "[" + std::to_string(i) + "]";
    }

    static ActionType actionType(const Json& object, const std::string& where) {
        // A missing type means Button. The comparison is case-sensitive, so "button" is refused.
        const std::string s = text(object, where, "type");
        if (s.empty() || s == "Button") return ActionType::Button;
        if (s == "Value") return ActionType::Value;
        if (s == "PassThrough") return ActionType::PassThrough;
        throw Failure(place(where, "type") + ": unknown action type " + shown(s) + " (Button, Value or PassThrough)");
    }

    // Splits "<Device>/control" (the device part may carry a usage, "<Gamepad>{LeftHand}/...").
    static void readPath(InputBinding& b, const std::string& where) {
        const std::string& path = b.path;
        if (path.empty() || b.isComposite) return;  // unbound, or a composite's kind ("2DVector")
        if (path.front() != '<') return;             // usage paths ("*/{Back}") are kept, never fire
        const std::size_t close = path.find('>');
        if (close == std::string::npos)
            throw Failure(place(where, "path") + ": unclosed '<' in " + shown(path));
        if (close == 1) throw Failure(place(where, "path") + ": empty device name in " + shown(path));
        b.device = path.substr(1, close - 1);
        // Searching from the '>' steps over a usage: "<Gamepad>{LeftHand}/trigger" gives device
        // "Gamepad" and control "trigger". Without a slash the control stays empty.
        const std::size_t slash = path.find('/', close);
        if (slash != std::string::npos) b.control = path.substr(slash + 1);
        // bindingApplies refuses a binding without a key, so this line decides which bindings can
        // fire. "<Keyboard>/upArrow" gets the key "up"; a gamepad path gets none.
        if (equalsNoCase(b.device, "Keyboard") && !b.control.empty()) b.key = keyNameOf(b.control);
    }

    static std::unique_ptr<InputAction> readAction(const Json& v, const std::string& where, InputActionMap& map) {
        needObject(v, where);
        std::unique_ptr<InputAction> a(new InputAction());
        // The map lives on the heap behind a unique_ptr, so this back pointer stays good when
        // readAsset moves that unique_ptr into the asset.
        a->map_ = &map;
        a->name_ = name(v, where, "name");
        a->id_ = text(v, where, "id");
        a->type_ = actionType(v, where);
        a->expectedControlType_ = text(v, where, "expectedControlType");
        a->processors_ = text(v, where, "processors");
        a->interactions_ = text(v, where, "interactions");
        a->initialStateCheck_ = flag(v, where, "initialStateCheck");
        // InputActionAsset::findAction splits "map/action" at the first slash, so a slash inside a
        // name would send that lookup astray.
        if (a->name_.find('/') != std::string::npos)
            throw Failure(place(where, "name") + ": " + shown(a->name_) + " must not contain '/'");
        return a;
    }

    static InputBinding readBinding(const Json& v, const std::string& where, const InputActionMap& map) {
        needObject(v, where);
        InputBinding b;
        b.name = text(v, where, "name");
        b.id = text(v, where, "id");
        b.path = text(v, where, "path");
        b.interactions = text(v, where, "interactions");
        b.processors = text(v, where, "processors");
        b.groups = text(v, where, "groups");
        b.action = text(v, where, "action");
        b.isComposite = flag(v, where, "isComposite");
        b.isPartOfComposite = flag(v, where, "isPartOfComposite");
        if (b.isComposite && b.isPartOfComposite)
            throw Failure(where + ": a binding cannot be both a composite and a part of one");
        readPath(b, where);
        // The action may be given by name or by id, since findAction tries both. An empty one is
        // accepted: the binding is kept and listed but drives no action.
        if (!b.action.empty() && !map.findAction(b.action))
            throw Failure(place(where, "action") + ": no action " + shown(b.action) + " in map " + shown(map.name()));
        return b;
    }

    static std::unique_ptr<InputActionMap> readMap(const Json& v, const std::string& where, InputActionAsset& asset) {
        needObject(v, where);
        std::unique_ptr<InputActionMap> m(new InputActionMap());
        m->asset_ = &asset;
        m->name_ = name(v, where, "name");
        m->id_ = text(v, where, "id");
        if (m->name_.find('/') != std::string::npos)
            throw Failure(place(where, "name") + ": " + shown(m->name_) + " must not contain '/'");
        // Actions are read before bindings, whatever their order in the JSON, because readBinding
        // looks up each binding's action in this map.
        if (const Json* actions = list(v, where, "actions")) {
            for (std::size_t i = 0; i < actions->size(); ++i) {
                const std::string w = at(where, "actions", i);
                auto a = readAction((*actions)[i], w, *m);
                for (auto& other : m->actions_)
                    if (other->name_ == a->name_)
                        throw Failure(w + ".name: map " + shown(m->name_) + " already has an action " + shown(a->name_));
                m->actions_.push_back(std::move(a));
            }
        }
        if (const Json* bindings = list(v, where, "bindings"))
            for (std::size_t i = 0; i < bindings->size(); ++i)
                m->bindings_.push_back(readBinding((*bindings)[i], at(where, "bindings", i), *m));
        return m;
    }

    static ControlScheme readScheme(const Json& v, const std::string& where) {
        needObject(v, where);
        ControlScheme s;
        s.name = name(v, where, "name");
        s.bindingGroup = text(v, where, "bindingGroup");
        if (s.bindingGroup.empty()) s.bindingGroup = s.name;
        if (const Json* devices = list(v, where, "devices")) {
            for (std::size_t i = 0; i < devices->size(); ++i) {
                const std::string w = at(where, "devices", i);
                const Json& d = (*devices)[i];
                needObject(d, w);
                DeviceRequirement r;
                r.devicePath = name(d, w, "devicePath");
                r.isOptional = flag(d, w, "isOptional");
                r.isOR = flag(d, w, "isOR");
                s.devices.push_back(std::move(r));
            }
        }
        return s;
    }

    static std::unique_ptr<InputActionAsset> readAsset(const Json& root) {
        if (!root.is_object()) throw Failure(std::string("the description must be a JSON object, got ") + typeName(root));
        // The asset stays local until everything is read: a Failure thrown below frees the
        // half-built asset, so the caller gets a whole one or none.
        std::unique_ptr<InputActionAsset> asset(new InputActionAsset());
        asset->name_ = text(root, "", "name");
        if (const Json* maps = list(root, "", "maps")) {
            for (std::size_t i = 0; i < maps->size(); ++i) {
                const std::string w = at("", "maps", i);
                auto m = readMap((*maps)[i], w, *asset);
                for (auto& other : asset->maps_)
                    if (other->name_ == m->name_)
                        throw Failure(w + ".name: a map named " + shown(m->name_) + " already exists");
                asset->maps_.push_back(std::move(m));
            }
        }
        if (const Json* schemes = list(root, "", "controlSchemes")) {
            for (std::size_t i = 0; i < schemes->size(); ++i) {
                const std::string w = at("", "controlSchemes", i);
                ControlScheme s = readScheme((*schemes)[i], w);
                for (auto& other : asset->schemes_)
                    if (other.name == s.name)
                        throw Failure(w + ".name: a control scheme named " + shown(s.name) + " already exists");
                asset->schemes_.push_back(std::move(s));
            }
        }
        return asset;
    }
};

// --- names ------------------------------------------------------------------------------------

const char* toString(ActionType type) {
    switch (type) {
        case ActionType::Button: return "Button";
        case ActionType::Value: return "Value";
        case ActionType::PassThrough: return "PassThrough";
    }
    return "?";
}

const char* toString(ActionPhase phase) {
    switch (phase) {
        case ActionPhase::Disabled: return "Disabled";
        case ActionPhase::Waiting: return "Waiting";
        case ActionPhase::Started: return "Started";
        case ActionPhase::Performed: return "Performed";
        case ActionPhase::Canceled: return "Canceled";
    }
    return "?";
}

std::string keyNameOf(std::string_view control) {
    // Descriptions spell keys in camel case; pk::Input uses short lower-case names.
    static const std::pair<const char*, const char*> aliases[] = {
        {"uparrow", "up"}, {"downarrow", "down"}, {"leftarrow", "left"}, {"rightarrow", "right"},
        {"return", "enter"}, {"esc", "escape"},
    };
    // "upArrow" is lowered to "uparrow" and then mapped to "up"; "Space" is not in the table and
    // comes back as "space".
    std::string key = lower(control);
    for (auto& [from, to] : aliases)
        if (key == from) return to;
    return key;
}

// --- events -----------------------------------------------------------------------------------

int ActionEvent::add(Listener listener) {
    // 0 means nothing was added: an empty std::function would throw when called, so it is not
    // stored. Otherwise the result is the id that remove() takes.
    if (!listener) return 0;
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

bool ActionEvent::remove(int id) {
    const auto before = listeners_.size();
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    return listeners_.size() != before;
}

void ActionEvent::fire(const CallbackContext& context, const std::shared_ptr<Lifetime>& life) const {
    // A copy: listeners may add or remove listeners, or dispose of the asset, while we deliver.
    const auto snapshot = listeners_;
    // Copied too: the action is gone if a listener disposed of the asset and then threw.
    const std::string label = "Input action \"" + context.action->name() + "\" " + toString(context.phase);
    for (const auto& [id, listener] : snapshot) {
        // Checked before listeners_ is touched: once a listener has destroyed the asset, this
        // event is gone with it, and only the copies and `life` are left to use.
        if (!life->alive) return;
        // The current list is asked again for each entry, so a listener removed by an earlier one
        // in the same delivery is not called. One added meanwhile is not in the snapshot and waits
        // for the next event.
        const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(), [id = id](const auto& l) { return l.first == id; });
        if (!stillThere) continue;
        // One listener's exception is logged and the next listener still runs. Let through, it
        // would end updateMap halfway through its actions.
        try {
            listener(context);
        } catch (const std::exception& e) {
            Log::error(label + " listener failed: " + e.what());
        } catch (...) {
            Log::error(label + " listener failed: unknown exception");
        }
    }
}

// --- bindings ---------------------------------------------------------------------------------

bool InputBinding::inGroup(std::string_view group) const {
    // Whole pieces are compared, case-sensitively: a binding with "Keyboard;Touch" is in "Touch"
    // but not in "Key". A binding without groups is in none.
    for (auto g : splitGroups(groups))
        if (g == group) return true;
    return false;
}

bool BindingMask::matches(const InputBinding& binding) const {
    // An empty field of the mask asks for nothing, so an empty mask matches every binding. Filled
    // fields must all agree, though for groups one shared name is enough: "Keyboard;Touch" matches
    // a binding in "Touch". The action is compared with the text the binding carries, be it a name
    // or an id.
    if (!path.empty() && path != binding.path) return false;
    if (!action.empty() && action != binding.action) return false;
    if (!groups.empty()) {
        bool shared = false;
        for (auto g : splitGroups(groups)) shared = shared || binding.inGroup(g);
        if (!shared) return false;
    }
    return true;
}

// --- actions and maps -------------------------------------------------------------------------

bool InputAction::enabled() const { return map_->enabled(); }

ActionPhase InputAction::phase() const {
    // This answers neither Started nor Canceled: those two appear only in the context handed to
    // listeners. During a Started callback it already says Performed, because updateMap sets
    // inProgress_ first.
    if (!map_->enabled()) return ActionPhase::Disabled;
    return inProgress_ ? ActionPhase::Performed : ActionPhase::Waiting;
}

std::vector<const InputBinding*> InputAction::bindings() const {
    // The pointers go into the map's own vector and must not outlive the map. The id_.empty() test
    // keeps an action without an id from claiming every binding whose action is empty.
    std::vector<const InputBinding*> out;
    for (const auto& b : map_->bindings_)
        if (b.action == name_ || (!id_.empty() && b.action == id_)) out.push_back(&b);
    return out;
}

std::vector<InputAction*> InputActionMap::actions() const {
    std::vector<InputAction*> out;
    for (auto& a : actions_) out.push_back(a.get());
    return out;
}

InputAction* InputActionMap::findAction(std::string_view nameOrId) const {
    // All names are tried before any id, so if one action's name equals another's id, the name
    // wins.
    if (nameOrId.empty()) return nullptr;
    for (auto& a : actions_)
        if (a->name_ == nameOrId) return a.get();
    for (auto& a : actions_)
        if (!a->id_.empty() && a->id_ == nameOrId) return a.get();
    return nullptr;
}

void InputActionMap::enable() {
    if (enabled_) return;
    enabled_ = true;
    // A key already held when the map is enabled counts only from its next press, unless the
    // action asks for the initial state.
    for (auto& a : actions_) {
        std::string control;
        // Recording the held key as already actuated makes updateMap see no change until it is
        // released; inProgress_ is false, so for a Button or Value action that release sends no
        // Canceled either. With initialStateCheck_ set, actuated_ starts false and a held key
        // counts as a press at the next update.
        a->actuated_ = !a->initialStateCheck_ && asset_->heldControl(*this, *a, control);
        a->inProgress_ = false;
    }
    asset_->registerWithEngine();
}

void InputActionMap::disable() {
    if (!enabled_) return;
    asset_->cancelInProgress(*this);
    enabled_ = false;
}

// --- the asset --------------------------------------------------------------------------------

ParseResult InputActionAsset::fromJson(const std::string& text) {
    try {
        if (text.size() > kMaxDescriptionBytes)
            return ParseResult::failure("the description is " + std::to_string(text.size()) + " bytes; at most " +
                                        std::to_string(kMaxDescriptionBytes) + " are read");
        Json root;
        try {
            root = Json::parse(text);
        } catch (const Json::parse_error& e) {
            // The library's text carries the line and column.
            std::string what = e.what();
            const std::size_t cut = what.find("] ");
            return ParseResult::failure("not valid JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2)));
        }
        return ParseResult::success(Parser::readAsset(root));
    } catch (const Failure& f) {
        return ParseResult::failure(f.message);
    } catch (const std::exception& e) {
        return ParseResult::failure(std::string("the description could not be read: ") + e.what());
    } catch (...) {
        return ParseResult::failure("the description could not be read");
    }
}

ParseResult InputActionAsset::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return ParseResult::failure("cannot open " + shown(path));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    ParseResult r = fromJson(buffer.str());
    // The file's path goes in front of the place inside it, as in "controls.json: maps[0].name:
    // missing".
    if (!r) return ParseResult::failure(path + ": " + r.error());
    return r;
}

InputActionAsset::~InputActionAsset() = default;

std::vector<InputActionMap*> InputActionAsset::maps() const {
    std::vector<InputActionMap*> out;
    for (auto& m : maps_) out.push_back(m.get());
    return out;
}

InputActionMap* InputActionAsset::findMap(std::string_view nameOrId) const {
    if (nameOrId.empty()) return nullptr;
    for (auto& m : maps_)
        if (m->name_ == nameOrId) return m.get();
    for (auto& m : maps_)
        if (!m->id_.empty() && m->id_ == nameOrId) return m.get();
    return nullptr;
}

InputAction* InputActionAsset::findAction(std::string_view nameOrPath) const {
    // "Player/Jump" looks for Jump in the map Player only. A bare "Jump" takes the first map that
    // has it, in the description's order, so when two maps share the name, the later one needs the
    // full path.
    const std::size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        InputActionMap* m = findMap(nameOrPath.substr(0, slash));
        return m ? m->findAction(nameOrPath.substr(slash + 1)) : nullptr;
    }
    for (auto& m : maps_)
        if (InputAction* a = m->findAction(nameOrPath)) return a;
    return nullptr;
}

std::vector<InputAction*> InputActionAsset::actions() const {
    std::vector<InputAction*> out;
    for (auto& m : maps_)
        for (auto& a : m->actions_) out.push_back(a.get());
    return out;
}

bool InputActionAsset::contains(const InputAction& action) const { return action.map_->asset_ == this; }

std::vector<const InputBinding*> InputActionAsset::bindings() const {
    std::vector<const InputBinding*> out;
    for (auto& m : maps_)
        for (auto& b : m->bindings_) out.push_back(&b);
    return out;
}

int InputActionAsset::findControlSchemeIndex(std::string_view name) const {
    for (std::size_t i = 0; i < schemes_.size(); ++i)
        if (schemes_[i].name == name) return static_cast<int>(i);
    return -1;
}

int InputActionAsset::findBinding(const BindingMask& mask, InputAction** action) const {
    if (action) *action = nullptr;
    // Counts on across the maps in the order bindings() lists them, so the result is an index into
    // that vector. With three bindings in the first map, the second binding of the second map is 3
    // + 1 = 4. *action stays null when the binding found names no action.
    int index = 0;
    for (auto& m : maps_) {
        for (auto& b : m->bindings_) {
            if (mask.matches(b)) {
                if (action) *action = m->findAction(b.action);
                return index;
            }
            ++index;
        }
    }
    return -1;
}

void InputActionAsset::enable() {
    for (auto& m : maps_) m->enable();
}

void InputActionAsset::disable() {
    for (auto& m : maps_) m->disable();
}

bool InputActionAsset::enabled() const {
    return std::any_of(maps_.begin(), maps_.end(), [](auto& m) { return m->enabled_; });
}

void InputActionAsset::registerWithEngine() {
    if (Engine* engine = Engine::currentOrNull()) engine->system<InputActionSystem>().add(*this);
}

bool InputActionAsset::bindingApplies(const InputBinding& b) const {
    if (b.key.empty()) return false;  // only keyboard bindings are read on this build
    if (bindingMask && !bindingMask->matches(b)) return false;
    // An unset list lets each device through, while one that is set but empty lets none. Entries
    // may be written "<Keyboard>" or "keyboard".
    if (devices) {
        const bool listed = std::any_of(devices->begin(), devices->end(),
                                        [&](const std::string& d) { return equalsNoCase(layoutName(d), b.device); });
        if (!listed) return false;
    }
    return true;
}

bool InputActionAsset::send(InputAction& action, ActionPhase phase, const ActionEvent& event) {
    CallbackContext context;
    context.action = &action;
    context.phase = phase;
    // Control and value are read here, so the callers bring the action's state up to date before
    // calling send.
    context.control = action.control_;
    context.value = action.value();
    context.time = Time::time();
    // Keep the lifetime handle: a listener may destroy this asset.
    const std::shared_ptr<Lifetime> life = lifetime();
    event.fire(context, life);
    // False tells the caller that the asset, its maps and this action are gone, and that it must
    // return at once.
    return life->alive;
}

void InputActionAsset::cancelInProgress(InputActionMap& map) {
    const std::shared_ptr<Lifetime> life = lifetime();
    for (std::size_t i = 0; i < map.actions_.size(); ++i) {
        InputAction& a = *map.actions_[i];
        // The state is cleared before listeners run, so one that disables the map again finds this
        // action no longer in progress, and no second Canceled goes out.
        const bool wasInProgress = a.inProgress_;
        a.actuated_ = false;
        a.inProgress_ = false;
        if (wasInProgress && a.type_ != ActionType::PassThrough) {
            if (!send(a, ActionPhase::Canceled, a.canceled)) return;
        }
        if (!life->alive || i >= map.actions_.size()) return;
    }
}

void InputActionAsset::update() {
    const std::shared_ptr<Lifetime> life = lifetime();
    // By index: a listener may enable or disable maps while we go.
    for (std::size_t i = 0; i < maps_.size(); ++i) {
        if (maps_[i]->enabled_) updateMap(*maps_[i]);
        // A listener may have destroyed the asset, and then even maps_.size() must not be read.
        if (!life->alive) return;
    }
}

bool InputActionAsset::heldControl(const InputActionMap& map, const InputAction& a, std::string& control) const {
    // Held while any of its keyboard bindings is; the first held one names the control.
    for (const InputBinding& b : map.bindings_) {
        if (b.action != a.name_ && (a.id_.empty() || b.action != a.id_)) continue;
        if (!bindingApplies(b) || !Input::key(b.key)) continue;
        control = b.path;
        return true;
    }
    return false;
}

void InputActionAsset::updateMap(InputActionMap& map) {
    for (std::size_t i = 0; i < map.actions_.size(); ++i) {
        if (!map.enabled_) return;  // a listener disabled the map
        InputAction& a = *map.actions_[i];
        std::string control;
        const bool held = heldControl(map, a, control);
        // actuated_ holds what the last update saw, so only a change gets past here. For a Button
        // or Value action, a key held for ten updates gives one Started and one Performed, and its
        // release one Canceled.
        if (held == a.actuated_) continue;
        a.actuated_ = held;
        // Left alone on release, so Canceled names the control that began the press. If Enter goes
        // down while Space is held and Space is then let go, held stays true and control_ still
        // names Space.
        if (held) a.control_ = control;
        if (a.type_ == ActionType::PassThrough) {
            // Every change is a performed notification; there is no started or canceled.
            if (!send(a, ActionPhase::Performed, a.performed)) return;
            continue;
        }
        if (held) {
            // Set before Started goes out, so that a listener that disables the map gets a
            // Canceled for it.
            a.inProgress_ = true;
            if (!send(a, ActionPhase::Started, a.started)) return;
            // Disabling the map from a Started listener has already sent Canceled, and a Performed
            // after that would leave listeners believing the action is on.
            if (!map.enabled_ || !a.actuated_) continue;  // a listener disabled the map
            if (!send(a, ActionPhase::Performed, a.performed)) return;
        } else if (a.inProgress_) {
            // A key held since before enable() has inProgress_ false and does not get here, so its
            // release sends no Canceled without a Started.
            a.inProgress_ = false;
            if (!send(a, ActionPhase::Canceled, a.canceled)) return;
        }
    }
}

}  // namespace pk::input
