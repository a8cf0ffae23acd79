#pragma once
// Input actions: named actions grouped in maps, bound to device controls by path
// ("<Keyboard>/escape"), read from a JSON description. Keyboard bindings are fed from
// pk::Input once per frame; other devices' bindings are kept but never fire on this build.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"

namespace pk::input {

class InputAction;
class InputActionMap;
class InputActionAsset;

enum class ActionType { Button, Value, PassThrough };
enum class ActionPhase { Disabled, Waiting, Started, Performed, Canceled };

const char* toString(ActionType type);
const char* toString(ActionPhase phase);

// What a listener is told: which action, which notification, the control that drove it.
struct CallbackContext {
    InputAction* action = nullptr;
    ActionPhase phase = ActionPhase::Waiting;
    std::string control;  // the binding path, "<Keyboard>/escape"
    float value = 0.0f;   // 1 while a key is held, 0 once released
    double time = 0.0;    // scaled game time of the frame

    bool started() const { return phase == ActionPhase::Started; }
    bool performed() const { return phase == ActionPhase::Performed; }
    bool canceled() const { return phase == ActionPhase::Canceled; }
    bool readButton() const { return value >= 0.5f; }
};

// One notification's listeners. add() hands back an id that remove() takes; a listener
// removed while the notification is being delivered is not called afterwards.
class ActionEvent {
public:
    using Listener = std::function<void(const CallbackContext&)>;

    int add(Listener listener);
    bool remove(int id);
    void clear() { listeners_.clear(); }
    std::size_t size() const { return listeners_.size(); }
    bool empty() const { return listeners_.empty(); }

private:
    friend class InputActionAsset;
    // Stops early once `life` reads dead: a listener may dispose of the whole asset.
    void fire(const CallbackContext& context, const std::shared_ptr<Lifetime>& life) const;

    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

struct InputBinding {
    std::string name;
    std::string id;
    std::string path;
    std::string interactions;
    std::string processors;
    std::string groups;  // ";"-separated binding groups
    std::string action;  // the action's name or id
    bool isComposite = false;
    bool isPartOfComposite = false;

    // Read from the path: "<Keyboard>/escape" is device "Keyboard", control "escape".
    std::string device;
    std::string control;
    std::string key;  // the pk::Input key name for keyboard bindings, else empty

    bool inGroup(std::string_view group) const;
};

// Which bindings take part. Each non-empty field must match: `groups` shares a group with
// the binding, `path` is the binding's path, `action` is its action's name or id.
struct BindingMask {
    std::string groups;
    std::string path;
    std::string action;

    bool matches(const InputBinding& binding) const;
};

struct DeviceRequirement {
    std::string devicePath;  // "<Keyboard>"
    bool isOptional = false;
    bool isOR = false;
};

struct ControlScheme {
    std::string name;
    std::string bindingGroup;
    std::vector<DeviceRequirement> devices;
};

class InputAction {
public:
    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    ActionType type() const { return type_; }
    const std::string& expectedControlType() const { return expectedControlType_; }
    const std::string& processors() const { return processors_; }
    const std::string& interactions() const { return interactions_; }
    bool initialStateCheck() const { return initialStateCheck_; }

    InputActionMap& map() const { return *map_; }
    bool enabled() const;
    ActionPhase phase() const;
    bool isPressed() const { return actuated_; }
    float value() const { return actuated_ ? 1.0f : 0.0f; }
    // The map's bindings that name this action, in description order.
    std::vector<const InputBinding*> bindings() const;

    ActionEvent started;
    ActionEvent performed;
    ActionEvent canceled;

private:
    friend class InputActionMap;
    friend class InputActionAsset;
    friend struct Parser;
    InputAction() = default;

    std::string name_, id_, expectedControlType_, processors_, interactions_;
    ActionType type_ = ActionType::Button;
    bool initialStateCheck_ = false;
    InputActionMap* map_ = nullptr;
    bool actuated_ = false;
    bool inProgress_ = false;  // started and not yet canceled
    std::string control_;      // the binding that is actuating it
};

class InputActionMap {
public:
    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionAsset& asset() const { return *asset_; }

