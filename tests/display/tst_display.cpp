// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThokForm.h"
#include "XProxy.h"
#include "XServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Where the game can open no display, or loses the one it has: it says what
// is missing in one line and ends with status 1, never by a signal (an
// abort leaves a core file where core dumps are on).
class TestDisplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutDisplay_data();
    void withoutDisplay();
    void lostDisplay_data();
    void lostDisplay();

private:
    // The game in an environment of its own: only PATH, a home and a
    // runtime folder, and the settings given ("NAME=value", or "NAME" alone
    // to leave it unset).
    void start(QProcess &game, const QStringList &settings) const;
    // Easy and Start on the game's X window: the fly moves, and each jump
    // makes the game write to the X server.
    void startPlaying(const QString &display, qint64 pid) const;

    XServer server_;
    QTemporaryDir folders_;
    ThokForm reference_;
};

namespace {

// How a row ends: an exit status, or the game still running.
constexpr int stillRunning = -1;
const QByteArray noServer = ":4999";

QString run(const QString &program, const QStringList &arguments, const QString &display)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

}  // namespace

void TestDisplay::initTestCase()
{
    QVERIFY(!server_.display().isEmpty());
    QDir folders(folders_.path());
    for (const char *folder : { "home", "runtime" })
        QVERIFY(folders.mkpath(folder));
    QFile::setPermissions(
        folders.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestDisplay::start(QProcess &game, const QStringList &settings) const
{
    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    // A locale, as every session has one: without it Qt 6.8 and later warn at
    // start-up.
    environment.insert("LANG", "C.UTF-8");
    environment.insert("HOME", QDir(folders_.path()).filePath("home"));
    environment.insert("XDG_RUNTIME_DIR", QDir(folders_.path()).filePath("runtime"));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    for (const char *sanitizer : { "ASAN_OPTIONS", "UBSAN_OPTIONS" })
        if (qEnvironmentVariableIsSet(sanitizer))
            environment.insert(sanitizer, qEnvironmentVariable(sanitizer));
    // The leak checker's note of the suppressions it used is no line of the
    // game's.
    if (qEnvironmentVariableIsSet("LSAN_OPTIONS"))
        environment.insert("LSAN_OPTIONS", qEnvironmentVariable("LSAN_OPTIONS") + ":print_suppressions=0");
    for (const QString &setting : settings) {
        if (!setting.contains('='))
            environment.remove(setting);
        else
            environment.insert(setting.section('=', 0, 0),
                QString(setting.section('=', 1)).replace("@live", server_.display()));
    }
    game.setProcessEnvironment(environment);
    game.setProcessChannelMode(QProcess::SeparateChannels);
    game.start(QStringLiteral(THOK_GAME), QStringList());
}

void TestDisplay::withoutDisplay_data()
{
    // "@live" stands for the display of the test's own X server.
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("said");
    const QByteArray line = "thok-the-fly: cannot open a display (";
    QTest::newRow("nothing set") << QStringList {} << 1 << line + "DISPLAY is not set)\n";
    QTest::newRow("DISPLAY empty") << QStringList { "DISPLAY=" } << 1 << line + "DISPLAY is not set)\n";
    QTest::newRow("DISPLAY names no server") << QStringList { "DISPLAY=" + noServer } << 1
                                             << line + "no X server answers at DISPLAY=" + noServer + ")\n";
    QTest::newRow("DISPLAY is no display name")
        << QStringList { "DISPLAY=nowhere" } << 1 << line + "no X server answers at DISPLAY=nowhere)\n";
    QTest::newRow("X11 asked for, DISPLAY unset")
        << QStringList { "QT_QPA_PLATFORM=xcb" } << 1 << line + "DISPLAY is not set)\n";
    QTest::newRow("X11 session, no server") << QStringList { "XDG_SESSION_TYPE=x11",
        "DISPLAY=" + noServer } << 1 << line + "no X server answers at DISPLAY=" + noServer + ")\n";
    QTest::newRow("Wayland session, no compositor, no X")
        << QStringList { "XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-none" } << 1
        << line + "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-none; DISPLAY is not set)\n";
    QTest::newRow("Wayland asked for, WAYLAND_DISPLAY unset")
        << QStringList { "QT_QPA_PLATFORM=wayland" } << 1 << line + "WAYLAND_DISPLAY is not set)\n";
    QTest::newRow("Wayland asked for, no runtime folder")
        << QStringList { "QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR" } << 1
        << line + "XDG_RUNTIME_DIR is not set)\n";
    QTest::newRow("Wayland on GNOME goes to X") << QStringList { "XDG_SESSION_TYPE=wayland",
        "XDG_CURRENT_DESKTOP=ubuntu:GNOME", "WAYLAND_DISPLAY=wayland-none" }
                                                << 1 << line + "DISPLAY is not set)\n";
    QTest::newRow("a list of platforms, none can open")
        << QStringList { "QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=" + noServer } << 1
        << line + "WAYLAND_DISPLAY is not set; no X server answers at DISPLAY=" + noServer + ")\n";
    // The check must not stand in the way where a display can be had.
    QTest::newRow("offscreen needs none")
        << QStringList { "QT_QPA_PLATFORM=offscreen" } << stillRunning << QByteArray();
    QTest::newRow("a live X server") << QStringList { "DISPLAY=@live" } << stillRunning << QByteArray();
    QTest::newRow("X11 asked for with an argument")
        << QStringList { "QT_QPA_PLATFORM=xcb:nodesktop", "DISPLAY=@live" } << stillRunning << QByteArray();
    // Qt falls back to X11 from a Wayland session without a compositor (and
    // says so itself).
    QTest::newRow("Wayland session, no compositor, a live X server")
        << QStringList { "XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-none", "DISPLAY=@live" }
        << stillRunning << QByteArray();
}

void TestDisplay::withoutDisplay()
{
    QFETCH(QStringList, settings);
    QFETCH(int, status);
    QFETCH(QByteArray, said);
    QProcess game;
    start(game, settings);
    QVERIFY(game.waitForStarted());
    const bool ended = game.waitForFinished(1500);
    const QByteArray errors = game.readAllStandardError();
    if (status == stillRunning) {
        QVERIFY2(!ended, errors.constData());
        game.kill();
        game.waitForFinished();
        QVERIFY2(!errors.contains("thok-the-fly:"), errors.constData());
        if (settings.contains("QT_QPA_PLATFORM=offscreen"))
            QCOMPARE(errors, said);
        return;
    }
    QVERIFY(ended);
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), status);
    QCOMPARE(errors, said);
}

