// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLineRows.h"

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
    // What the game prints in its first second when started with these arguments;
    // empty if it ended within that second.
    static QByteArray firstSecond(const QStringList &arguments, bool *stillRunning);

    QByteArray plain_;
};

QByteArray TestCommandLine::firstSecond(const QStringList &arguments, bool *stillRunning)
{
    QProcess game;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    game.setProcessEnvironment(environment);
    game.setProcessChannelMode(QProcess::MergedChannels);
    game.start(QStringLiteral(THOK_GAME), arguments);
    if (!game.waitForStarted()) {
        *stillRunning = false;
        return {};
    }
    *stillRunning = !game.waitForFinished(1000);
    game.kill();
    game.waitForFinished();
    return game.readAll();
}

void TestCommandLine::initTestCase()
{
    bool running = false;
    plain_ = firstSecond({}, &running);
    QVERIFY(running);
}

void TestCommandLine::argumentsChangeNothing_data()
{
    addCommandLineRows();
}

void TestCommandLine::argumentsChangeNothing()
{
    QFETCH(QStringList, arguments);
    bool running = false;
    const QByteArray output = firstSecond(arguments, &running);
    QVERIFY2(running, output.constData());
    QCOMPARE(output, plain_);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
