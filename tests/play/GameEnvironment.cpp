// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameEnvironment.h"

QProcessEnvironment gameEnvironment(const QString &home, const QString &runtime)
{
    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    // A locale, as every desktop session sets one: without it Qt 6.8 and
    // later print a warning of four lines at start-up.
    environment.insert("LANG", "C.UTF-8");
    environment.insert("HOME", home);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    for (const char *sanitizer : { "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS" })
        if (qEnvironmentVariableIsSet(sanitizer))
            environment.insert(sanitizer, qEnvironmentVariable(sanitizer));
    // The leak checker's note of the suppressions it used is no line of the
    // game's.
    if (environment.contains("LSAN_OPTIONS"))
        environment.insert("LSAN_OPTIONS", environment.value("LSAN_OPTIONS") + ":print_suppressions=0");
    return environment;
}
