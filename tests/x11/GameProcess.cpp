#include "GameProcess.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

const QStringList ownFolders { "home", "config", "cache", "data", "runtime", "work" };

}  // namespace

QString GameProcess::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Thousands of clicks take a while on a loaded machine.
    process.waitForFinished(120000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

GameProcess::GameProcess(const QStringList &arguments)
{
    QDir root(root_.path());
    for (const QString &folder : ownFolders)
        root.mkpath(folder);
    QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment;
    environment.insert("DISPLAY", qEnvironmentVariable("DISPLAY"));
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("HOME", root.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment.insert("XDG_CACHE_HOME", root.filePath("cache"));
    environment.insert("XDG_DATA_HOME", root.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    process_.setProcessEnvironment(environment);
    process_.setWorkingDirectory(root.filePath("work"));
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(QStringLiteral(THOK_GAME), arguments);
    if (!process_.waitForStarted())
        return;
    const QString pid = QString::number(process_.processId());
    // The game's own window, not the report, which shares its caption.
    for (int attempt = 0; attempt < 100 && window_.isEmpty(); ++attempt) {
        const QStringList found
            = run("xdotool", { "search", "--all", "--onlyvisible", "--pid", pid, "--name", "^Thok the fly$" })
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
