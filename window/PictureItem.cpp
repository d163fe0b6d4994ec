// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureItem.h"

#include <QMouseEvent>
#include <QPainter>

PictureItem::PictureItem(const QString &name, const QString &resource, QWidget *parent)
    : QWidget(parent)
    , resource_(resource)
{
    setAccessibleName(name);
    // Every pixel is drawn, white included: nothing beneath shows through.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QImage &PictureItem::picture() const
{
    if (picture_.isNull())
        picture_.load(resource_);
    return picture_;
}

QPixmap PictureItem::scaledPicture() const
{
    const qreal ratio = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * ratio).toSize();
    if (scaled_.size() != target || scaled_.devicePixelRatio() != ratio) {
        // Smooth scaling averages the thin antennae into grey rather than
        // dropping them.
        scaled_
            = QPixmap::fromImage(picture().scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        scaled_.setDevicePixelRatio(ratio);
    }
    return scaled_;
}

void PictureItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, scaledPicture());
}

void PictureItem::mousePressEvent(QMouseEvent *event)
{
    // A press on a picture is the picture's, never the window's.
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

void PictureItem::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
