// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLineRows.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

// The game takes no command line. Were its arguments handed to Qt, -platform
// would stop the game and an unknown -style would print a warning; what the
// other rows would change is for the X suite to see.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void argumentsChangeNothing_data();
    void argumentsChangeNothing();

private:
    // What the game prints before its window is first drawn, started with
    // these arguments; whether it was drawn, the game still running.
    static QByteArray untilDrawn(const QStringList &arguments, bool *drawn);

    QByteArray plain_;
};

namespace {

// Qt's own note that a window's contents are drawn, which the game's
// arguments would have acted on by then: the style is made with the first
// widget, the platform before it. A loaded machine or a sanitizer's build
// takes seconds; the bound is for a game that never gets there.
const QByteArray drawing = "qt.widgets.painting: ";
constexpr int drawnWithin = 30000;

}  // namespace

QByteArray TestCommandLine::untilDrawn(const QStringList &arguments, bool *drawn)
{
    QProcess game;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Every line of Qt's own with its category, the painting's among them;
    // on Windows too, where a program without a console would log elsewhere.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    game.setProcessEnvironment(environment);
    game.setProcessChannelMode(QProcess::MergedChannels);
    *drawn = false;
    game.start(QStringLiteral(THOK_GAME), arguments);
    if (!game.waitForStarted())
        return {};
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    while (!*drawn && clock.elapsed() < drawnWithin) {
        if (!game.canReadLine() && !game.waitForReadyRead(100) && game.state() == QProcess::NotRunning)
            break;
        while (game.canReadLine()) {
            const QByteArray line = game.readLine();
            if (line.startsWith(drawing))
                *drawn = true;
            else if (!*drawn)
                said += line;
        }
    }
    *drawn = *drawn && game.state() == QProcess::Running;
    game.kill();
    game.waitForFinished();
    return said;
}

void TestCommandLine::initTestCase()
{
    bool drawn = false;
    plain_ = untilDrawn({}, &drawn);
    QVERIFY2(drawn, plain_.constData());
}

void TestCommandLine::argumentsChangeNothing_data()
{
    addCommandLineRows();
}

void TestCommandLine::argumentsChangeNothing()
{
    QFETCH(QStringList, arguments);
    bool drawn = false;
    const QByteArray output = untilDrawn(arguments, &drawn);
    QVERIFY2(drawn, output.constData());
    QCOMPARE(output, plain_);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
