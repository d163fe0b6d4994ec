// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayConnection.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Longer than any display takes to answer a new client, well under the ten
// seconds a player waits before giving up on a program that shows nothing.
constexpr std::chrono::seconds answerTime { 8 };

struct HeldMessage {
    QtMsgType type;
    const char *category;
    QString text;
};

// A platform Qt tried and could not start; installed, unless Qt has none
// of that name.
struct FailedPlatform {
    QString name;
    bool installed = true;
};

// What opening the display has brought so far. The messages come on the
// main thread; the watch reads them from its own.
struct Opening {
    std::mutex mutex;
    std::condition_variable done;
    bool over = false;
    QtMessageHandler passOn = nullptr;
    QList<HeldMessage> held;
    QList<FailedPlatform> failed;  // in Qt's order
    int savedErrors = -1;  // the real standard error, while the game's goes aside
    int asideErrors = -1;
    std::jthread watch;
};

// For the life of the program: the watch may outlast a failed opening.
Opening opening;
QtMessageHandler afterOpening = nullptr;

QString variable(const char *name)
{
    return QStringLiteral("%1=%2").arg(QLatin1String(name), qEnvironmentVariable(name));
}

// What went to the standard error from `from` on, while it was set aside.
QByteArray setAside(off_t from)
{
    QByteArray text;
    char buffer[4096];
    for (off_t at = from;;) {
        const ssize_t got = ::pread(opening.asideErrors, buffer, sizeof buffer, at);
        if (got <= 0)
            return text;
        text.append(buffer, got);
        at += got;
    }
}

QString x11Missing()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("DISPLAY is not set");
    // Qt says only that it could not connect; the library knows why. It
    // writes a refusing server's reason to the standard error itself.
    const off_t before = ::lseek(opening.asideErrors, 0, SEEK_END);
    int screen = 0;  // asked for, the library checks that the server has it
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    const QString reason = QString::fromLocal8Bit(setAside(before)).simplified();
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN)
        return QStringLiteral("the X server at %1 has no such screen").arg(variable("DISPLAY"));
    if (!reason.isEmpty())
        return QStringLiteral("the X server at %1 refused the connection: %2")
            .arg(variable("DISPLAY"), reason);
    return QStringLiteral("no X server answers at %1").arg(variable("DISPLAY"));
}

QString waylandMissing()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return QStringLiteral("%1 is no connection to a Wayland compositor").arg(variable("WAYLAND_SOCKET"));
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (!name.startsWith('/') && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return QStringLiteral("XDG_RUNTIME_DIR is not set");
    if (name.isEmpty())
        return QStringLiteral("WAYLAND_DISPLAY is not set");
    return QStringLiteral("no Wayland compositor answers at %1").arg(variable("WAYLAND_DISPLAY"));
}

// Why Qt could not start the platform it named.
QString missing(const QString &platform, bool installed, const QString &said)
{
    if (!installed) {
        if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            return QStringLiteral("%1: Qt has no platform \"%2\"").arg(variable("QT_QPA_PLATFORM"), platform);
        return QStringLiteral("Qt has no platform \"%1\"").arg(platform);
    }
    if (platform == QLatin1String("xcb"))
        return x11Missing();
    if (platform.startsWith(QLatin1String("wayland")))
        return waylandMissing();
    return QStringLiteral("Qt's platform \"%1\" cannot start: %2").arg(platform, said);
}

[[noreturn]] void refuse(const QString &why)
{
    // The watch and a fatal message of Qt's at the same moment: one line.
    static std::atomic_flag refused;
    if (refused.test_and_set())
        for (;;)
            std::this_thread::sleep_for(answerTime);
    const QByteArray line = "thok-the-fly: cannot open a display (" + why.toLocal8Bit() + ")\n";
    const int errors = opening.savedErrors >= 0 ? opening.savedErrors : STDERR_FILENO;
    [[maybe_unused]] const ssize_t written = ::write(errors, line.constData(), line.size());
    std::_Exit(1);
}

