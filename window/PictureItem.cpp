#include "PictureItem.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A screen reader should hear a picture, and the game's window as a window,
// not as bare panels.
QAccessibleInterface *accessibleRole(const QString &className, QObject *object)
{
    if (!object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Qt's accessibility cache takes ownership of the interface.
    if (className == QLatin1String("PictureItem"))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (className == QLatin1String("ThokForm"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

}  // namespace

PictureItem::PictureItem(const QString &name, const QString &resource, QWidget *parent)
    : QWidget(parent)
    , resource_(resource)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleRole);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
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
