// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayConnection.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)

#include <QByteArray>
#include <QByteArrayList>
#include <QGuiApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <wayland-client.h>
#include <xcb/xcb.h>

namespace {

// The platforms Qt tries, in its order: QT_QPA_PLATFORM when set, otherwise
// the session's type (Qt passes over a Wayland session on GNOME), with X11
// as the fallback. Arguments after a colon do not change the server.
QByteArrayList platforms()
{
    QByteArray names = "xcb";
    const QByteArray desktops = qgetenv("XDG_CURRENT_DESKTOP") + ';' + qgetenv("XDG_SESSION_DESKTOP");
    if (qgetenv("XDG_SESSION_TYPE") == "wayland" && !desktops.toLower().contains("gnome"))
        names = "wayland;xcb";
    if (!qgetenv("QT_QPA_PLATFORM").isEmpty())
        names = qgetenv("QT_QPA_PLATFORM");
    QByteArrayList result;
    for (const QByteArray &name : names.split(';')) {
        const qsizetype colon = name.indexOf(':');
        result << (colon < 0 ? name : name.first(colon));
    }
    return result;
}

QString x11Missing()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return QStringLiteral("no X server answers at DISPLAY=%1").arg(QString::fromLocal8Bit(display));
    return {};
}

void announced(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
        *static_cast<bool *>(data) = true;
}

void withdrawn(void *, wl_registry *, uint32_t)
{
}

const wl_registry_listener registryListener { announced, withdrawn };

// Why no Wayland compositor can be reached, or empty when one can; then
// whether it draws the windows' title bars itself.
QString waylandMissing(bool *decorates)
{
    // Handed a connected socket, the library would take it (and clear the
    // variable) for this check, leaving none for Qt.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return {};
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    // The library itself would print its own complaint here.
    if (!name.startsWith('/') && qgetenv("XDG_RUNTIME_DIR").isEmpty())
        return QStringLiteral("XDG_RUNTIME_DIR is not set");
    if (wl_display *display = wl_display_connect(nullptr)) {
        wl_registry *registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &registryListener, decorates);
        wl_display_roundtrip(display);
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
        return {};
    }
    if (name.isEmpty())
        return QStringLiteral("WAYLAND_DISPLAY is not set");
    return QStringLiteral("no Wayland compositor answers at WAYLAND_DISPLAY=%1")
        .arg(QString::fromLocal8Bit(name));
}

}  // namespace

bool DisplayConnection::reportMissing()
{
    QStringList missing;
    for (const QByteArray &platform : platforms()) {
        QString why;
        bool decorates = false;
        if (platform == "xcb")
            why = x11Missing();
        else if (platform.startsWith("wayland"))
            why = waylandMissing(&decorates);
        // Qt draws title bars only through its EGL buffer integration, whose
        // set-up loads a GL driver (over 50 MiB for the software one) into a
        // game that draws with the CPU. Where the compositor draws them,
        // Qt's are never seen, and telling Qt so spares the driver.
        if (decorates && !qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
            qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
        if (why.isEmpty())
            return false;
        if (!missing.contains(why))
            missing << why;
    }
    std::fprintf(
        stderr, "thok-the-fly: cannot open a display (%s)\n", qPrintable(missing.join(QStringLiteral("; "))));
    return true;
}

void DisplayConnection::endCleanlyWhenLost()
{
    // A write to a closed socket then fails with EPIPE, which the platform
    // sees as a broken connection.
    std::signal(SIGPIPE, SIG_IGN);
}

int DisplayConnection::leave(int status)
{
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

#else

bool DisplayConnection::reportMissing()
{
    return false;
}

void DisplayConnection::endCleanlyWhenLost()
{
}

int DisplayConnection::leave(int status)
{
    return status;
}

#endif
