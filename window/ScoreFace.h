// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The score's narrow face, a file of its own that comes with the game, under
// the face's own licence (window/faces). Not every system has the face
// (Windows never, newer Linux systems not by default), and a wider one cuts
// off the last digit of a long score. Loaded once, before the window is made.
class ScoreFace {
public:
    // Where the game finds it: the place installing puts it, relative to the
    // executable, which the build folder repeats for the game it builds.
    static QString file();
    // Adds the face in this file to the application's faces. Where it cannot,
    // says so in one line on stderr and returns false: the score is then drawn
    // in what the system offers in its place.
    static bool load(const QString &path = file());
};
