// Makes the desktop icons from the fly picture: MakeIcons FLY.bmp FOLDER
// writes FOLDER/SIZE.png for each size, and FOLDER/SIZE.argb, the same
// pixels as the game holds them in memory (32-bit ARGB words, row after row),
// for the window's own icon: built into the game, they need no decoding, nor
// Qt's search of its image format plugins, at each start. Whole-number enlargements keep every
// pixel sharp; reductions average areas, so the thin legs turn grey rather
// than vanish. The white around the fly becomes transparent; the white
// inside its outline stays.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>

#include <cstdio>

namespace {

// Clears the background white that touches the picture's edge.
QImage cutOut(const QImage &picture)
{
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    QList<QPoint> todo;
    for (int x = 0; x < result.width(); ++x)
        todo << QPoint(x, 0) << QPoint(x, result.height() - 1);
    for (int y = 0; y < result.height(); ++y)
        todo << QPoint(0, y) << QPoint(result.width() - 1, y);
    while (!todo.isEmpty()) {
        const QPoint p = todo.takeLast();
        if (!result.rect().contains(p) || result.pixel(p) != qRgb(255, 255, 255))
            continue;
        result.setPixel(p, qRgba(0, 0, 0, 0));
        todo << p + QPoint(1, 0) << p - QPoint(1, 0) << p + QPoint(0, 1) << p - QPoint(0, 1);
    }
    return result;
}

QImage icon(const QImage &fly, int size)
{
    // The largest whole-number enlargement that fits, or a smooth reduction.
    const int factor = qMin(size / fly.width(), size / fly.height());
    const QImage scaled = factor >= 1
        ? fly.scaled(fly.size() * factor, Qt::KeepAspectRatio, Qt::FastTransformation)
        : fly.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage result(size, size, QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    return result;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: MakeIcons FLY.bmp FOLDER\n");
        return 2;
    }
    const QImage fly = QImage(QString::fromLocal8Bit(argv[1]));
    if (fly.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QImage cut = cutOut(fly);
    for (const int size : { 48, 64, 128, 256 }) {
        const QString path = QStringLiteral("%1/%2").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        const QImage made = icon(cut, size);
        QFile raw(path + ".argb");
        const auto bytes = reinterpret_cast<const char *>(made.constBits());
        if (!made.save(path + ".png") || !raw.open(QIODevice::WriteOnly)
            || raw.write(bytes, made.sizeInBytes()) != made.sizeInBytes()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
