// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

enum class Level { Easy, Normal, Difficult };

// Milliseconds between two jumps of the fly.
constexpr int jumpInterval(Level level)
{
    switch (level) {
    case Level::Easy:
        return 800;
    case Level::Normal:
        return 700;
    case Level::Difficult:
        return 600;
    }
    return 800;
}
