#pragma once

// What one star asks of a park: both offsets from the bay's centre within `cm`, the heading
// within `deg`, and at most `touches` contacts on the way (negative: any number).
struct StarRule {
    float cm = 100.0f;
    float deg = 15.0f;
    int touches = -1;

    bool allowsAnyTouch() const { return touches < 0; }
};
