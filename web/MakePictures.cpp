// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the page's pictures from the window's: make-pictures FLY.bmp SPLAT.bmp OUT
// writes OUT/fly-Nx.png and OUT/splat-Nx.png for screens of N = 1, 2 and 3
// device pixels a CSS pixel, each at its item's size in device pixels and
// scaled as the window scales it, so that the browser shows them without
// scaling them again and a screen shows the desktop's pixels.

#include "Layout.h"

#include <QImage>
#include <QSize>

#include <cstdio>

namespace {

bool write(const char *bmp, Item item, const QString &name, const QString &out)
{
    const QImage picture(QString::fromLocal8Bit(bmp));
    if (picture.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", bmp);
        return false;
    }
    const Layout::Geometry &geometry = Layout::items[static_cast<std::size_t>(item)];
    const QSize size(Layout::toPixels(geometry.width), Layout::toPixels(geometry.height));
    for (const int ratio : { 1, 2, 3 }) {
        // As the window's picture items scale theirs, at the item's size in
        // device pixels.
        const QImage scaled = picture.scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGB888);
        const QString path = QStringLiteral("%1/%2-%3x.png").arg(out, name).arg(ratio);
        if (!scaled.save(path, "PNG", 0)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-pictures FLY.bmp SPLAT.bmp OUT\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[3]);
    return write(argv[1], Item::FlyImage, QStringLiteral("fly"), out)
            && write(argv[2], Item::SplatImage, QStringLiteral("splat"), out)
        ? 0
        : 1;
}
