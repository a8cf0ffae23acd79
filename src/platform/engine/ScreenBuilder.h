#pragma once
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/ScreenFile.h"
#include "platform/engine/Template.h"

namespace pk {

class SceneObject;

// What a screen build made, and what went wrong on the way.
struct ScreenBuild {
    std::vector<Ref<SceneObject>> objects;  // the file's top-level objects, in file order
    std::vector<std::string> errors;        // each also logged
    // The top-level object named `name`, or null.
    SceneObject* top(const std::string& name) const;
};

// Builds screens from screen files through the registry: objects by name, components made by
// type name, fields set by name once the whole tree exists (so references by path reach any
// object of the file), all inside one build, so creation steps run after the wiring.
//
// A file that cannot be used (unreadable, malformed, an unknown component type or field)
// builds nothing. A value that does not fit its field leaves the field as it was and the
// rest is built. Every problem is logged as "Screen <file>: <where>: <what>".
class ScreenBuilder {
public:
    // Every top-level object of the file: under `parent` (nullptr: roots of the active
    // scene), or as a scene root when marked "atRoot".
    static ScreenBuild build(const std::string& path, SceneObject* parent = nullptr);
    static ScreenBuild build(const ScreenFile& file, SceneObject* parent = nullptr);

    // A template that builds the top-level object `name` of the file (the first when empty).
    // Template names in a file's values ("LevelLoading", "Offers#UnlockCar2") name files of
    // the same folder this way.
    static Template templateOf(const std::string& path, const std::string& name = "");
};

}  // namespace pk