    std::vector<InputAction*> actions() const;
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    // By name or id; nullptr when absent.
    InputAction* findAction(std::string_view nameOrId) const;

    // Enabling starts the per-frame reading; disabling cancels any action in progress.
    void enable();
    void disable();
    bool enabled() const { return enabled_; }

private:
    friend class InputAction;
    friend class InputActionAsset;
    friend struct Parser;
    InputActionMap() = default;

    std::string name_, id_;
    std::vector<std::unique_ptr<InputAction>> actions_;
    std::vector<InputBinding> bindings_;
    InputActionAsset* asset_ = nullptr;
    bool enabled_ = false;
};

class ParseResult;

// An action set. Built only from a description; not copyable (actions hand out references).
class InputActionAsset : public Object {
public:
    // Never throws: a malformed description gives an error naming what is wrong and where.
    static ParseResult fromJson(const std::string& text);
    static ParseResult fromFile(const std::string& path);

    ~InputActionAsset() override;

    const std::string& name() const { return name_; }
    std::vector<InputActionMap*> maps() const;
    InputActionMap* findMap(std::string_view nameOrId) const;
    // "Map/Action", or an action's name or id searched in map order; nullptr when absent.
    InputAction* findAction(std::string_view nameOrPath) const;
    std::vector<InputAction*> actions() const;
    bool contains(const InputAction& action) const;
    // Every binding of every map, in map order.
    std::vector<const InputBinding*> bindings() const;
    const std::vector<ControlScheme>& controlSchemes() const { return schemes_; }
    int findControlSchemeIndex(std::string_view name) const;  // -1 when absent
    // The index (into bindings()) of the first binding the mask matches, -1 when none;
    // `action` is set to that binding's action (nullptr when none).
    int findBinding(const BindingMask& mask, InputAction** action = nullptr) const;

    // Filters on which bindings drive actions; unset means all of them.
    std::optional<BindingMask> bindingMask;
    std::optional<std::vector<std::string>> devices;  // device layouts, "<Keyboard>" or "Keyboard"

    void enable();
    void disable();
    bool enabled() const;  // any map enabled

    // Reads the frame's keyboard state and sends the notifications. The input system calls
    // this once per frame for every enabled asset; calling it again in the same frame is harmless.
    void update();

private:
    friend class InputActionMap;
    friend struct Parser;
    InputActionAsset() = default;

    bool bindingApplies(const InputBinding& binding) const;
    bool heldControl(const InputActionMap& map, const InputAction& action, std::string& control) const;
    void updateMap(InputActionMap& map);
    // Returns false when a listener destroyed this asset.
    bool send(InputAction& action, ActionPhase phase, const ActionEvent& event);
    void cancelInProgress(InputActionMap& map);
    void registerWithEngine();

    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<ControlScheme> schemes_;
};

// The outcome of reading a description: an asset, or a message naming what is wrong and where.
class ParseResult {
public:
    static ParseResult success(std::unique_ptr<InputActionAsset> asset) {
        ParseResult r;
        r.asset_ = std::move(asset);
        return r;
    }
    static ParseResult failure(std::string message) {
        ParseResult r;
        r.error_ = std::move(message);
        return r;
    }

    bool ok() const { return asset_ != nullptr; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }
    InputActionAsset* get() const { return asset_.get(); }
    InputActionAsset* operator->() const { return asset_.get(); }
    InputActionAsset& operator*() const { return *asset_; }
    std::unique_ptr<InputActionAsset> take() { return std::move(asset_); }

private:
    ParseResult() = default;
    std::unique_ptr<InputActionAsset> asset_;
    std::string error_;
};

// The pk::Input key name for a keyboard control name of a description ("upArrow" is "up").
std::string keyNameOf(std::string_view control);

}  // namespace pk::input
