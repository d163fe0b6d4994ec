// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the fly's places come from. The game seeds it once, at load.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    virtual void seedFromClock() = 0;
    // Uniform in [0, 1); never 1.
    virtual float draw() = 0;

protected:
    RandomSource() = default;
    RandomSource(const RandomSource &) = default;
    RandomSource &operator=(const RandomSource &) = default;
};
