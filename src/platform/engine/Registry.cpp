/*
 * Finds a component's type by typeName(), then the operation or field by name in that type's
 * tables, and runs the stored function. Registry::ensure() fills the tables through add(), so a
 * type must have passed through it before it can be used here. The mutex covers only the map
 * lookup, not the stored function, which may therefore use the registry itself without deadlock.
 */
#include "platform/engine/Registry.h"

#include "platform/engine/SceneObject.h"

namespace pk {

namespace {
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, TypeInfo>& types() {
    static std::map<std::string, TypeInfo> t;
    return t;
}
}  // namespace

namespace detail {
std::string pathOf(const SceneObject* object) { return object ? object->path() : std::string(); }
std::string pathOfComponent(const Component* component) {
    return component ? component->object().path() : std::string();
}

// Lets the header's templates walk the components while SceneObject is only declared there. The
// pointers do not own their targets.
std::vector<Component*> componentsOf(SceneObject& object) {
    std::vector<Component*> all;
    for (auto& c : object.components()) all.push_back(c.get());
    return all;
}

// Compares exact type names and takes the first match, unlike firstComponent(), whose cast also
// accepts derived types.
Component& componentOf(SceneObject& object, const std::string& path, const std::string& typeName) {
    for (auto& c : object.components())
        if (typeName == c->typeName()) return *c;
    throw RegistryError("\"" + path + "\" has no " + typeName);
}

void badValue(const Json& value, const std::string& expected) {
    std::string shown = value.dump();
    // Keeps the message short: a dump of 75 characters becomes its first 57 plus three dots, 60 in
    // all.
    if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
    throw RegistryError("expected " + expected + ", not " + shown);
}
}  // namespace detail

Component& FieldSource::component(const std::string& path, const std::string& typeName) const {
    return detail::componentOf(object(path), path, typeName);
}

void Registry::add(TypeInfo info) {
    std::lock_guard lock(registryMutex());
    // std::move is only a cast, so info.name is still whole when it serves as the key. Adding a
    // name again replaces its entry.
    types()[info.name] = std::move(info);
}

const TypeInfo* Registry::find(const std::string& typeName) {
    std::lock_guard lock(registryMutex());
    auto it = types().find(typeName);
    // The pointer outlives the lock because std::map does not move its nodes on insertion and
    // nothing here erases them.
    return it == types().end() ? nullptr : &it->second;
}

Json Registry::call(Component& component, const std::string& method, const Json& arg) {
    const TypeInfo* info = find(component.typeName());
    if (!info) throw RegistryError(std::string(component.typeName()) + " is not registered");
    auto it = info->methods.find(method);
    if (it == info->methods.end())
        throw RegistryError(std::string(component.typeName()) + " has no operation \"" + method + "\"");
    return it->second(component, arg);
}

Json Registry::field(const Component& component, const std::string& field) {
    const TypeInfo* info = find(component.typeName());
    if (!info) throw RegistryError(std::string(component.typeName()) + " is not registered");
    auto it = info->fields.find(field);
    if (it == info->fields.end())
        throw RegistryError(std::string(component.typeName()) + " has no field \"" + field + "\"");
    return it->second(component);
}

void Registry::setField(Component& component, const std::string& field, const Json& value) {
    const TypeInfo* info = find(component.typeName());
    if (!info) throw RegistryError(std::string(component.typeName()) + " is not registered");
    auto it = info->setters.find(field);
    if (it != info->setters.end()) return it->second(component, value);
    // Tells a field that can be read but not set this way, such as a Vec2, from a name that does
    // not exist.
    if (info->fields.count(field))
        throw RegistryError(std::string(component.typeName()) + " field \"" + field + "\" is not a bool, number or string");
    throw RegistryError(std::string(component.typeName()) + " has no field \"" + field + "\"");
}

void Registry::setField(Component& component, const std::string& field, const Json& value, const FieldSource& source) {
    const TypeInfo* info = find(component.typeName());
    if (!info) throw RegistryError(std::string(component.typeName()) + " is not registered");
    // dataSetters covers more types than setters, such as vectors, lists and object paths;
    // `source` resolves the names in the value.
    auto it = info->dataSetters.find(field);
    if (it == info->dataSetters.end())
        throw RegistryError(std::string(component.typeName()) + " has no field \"" + field + "\" that data can set");
    it->second(component, value, source);
}

bool Registry::hasMethod(const Component& component, const std::string& method) {
    const TypeInfo* info = find(component.typeName());
    // An unregistered type answers false here, where call() would throw.
    return info && info->methods.count(method) > 0;
}

}  // namespace pk
