// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameProcess.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QThread>

namespace {

const QStringList ownFolders { "home", "config", "cache", "data", "runtime", "work" };
// Thousands of clicks take a while on a loaded machine.
constexpr int toolTimeout = 120000;

}  // namespace

#ifdef Q_OS_WIN
// Under Wine the X tools are Linux programs, which a Windows program can
// start but neither wait for nor read: tests/windows/x-bridge.sh runs them
// for it, taking each command line from a file and leaving what it printed
// in another.
QString GameProcess::run(const QString &program, const QStringList &arguments)
{
    static int requests = 0;
    if (!qEnvironmentVariableIsSet("THOK_X_BRIDGE"))
        qFatal("no X bridge: run this through tests/windows/play-under-wine.sh");
    const QDir bridge(qEnvironmentVariable("THOK_X_BRIDGE"));
    const QString name = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++requests);
    QFile request(bridge.filePath(name + ".partial-request"));
    if (!request.open(QIODevice::WriteOnly))
        return {};
    request.write((QStringList { program } + arguments).join(QChar(0)).toLocal8Bit());
    request.close();
    request.rename(bridge.filePath(name + ".request"));
    QFile output(bridge.filePath(name + ".output"));
    QElapsedTimer waited;
    waited.start();
    while (!output.exists() && waited.elapsed() < toolTimeout)
        QThread::msleep(2);
    output.open(QIODevice::ReadOnly);
    const QString printed = QString::fromLocal8Bit(output.readAll()).trimmed();
    output.remove();
    return printed;
}
#else
QString GameProcess::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(toolTimeout);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}
#endif

GameProcess::GameProcess(const QStringList &arguments)
{
    QDir root(root_.path());
    for (const QString &folder : ownFolders)
        root.mkpath(folder);
    QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

#ifdef Q_OS_WIN
    // Under Wine: the game needs the Windows environment it was started in;
    // the folders a Windows program would write to are its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("APPDATA", QDir::toNativeSeparators(root.filePath("config")));
    environment.insert("LOCALAPPDATA", QDir::toNativeSeparators(root.filePath("data")));
    environment.insert("TEMP", QDir::toNativeSeparators(root.filePath("cache")));
    environment.insert("TMP", QDir::toNativeSeparators(root.filePath("cache")));
#else
    QProcessEnvironment environment;
    environment.insert("DISPLAY", qEnvironmentVariable("DISPLAY"));
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    // A locale, as every session has one: without it Qt 6.8 and later warn at
    // start-up.
    environment.insert("LANG", "C.UTF-8");
    environment.insert("HOME", root.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment.insert("XDG_CACHE_HOME", root.filePath("cache"));
    environment.insert("XDG_DATA_HOME", root.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // Under the sanitizers the game checks, and forgives, what the suite does.
    for (const char *sanitizer : { "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS" })
        if (qEnvironmentVariableIsSet(sanitizer))
            environment.insert(sanitizer, qEnvironmentVariable(sanitizer));
#endif
    process_.setProcessEnvironment(environment);
    process_.setWorkingDirectory(root.filePath("work"));
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(QStringLiteral(THOK_GAME), arguments);
    if (!process_.waitForStarted())
        return;
#ifdef Q_OS_WIN
    // X knows a Wine program by the Linux process id, which this process
    // cannot see; the test shows no window of its own.
    const QStringList byProcess;
#else
    const QStringList byProcess { "--pid", QString::number(process_.processId()) };
#endif
    // The game's own window, not the report, which shares its caption.
    for (int attempt = 0; attempt < 100 && window_.isEmpty(); ++attempt) {
        const QStringList found = run("xdotool",
            QStringList { "search", "--all", "--onlyvisible" } + byProcess
                + QStringList { "--name", "^Thok the fly$" })
                                      .split('\n');
        for (const QString &candidate : found) {
            if (!candidate.isEmpty() && run("xwininfo", { "-id", candidate }).contains("Width: 521"))
                window_ = candidate;
        }
        if (window_.isEmpty())
            QTest::qWait(50);
    }
    // The window manager takes a moment to manage a new window, and may eat a
    // click meanwhile: wait until it has made the window the active one.
    for (int attempt = 0; attempt < 100 && !window_.isEmpty(); ++attempt) {
        if (run("xdotool", { "getactivewindow" }) == window_)
            break;
        QTest::qWait(50);
    }
    // Let the first paint reach the screen.
    QTest::qWait(300);
}

GameProcess::~GameProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

QRect GameProcess::area() const
{
    const QStringList lines = run("xwininfo", { "-id", window_ }).split('\n');
    const auto value = [&](const QString &name) {
        for (const QString &line : lines) {
            if (line.trimmed().startsWith(name))
                return line.section(':', 1).trimmed().toInt();
        }
        return -1;
    };
    return { value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
        value("Height") };
}

QImage GameProcess::screenshot() const
{
    const QRect where = area();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, where.x(), where.y(), where.width(), where.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void GameProcess::click(QPoint point, int button) const
{
    run("xdotool",
        { "mousemove", "--window", window_, QString::number(point.x()), QString::number(point.y()), "click",
            QString::number(button) });
}

void GameProcess::clicks(QPoint point, int count) const
{
    run("xdotool",
        { "mousemove", "--window", window_, QString::number(point.x()), QString::number(point.y()), "click",
            "--repeat", QString::number(count), "--delay", "2", "1" });
}

QString GameProcess::title() const
{
    return run("xdotool", { "getwindowname", window_ });
}

int GameProcess::waitForExit(int milliseconds)
{
    if (!process_.waitForFinished(milliseconds) || process_.exitStatus() != QProcess::NormalExit)
        return -1;
    return process_.exitCode();
}

QStringList GameProcess::leftBehind() const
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
