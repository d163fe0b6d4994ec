// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayConnection.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)

#include "DisplayProbe.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QStringList>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Longer than any display takes to answer a new client, well under the ten
// seconds a player waits before giving up on a program that shows nothing.
constexpr std::chrono::seconds answerTime { 8 };
// Of that, what the watch's own question to the server may take: a server
// that answers at all answers a new connection at once.
constexpr std::chrono::seconds probeTime { 1 };

// What a message of Qt's, while the display opens, tells the watch.
enum class Meaning {
    PlatformMissing,  // Qt has no platform of the name
    PlatformFailed,  // the platform could not start
    X11ConnectionBroke,
    WaylandConnectionBroke,
    WaylandConnectionFailed,  // the compositor ended it with an error
    NoThread,  // Qt could not start a thread, and waits for it for good
};

struct WatchedMessage {
    const char *category;  // or any
    const char *start;  // the message starts so
    Meaning meaning;
    const char *readFrom;  // the Qt releases whose libraries hold it so
};

// The messages of Qt's the watch reacts to; everything else Qt says is
// held back with the rest. After each Qt ends the program itself (a fatal
// message, exit(1) or _exit(1)) or waits for good, and the player would
// read nothing of it.
constexpr std::array watchedMessages {
    // The platforms Qt tried, in its plugin category. Its fatal message at
    // the end names none of them.
    WatchedMessage { "qt.qpa.plugin", "Could not find the Qt platform plugin \"", Meaning::PlatformMissing,
        "6.4.2, 6.8.2, 6.11.2" },
    WatchedMessage { "qt.qpa.plugin", "Could not load the Qt platform plugin \"", Meaning::PlatformFailed,
        "6.4.2, 6.8.2, 6.11.2" },
    // X11: from the connection's reader ("(error N). Did the X11 server
    // die?") and from Xlib's I/O error handler (": REASON (code N)"), each
    // followed by exit(1), whose teardown would wait for the watch.
    WatchedMessage {
        nullptr, "The X11 connection broke", Meaning::X11ConnectionBroke, "6.4.2, 6.8.2, 6.11.2" },
    // Wayland: each followed by _exit(1), often from Qt's event thread;
    // Qt 6.8 and later also say "... during blocking read event".
    WatchedMessage {
        nullptr, "The Wayland connection broke", Meaning::WaylandConnectionBroke, "6.4.2, 6.8.2, 6.11.2" },
    WatchedMessage { nullptr, "The Wayland connection experienced a fatal error",
        Meaning::WaylandConnectionFailed, "6.4.2, 6.8.2, 6.11.2" },
    // Short of memory: the session bus's thread did not start, and Qt's
    // accessibility waits for it for good.
    WatchedMessage {
        nullptr, "QThread::start: Thread creation error", Meaning::NoThread, "6.4.2, 6.8.2, 6.11.2" },
};

// Xlib's own words on the standard error, from its default I/O error
// handler, before its exit(1), where the connection broke before Qt put in
// a handler of its own (libX11 1.8.4, 1.8.12 and 1.8.13 hold them so).
constexpr std::array xlibConnectionBroke { "XIO:  fatal IO error",
    " broken (explicit kill or server shutdown)" };

const WatchedMessage *watched(const QMessageLogContext &context, const QString &message)
{
    for (const WatchedMessage &known : watchedMessages)
        if ((!known.category || qstrcmp(context.category, known.category) == 0)
            && message.startsWith(QLatin1String(known.start)))
            return &known;
    return nullptr;
}

// A platform Qt tried and could not start; installed, unless Qt has none
// of that name.
struct FailedPlatform {
    QString name;
    bool installed = true;
};

constexpr std::array fatalSignals { SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL };

// What opening the display has brought so far. The messages come on any
// of Qt's threads; the watch reads them from its own.
struct Opening {
    std::mutex mutex;
    std::condition_variable done;
    std::atomic<bool> over = false;
    QtMessageHandler passOn = nullptr;
    QList<FailedPlatform> failed;  // in Qt's order
    QString platform;  // once Qt has chosen it
    // As the game found them: the Wayland library takes WAYLAND_SOCKET
    // out of the environment.
    QByteArray waylandSocket;
    int savedErrors = -1;  // the real standard error, while the game's goes aside
    int asideErrors = -1;
    // Ready for a crash, when nothing may be made: "at DISPLAY=:0" or empty.
    std::array<char, 512> where {};
    std::array<struct sigaction, fatalSignals.size()> before {};
    std::jthread watch;
};

// For the life of the program: the watch may outlast a failed opening.
Opening opening;
QtMessageHandler afterOpening = nullptr;

QString variable(const char *name)
{
    return QStringLiteral("%1=%2").arg(QLatin1String(name), qEnvironmentVariable(name));
}

