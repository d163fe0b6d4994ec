// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ThokForm.h"
#include "WindowRig.h"

#include <QImage>

#include <optional>

// The window as this process draws it, to hold screenshots against. The
// screenshots are in device pixels; points and rectangles handed in and out
// are in the window's logical pixels.
class ReferenceWindow {
public:
    ThokForm &form() { return form_; }
    // Where an item lies, as the suites expect it; the title, which sizes
    // itself to its text, where this process draws it.
    QRect geometry(Item item) const;

    // The whole window, or a part of it, in device pixels.
    QImage drawn(QRect rect = {}) const;
    // A rectangle of the window in the screenshot's device pixels.
    QRect device(QRect rect) const;
    QImage part(const QImage &shot, QRect rect) const;
    bool shows(const QImage &shot, Item item) const;
    // Where the fly is shown whole, if it is.
    std::optional<QPoint> findFly(const QImage &shot) const;
    bool splatAt(const QImage &shot, QPoint corner) const;
    // The score the label shows, tried against what it draws for each value
    // from high down to low.
    std::optional<int> readScore(const QImage &shot, int high, int low);

    // Device pixels a pixel.
    qreal ratio() const { return form_.devicePixelRatioF(); }

private:
    QImage picture(Item item) const;

    bool faceLoaded_ = WindowRig::loadScoreFace();
    // Grabbing a picture of the window changes nothing in it.
    mutable ThokForm form_;
};
