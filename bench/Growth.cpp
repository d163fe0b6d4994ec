// SPDX-License-Identifier: GPL-3.0-or-later
// Memory and time per event after many driven events, on the real window
// offscreen, against a bare label doing the same amount of work.
//     thok-bench-growth game|baseline EVENTS
// Prints: events, resident kB after the first 100 events, resident kB at the
// end, ns per event over the first 1000 and over the last 1000.

#include "ThokForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const bool game = QByteArray(argv[1]) == "game";
    const long events = QByteArray(argv[2]).toLong();
    QApplication application(argc, argv);

    ThokForm form;
    QWidget bare;
    QLabel label(&bare);
    label.setFixedSize(120, 40);
    QWidget *shown = game ? static_cast<QWidget *>(&form) : &bare;
    shown->show();
    QCoreApplication::processEvents();
    ThokGame &rules = form.game();
    if (game) {
        rules.chooseLevel(Level::Easy);
        rules.start();
        form.timer()->stop();  // the bench drives the ticks itself
    }

    // One round of eleven events leaves the score where it was: five jumps,
    // four misses, a hit and a restart.
    const auto drive = [&](long i) {
        const long step = i % 11;
        if (!game) {
            label.setText(QString::number(i));
            label.move(static_cast<int>(i % 300), 0);
        } else if (step < 5) {
            rules.tick();
        } else if (step < 9) {
            rules.miss();
        } else if (step == 9) {
            rules.hit();
        } else {
            rules.restart();
            form.timer()->stop();
        }
        QCoreApplication::processEvents();
    };

    long early = 0;
    qint64 firstBatch = 0;
    qint64 lastBatch = 0;
    QElapsedTimer clock;
    clock.start();
    for (long i = 0; i < events; ++i) {
        if (i == 1000)
            firstBatch = clock.nsecsElapsed();
        if (i == events - 1000)
            clock.restart();
        drive(i);
        if (i == 99)
            early = residentKb();
    }
    lastBatch = clock.nsecsElapsed();
    std::printf("%ld %ld %ld %lld %lld\n", events, early, residentKb(),
        static_cast<long long>(firstBatch / 1000), static_cast<long long>(lastBatch / 1000));
    return 0;
}