// Qt's verdict, when it gives up: the platforms it tried, or, where a
// platform itself gave up, its last words.
[[noreturn]] void refuseWith(const QString &fatal)
{
    QStringList reasons;
    const QString said = fatal.section('\n', 0, 0);
    for (const FailedPlatform &platform : std::as_const(opening.failed)) {
        const QString why = missing(platform.name, platform.installed, said);
        if (!reasons.contains(why))
            reasons << why;
    }
    if (reasons.isEmpty() && !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        reasons << QStringLiteral("%1: %2").arg(variable("QT_QPA_PLATFORM"), said);
    if (reasons.isEmpty())
        reasons << said;
    refuse(reasons.join(QStringLiteral("; ")));
}

void whileOpening(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt names each platform it could not start in its plugin category:
    // "Could not find the Qt platform plugin "NAME"" where it has none of
    // that name, "Could not load ..." where the plugin could not connect.
    static const QRegularExpression plugin(
        QStringLiteral("^Could not (find|load) the Qt platform plugin \"([^\"]*)\""));
    if (qstrcmp(context.category, "qt.qpa.plugin") == 0) {
        const QRegularExpressionMatch match = plugin.match(message);
        if (match.hasMatch()) {
            std::lock_guard lock(opening.mutex);
            opening.failed.append({ match.captured(2), match.captured(1) == QLatin1String("load") });
        }
    }
    // A window on a platform without a screen: Qt's "Cannot create window:
    // no screens available" is fatal too.
    if (type == QtFatalMsg)
        refuseWith(message);
    std::lock_guard lock(opening.mutex);
    opening.held.append({ type, context.category, message });
}

// Where it still waits for the display once the time is up: the displays
// named that Qt has not yet tried and given up on.
[[noreturn]] void refuseUnanswered()
{
    QStringList named;
    bool x11Failed = false;
    bool waylandFailed = false;
    for (const FailedPlatform &platform : std::as_const(opening.failed)) {
        x11Failed = x11Failed || platform.name == QLatin1String("xcb");
        waylandFailed = waylandFailed || platform.name.startsWith(QLatin1String("wayland"));
    }
    for (const char *name : { "WAYLAND_SOCKET", "WAYLAND_DISPLAY", "DISPLAY" }) {
        const bool x11 = qstrcmp(name, "DISPLAY") == 0;
        if (!qEnvironmentVariableIsEmpty(name) && !(x11 ? x11Failed : waylandFailed))
            named << variable(name);
    }
    refuse(QStringLiteral("no answer in %1 s from the display server at %2")
               .arg(answerTime.count())
               .arg(named.isEmpty() ? QStringLiteral("the session's display")
                                    : named.join(QStringLiteral(" or "))));
}

// Once the game has its window, a lost X server ends it. Qt says so and
// calls exit(1), whose teardown of Qt's objects under its running threads
// can wait for good (Qt 6.11 does, in a lock); the game ends without it.
void afterOpened(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    afterOpening(type, context, message);
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"))) {
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

}  // namespace

void DisplayConnection::watchOpening()
{
    // The display libraries write some of their complaints (a refusing X
    // server's reason, a missing runtime folder) straight to the standard
    // error: they go aside, into memory, with everything else until the
    // window shows.
    opening.asideErrors = ::memfd_create("thok-the-fly-errors", MFD_CLOEXEC);
    if (opening.asideErrors >= 0) {
        opening.savedErrors = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        ::dup2(opening.asideErrors, STDERR_FILENO);
    }
    opening.passOn = qInstallMessageHandler(whileOpening);
    opening.watch = std::jthread([] {
        std::unique_lock lock(opening.mutex);
        if (!opening.done.wait_for(lock, answerTime, [] { return opening.over; }))
            refuseUnanswered();
    });
}

void DisplayConnection::opened()
{
    {
        std::lock_guard lock(opening.mutex);
        opening.over = true;
    }
    opening.done.notify_all();
    opening.watch.join();
    afterOpening = opening.passOn;
    qInstallMessageHandler(afterOpened);
    std::fflush(stderr);
    if (opening.savedErrors >= 0) {
        ::dup2(opening.savedErrors, STDERR_FILENO);
        ::close(opening.savedErrors);
        opening.savedErrors = -1;
    }
    for (const HeldMessage &message : std::as_const(opening.held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category);
        afterOpening(message.type, context, message.text);
    }
    const QByteArray raw = setAside(0);
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, raw.constData(), raw.size());
    ::close(opening.asideErrors);
    opening.held.clear();
}

#else

void DisplayConnection::watchOpening()
{
}

void DisplayConnection::opened()
{
}

#endif
