// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop window drawn offscreen, for the web page to be held against:
//   thok-desktop-grabs OUT
// writes, at the screen's density (QT_SCALE_FACTOR), OUT/opening.png, the
// window as it opens; OUT/chosen.png, once a level is chosen; OUT/fly.png and
// OUT/splat.png, the two pictures as the window draws them; OUT/after-hit.png,
// after a hit with the fly at (100, 200); and OUT/items.json, each item's
// rectangle in pixels.

#include "ScoreFace.h"
#include "ThokForm.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: thok-desktop-grabs OUT\n");
        return 2;
    }
    // The score's face, which the game loads from beside itself.
    if (!ScoreFace::load(QStringLiteral(THOK_NARROW_FACE)))
        return 1;
    const QString out = QString::fromLocal8Bit(argv[1]);
    ThokForm form;
    bool written = form.grab().save(out + QStringLiteral("/opening.png"));

    QJsonObject items;
    for (const Layout::Geometry &geometry : Layout::items) {
        const QRect rect = form.item(geometry.item)->geometry();
        items.insert(QString::fromLatin1(geometry.name),
            QJsonArray { rect.x(), rect.y(), rect.width(), rect.height() });
    }
    QFile json(out + QStringLiteral("/items.json"));
    written = written && json.open(QIODevice::WriteOnly) && json.write(QJsonDocument(items).toJson()) > 0;

    form.game().chooseLevel(Level::Normal);
    written = written && form.grab().save(out + QStringLiteral("/chosen.png"));
    form.game().start();
    written = written && form.item(Item::FlyImage)->grab().save(out + QStringLiteral("/fly.png"));
    // Hit where the web tests hit it, clear of every caption.
    form.movePicture(Item::FlyImage, Place { Layout::toTwips(100), Layout::toTwips(200) });
    form.game().hit();
    written = written && form.item(Item::SplatImage)->grab().save(out + QStringLiteral("/splat.png"));
    written = written && form.grab().save(out + QStringLiteral("/after-hit.png"));
    if (!written) {
        std::fprintf(stderr, "cannot write the grabs in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