void TestDisplay::startPlaying(const QString &display, qint64 pid) const
{
    QString window;
    for (int attempt = 0; attempt < 100 && window.isEmpty(); ++attempt) {
        window = run("xdotool",
            { "search", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Thok the fly$" }, display)
                     .section('\n', 0, 0);
        if (window.isEmpty())
            QTest::qWait(50);
    }
    QVERIFY(!window.isEmpty());
    QTest::qWait(300);
    for (const Item item : { Item::EasyOption, Item::StartButton }) {
        const QPoint at = reference_.item(item)->geometry().center();
        run("xdotool",
            { "mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()), "click",
                "1" },
            display);
        QTest::qWait(200);
    }
}

void TestDisplay::lostDisplay_data()
{
    QTest::addColumn<bool>("cutWrites");
    QTest::newRow("the X server ends") << false;
    // Without care, SIGPIPE ends the game here, silently.
    QTest::newRow("the game writes to a connection that has gone") << true;
}

void TestDisplay::lostDisplay()
{
    QFETCH(bool, cutWrites);
    XServer server;
    QVERIFY(!server.display().isEmpty());
    std::optional<XProxy> proxy;
    if (cutWrites) {
        proxy.emplace(server.display());
        QVERIFY(!proxy->display().isEmpty());
    }
    QProcess game;
    start(game, { "DISPLAY=" + (proxy ? proxy->display() : server.display()) });
    QVERIFY(game.waitForStarted());
    startPlaying(server.display(), game.processId());
    QVERIFY(game.state() == QProcess::Running);
    if (proxy)
        proxy->cutWrites();
    else
        server.stop();
    QVERIFY(game.waitForFinished(5000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 1);
    const QByteArray errors = game.readAllStandardError();
    QVERIFY2(errors.count('\n') == 1 && errors.contains("X11 connection broke"), errors.constData());
}

QTEST_MAIN(TestDisplay)
#include "tst_display.moc"
