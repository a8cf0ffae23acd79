#pragma once
#include <limits>

// A coin balance after gaining (or, negative, spending) `amount`, held at the ends of int
// instead of wrapping. A balance already out of the usual range is used as it is.
constexpr int coinsPlus(int balance, int amount) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    if (amount > 0 && balance > kMax - amount) return kMax;
    if (amount < 0 && balance < kMin - amount) return kMin;
    return balance + amount;
}
