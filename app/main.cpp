// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopIdentity.h"
#include "DisplayConnection.h"
#include "ThokForm.h"

#include <QApplication>
#include <QPixmapCache>

// The game takes no command line: Qt is handed only a program name, so no
// argument (not even one that Qt itself would act on) changes anything. The
// parameters are there for Qt's Windows entry point, which calls main so.
int main(int, char **)
{
    static char programName[] = "thok-the-fly";
    static char *arguments[] = { programName, nullptr };
    int argumentCount = 1;
    // On X11 each jump repaints two small rectangles. Sent through shared
    // memory, every repaint would wake the game twice more for the X server's
    // completion event; sent plainly over the socket it costs no wakeup.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // On Wayland, Qt would start a timer with every frame it sends, to take
    // the window for hidden when the compositor's "frame shown" answer is
    // late, and that timer woke the game once more each jump. A hidden
    // window of this game needs no such care: its repaints simply wait for
    // the answer.
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT"))
        qputenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", "0");
    if (DisplayConnection::reportMissing())
        return 1;
    DisplayConnection::endCleanlyWhenLost();
    QApplication application(argumentCount, arguments);
    DesktopIdentity::apply();
    // The style keeps the look of its buttons in Qt's pixmap cache, whose
    // housekeeping timer would wake the waiting game every 30 seconds. The
    // window is drawn seldom enough to do without it.
    QPixmapCache::setCacheLimit(0);

    ThokForm form;
    QObject::connect(&form, &ThokForm::ended, &QCoreApplication::exit);
    form.show();
    return DisplayConnection::leave(QApplication::exec());
}
