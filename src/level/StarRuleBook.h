#pragma once
#include <functional>
#include <vector>

#include "level/StarRule.h"

// The stars each level can earn, for the screens outside the level that describe them (the
// loading panel). The scene list tells it where the rules come from; each level's rules are
// read once and kept.
class StarRuleBook {
public:
    using Source = std::function<std::vector<StarRule>(int buildIndex)>;

    static void setSource(Source source);
    // The level's three rules, or none where the level earns no stars (the city, a scene
    // without a file, or no source set).
    static const std::vector<StarRule>& rulesFor(int buildIndex);
    // What a level whose file names no stars earns them for.
    static const std::vector<StarRule>& defaults();
};
