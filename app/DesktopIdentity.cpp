// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopIdentity.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>

#include <cmath>

void DesktopIdentity::apply()
{
    QGuiApplication::setDesktopFileName(QStringLiteral(THOK_APP_ID));
    // The icons made from the fly at build time, one square of ARGB words
    // for each size, where the build makes them.
    const QDir icons(QStringLiteral(":/icons"));
    QIcon icon;
    for (const QString &file : icons.entryList(QDir::Files)) {
        const QResource raw(icons.filePath(file));
        const auto side = static_cast<int>(std::lround(std::sqrt(raw.size() / 4.0)));
        icon.addPixmap(QPixmap::fromImage(QImage(raw.data(), side, side, QImage::Format_ARGB32)));
    }
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
}
