#pragma once
#include <vector>

namespace pk {

// A clip's sound: mono samples in -1..1 at `rate` samples a second.
struct SampleBuffer {
    std::vector<float> samples;
    int rate = 48000;
    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
};

}  // namespace pk
