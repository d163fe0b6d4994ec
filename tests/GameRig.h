// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Phase.h"
#include "RecordingWindow.h"
#include "ThokGame.h"

#include <QList>
#include <QMetaType>

// The game wired to a recording window and scripted draws.
struct GameRig {
    enum class Event { Load, Miss, Easy, Normal, Difficult, Start, Tick, Hit, Restart };

    GameRig();
    void run(Event event);
    void run(const QList<Event> &events);
    // Loads, starts at the easy level and brings the score to the target
    // by hits, misses and jumps; afterwards play is on. Returns false if
    // the target cannot be reached that way.
    bool playTo(int target);
    // Choosing, Playing or AfterHit, read from what is shown and the timer
    // alone; Inconsistent when they fit no phase.
    Phase phase() const;

    RecordingWindow window;
    ScriptedRandom random;
    ThokGame game { window, random };
};

Q_DECLARE_METATYPE(GameRig::Event)
