// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

// A button that takes a press anywhere in its rectangle. Qt's own buttons
// take presses only on their bevel, or on a radio button's mark and text, and
// let the rest through to the window, where it would count as a miss.
template <class Button> class WholeButton : public Button {
public:
    using Button::Button;

protected:
    bool hitButton(const QPoint &pos) const override { return this->rect().contains(pos); }
};
