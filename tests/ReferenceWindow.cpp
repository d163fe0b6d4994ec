// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceWindow.h"

#include "ExpectedItems.h"
#include "PictureItem.h"
#include "Score.h"

namespace {

QImage plain(QImage image)
{
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QRect ReferenceWindow::geometry(Item item) const
{
    const QRect rect = expected(item).rect;
    return rect.isEmpty() ? form_.item(item)->geometry() : rect;
}

QImage ReferenceWindow::drawn(QRect rect) const
{
    return plain(form_.grab(rect.isNull() ? QRect(QPoint(0, 0), QSize(-1, -1)) : rect).toImage());
}

QRect ReferenceWindow::device(QRect rect) const
{
    return QRectF(QRectF(rect).topLeft() * ratio(), QSizeF(rect.size()) * ratio()).toRect();
}

QImage ReferenceWindow::part(const QImage &shot, QRect rect) const
{
    return shot.copy(device(rect));
}

bool ReferenceWindow::shows(const QImage &shot, Item item) const
{
    return part(shot, geometry(item)) == drawn(geometry(item));
}

QImage ReferenceWindow::picture(Item item) const
{
    return plain(qobject_cast<PictureItem *>(form_.item(item))->scaledPicture().toImage());
}

std::optional<QPoint> ReferenceWindow::findFly(const QImage &shot) const
{
    const QImage fly = picture(Item::FlyImage);
    const auto row
        = [](const QImage &image, int y) { return reinterpret_cast<const QRgb *>(image.constScanLine(y)); };
    for (int y = 0; y + fly.height() <= shot.height(); ++y) {
        for (int x = 0; x + fly.width() <= shot.width(); ++x) {
            bool same = true;
            for (int line = 0; line < fly.height() && same; ++line)
                same = std::equal(row(fly, line), row(fly, line) + fly.width(), row(shot, y + line) + x);
            if (same)
                return (QPointF(x, y) / ratio()).toPoint();
        }
    }
    return std::nullopt;
}

bool ReferenceWindow::splatAt(const QImage &shot, QPoint corner) const
{
    const QImage splat = picture(Item::SplatImage);
    const QPoint at = (QPointF(corner) * ratio()).toPoint();
    // Labels may draw their text over a splat, and the window's right edge
    // may cut it off: most of what is seen of it must match.
    const QRect seen = QRect(at, splat.size()) & shot.rect();
    int same = 0;
    for (int y = seen.top(); y <= seen.bottom(); ++y)
        for (int x = seen.left(); x <= seen.right(); ++x)
            same += shot.pixel(x, y) == splat.pixel(x - at.x(), y - at.y());
    return same > seen.width() * seen.height() * 8 / 10;
}

std::optional<int> ReferenceWindow::readScore(const QImage &shot, int high, int low)
{
    const QRect label = geometry(Item::DisplayLabel);
    const QImage seen = part(shot, label);
    std::optional<int> found;
    for (int value = high; value >= low && !found; --value) {
        Score score;
        score.set(static_cast<std::int16_t>(value));
        form_.setScoreCaption(score.text());
        if (drawn(label) == seen)
            found = value;
    }
    form_.setScoreCaption(form_.game().score().text());
    return found;
}
