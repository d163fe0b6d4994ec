// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the game meets each platform's ways: the settings it gives Qt on
// X11, on Wayland and on Windows, each for a reason of its own. The game
// itself, and its window, are the same on every platform.
class Platform {
public:
    // Before the application object: what Qt reads as it starts.
    static void prepare();
    // Once Qt has chosen its platform, before the window is made.
    static void adapt();
    // Ends the program with this status once the event loop is over.
    static int leave(int status);
};
