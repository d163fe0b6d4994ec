// SPDX-License-Identifier: GPL-3.0-or-later
// The floor: the smallest Qt Widgets program, one window with one label,
// started the way the game starts.
//     thok-baseline            shows the window
//     thok-baseline MS         also moves the label every MS milliseconds,
//                              on a precise timer, as the game moves its fly

#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char **argv)
{
    const int interval = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    static char programName[] = "thok-baseline";
    static char *arguments[] = { programName, nullptr };
    int argumentCount = 1;
    QApplication application(argumentCount, arguments);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.setFixedSize(521, 439);
    QLabel label(QStringLiteral("Thok the Fly Game"), &window);
    label.move(69, 0);
    window.show();

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    int step = 0;
    QObject::connect(&timer, &QTimer::timeout, &label, [&] { label.move(69 + (++step % 50), 0); });
    if (interval > 0)
        timer.start(interval);
    return QApplication::exec();
}
