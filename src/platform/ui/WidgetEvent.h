#pragma once
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"

namespace pk {

// A widget's notice (a click, a changed value). It runs, in the order they were added, code
// listeners and data bindings; a binding calls a registered operation of a component by name,
// the way screens built from data wire their buttons. A listener or binding that fails is
// logged and the rest still run.
template <class... Args>
class WidgetEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for remove().
    int addListener(Listener listener) {
        entries_.push_back(Entry{nextId_, std::move(listener), std::nullopt});
        return nextId_++;
    }
    // Calls `method` on `target` with the fixed `arg`.
    int addBinding(Ref<Component> target, std::string method, Json arg = Json()) {
        entries_.push_back(Entry{nextId_, nullptr, Binding{std::move(target), std::move(method), std::move(arg), false}});
        return nextId_++;
    }
    // Calls `method` on `target` with the event's own value (a toggle's state, a slider's value).
    int addValueBinding(Ref<Component> target, std::string method)
        requires(sizeof...(Args) == 1)
    {
        entries_.push_back(Entry{nextId_, nullptr, Binding{std::move(target), std::move(method), Json(), true}});
        return nextId_++;
    }
    void remove(int id) { std::erase_if(entries_, [id](const Entry& e) { return e.id == id; }); }
    void removeAll() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

    // `where` names the sender in log lines ("Button on \"Canvas/Play\"").
    void invokeAt(const std::string& where, Args... args) const {
        // A snapshot: a listener may add or remove listeners while we run them.
        const std::vector<Entry> snapshot = entries_;
        for (const Entry& e : snapshot) {
            try {
                if (e.listener) {
                    e.listener(args...);
                } else if (e.binding) {
                    callBinding(*e.binding, where, args...);
                }
            } catch (const std::exception& ex) {
                Log::error(label(where) + " listener failed: " + ex.what());
            }
        }
    }

private:
    struct Binding {
        Ref<Component> target;
        std::string method;
        Json arg;
        bool passValue;
    };
    struct Entry {
        int id;
        Listener listener;
        std::optional<Binding> binding;
    };

    static std::string label(const std::string& where) { return where.empty() ? std::string("Widget event") : where; }

    template <class V>
    static Json asArg(const V& value) {
        if constexpr (std::is_same_v<V, Vec2>)
            return Json::array({value.x, value.y});
        else
            return Json(value);
    }

    static void callBinding(const Binding& b, const std::string& where, Args... args) {
        Component* target = b.target.get();
        if (!target) {
            Log::error(label(where) + ": binding to \"" + b.method + "\" has no target (never set or destroyed)");
            return;
        }
        Json arg = b.arg;
        if constexpr (sizeof...(Args) == 1) {
            if (b.passValue) arg = asArg(args...);
        }
        try {
            Registry::call(*target, b.method, arg);
        } catch (const RegistryError& ex) {
            Log::error(label(where) + ": binding to " + target->typeName() + "." + b.method + " on \"" +
                       target->object().path() + "\" failed: " + ex.what());
        }
    }

    std::vector<Entry> entries_;
    int nextId_ = 1;
};

// Bindings in data, added after any already there:
//   [{"target": "Screen/Panel", "component": "GameWin", "method": "NextLevel", "arg": 3},
//    {"target": "Canvas", "component": "VehicleControls", "method": "setGas", "value": true}]
// "value": true passes the event's own value instead of a fixed "arg".
template <class... Args>
void readField(WidgetEvent<Args...>& event, const Json& bindings, const FieldSource& source) {
    if (!bindings.is_array()) detail::badValue(bindings, "a list of bindings");
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const Json& b = bindings[i];
        const std::string at = "binding " + std::to_string(i) + ": ";
        auto text = [&](const char* key) {
            auto it = b.find(key);
            if (it == b.end() || !it->is_string()) throw RegistryError(at + "needs \"" + key + "\" as a string");
            return it->template get<std::string>();
        };
        if (!b.is_object()) throw RegistryError(at + "expected an object");
        const std::string method = text("method");
        Component* target = nullptr;
        try {
            target = &source.component(text("target"), text("component"));
        } catch (const RegistryError& e) {
            throw RegistryError(at + e.what());
        }
        if (!Registry::hasMethod(*target, method))
            throw RegistryError(at + text("component") + " has no operation \"" + method + "\"");
        const auto value = b.find("value");
        if (value != b.end() && *value == true) {
            if constexpr (sizeof...(Args) == 1)
                event.addValueBinding(Ref<Component>(target), method);
            else
                throw RegistryError(at + "this event has no value to pass");
        } else {
            const auto arg = b.find("arg");
            event.addBinding(Ref<Component>(target), method, arg == b.end() ? Json() : *arg);
        }
    }
}

}  // namespace pk
