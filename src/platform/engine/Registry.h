#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace pk {

using Json = nlohmann::json;
class SceneObject;

// A call or field read that the registry cannot do (unknown name, wrong argument).
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The public operations (at most one argument) and fields of one component type, by name.
// The automation driver, button bindings and animation events reach components through it.
struct TypeInfo {
    std::string name;
    std::map<std::string, std::function<Json(Component&, const Json&)>> methods;
    std::map<std::string, std::function<Json(const Component&)>> fields;
    // The fields of plain type (bool, number, string) can be set as well.
    std::map<std::string, std::function<void(Component&, const Json&)>> setters;
};

namespace detail {
std::string pathOf(const SceneObject* object);  // "" for none
std::string pathOfComponent(const Component* component);

template <class V>
Json toJson(const V& value) {
    using D = std::decay_t<V>;
    if constexpr (std::is_same_v<D, bool> || std::is_arithmetic_v<D> || std::is_same_v<D, std::string>) {
        return Json(value);
    } else if constexpr (std::is_enum_v<D>) {
        return Json(static_cast<long long>(value));
    } else if constexpr (std::is_same_v<D, Ref<SceneObject>>) {
        return value ? Json(pathOf(value.get())) : Json(nullptr);
    } else if constexpr (requires { value.get(); typename D::element_type; }) {
        return Json(nullptr);
    } else if constexpr (requires { value.lifetimeHandle(); }) {
        // Ref<SomeComponent>: the path of its object.
        if (!value) return Json(nullptr);
        if constexpr (std::is_base_of_v<Component, std::remove_pointer_t<decltype(value.get())>>)
            return Json(pathOfComponent(value.get()));
        else
            return Json(pathOf(value.get()));
    } else if constexpr (requires { value.begin(); value.end(); value.size(); }) {
        Json list = Json::array();
        for (const auto& item : value) list.push_back(toJson(item));
        return list;
    } else {
        return Json("<" + std::string(typeid(D).name()) + ">");
    }
}

template <class V>
constexpr bool settable = std::is_same_v<V, bool> || std::is_arithmetic_v<V> || std::is_same_v<V, std::string>;

template <class A>
std::decay_t<A> fromJson(const Json& arg, const std::string& method) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        if (arg.is_null()) return false;
        if (arg.is_boolean()) return arg.get<bool>();
        if (arg.is_number_integer()) return arg.get<long long>() != 0;
    } else if constexpr (std::is_integral_v<D>) {
        if (arg.is_null()) return 0;
        if (arg.is_number_integer()) return static_cast<D>(arg.get<long long>());
        if (arg.is_boolean()) return static_cast<D>(arg.get<bool>());
    } else if constexpr (std::is_floating_point_v<D>) {
        if (arg.is_null()) return 0;
        if (arg.is_number()) return static_cast<D>(arg.get<double>());
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (arg.is_null()) return std::string();
        if (arg.is_string()) return arg.get<std::string>();
    } else {
        static_assert(sizeof(D) == 0, "registered operations take an int, bool, number or string");
    }
    throw RegistryError("argument " + arg.dump() + " does not fit " + method);
}
}  // namespace detail

template <class T>
class Reflector {
public:
    explicit Reflector(TypeInfo& info) : info_(info) {}

    template <class R, class... A>
    Reflector& method(const std::string& name, R (T::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "registered operations take at most one argument");
        info_.methods[name] = [fn, name](Component& c, const Json& arg) -> Json {
            T& self = static_cast<T&>(c);
            if constexpr (sizeof...(A) == 0) {
                if constexpr (std::is_void_v<R>) {
                    (self.*fn)();
                    return Json();
                } else {
                    return detail::toJson((self.*fn)());
                }
            } else {
                auto value = detail::fromJson<A...>(arg, name);
                if constexpr (std::is_void_v<R>) {
                    (self.*fn)(value);
                    return Json();
                } else {
                    return detail::toJson((self.*fn)(value));
                }
            }
        };
        return *this;
    }
    template <class R, class... A>
    Reflector& method(const std::string& name, R (T::*fn)(A...) const) {
        static_assert(sizeof...(A) == 0, "const registered operations take no argument");
        info_.methods[name] = [fn](Component& c, const Json&) -> Json {
            return detail::toJson((static_cast<const T&>(c).*fn)());
        };
        return *this;
    }
    template <class F>
    Reflector& field(const std::string& name, F T::*member) {
        info_.fields[name] = [member](const Component& c) -> Json {
            return detail::toJson(static_cast<const T&>(c).*member);
        };
        if constexpr (detail::settable<F>)
            info_.setters[name] = [member, name](Component& c, const Json& value) {
                static_cast<T&>(c).*member = detail::fromJson<F>(value, name);
            };
        return *this;
    }

private:
    TypeInfo& info_;
};

class Registry {
public:
    // Registers T once, from its `static void reflect(Reflector<T>&)` when it has one.
    template <class T>
    static void ensure() {
        static std::once_flag once;
        std::call_once(once, [] {
            TypeInfo info;
            info.name = T::kTypeName;
            if constexpr (requires(Reflector<T>& r) { T::reflect(r); }) {
                Reflector<T> r(info);
                T::reflect(r);
            }
            add(std::move(info));
        });
    }

    static const TypeInfo* find(const std::string& typeName);
    // Calls a registered operation; the result is null for a void operation.
    static Json call(Component& component, const std::string& method, const Json& arg = Json());
    static Json field(const Component& component, const std::string& field);
    // Sets a field of plain type; throws RegistryError for an unknown field, one of another
    // type, or a value that does not fit it.
    static void setField(Component& component, const std::string& field, const Json& value);
    static bool hasMethod(const Component& component, const std::string& method);

private:
    static void add(TypeInfo info);
};

}  // namespace pk
