// SPDX-License-Identifier: GPL-3.0-or-later
#include "WineDesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

// Thousands of clicks take a while on a loaded machine.
constexpr int toolTimeout = 120000;

class WineGame : public XGame {
public:
    using XGame::XGame;

    Sight<EntryMatch> entryMatch() const override { return unseen; }
    Sight<QList<QImage>> icons() const override { return unseen; }

private:
    static constexpr Unseen unseen {
        "Windows knows the game by its executable, whose icon the zip's check reads"
    };
};

}  // namespace

std::unique_ptr<PlayedGame> WineDesktop::start(const QStringList &arguments)
{
    return std::make_unique<WineGame>(*this, arguments);
}

QString WineDesktop::run(const QString &program, const QStringList &arguments) const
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
