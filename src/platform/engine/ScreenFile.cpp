/*
 * Reads screen files into validated JSON and keeps the results for later callers. load() reads the
 * text of a path and hands it to parse(), which checks each object with checkNode(). A rejected
 * file comes back as a ScreenFile with its error set and no objects, so callers test ok() instead
 * of catching. ScreenBuilder relies on these checks: it reads names, types and flags without
 * testing their JSON types again.
 */
#include "platform/engine/ScreenFile.h"

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace pk {

namespace {

// Distinct from Json::exception, so parse() can word a wrong shape differently from a JSON error.
struct BadShape : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw BadShape(where + ": " + what); }

// `count` is shared by the whole walk, so kMaxObjects limits the file, while `depth` follows one
// branch: top-level objects are at 1, their children at 2. Both limits are tested before going
// deeper, which bounds the recursion.
void checkNode(const Json& node, const std::string& where, int depth, bool top, std::size_t& count) {
    if (depth > ScreenFile::kMaxDepth) fail(where, "objects nested deeper than " + std::to_string(ScreenFile::kMaxDepth));
    if (++count > ScreenFile::kMaxObjects) fail(where, "more than " + std::to_string(ScreenFile::kMaxObjects) + " objects");
    if (!node.is_object()) fail(where, "expected an object");
    auto name = node.find("name");
    if (name == node.end() || !name->is_string() || name->get<std::string>().empty())
        fail(where, "needs a \"name\" that is a non-empty string");
    const std::string n = name->get<std::string>();
    // Paths split at "/", so an object named "A/B" could not be reached: find() would look for "B"
    // under "A".
    if (n.find('/') != std::string::npos) fail(where, "the name \"" + n + "\" holds a \"/\"");
    const std::string here = where + "(" + n + ")";
    for (const auto& [key, value] : node.items()) {
        if (key == "name") continue;
        // Below the top level "atRoot" matches no branch and ends as an unknown key.
        if (key == "active" || (top && key == "atRoot")) {
            if (!value.is_boolean()) fail(here + "." + key, "expected true or false");
        } else if (key == "tag") {
            if (!value.is_string()) fail(here + ".tag", "expected a string");
        } else if (key == "components") {
            if (!value.is_array()) fail(here + ".components", "expected an array");
            for (std::size_t i = 0; i < value.size(); ++i) {
                const std::string at = here + ".components[" + std::to_string(i) + "]";
                const Json& c = value[i];
                if (!c.is_object()) fail(at, "expected an object");
                auto type = c.find("type");
                if (type == c.end() || !type->is_string() || type->get<std::string>().empty())
                    fail(at, "needs a \"type\" that is a non-empty string");
                // The other keys are fields of the component; Build::check() compares them with
                // the registry later.
                auto enabled = c.find("enabled");
                if (enabled != c.end() && !enabled->is_boolean()) fail(at + ".enabled", "expected true or false");
            }
        } else if (key == "children") {
            if (!value.is_array()) fail(here + ".children", "expected an array");
            for (std::size_t i = 0; i < value.size(); ++i)
                checkNode(value[i], here + ".children[" + std::to_string(i) + "]", depth + 1, false, count);
        } else {
            fail(here, "unknown key \"" + key + "\"");
        }
    }
}

}  // namespace

std::shared_ptr<const ScreenFile> ScreenFile::parse(const std::string& text, const std::string& source) {
    auto file = std::make_shared<ScreenFile>();
    file->source_ = source;
    try {
        Json root = Json::parse(text);
        if (!root.is_object()) fail("file", "expected an object");
        auto objects = root.find("objects");
        if (objects == root.end() || !objects->is_array() || objects->empty())
            fail("file", "needs \"objects\", an array of at least one object");
        for (const auto& [key, value] : root.items())
            if (key != "objects") fail("file", "unknown key \"" + key + "\"");
        std::size_t count = 0;
        std::set<std::string> names;
        for (std::size_t i = 0; i < objects->size(); ++i) {
            checkNode((*objects)[i], "objects[" + std::to_string(i) + "]", 1, true, count);
            // Lookups by top-level name take the first match, so a second object of the same name
            // would be unreachable.
            if (!names.insert((*objects)[i]["name"].get<std::string>()).second)
                fail("objects[" + std::to_string(i) + "]", "a second top-level object named \"" +
                                                             (*objects)[i]["name"].get<std::string>() + "\"");
        }
        file->objects_ = std::move(*objects);
    } catch (const Json::exception& e) {
        // Json::exception is itself a std::exception, so this handler has to come first.
        file->error_ = source + ": not valid JSON (" + e.what() + ")";
    } catch (const std::exception& e) {
        file->error_ = source + ": " + e.what();
    }
    // Leaves a rejected file with nothing to iterate, and top() then returns null.
    if (!file->error_.empty()) file->objects_ = Json::array();
    return file;
}

// Entries are not removed or refreshed: a file changed on disk keeps its first result while the
// program runs, and a failed read is remembered too.
std::shared_ptr<const ScreenFile> ScreenFile::load(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const ScreenFile>> cache;
    {
        std::lock_guard lock(mutex);
        if (auto it = cache.find(path); it != cache.end()) return it->second;
    }
    std::shared_ptr<const ScreenFile> file;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        auto missing = std::make_shared<ScreenFile>();
        missing->source_ = path;
        missing->error_ = path + ": cannot be read";
        file = std::move(missing);
    } else {
        std::ostringstream content;
        content << in.rdbuf();
        file = parse(content.str(), path);
    }
    std::lock_guard lock(mutex);
    // The lock was released during the read, so two threads may both parse the same path.
    // emplace() keeps the entry that got in first, and both callers return that one.
    return cache.emplace(path, std::move(file)).first->second;
}

// The pointer leads into objects_ and is valid only while this ScreenFile lives, so callers that
// keep it must keep the file too.
const Json* ScreenFile::top(const std::string& name) const {
    for (const Json& node : objects_)
        if (name.empty() || node["name"] == name) return &node;
    return nullptr;
}

}  // namespace pk
