/*
 * Builds a small input action set from an embedded JSON text, in which the keyboard's escape key
 * triggers the button action Goback, and passes its events to one callback object. The constructor
 * parses the text into asset_ and keeps plain pointers to the map and action inside it;
 * EscapeActions is a thin view that works through those pointers. Dispose() ends the set. After
 * that the forwarding calls log an error and do nothing or give an empty answer, while Goback()
 * and Get() throw because they have to return a reference.
 */
#include "controls/Backmap.h"

#include <stdexcept>

#include "platform/engine/Log.h"

namespace in = pk::input;

namespace {
// The code below looks up "Escape", "Goback" and "KeysControls" by name. Renaming either of the
// first two here alone makes the constructor throw; renaming the scheme makes KeysControlsScheme()
// log an error and return an empty one.
const char* const kDescription = R"json({
    "name": "Backmap",
    "maps": [
        {
            "name": "Escape",
            "id": "167b7ef2-a759-4eff-a7fb-b2d6fd8d33da",
            "actions": [
                {
                    "name": "Goback",
                    "type": "Button",
                    "id": "73d8c413-8d2f-45c4-89fe-b102192671b0",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                }
            ],
            "bindings": [
                {
                    "name": "",
                    "id": "635d38c7-1494-4975-bc56-8a289b74d408",
                    "path": "<Keyboard>/escape",
                    "interactions": "",
                    "processors": "",
                    "groups": "KeysControls",
                    "action": "Goback",
                    "isComposite": false,
                    "isPartOfComposite": false
                }
            ]
        }
    ],
    "controlSchemes": [
        {
            "name": "KeysControls",
            "bindingGroup": "KeysControls",
            "devices": [
                {
                    "devicePath": "<Keyboard>",
                    "isOptional": false,
                    "isOR": false
                }
            ]
        }
    ]
})json";

// Logs before throwing, so the reason reaches the log even if a caller swallows the exception.
[[noreturn]] void fail(const std::string& why) {
    pk::Log::error("Backmap: " + why);
    throw std::runtime_error("Backmap: " + why);
}

// Callers get a reference, so the empty scheme has to outlive the call; one static instance serves
// them all.
const in::ControlScheme& noScheme() {
    static const in::ControlScheme none;
    return none;
}
}  // namespace

const std::string& Backmap::json() {
    static const std::string text = kDescription;
    return text;
}

// Either completes with asset_, the map and the action all set, or throws. On a throw the
// destructor does not run, but members already built are still destroyed, so a parsed asset is not
// leaked.
Backmap::Backmap() {
    // -1 marks the scheme index as not looked up yet.
    m_KeysControlsSchemeIndex = -1;
    in::ParseResult parsed = in::InputActionAsset::fromJson(json());
    if (!parsed) fail("the back-action description cannot be read: " + parsed.error());
    asset_ = parsed.take();
    m_Escape = asset_->findMap("Escape");
    if (!m_Escape) fail("the action map \"Escape\" is missing");
    m_Escape_Goback = m_Escape->findAction("Goback");
    if (!m_Escape_Goback) fail("the action \"Goback\" is missing from the map \"Escape\"");
    actions_ = asset_->actions();
}

Backmap::~Backmap() { Dispose(); }

// A second call, such as the destructor's after an explicit one, finds everything cleared already
// and changes nothing. The callback object is not owned here, so its pointer is just dropped.
void Backmap::Dispose() {
    // The listeners die with the actions; forget them so nothing refers to the old set.
    m_EscapeActionsCallbackInterface = nullptr;
    m_GobackListenerIds = {0, 0, 0};
    m_Escape = nullptr;
    m_Escape_Goback = nullptr;
    actions_.clear();
    asset_.reset();
}

// The gate in front of every use of asset_. Since the constructor fills it or throws and Dispose()
// empties it together with the map and action pointers, a true answer means those pointers are set
// as well.
bool Backmap::usable(const char* what) const {
    if (asset_) return true;
    pk::Log::error(std::string("Backmap: ") + what + " after Dispose(); ignored");
    return false;
}

// After Dispose() the answer is the same nullopt as for a set without a mask; only the log tells
// the two apart.
std::optional<in::BindingMask> Backmap::bindingMask() const {
    return usable("bindingMask read") ? asset_->bindingMask : std::nullopt;
}

void Backmap::setBindingMask(std::optional<in::BindingMask> mask) {
    if (usable("bindingMask written")) asset_->bindingMask = std::move(mask);
}

std::optional<std::vector<std::string>> Backmap::devices() const {
    return usable("devices read") ? asset_->devices : std::nullopt;
}

void Backmap::setDevices(std::optional<std::vector<std::string>> list) {
    if (usable("devices written")) asset_->devices = std::move(list);
}

