#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace pk {

using Json = nlohmann::json;

// One screen file as read: the object trees a screen is made of, checked for shape (names,
// children, components with a type) but not yet against the registry. Files are read once per
// process and shared.
//
//   { "objects": [ { "name": "WinScreen", "active": false, "tag": "Untagged",
//                    "atRoot": false,            (top level only: a root of the scene instead
//                                                 of a child of the object built under)
//                    "components": [ {"type": "GameWin", "LevelNUm": "WinScreen/Panel/LevelNum"},
//                                    {"type": "Animator", "enabled": false, "controller": {...}} ],
//                    "children": [ ... ] } ] }
//
// A component entry holds its registered type, optionally "enabled", and field values by
// field name. Object paths in values start at one of the file's top-level objects, or with "/"
// at a root of the scene.
class ScreenFile {
public:
    static constexpr int kMaxDepth = 32;
    static constexpr std::size_t kMaxObjects = 20000;

    // Never throws: an unusable text gives a file whose error() says where and what.
    static std::shared_ptr<const ScreenFile> parse(const std::string& text, const std::string& source);
    // Reads the file at `path` (cached by path).
    static std::shared_ptr<const ScreenFile> load(const std::string& path);

    const std::string& source() const { return source_; }
    bool ok() const { return error_.empty(); }
    // "<source>: <where>: <what>", or "" when usable.
    const std::string& error() const { return error_; }
    // The top-level objects (an array; empty when the file is unusable).
    const Json& objects() const { return objects_; }
    // The top-level object named `name` (the first when `name` is empty), or null.
    const Json* top(const std::string& name) const;

private:
    std::string source_;
    std::string error_;
    Json objects_ = Json::array();
};

}  // namespace pk
