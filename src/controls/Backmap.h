#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputActions.h"

// The game's own input description: one action, "Goback", on the escape key of a keyboard,
// in the map "Escape" under the keyboard-only scheme "KeysControls". The wrapper builds the
// action set from the text it carries and gives typed access to the map and its action.
class Backmap;

// Receives every notification of "Goback" (started, performed, canceled) alike.
class IEscapeActions {
public:
    virtual ~IEscapeActions() = default;
    virtual void OnGoback(const pk::input::CallbackContext& context) = 0;
};

// The typed view of the map "Escape".
struct EscapeActions {
    Backmap* m_Wrapper;

    explicit EscapeActions(Backmap& wrapper) : m_Wrapper(&wrapper) {}

    pk::input::InputAction& Goback() const;
    pk::input::InputActionMap& Get() const;
    operator pk::input::InputActionMap&() const { return Get(); }
    void Enable() const;
    void Disable() const;
    bool enabled() const;
    // Replaces the registered callbacks object; nullptr removes it.
    void SetCallbacks(IEscapeActions* instance) const;
};

class Backmap {
public:
    // The description, exactly as the game ships it.
    static const std::string& json();

    // Throws std::runtime_error (after logging) if the description cannot be read or lacks
    // the map or the action; the text is fixed, so that only happens on a broken build.
    Backmap();
    ~Backmap();
    Backmap(const Backmap&) = delete;
    Backmap& operator=(const Backmap&) = delete;

    // Destroys the action set. Everything below is safe afterwards: it logs and answers empty.
    void Dispose();
    bool disposed() const { return asset_ == nullptr; }

    pk::input::InputActionAsset* asset() const { return asset_.get(); }

    std::optional<pk::input::BindingMask> bindingMask() const;
    void setBindingMask(std::optional<pk::input::BindingMask> mask);
    std::optional<std::vector<std::string>> devices() const;
    void setDevices(std::optional<std::vector<std::string>> list);
    const std::vector<pk::input::ControlScheme>& controlSchemes() const;
    std::vector<const pk::input::InputBinding*> bindings() const;

    bool Contains(const pk::input::InputAction& action) const;
    // Over the set's actions; a range-for over the wrapper does the same.
    const std::vector<pk::input::InputAction*>& GetEnumerator() const { return actions_; }
    auto begin() const { return actions_.begin(); }
    auto end() const { return actions_.end(); }
    void Enable();
    void Disable();
    // nullptr when absent; with throwIfNotFound, absence throws std::out_of_range instead.
    pk::input::InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const;
    // The index (into bindings()) of the first binding the mask matches, -1 when none.
    int FindBinding(const pk::input::BindingMask& bindingMask, pk::input::InputAction*& action) const;

    EscapeActions Escape() { return EscapeActions(*this); }
    const pk::input::ControlScheme& KeysControlsScheme();
    int cachedKeysControlsSchemeIndex() const { return m_KeysControlsSchemeIndex; }

private:
    friend struct EscapeActions;

    std::unique_ptr<pk::input::InputActionAsset> asset_;
    pk::input::InputActionMap* m_Escape = nullptr;
    IEscapeActions* m_EscapeActionsCallbackInterface = nullptr;
    pk::input::InputAction* m_Escape_Goback = nullptr;
    int m_KeysControlsSchemeIndex = -1;

    // Listener ids of the registered callbacks object: started, performed, canceled.
    std::array<int, 3> m_GobackListenerIds{0, 0, 0};
    std::vector<pk::input::InputAction*> actions_;

    bool usable(const char* what) const;
};
