// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game's link to the desktop's display server, as far as it must look
// after it itself: Qt aborts a program that cannot open a display, and a
// write to a display server that has gone away would kill it silently.
class DisplayConnection {
public:
    // When the platform Qt is about to choose cannot open a display, prints
    // one line that says what is missing and returns true. Platforms that
    // need no display server (offscreen, for one) always pass. On a Wayland
    // compositor that draws the windows' title bars, it leaves them to it.
    static bool reportMissing();
    // Lets a lost display end the game the platform's own way, with its line
    // and status 1, rather than by SIGPIPE.
    static void endCleanlyWhenLost();
    // Ends the program with this status once the event loop is over. On
    // Wayland it ends at once, without Qt's teardown: Qt 6.4's Wayland
    // platform can hang for good while it closes its connection (its event
    // thread waits for a read that the main thread never finishes), leaving
    // a process without a window. The window goes with the connection.
    static int leave(int status);
};
