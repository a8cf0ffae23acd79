#pragma once
// Where the screens put things: the UI laid out as a window of a given size would show it,
// with no window, and the checks a player's eye makes (a label inside its panel, two panels
// apart).
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/UiLayout.h"

namespace pk {
inline std::ostream& operator<<(std::ostream& out, const ScreenRect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}
}  // namespace pk

class ScreenLayout {
public:
    explicit ScreenLayout(const pk::Engine& engine, pk::Vec2 screen = pk::Vec2(1920.0f, 1080.0f)) {
        layout_.compute(engine, screen, pk::SafeInsets{});
        engine_ = &engine;
    }
    // The box of the object at `path` as shown; fails the test when it is not shown.
    pk::ScreenRect rect(const std::string& path) const {
        const pk::SceneObject* o = engine_->findPath(path);
        const pk::UiNode* node = o ? layout_.find(o) : nullptr;
        EXPECT_TRUE(node) << path << " is not shown";
        return node ? node->rect : pk::ScreenRect{};
    }
    bool shown(const std::string& path) const {
        const pk::SceneObject* o = engine_->findPath(path);
        return o && layout_.find(o);
    }
    const pk::UiLayout& layout() const { return layout_; }
    // Every shown object under the one at `path` (not itself), in drawing order.
    std::vector<const pk::UiNode*> under(const std::string& path) const {
        std::vector<const pk::UiNode*> out;
        const pk::SceneObject* root = engine_->findPath(path);
        for (const pk::UiNode& node : layout_.nodes())
            for (const pk::SceneObject* o = node.object->parent(); root && o; o = o->parent())
                if (o == root) {
                    out.push_back(&node);
                    break;
                }
        return out;
    }

private:
    pk::UiLayout layout_;
    const pk::Engine* engine_ = nullptr;
};

inline bool inside(const pk::ScreenRect& inner, const pk::ScreenRect& outer) {
    constexpr float e = 0.5f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.w <= outer.x + outer.w + e &&
           inner.y + inner.h <= outer.y + outer.h + e;
}
inline bool overlap(const pk::ScreenRect& a, const pk::ScreenRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
