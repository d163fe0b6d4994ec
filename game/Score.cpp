// SPDX-License-Identifier: GPL-3.0-or-later
#include "Score.h"

bool Score::change(int delta)
{
    const long long sum = static_cast<long long>(value_) + delta;
    if (sum < minimum || sum > maximum)
        return false;
    value_ = static_cast<std::int16_t>(sum);
    return true;
}

std::string Score::text() const
{
    // std::to_string ignores the locale: no grouping, no other digits.
    const std::string digits = std::to_string(value_);
    return value_ < 0 ? digits : " " + digits;
}
