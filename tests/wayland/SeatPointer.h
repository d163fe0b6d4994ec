// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QProcess>
#include <QSize>

// The compositor seat's one pointer, worked through thok-virtual-pointer,
// which lives as long as this object. Points are in the output layout's
// logical pixels.
class SeatPointer {
public:
    explicit SeatPointer(QSize layout);
    ~SeatPointer();

    bool ready() const { return ready_; }
    void click(QPoint point, int count = 1);
    // Out of the way, in the layout's last pixel: the compositor draws the
    // pointer into its screenshots.
    void park();

private:
    bool step(const QString &line);

    QSize layout_;
    QProcess process_;
    bool ready_ = false;
};
