// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Desktop.h"
#include "SeatPointer.h"

#include <QJsonObject>

#include <optional>

// The Wayland driver: the game native on the compositor the test runs on
// (sway, as its user, in a Wayland session with no X display), clicked with
// the seat's pointer, typed to with wtype, closed and read through the
// compositor's IPC and off its screenshots.
class WaylandDesktop : public Desktop {
public:
    WaylandDesktop();

    QString name() const override { return QStringLiteral("wayland"); }
    bool ready() const override { return pointer_ && pointer_->ready(); }
    Sight<qreal> scale() const override { return scale_; }
    std::unique_ptr<PlayedGame> start(const QStringList &arguments) override;

    static QString run(const QString &program, const QStringList &arguments);
    static QJsonObject tree();
    // A window's client area in the layout's logical pixels.
    static QRect rect(const QJsonObject &node);

private:
    std::optional<SeatPointer> pointer_;
    qreal scale_ = 0;
};
