// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The player's score: a signed 16-bit value whose every change is checked.
class Score {
public:
    static constexpr int minimum = INT16_MIN;
    static constexpr int maximum = INT16_MAX;

    std::int16_t value() const { return value_; }
    void set(std::int16_t value) { value_ = value; }

    // Stores the exact sum when it fits; otherwise stores nothing and says so.
    [[nodiscard]] bool change(int delta);

    // Decimal digits after one blank, or after a minus sign when negative.
    std::string text() const;

private:
    std::int16_t value_ = 0;
};
