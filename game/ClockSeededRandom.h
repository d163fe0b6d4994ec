// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RandomSource.h"

#include <cstdint>
#include <random>

class ClockSeededRandom final : public RandomSource {
public:
    void seedFromClock() override;
    float draw() override;

    // A fixed seed, so that a run can be repeated.
    void seed(std::uint64_t value);
    // The draw made from one raw 32-bit output of the engine.
    static float fromBits(std::uint32_t bits);

private:
    std::mt19937 engine_;
};
