// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>

// What the real game starts with in a test on Linux, and nothing of the
// test's own session: the PATH, a locale, the home and runtime folders
// given, no session bus, and the sanitizers' settings of the test. Each
// test adds its display and whatever else it is about.
QProcessEnvironment gameEnvironment(const QString &home, const QString &runtime);