const std::vector<in::ControlScheme>& Backmap::controlSchemes() const {
    // Returned by reference, so the empty list must outlive the call.
    static const std::vector<in::ControlScheme> none;
    return usable("controlSchemes read") ? asset_->controlSchemes() : none;
}

std::vector<const in::InputBinding*> Backmap::bindings() const {
    return usable("bindings read") ? asset_->bindings() : std::vector<const in::InputBinding*>{};
}

bool Backmap::Contains(const in::InputAction& action) const {
    return usable("Contains") && asset_->contains(action);
}

void Backmap::Enable() {
    if (usable("Enable")) asset_->enable();
}

void Backmap::Disable() {
    if (usable("Disable")) asset_->disable();
}

// Null stands for both an unknown action and a disposed set. With throwIfNotFound, both cases
// throw out_of_range instead, the disposed one after its log entry.
in::InputAction* Backmap::FindAction(std::string_view actionNameOrId, bool throwIfNotFound) const {
    in::InputAction* found = usable("FindAction") ? asset_->findAction(actionNameOrId) : nullptr;
    if (!found && throwIfNotFound) throw std::out_of_range("Backmap: no action \"" + std::string(actionNameOrId) + "\"");
    return found;
}

int Backmap::FindBinding(const in::BindingMask& mask, in::InputAction*& action) const {
    // Cleared before the gate, so a caller that reuses its variable never keeps an old pointer
    // when the set is disposed.
    action = nullptr;
    if (!usable("FindBinding")) return -1;
    return asset_->findBinding(mask, &action);
}

const in::ControlScheme& Backmap::KeysControlsScheme() {
    if (!usable("KeysControlsScheme")) return noScheme();
    // The index is searched for once and then reused. A result of -1 equals the mark for not
    // searched, so a missing scheme is looked for again on the next call.
    if (m_KeysControlsSchemeIndex == -1) m_KeysControlsSchemeIndex = asset_->findControlSchemeIndex("KeysControls");
    const auto& schemes = asset_->controlSchemes();
    if (m_KeysControlsSchemeIndex < 0 || m_KeysControlsSchemeIndex >= static_cast<int>(schemes.size())) {
        pk::Log::error("Backmap: the control scheme \"KeysControls\" is missing");
        return noScheme();
    }
    return schemes[static_cast<std::size_t>(m_KeysControlsSchemeIndex)];
}

// --- EscapeActions ---------------------------------------------------------------------

in::InputAction& EscapeActions::Goback() const {
    // Tests the pointer itself and not usable(), so misuse shows up as an exception without a log
    // entry.
    if (!m_Wrapper->m_Escape_Goback) throw std::logic_error("Backmap: the action \"Goback\" was used after Dispose()");
    return *m_Wrapper->m_Escape_Goback;
}

in::InputActionMap& EscapeActions::Get() const {
    if (!m_Wrapper->m_Escape) throw std::logic_error("Backmap: the map \"Escape\" was used after Dispose()");
    return *m_Wrapper->m_Escape;
}

void EscapeActions::Enable() const {
    if (m_Wrapper->usable("Escape.Enable")) m_Wrapper->m_Escape->enable();
}

void EscapeActions::Disable() const {
    if (m_Wrapper->usable("Escape.Disable")) m_Wrapper->m_Escape->disable();
}

// A plain question, unlike Enable() and Disable(): a disposed set answers false and logs nothing.
bool EscapeActions::enabled() const { return m_Wrapper->m_Escape && m_Wrapper->m_Escape->enabled(); }

// Holds one listener object at a time. A new one replaces the old, null only unregisters, and
// passing the same object again does not make it hear events twice, because its earlier listeners
// are removed first.
void EscapeActions::SetCallbacks(IEscapeActions* instance) const {
    Backmap& w = *m_Wrapper;
    if (!w.usable("Escape.SetCallbacks")) return;
    in::InputAction& action = *w.m_Escape_Goback;
    if (w.m_EscapeActionsCallbackInterface) {
        action.started.remove(w.m_GobackListenerIds[0]);
        action.performed.remove(w.m_GobackListenerIds[1]);
        action.canceled.remove(w.m_GobackListenerIds[2]);
        w.m_GobackListenerIds = {0, 0, 0};
    }
    w.m_EscapeActionsCallbackInterface = instance;
    if (instance) {
        // Keeps the raw pointer, so the object must stay alive until it is replaced or the set is
        // disposed. All three phases arrive at the same OnGoback, which has just the context to
        // tell them apart.
        auto call = [instance](const in::CallbackContext& context) { instance->OnGoback(context); };
        w.m_GobackListenerIds[0] = action.started.add(call);
        w.m_GobackListenerIds[1] = action.performed.add(call);
        w.m_GobackListenerIds[2] = action.canceled.add(call);
    }
}