QString waylandConnection()
{
    if (!opening.waylandSocket.isNull())
        return QStringLiteral("WAYLAND_SOCKET=%1").arg(QString::fromLocal8Bit(opening.waylandSocket));
    return variable("WAYLAND_DISPLAY");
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

void writeAll(int to, const char *text, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(to, text, size);
        if (written <= 0)
            return;
        text += written;
        size -= size_t(written);
    }
}

// Everything held back so far, to the real standard error; safe in a signal
// handler.
void passOnHeld()
{
    if (opening.asideErrors < 0 || opening.savedErrors < 0)
        return;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(opening.asideErrors, buffer, sizeof buffer, at);
        if (got <= 0)
            return;
        writeAll(opening.savedErrors, buffer, size_t(got));
        at += got;
    }
}

// libxcb, loaded only to ask why Qt could not connect: where Qt connects,
// its X11 platform loads it.
struct Xcb {
    using Connect = xcb_connection_t *(*)(const char *, int *);
    using HasError = int (*)(xcb_connection_t *);
    using Disconnect = void (*)(xcb_connection_t *);
    Connect connect = nullptr;
    HasError hasError = nullptr;
    Disconnect disconnect = nullptr;

    Xcb()
    {
        void *library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        connect = reinterpret_cast<Connect>(::dlsym(library, "xcb_connect"));
        hasError = reinterpret_cast<HasError>(::dlsym(library, "xcb_connection_has_error"));
        disconnect = reinterpret_cast<Disconnect>(::dlsym(library, "xcb_disconnect"));
    }
    bool loaded() const { return connect && hasError && disconnect; }
};

QString x11Missing()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("DISPLAY is not set");
    const QString none = QStringLiteral("no X server answers at %1").arg(variable("DISPLAY"));
    const Xcb xcb;
    if (!xcb.loaded())
        return none;
    // Qt says only that it could not connect; the library knows why. It
    // writes a refusing server's reason to the standard error itself.
    const off_t before = ::lseek(opening.asideErrors, 0, SEEK_END);
    int screen = 0;  // asked for, the library checks that the server has it
    xcb_connection_t *connection = xcb.connect(nullptr, &screen);
    const int error = xcb.hasError(connection);
    xcb.disconnect(connection);
    const QString reason = QString::fromLocal8Bit(setAside(before)).simplified();
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN)
        return QStringLiteral("the X server at %1 has no such screen").arg(variable("DISPLAY"));
    if (!reason.isEmpty())
        return QStringLiteral("the X server at %1 refused the connection: %2")
            .arg(variable("DISPLAY"), reason);
    return none;
}

