// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into a start-up bench build beside an unchanged main(): as soon as
// the application object exists, it watches for the first paint of a window
// and ends the event loop right after it.

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

class FirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow() && !seen_) {
            seen_ = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool seen_ = false;
};

void watchFirstPaint()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new FirstPaint(application));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchFirstPaint)
