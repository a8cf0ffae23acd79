/*
 * Turns a parsed screen file into live objects in three passes over its JSON: check, make and
 * wire. The make pass notes each new component beside the JSON it came from, and the wire pass
 * goes through those notes, with a BuildSource turning paths and template names into objects and
 * templates. build() runs the passes at once over a whole file, while templateOf() returns a
 * template that runs them later over one top-level object, filling a root it is handed.
 */
#include "platform/engine/ScreenBuilder.h"

#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"

namespace pk {

namespace {

// The slash is kept, so "ui/Main.json" gives "ui/" and a bare file name gives an empty string; a
// file name can be appended to either.
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Resolves the paths and template names of one build.
class BuildSource : public FieldSource {
public:
    BuildSource(std::string folder, const std::vector<Ref<SceneObject>>& tops) : folder_(std::move(folder)), tops_(tops) {}

    // A leading "/" sends the rest of the path to the engine's search. Otherwise the first name
    // must be a top-level object of this build: "Panel/Button" picks the top "Panel" and asks it
    // for "Button". A miss throws, so the returned reference refers to a found object.
    SceneObject& object(const std::string& path) const override {
        SceneObject* found = nullptr;
        if (!path.empty() && path[0] == '/') {
            found = Engine::current().findPath(path.substr(1));
        } else {
            const auto slash = path.find('/');
            const std::string first = path.substr(0, slash);
            for (const auto& top : tops_)
                if (top && top->name == first) {
                    found = slash == std::string::npos ? top.get() : top->find(path.substr(slash + 1));
                    break;
                }
        }
        if (!found) throw RegistryError("no object at \"" + path + "\"");
        return *found;
    }

    // With folder "ui/", "Offers#Car" means object "Car" in "ui/Offers.json"; without "#" the
    // object name is empty and top() gives the first one. Loading the file here makes a wrong name
    // fail while the field is being set, not when the template is used.
    Template templateNamed(const std::string& name) const override {
        const auto hash = name.find('#');
        const std::string file = name.substr(0, hash);
        const std::string object = hash == std::string::npos ? std::string() : name.substr(hash + 1);
        const std::string path = folder_ + file + ".json";
        auto loaded = ScreenFile::load(path);
        if (!loaded->ok()) throw RegistryError("template \"" + name + "\": " + loaded->error());
        if (!loaded->top(object)) throw RegistryError("template \"" + name + "\": " + path + " has no object \"" + object + "\"");
        return ScreenBuilder::templateOf(path, object);
    }

private:
    std::string folder_;
    // A reference, not a copy, so the vector must outlive this source. Both callers pass a
    // temporary source to wire() while their vector is still in scope.
    const std::vector<Ref<SceneObject>>& tops_;
};

struct Made {
    Component* component;
    // Points into the screen file's JSON, which must stay alive until wire() has run.
    const Json* data;
    std::string where;
};

class Build {
public:
    explicit Build(const ScreenFile& file) : file_(file) {}

    // Every type and field the file names must be known before anything is made.
    bool check(const Json& node, const std::string& where) {
        const std::string here = where.empty() ? node["name"].get<std::string>() : where + "/" + node["name"].get<std::string>();
        if (auto list = node.find("components"); list != node.end())
            for (const Json& c : *list) {
                const std::string type = c["type"].get<std::string>();
                const TypeInfo* info = Registry::find(type);
                // A type can be registered and still have no make function; the two cases get
                // different messages.
                if (!info || !info->make) {
                    problem(here, info ? type + " cannot be made from data" : "unknown component type \"" + type + "\"");
                    continue;
                }
                for (const auto& [key, value] : c.items())
                    if (key != "type" && key != "enabled" && !info->dataSetters.count(key))
                        problem(here, type + " has no field \"" + key + "\" that data can set");
            }
        if (auto list = node.find("children"); list != node.end())
            for (const Json& child : *list) check(child, here);
        return errors_.empty();
    }

