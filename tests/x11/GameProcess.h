// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

// The real game, started as its own process on the X server the test runs
// on, with a home, XDG folders and a working folder of its own that start
// empty, so that the test can tell whether it wrote anything.
class GameProcess {
public:
    explicit GameProcess(const QStringList &arguments = {});
    ~GameProcess();

    bool started() const { return !window_.isEmpty(); }
    QString window() const { return window_; }
    // The client area on the screen.
    QRect area() const;
    QImage screenshot() const;
    // Clicks at a point of the client area with real X input events.
    void click(QPoint point, int button = 1) const;
    void clicks(QPoint point, int count) const;
    // Waits for the game to end; its exit status, or -1 if it did not end.
    int waitForExit(int milliseconds = 5000);
    // The files and folders the game left in its own folders.
    QStringList leftBehind() const;
    QString title() const;

    static QString run(const QString &program, const QStringList &arguments);

private:
    QTemporaryDir root_;
    QProcess process_;
    QString window_;
};