QString waylandMissing()
{
    if (!opening.waylandSocket.isNull())
        return QStringLiteral("%1 is no connection to a Wayland compositor").arg(waylandConnection());
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (!name.startsWith('/') && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return QStringLiteral("XDG_RUNTIME_DIR is not set");
    if (name.isEmpty())
        return QStringLiteral("WAYLAND_DISPLAY is not set");
    // Qt says only that it could not connect (Qt 6.8 and later, where the
    // socket takes the connection and closes it); asked again, the socket
    // tells which.
    const QList<DisplayProbe::Answer> answer
        = DisplayProbe::ask({ { DisplayProbe::Protocol::Wayland, name } }, probeTime);
    if (answer.value(0) == DisplayProbe::Answer::Closed)
        return QStringLiteral("the Wayland compositor at %1 closed the connection")
            .arg(variable("WAYLAND_DISPLAY"));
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

// Ends the game with its one line, "thok-the-fly: WHAT", and status 1.
[[noreturn]] void endWith(const QString &what)
{
    // The watch and a message of Qt's at the same moment: one line.
    static std::atomic_flag ended;
    if (ended.test_and_set())
        for (;;)
            std::this_thread::sleep_for(answerTime);
    const QByteArray line = "thok-the-fly: " + what.toLocal8Bit() + "\n";
    writeAll(opening.savedErrors >= 0 ? opening.savedErrors : STDERR_FILENO, line.constData(),
        size_t(line.size()));
    std::_Exit(1);
}

[[noreturn]] void refuse(const QString &why)
{
    endWith(QStringLiteral("cannot open a display (%1)").arg(why));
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
    // A window on a platform without a screen: Qt's "Cannot create window:
    // no screens available" is fatal too.
    if (type == QtFatalMsg)
        refuseWith(message);
    if (const WatchedMessage *known = watched(context, message)) {
        switch (known->meaning) {
        case Meaning::PlatformMissing:
        case Meaning::PlatformFailed: {
            const QString name = message.mid(qsizetype(std::strlen(known->start))).section('"', 0, 0);
            std::lock_guard lock(opening.mutex);
            opening.failed.append({ name, known->meaning == Meaning::PlatformFailed });
            break;
        }
        case Meaning::X11ConnectionBroke:
            refuse(QStringLiteral("the X server at %1 closed the connection").arg(variable("DISPLAY")));
        case Meaning::WaylandConnectionBroke:
            refuse(QStringLiteral("the Wayland compositor at %1 closed the connection")
                    .arg(waylandConnection()));
        case Meaning::WaylandConnectionFailed:
            refuse(QStringLiteral("the Wayland compositor at %1 ended the connection: %2")
                    .arg(waylandConnection(), message.section(QLatin1String(": "), -1)));
        case Meaning::NoThread: {
            // Qt adds the system's reason in brackets.
            QString reason = message.mid(qsizetype(std::strlen(known->start))).trimmed();
            if (reason.startsWith('(') && reason.endsWith(')'))
                reason = reason.mid(1, reason.size() - 2);
            endWith(QStringLiteral("cannot start: Qt could not start a thread (%1)").arg(reason));
        }
        }
    }
    // Into the same memory as the standard error, in the order they came.
    const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    writeAll(STDERR_FILENO, text.constData(), size_t(text.size()));
}

// The display servers Qt may still be waiting for: once it has chosen its
// platform, that one's; before, those of the platforms it may choose that
// it has not yet tried and given up on. A given Wayland socket cannot be
// asked a second time: it has no name.
struct Owed {
    QList<DisplayProbe::Server> servers;
    QStringList named;  // each server's setting, as the line names it
    bool givenSocket = false;
};

Owed owedDisplays()
{
    bool x11 = false;
    bool wayland = false;
    if (!opening.platform.isEmpty()) {
        x11 = opening.platform == QLatin1String("xcb");
        wayland = opening.platform.startsWith(QLatin1String("wayland"));
    } else {
        const QString asked = qEnvironmentVariable("QT_QPA_PLATFORM");
        x11 = wayland = asked.trimmed().isEmpty();
        for (const QString &part : asked.split(';')) {
            const QString name = part.section(':', 0, 0).trimmed().toLower();
            x11 = x11 || name == QLatin1String("xcb");
            wayland = wayland || name.startsWith(QLatin1String("wayland"));
        }
        for (const FailedPlatform &platform : std::as_const(opening.failed)) {
            x11 = x11 && platform.name != QLatin1String("xcb");
            wayland = wayland && !platform.name.startsWith(QLatin1String("wayland"));
        }
    }
    Owed owed;
    if (wayland && !opening.waylandSocket.isNull()) {
        owed.givenSocket = true;
    } else if (wayland && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        owed.servers.append({ DisplayProbe::Protocol::Wayland, qgetenv("WAYLAND_DISPLAY") });
        owed.named << variable("WAYLAND_DISPLAY");
    }
    if (x11 && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        owed.servers.append({ DisplayProbe::Protocol::X11, qgetenv("DISPLAY") });
        owed.named << variable("DISPLAY");
    }
    return owed;
}

// Time is up: the game ends if a display server it waits for does not
// answer a question of the watch's own either. Where each answers, the
// wait is elsewhere (a stopped process, a slow disk, fonts being read for
// the first time), and the game goes on.
void judgeTheWait(std::unique_lock<std::mutex> &lock)
{
    const Owed owed = owedDisplays();
    lock.unlock();
    const QList<DisplayProbe::Answer> answers = DisplayProbe::ask(owed.servers, probeTime);
    lock.lock();
    if (opening.over)
        return;
    QStringList silent;
    QStringList gone;
    bool answered = false;
    if (owed.givenSocket)
        silent << waylandConnection();
    for (qsizetype at = 0; at < answers.size(); ++at) {
        const bool x11 = owed.servers[at].protocol == DisplayProbe::Protocol::X11;
        switch (answers[at]) {
        case DisplayProbe::Answer::Answered:
            answered = true;
            break;
        case DisplayProbe::Answer::Silent:
            silent << owed.named[at];
            break;
        case DisplayProbe::Answer::Closed:
        case DisplayProbe::Answer::Absent:
            gone << (x11 ? QStringLiteral("no X server answers at %1")
                         : QStringLiteral("no Wayland compositor answers at %1"))
                        .arg(owed.named[at]);
            break;
        }
    }
    if (!silent.isEmpty())
        refuse(QStringLiteral("no answer in %1 s from the display server at %2")
                .arg(answerTime.count())
                .arg(silent.join(QStringLiteral(" or "))));
    if (!answered && !gone.isEmpty())
        refuse(gone.join(QStringLiteral("; ")));
}

void watch()
{
    std::unique_lock lock(opening.mutex);
    while (!opening.over)
        if (!opening.done.wait_for(lock, answerTime - probeTime, [] { return opening.over.load(); }))
            judgeTheWait(lock);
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

// Something ends the game with exit() before the window shows, without a
// message the watch knows: what was held back, then the line. The watch's
// thread, which the exit would wait for, is left to go with the process.
void exitedWhileOpening()
{
    if (opening.over)
        return;
    const QByteArray said = setAside(0);
    for (const char *words : xlibConnectionBroke)
        if (said.contains(words))
            refuse(QStringLiteral("the X server at %1 closed the connection").arg(variable("DISPLAY")));
    passOnHeld();
    refuse(QStringLiteral("the game was ended while it opened the display%1")
            .arg(QString::fromLocal8Bit(opening.where.data())));
}

const char *signalName(int number)
{
    switch (number) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    default:
        return "SIGILL";
    }
}

// A crash before the window shows: what was held back (a sanitizer's
// report, Qt's last words) and a line, on the real standard error, then the
// crash as it would have been, with whatever handler came before.
void crashedWhileOpening(int number, siginfo_t *info, void *)
{
    const int saved = errno;
    passOnHeld();
    if (opening.savedErrors >= 0)
        ::dup2(opening.savedErrors, STDERR_FILENO);
    const char *parts[] = { "thok-the-fly: crashed (", signalName(number), ") while opening the display",
        opening.where.data(), "\n" };
    for (const char *part : parts)
        writeAll(STDERR_FILENO, part, std::strlen(part));
    for (size_t at = 0; at < fatalSignals.size(); ++at)
        if (fatalSignals[at] == number)
            ::sigaction(number, &opening.before[at], nullptr);
    errno = saved;
    // A fault comes again as the instruction is retried; a signal that was
    // sent is sent again.
    if (info->si_code <= 0)
        ::raise(number);
}

void describeWhere()
{
    QStringList named;
    if (!opening.waylandSocket.isNull())
        named << waylandConnection();
    for (const char *name : { "WAYLAND_DISPLAY", "DISPLAY" })
        if (!qEnvironmentVariableIsEmpty(name))
            named << variable(name);
    const QByteArray where
        = named.isEmpty() ? QByteArray() : " at " + named.join(QStringLiteral(" or ")).toLocal8Bit();
    std::strncpy(opening.where.data(), where.constData(), opening.where.size() - 1);
}

}  // namespace

void DisplayConnection::watchOpening()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        opening.waylandSocket = qgetenv("WAYLAND_SOCKET");
    describeWhere();
    // The display libraries write some of their complaints (a refusing X
    // server's reason, a missing runtime folder) straight to the standard
    // error: they go aside, into memory, with Qt's messages until the
    // window shows.
    opening.asideErrors = ::memfd_create("thok-the-fly-errors", MFD_CLOEXEC);
    if (opening.asideErrors >= 0) {
        opening.savedErrors = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        ::dup2(opening.asideErrors, STDERR_FILENO);
    }
    opening.passOn = qInstallMessageHandler(whileOpening);
    std::atexit(exitedWhileOpening);
    struct sigaction crash {};
    crash.sa_sigaction = crashedWhileOpening;
    crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&crash.sa_mask);
    for (size_t at = 0; at < fatalSignals.size(); ++at)
        ::sigaction(fatalSignals[at], &crash, &opening.before[at]);
    try {
        opening.watch = std::jthread(watch);
    } catch (const std::system_error &) {
        // No thread to be had: Qt will say so itself, when it cannot start
        // one of its own.
    }
}

void DisplayConnection::platformChosen()
{
    std::lock_guard lock(opening.mutex);
    opening.platform = QGuiApplication::platformName();
}

void DisplayConnection::opened()
{
    {
        std::lock_guard lock(opening.mutex);
        opening.over = true;
    }
    opening.done.notify_all();
    if (opening.watch.joinable())
        opening.watch.join();
    for (size_t at = 0; at < fatalSignals.size(); ++at)
        ::sigaction(fatalSignals[at], &opening.before[at], nullptr);
    afterOpening = opening.passOn;
    qInstallMessageHandler(afterOpened);
    std::fflush(stderr);
    if (opening.savedErrors >= 0) {
        ::dup2(opening.savedErrors, STDERR_FILENO);
        ::close(opening.savedErrors);
        opening.savedErrors = -1;
    }
    const QByteArray held = setAside(0);
    writeAll(STDERR_FILENO, held.constData(), size_t(held.size()));
    ::close(opening.asideErrors);
    opening.asideErrors = -1;
}

#else

void DisplayConnection::watchOpening()
{
}

void DisplayConnection::platformChosen()
{
}

void DisplayConnection::opened()
{
}

#endif
