#include "DesktopIdentity.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>

void DesktopIdentity::apply()
{
    QGuiApplication::setDesktopFileName(QStringLiteral(THOK_APP_ID));
    // The icons made from the fly at build time, one file for each size,
    // where the build makes them.
    const QDir icons(QStringLiteral(":/icons"));
    QIcon icon;
    for (const QString &file : icons.entryList(QDir::Files))
        icon.addFile(icons.filePath(file));
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
}
