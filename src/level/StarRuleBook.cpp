/*
 * Looks up a level's star rules through a source function set from outside and keeps each answer,
 * an empty one included, until the source is replaced.
 */
#include "level/StarRuleBook.h"

#include <map>

namespace {

StarRuleBook::Source& source() {
    static StarRuleBook::Source s;
    return s;
}

std::map<int, std::vector<StarRule>>& cache() {
    static std::map<int, std::vector<StarRule>> c;
    return c;
}

}  // namespace

void StarRuleBook::setSource(Source s) {
    source() = std::move(s);
    // Drops answers of the previous source, which also ends the life of references rulesFor
    // returned before.
    cache().clear();
}

const std::vector<StarRule>& StarRuleBook::rulesFor(int buildIndex) {
    auto it = cache().find(buildIndex);
    if (it == cache().end()) it = cache().emplace(buildIndex, source() ? source()(buildIndex) : std::vector<StarRule>{}).first;
    return it->second;
}

const std::vector<StarRule>& StarRuleBook::defaults() {
    static const std::vector<StarRule> rules{{150.0f, 15.0f, -1}, {55.0f, 7.0f, 1}, {25.0f, 4.0f, 0}};
    return rules;
}
