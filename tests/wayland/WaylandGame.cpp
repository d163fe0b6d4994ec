// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandGame.h"

#include "SeatPointer.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <unistd.h>

namespace {

const QStringList ownFolders { "home", "config", "cache", "data", "work" };

void collectViews(const QJsonObject &node, qint64 pid, QList<QJsonObject> &views)
{
    if (node.value("pid").toInteger(-1) == pid)
        views << node;
    for (const char *children : { "nodes", "floating_nodes" })
        for (const QJsonValue child : node.value(children).toArray())
            collectViews(child.toObject(), pid, views);
}

// The user the compositor runs as, "UID:GID", when it is not this one.
QStringList asGameUser(const QString &program)
{
    const QString user = qEnvironmentVariable("THOK_GAME_USER");
    if (user.isEmpty())
        return { program };
    return { "setpriv", "--reuid=" + user.section(':', 0, 0), "--regid=" + user.section(':', 1, 1),
        "--clear-groups", "--", program };
}

void handOver(const QString &path)
{
    const QString user = qEnvironmentVariable("THOK_GAME_USER");
    if (!user.isEmpty()
        && ::chown(QFile::encodeName(path).constData(), user.section(':', 0, 0).toUInt(),
               user.section(':', 1, 1).toUInt())
            != 0)
        qWarning("cannot hand %s to the compositor's user", qPrintable(path));
}

}  // namespace

QString WaylandGame::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QJsonObject WaylandGame::tree()
{
    return QJsonDocument::fromJson(run("swaymsg", { "-r", "-t", "get_tree" }).toUtf8()).object();
}

QRect WaylandGame::rect(const QJsonObject &node)
{
    const QJsonObject outer = node.value("rect").toObject();
    const QJsonObject inner = node.value("window_rect").toObject();
    return { outer.value("x").toInt() + inner.value("x").toInt(),
        outer.value("y").toInt() + inner.value("y").toInt(), inner.value("width").toInt(),
        inner.value("height").toInt() };
}

WaylandGame::WaylandGame(SeatPointer &pointer)
    : pointer_(pointer)
{
    // The compositor's user must reach the game and its folders.
    QFile::setPermissions(
        root_.path(), QFile::permissions(root_.path()) | QFile::ExeOther | QFile::ReadOther);
    QDir root(root_.path());
    for (const QString &folder : ownFolders) {
        root.mkpath(folder);
        handOver(root.filePath(folder));
    }
    const QString game = root.filePath("thok-the-fly");
    QFile::copy(QStringLiteral(THOK_GAME), game);

    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    // A locale, as every session has one: without it Qt 6.8 and later warn at
    // start-up.
    environment.insert("LANG", "C.UTF-8");
    environment.insert("HOME", root.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment.insert("XDG_CACHE_HOME", root.filePath("cache"));
    environment.insert("XDG_DATA_HOME", root.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", qEnvironmentVariable("THOK_WAYLAND_RUNTIME"));
    environment.insert("WAYLAND_DISPLAY", qEnvironmentVariable("THOK_WAYLAND_DISPLAY"));
    environment.insert("XDG_SESSION_TYPE", "wayland");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    for (const char *sanitizer : { "ASAN_OPTIONS", "UBSAN_OPTIONS" })
        if (qEnvironmentVariableIsSet(sanitizer))
            environment.insert(sanitizer, qEnvironmentVariable(sanitizer));
    // The suppressions may lie where the compositor's user cannot read them.
    QString leaks = qEnvironmentVariable("LSAN_OPTIONS");
    const qsizetype at = leaks.indexOf("suppressions=");
    if (at >= 0) {
        const QString file = leaks.mid(at + 13).section(':', 0, 0);
        QFile::copy(file, root.filePath("lsan.supp"));
        leaks.replace(file, root.filePath("lsan.supp"));
    }
    if (!leaks.isEmpty())
        environment.insert("LSAN_OPTIONS", leaks);
    process_.setProcessEnvironment(environment);
    process_.setWorkingDirectory(root.filePath("work"));
    process_.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command = asGameUser(game);
    process_.start(command.first(), command.mid(1));
    if (!process_.waitForStarted())
        return;
    // The game's own window, not the report, which shares its caption; once
    // the compositor has given it the focus.
    for (int attempt = 0; attempt < 100 && view_ < 0; ++attempt) {
        for (const QJsonObject &view : views())
            if (rect(view).width() == 521 && view.value("focused").toBool())
                view_ = view.value("id").toInteger();
        if (view_ < 0)
            QTest::qWait(50);
    }
    // Let the first paint reach the screen.
    QTest::qWait(300);
}

WaylandGame::~WaylandGame()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

namespace {

// The ids of the windows in the order the compositor draws them, the
// lowest first: tiled before floating, a floating list bottom to top.
void collectStacking(const QJsonObject &node, QList<qint64> &ids)
{
    ids << node.value("id").toInteger();
    for (const char *children : { "nodes", "floating_nodes" })
        for (const QJsonValue &child : node.value(children).toArray())
            collectStacking(child.toObject(), ids);
}

}  // namespace

bool WaylandGame::stackedAbove(const QJsonObject &upper, const QJsonObject &lower)
{
    QList<qint64> ids;
    collectStacking(tree(), ids);
    return ids.indexOf(upper.value("id").toInteger()) > ids.indexOf(lower.value("id").toInteger());
}

QList<QJsonObject> WaylandGame::views() const
{
    QList<QJsonObject> found;
    collectViews(tree(), process_.processId(), found);
    std::stable_partition(found.begin(), found.end(),
        [this](const QJsonObject &view) { return view.value("id").toInteger() == view_; });
    return found;
}

QJsonObject WaylandGame::node() const
{
    const QList<QJsonObject> found = views();
    if (found.isEmpty() || found.first().value("id").toInteger() != view_)
        return {};
    return found.first();
}

QRect WaylandGame::area() const
{
    return rect(node());
}

QImage WaylandGame::screenshot() const
{
    const QRect where = area();
    QProcess grim;
    grim.start("grim",
        { "-g",
            QStringLiteral("%1,%2 %3x%4")
                .arg(where.x())
                .arg(where.y())
                .arg(where.width())
                .arg(where.height()),
            "-t", "ppm", "-" });
    grim.waitForFinished(30000);
    return QImage::fromData(grim.readAllStandardOutput(), "PPM").convertToFormat(QImage::Format_RGB32);
}

void WaylandGame::click(QPoint point, int count) const
{
    pointer_.click(area().topLeft() + point, count);
}

void WaylandGame::key(const QString &name) const
{
    // The seat gains a keyboard for the tool, and the game takes a moment
    // to take it up: keys sent at once would be lost.
    run("wtype", { "-s", "300", "-k", name });
}

void WaylandGame::close() const
{
    run("swaymsg", { QStringLiteral("[con_id=%1]").arg(view_), "kill" });
}

int WaylandGame::waitForExit(int milliseconds)
{
    if (!process_.waitForFinished(milliseconds) || process_.exitStatus() != QProcess::NormalExit)
        return -1;
    return process_.exitCode();
}

QByteArray WaylandGame::said()
{
    said_ += process_.readAll();
    return said_;
}

QStringList WaylandGame::leftBehind() const
{
    QStringList found;
    for (const QString &folder : ownFolders) {
        QDirIterator it(QDir(root_.path()).filePath(folder),
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
    }
    return found;
}
