#pragma once
#include <functional>
#include <limits>
#include <utility>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Template.h"

namespace pk {

using Json = nlohmann::json;
class SceneObject;

// A call or field read that the registry cannot do (unknown name, wrong argument).
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a field value read from data finds the objects and templates it names. Lookups that
// fail throw RegistryError saying what was not found.
class FieldSource {
public:
    virtual ~FieldSource() = default;
    virtual SceneObject& object(const std::string& path) const = 0;
    virtual Template templateNamed(const std::string& name) const = 0;
    // The first component of the object at `path` whose registered type is `typeName`.
    Component& component(const std::string& path, const std::string& typeName) const;
};

// The public operations (at most one argument) and fields of one component type, by name.
// The automation driver, button bindings and animation events reach components through it;
// screens built from data make components by type name and set their fields.
struct TypeInfo {
    std::string name;
    std::map<std::string, std::function<Json(Component&, const Json&)>> methods;
    std::map<std::string, std::function<Json(const Component&)>> fields;
    // The fields of plain type (bool, number, string) can be set as well (the driver's field set).
    std::map<std::string, std::function<void(Component&, const Json&)>> setters;
    // What screen files set: any field whose type data can describe.
    std::map<std::string, std::function<void(Component&, const Json&, const FieldSource&)>> dataSetters;
    std::function<Component&(SceneObject&)> make;  // empty for types that need constructor arguments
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
    } else if constexpr (std::is_same_v<D, Vec2>) {
        return Json::array({value.x, value.y});
    } else if constexpr (std::is_same_v<D, Vec3>) {
        return Json::array({value.x, value.y, value.z});
    } else if constexpr (std::is_same_v<D, Template>) {
        return value ? Json(value.name) : Json(nullptr);
    } else if constexpr (requires { value.r; value.g; value.b; value.a; }) {
        return Json::array({value.r, value.g, value.b, value.a});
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

// Gives a default-constructible component type its maker (SceneObject is complete by the time
// a registered type is first used).
template <class T, class O>
Component& makeOn(O& object) {
    return object.template add<T>();
}

std::vector<Component*> componentsOf(SceneObject& object);
template <class T>
T* firstComponent(SceneObject& object) {
    for (Component* c : componentsOf(object))
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}
template <class T>
std::string componentLabel() {
    if constexpr (requires { T::kTypeName; })
        return T::kTypeName;
    else
        return "component of the wanted kind";
}

Component& componentOf(SceneObject& object, const std::string& path, const std::string& typeName);
[[noreturn]] void badValue(const Json& value, const std::string& expected);

// Sets `out` from data. Scalars, strings, vectors, lists, object paths (a scene object or the
// first component of the wanted type on it) and template names are read here; other types
// read themselves through an overload `readField(T&, const Json&, const FieldSource&)` found
// beside the type.
template <class D>
void readValue(D& out, const Json& j, const FieldSource& source) {
    if constexpr (std::is_same_v<D, bool>) {
        if (!j.is_boolean()) badValue(j, "true or false");
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        using I = typename std::conditional_t<std::is_enum_v<D>, std::underlying_type<D>, std::type_identity<D>>::type;
        if (!j.is_number_integer()) badValue(j, "a whole number");
        const bool fits = j.is_number_unsigned()
                              ? j.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<I>::max())
                              : std::in_range<I>(j.get<long long>());
        if (!fits) badValue(j, "a whole number that fits");
        out = j.is_number_unsigned() ? static_cast<D>(static_cast<I>(j.get<unsigned long long>()))
                                     : static_cast<D>(static_cast<I>(j.get<long long>()));
    } else if constexpr (std::is_floating_point_v<D>) {
        if (!j.is_number()) badValue(j, "a number");
        const double v = j.get<double>();
        if (!(v >= -1e9 && v <= 1e9)) badValue(j, "a number from -1e9 to 1e9");
        out = static_cast<D>(v);
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (!j.is_string()) badValue(j, "a string");
        out = j.get<std::string>();
    } else if constexpr (std::is_same_v<D, Vec2> || std::is_same_v<D, Vec3>) {
        constexpr std::size_t n = std::is_same_v<D, Vec2> ? 2 : 3;
        if (!j.is_array() || j.size() != n) badValue(j, "an array of " + std::to_string(n) + " numbers");
        for (std::size_t i = 0; i < n; ++i) readValue(out[static_cast<int>(i)], j[i], source);
    } else if constexpr (std::is_same_v<D, Template>) {
        if (j.is_null()) {
            out = Template{};
        } else {
            if (!j.is_string()) badValue(j, "a template name");
            out = source.templateNamed(j.get<std::string>());
        }
    } else if constexpr (std::is_same_v<D, Ref<SceneObject>>) {
        if (j.is_null()) {
            out.reset();
        } else {
            if (!j.is_string()) badValue(j, "an object path");
            out = source.object(j.get<std::string>());
        }
    } else if constexpr (requires { out.lifetimeHandle(); out.get(); }) {
        using T = std::remove_pointer_t<decltype(out.get())>;
        if (j.is_null()) {
            out.reset();
        } else {
            if (!j.is_string()) badValue(j, "an object path");
            const std::string path = j.get<std::string>();
            T* found = firstComponent<T>(source.object(path));
            if (!found) throw RegistryError("\"" + path + "\" carries no " + componentLabel<T>());
            out = found;
        }
    } else if constexpr (requires { readField(out, j, source); }) {
        readField(out, j, source);
    } else if constexpr (requires { out.push_back(std::declval<typename D::value_type>()); out.clear(); }) {
        if (!j.is_array()) badValue(j, "a list");
        D list;
        for (const Json& item : j) {
            typename D::value_type v{};
            readValue(v, item, source);
            list.push_back(std::move(v));
        }
        out = std::move(list);
    } else {
        static_assert(sizeof(D) == 0, "this field's type cannot be read from data: give it a readField overload");
    }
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
    // A field the driver reads and data sets (written straight into the member).
    template <class F>
    Reflector& field(const std::string& name, F T::*member) {
        info_.fields[name] = [member](const Component& c) -> Json {
            return detail::toJson(static_cast<const T&>(c).*member);
        };
        if constexpr (detail::settable<F>)
            info_.setters[name] = [member, name](Component& c, const Json& value) {
                static_cast<T&>(c).*member = detail::fromJson<F>(value, name);
                c.markChanged();  // set from outside, so a reader of the component looks again
            };
        info_.dataSetters[name] = [member](Component& c, const Json& value, const FieldSource& source) {
            detail::readValue(static_cast<T&>(c).*member, value, source);
        };
        return *this;
    }
    // A field whose writes go through the component's own setter (change marking, clamping).
    template <class F, class V>
    Reflector& field(const std::string& name, F T::*member, void (T::*set)(V)) {
        field(name, member);
        if constexpr (detail::settable<std::decay_t<V>>)
            info_.setters[name] = [set, name](Component& c, const Json& value) {
                (static_cast<T&>(c).*set)(detail::fromJson<std::decay_t<V>>(value, name));
            };
        info_.dataSetters[name] = [set](Component& c, const Json& value, const FieldSource& source) {
            std::decay_t<V> v{};
            detail::readValue(v, value, source);
            (static_cast<T&>(c).*set)(std::move(v));
        };
        return *this;
    }
    // A value that data sets but nothing reads back (an animator's graph).
    Reflector& setter(const std::string& name, std::function<void(T&, const Json&, const FieldSource&)> set) {
        info_.dataSetters[name] = [set = std::move(set)](Component& c, const Json& value, const FieldSource& source) {
            set(static_cast<T&>(c), value, source);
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
            if constexpr (std::is_default_constructible_v<T>) info.make = [](auto& o) -> Component& { return detail::makeOn<T>(o); };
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
    // Sets a field from data (a screen file); throws RegistryError when the type has no such
    // field or the value does not fit it.
    static void setField(Component& component, const std::string& field, const Json& value, const FieldSource& source);

private:
    static void add(TypeInfo info);
};

}  // namespace pk
