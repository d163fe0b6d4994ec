// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GameWindow.h"
#include "Level.h"
#include "Place.h"
#include "RandomSource.h"
#include "Score.h"

// The rules of play. Each public function handles one event of the window,
// as a fixed sequence of steps; the phase of play is never stored, it is
// whatever the window shows and whether its timer runs.
class ThokGame {
public:
    static constexpr std::int16_t startScore = 50;
    static constexpr int jumpCost = 2;
    static constexpr int missCost = 10;
    static constexpr int hitReward = 50;
    // The fly's top-left corner lands in [0, span) on each axis, in twips.
    static constexpr float flyLeftSpan = 7300.0f;
    static constexpr float flyTopSpan = 5800.0f;
    static constexpr const char *overflowMessage
        = "Overflow: the score has gone past the range it can hold, -32768 to 32767. The game ends.";

    ThokGame(GameWindow &window, RandomSource &random);

    void load();
    void miss();
    void chooseLevel(Level level);
    void start();
    void tick();
    void hit();
    void restart();

    const Score &score() const { return score_; }

private:
    // False when the change overflowed; the handler must then stop.
    [[nodiscard]] bool changeScore(int delta);
    void refreshScore();
    Place randomPlace();

    GameWindow &window_;
    RandomSource &random_;
    Score score_;
};
