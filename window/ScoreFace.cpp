// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScoreFace.h"

#include "Layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <cstdio>

QString ScoreFace::file()
{
    // THOK_FACE_FOLDER: the face's folder relative to the executable's
    // (window/CMakeLists.txt).
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/" THOK_FACE_FOLDER));
    return QDir::cleanPath(folder.filePath(QString::fromLatin1(Layout::narrowFaceFile)));
}

bool ScoreFace::load(const QString &path)
{
    // Read here, not by the font database, which says nothing of a file it
    // cannot open.
    QFile face(path);
    QString problem;
    if (!face.open(QIODevice::ReadOnly))
        problem = face.errorString();
    else if (QFontDatabase::addApplicationFontFromData(face.readAll()) < 0)
        problem = QStringLiteral("not a face");
    else
        return true;
    std::fprintf(stderr,
        "thok-the-fly: cannot load the score's face (%s: %s); the score is drawn in another face\n",
        qPrintable(QDir::toNativeSeparators(path)), qPrintable(problem));
    return false;
}
