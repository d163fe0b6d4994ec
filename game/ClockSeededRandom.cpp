// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClockSeededRandom.h"

#include <chrono>

void ClockSeededRandom::seedFromClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    seed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void ClockSeededRandom::seed(std::uint64_t value)
{
    std::seed_seq sequence { static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32) };
    engine_.seed(sequence);
}

float ClockSeededRandom::draw()
{
    return fromBits(static_cast<std::uint32_t>(engine_()));
}

float ClockSeededRandom::fromBits(std::uint32_t bits)
{
    // The top 24 bits fit a float's mantissa exactly, so the largest draw is
    // 1 - 2^-24. std::uniform_real_distribution<float> may round up to 1.
    constexpr float step = 1.0f / 16777216.0f;
    return static_cast<float>(bits >> 8) * step;
}
