// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GameWindow.h"
#include "RandomSource.h"

#include <QMap>
#include <QQueue>
#include <QStringList>

// A window that writes down, in order, every operation the game asks of it,
// and keeps what is shown, the pictures' places, the caption and the timer,
// so that a test can read the phase of play off it as a player would.
class RecordingWindow final : public GameWindow {
public:
    // Shown as the window opens, before any input.
    RecordingWindow();

    void setShown(Item item, bool shown) override;
    void movePicture(Item picture, Place place) override;
    Place picturePlace(Item picture) const override;
    void setScoreCaption(std::string_view text) override;
    void setTimerInterval(int milliseconds) override;
    void setTimerRunning(bool running) override;
    void reportError(std::string_view message) override;

    QStringList operations;
    QMap<Item, bool> shown;
    QMap<Item, Place> places;
    QString caption;
    int interval = 1000;
    bool timerRunning = false;
    int errors = 0;
};

// Hands out the draws a test scripts, in order; 0.5 once the script runs out.
// With a log, it writes its seeding and each draw there too.
class ScriptedRandom final : public RandomSource {
public:
    void seedFromClock() override;
    float draw() override;

    QQueue<float> draws;
    QStringList *log = nullptr;
};
