// SPDX-License-Identifier: GPL-3.0-or-later
#include "SeatPointer.h"

SeatPointer::SeatPointer(QSize layout)
    : layout_(layout)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(THOK_VIRTUAL_POINTER),
        QStringList { QString::number(layout.width()), QString::number(layout.height()) });
    ready_ = process_.waitForStarted() && step(QStringLiteral("move 0 0"));
    park();
}

SeatPointer::~SeatPointer()
{
    process_.closeWriteChannel();
    if (!process_.waitForFinished(2000))
        process_.kill();
    process_.waitForFinished();
}

bool SeatPointer::step(const QString &line)
{
    process_.write(line.toUtf8() + '\n');
    // Thousands of clicks take a while on a loaded machine.
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(120000))
            return false;
    }
    return process_.readLine().trimmed() == "ok";
}

void SeatPointer::click(QPoint point, int count)
{
    step(QStringLiteral("move %1 %2").arg(point.x()).arg(point.y()));
    step(QStringLiteral("click %1").arg(count));
    park();
}

void SeatPointer::park()
{
    step(QStringLiteral("move %1 %2").arg(layout_.width() - 1).arg(layout_.height() - 1));
}
