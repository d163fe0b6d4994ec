// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the desktop knows the game's window as the game: the name of its
// desktop entry (the Wayland app_id) and the fly as the window's icon.
class DesktopIdentity {
public:
    // Before the window is created, once the application object exists.
    static void apply();
};