    // Makes `node` (or fills `into` with it) and its subtree.
    SceneObject& make(const Json& node, SceneObject* parent, SceneObject* into) {
        // Templates pass the root they were handed as `into`; it keeps its own name, and `parent`
        // is then unused.
        SceneObject& o = into ? *into : create(node["name"].get<std::string>(), parent);
        const std::string here = o.path();
        if (auto tag = node.find("tag"); tag != node.end()) o.tag = tag->get<std::string>();
        if (auto list = node.find("components"); list != node.end())
            for (const Json& c : *list) {
                Component& component = Registry::find(c["type"].get<std::string>())->make(o);
                made_.push_back({&component, &c, here});
            }
        if (auto list = node.find("children"); list != node.end())
            for (const Json& child : *list) make(child, &o, nullptr);
        if (auto active = node.find("active"); active != node.end() && !active->get<bool>()) inactive_.push_back(&o);
        return o;
    }

    void wire(const FieldSource& source) {
        for (const Made& m : made_)
            for (const auto& [key, value] : m.data->items()) {
                if (key == "type") continue;
                if (key == "enabled") {
                    // Needs no try: checkNode() has already refused a file where this is not a
                    // boolean.
                    m.component->setEnabled(value.get<bool>());
                    continue;
                }
                // Caught per field, so one bad value does not stop the remaining fields and
                // components from being wired.
                try {
                    Registry::setField(*m.component, key, value, source);
                } catch (const std::exception& e) {
                    problem(m.where, std::string(m.component->typeName()) + "." + key + ": " + e.what());
                }
            }
        // Hidden last: components are made and wired on active objects alike.
        for (SceneObject* o : inactive_) o->setActive(false);
    }

    void problem(const std::string& where, const std::string& what) {
        errors_.push_back("Screen " + file_.source() + ": " + where + ": " + what);
        Log::error(errors_.back());
    }
    std::vector<std::string>& errors() { return errors_; }

private:
    const ScreenFile& file_;
    std::vector<Made> made_;
    std::vector<SceneObject*> inactive_;
    std::vector<std::string> errors_;
};

}  // namespace

SceneObject* ScreenBuild::top(const std::string& name) const {
    for (const auto& o : objects)
        if (o && o->name == name) return o.get();
    return nullptr;
}

// The temporary shared_ptr from load() lives until the end of the full expression, which keeps the
// file alive for the whole build.
ScreenBuild ScreenBuilder::build(const std::string& path, SceneObject* parent) { return build(*ScreenFile::load(path), parent); }

ScreenBuild ScreenBuilder::build(const ScreenFile& file, SceneObject* parent) {
    ScreenBuild result;
    if (!file.ok()) {
        result.errors.push_back("Screen " + file.error());
        Log::error(result.errors.back() + "; nothing built");
        return result;
    }
    Build build(file);
    // The result is ignored on purpose of the loop: each node is checked even after a failure, so
    // one run reports the problems of the whole file.
    for (const Json& node : file.objects()) build.check(node, "");
    if (!build.errors().empty()) {
        Log::error("Screen " + file.source() + ": nothing built");
        result.errors = std::move(build.errors());
        return result;
    }
    // Must be opened before the first make() and stay open past wire(); it closes when the
    // function returns.
    BuildScope scope;
    for (const Json& node : file.objects()) {
        const bool atRoot = node.value("atRoot", false);
        result.objects.emplace_back(&build.make(node, atRoot ? nullptr : parent, nullptr));
    }
    build.wire(BuildSource(folderOf(file.source()), result.objects));
    result.errors = std::move(build.errors());
    return result;
}

Template ScreenBuilder::templateOf(const std::string& path, const std::string& name) {
    auto file = ScreenFile::load(path);
    const Json* node = file->top(name);
    // When the object is missing or the file is bad, node is null and the requested name, or the
    // path if none was given, names the template. The failure is then logged when the template is
    // used.
    std::string rootName = node ? (*node)["name"].get<std::string>() : (name.empty() ? path : name);
    // The lambda holds the shared file as well as node, because node points into that file's JSON.
    return {rootName, [file, node](SceneObject& root) {
                if (!file->ok()) {
                    Log::error("Screen " + file->error() + "; template left empty");
                    return;
                }
                // A new Build for each use, so components noted in one run are not wired again in
                // the next.
                Build build(*file);
                if (!node || !build.check(*node, "")) {
                    if (!node) Log::error("Screen " + file->source() + ": no object \"" + root.name + "\"; template left empty");
                    return;
                }
                // The root being filled is the only top here, so a relative path in the template's
                // data has to start with the root's name.
                const std::vector<Ref<SceneObject>> tops{Ref<SceneObject>(&root)};
                build.make(*node, nullptr, &root);
                build.wire(BuildSource(folderOf(file->source()), tops));
            }};
}

}  // namespace pk
