// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTest>

// Arguments that Qt acts on when a program hands it its command line, and
// junk. The game hands Qt none of them, so none may change anything. The
// offscreen suite sees whether the game runs and what it prints; the
// play-through on each desktop also sees its title, its place on the screen,
// its look and what it writes.
inline void addCommandLineRows()
{
    QTest::addColumn<QStringList>("arguments");
    // No platform to draw on: the game would not start.
    QTest::newRow("-platform") << QStringList { "-platform", "nonexistent" };
    // A warning on the output: the offscreen suite.
    QTest::newRow("-style unknown") << QStringList { "-style", "x" };
    // Another look of the buttons, or the window drawn right to left: the play-through.
    QTest::newRow("-style Windows") << QStringList { "-style", "Windows" };
    QTest::newRow("-reverse") << QStringList { "-reverse" };
    // Another caption: the play-through.
    QTest::newRow("-qwindowtitle") << QStringList { "-qwindowtitle", "x" };
    // The window at the screen's top-left corner, not where the desktop puts it: the play-through.
    QTest::newRow("-qwindowgeometry") << QStringList { "-qwindowgeometry", "1x1+0+0" };
    QTest::newRow("-geometry") << QStringList { "-geometry", "100x100+0+0" };
    // What these would change, no suite can see: Qt restores a session
    // only for a session manager, and none runs here; it has no --help of
    // its own, and junk means nothing to it. These rows show only that the
    // game starts, runs and looks as it does without them.
    QTest::newRow("-session") << QStringList { "-session", "x" };
    QTest::newRow("--help") << QStringList { "--help" };
    QTest::newRow("junk") << QStringList { QString::fromLatin1("\x01\x7f\xfe\xff-"), "", "%s%n", "--", "-" };
}
