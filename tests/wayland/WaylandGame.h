// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

class SeatPointer;

// The real game, started as its own process on the compositor the test runs
// on, as the compositor's user, in a Wayland session with no X display, with
// a home, XDG folders and a working folder of its own that start empty.
class WaylandGame {
public:
    explicit WaylandGame(SeatPointer &pointer);
    ~WaylandGame();

    bool started() const { return view_ >= 0; }
    // The compositor's node of the game's window, as it stands.
    QJsonObject node() const;
    // Every window of the game the compositor shows, the game's own first.
    QList<QJsonObject> views() const;
    // The client area in the layout's logical pixels.
    QRect area() const;
    // The client area in device pixels.
    QImage screenshot() const;
    void click(QPoint point, int count = 1) const;
    void key(const QString &name) const;
    // Asks the compositor to close the window, as its close key does.
    void close() const;
    // Waits for the game to end; its exit status, or -1 if it did not end.
    int waitForExit(int milliseconds = 5000);
    // What the game wrote to its standard output and error.
    QByteArray said();
    QStringList leftBehind() const;

    static QString run(const QString &program, const QStringList &arguments);
    static QJsonObject tree();
    static QRect rect(const QJsonObject &node);
    // Whether the compositor draws one window over the other.
    static bool stackedAbove(const QJsonObject &upper, const QJsonObject &lower);

private:
    SeatPointer &pointer_;
    QTemporaryDir root_;
    QProcess process_;
    qint64 view_ = -1;
    QByteArray said_;
};
