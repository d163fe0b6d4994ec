// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ThokForm.h"

#include <QPoint>
#include <QTest>
#include <QWindow>

#include <memory>

Q_DECLARE_METATYPE(Item)

// The real window, shown on the offscreen platform, with a few helpers to
// click it as the player would.
struct WindowRig {
    // The score's face, loaded once before the first window, as the game
    // does at start-up.
    static bool loadScoreFace();

    WindowRig()
    {
        form->show();
        ready = QTest::qWaitForWindowExposed(form.get());
    }

    // Through the window system, so the click finds its item as a real one does.
    void click(QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(form->windowHandle(), button, Qt::NoModifier, point);
    }
    void click(Item item) { click(form->item(item)->geometry().center()); }
    int score() const { return form->game().score().value(); }
    QString caption() const;
    // Moves a picture to a place given in pixels.
    void place(Item picture, QPoint corner)
    {
        form->movePicture(picture, Place { corner.x() * 15.0f, corner.y() * 15.0f });
    }
    bool shown(Item item) const { return form->item(item)->isVisible(); }

    bool faceLoaded = loadScoreFace();
    std::unique_ptr<ThokForm> form = std::make_unique<ThokForm>();
    bool ready = false;
};
