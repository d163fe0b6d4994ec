// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GameWindow.h"

// The game's window as a web page: each request goes to the page's script,
// which shows, hides and moves the page's elements and runs the timer.
class PageWindow final : public GameWindow {
public:
    void setShown(Item item, bool shown) override;
    void movePicture(Item picture, Place place) override;
    Place picturePlace(Item picture) const override;
    void setScoreCaption(std::string_view text) override;
    void setTimerInterval(int milliseconds) override;
    void setTimerRunning(bool running) override;
    void reportError(std::string_view message) override;
};
