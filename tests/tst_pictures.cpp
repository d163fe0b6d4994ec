// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExpectedItems.h"
#include "PictureItem.h"
#include "WindowRig.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <set>

namespace {

constexpr int width = 79;
constexpr int height = 90;
constexpr int pixelCount = width * height;

QByteArray readPicture(const QString &name)
{
    QFile file(QStringLiteral(THOK_PICTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pixel at column x, row y counted from the top, read from the raw file.
QColor pixel(const QByteArray &bmp, int x, int y)
{
    const int row = height - 1 - y;
    const qsizetype at = 54 + row * 240 + x * 3;
    return QColor(quint8(bmp[at + 2]), quint8(bmp[at + 1]), quint8(bmp[at]));
}

quint32 field(const QByteArray &bmp, int offset, int size)
{
    const auto *data = reinterpret_cast<const uchar *>(bmp.constData() + offset);
    return size == 2 ? qFromLittleEndian<quint16>(data) : qFromLittleEndian<quint32>(data);
}

enum class Shade { White, Black, Crimson, DarkCrimson, Grey, Other };

Shade shadeOf(QColor c)
{
    if (c == QColor(255, 255, 255))
        return Shade::White;
    if (c == QColor(0, 0, 0))
        return Shade::Black;
    if (c == QColor(215, 1, 56))
        return Shade::Crimson;
    if (c.red() == c.green() && c.green() == c.blue() && c.red() >= 28 && c.red() <= 177)
        return Shade::Grey;
    // 149, 0, 38 darkened toward black: blue keeps within one step of 38/149 of red.
    if (c.green() == 0 && c.red() <= 149 && qAbs(c.blue() * 149 - c.red() * 38) <= 149)
        return Shade::DarkCrimson;
    return Shade::Other;
}

// Columns of row y (or rows of column x) that are not white.
QList<int> inked(const QByteArray &bmp, bool row, int index)
{
    QList<int> found;
    for (int i = 0; i < (row ? width : height); ++i) {
        if (shadeOf(row ? pixel(bmp, i, index) : pixel(bmp, index, i)) != Shade::White)
            found << i;
    }
    return found;
}

QColor meanColour(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            red += qRed(p);
            green += qGreen(p);
            blue += qBlue(p);
        }
    }
    const qint64 count = qint64(rgb.width()) * rgb.height();
    return QColor(int(red / count), int(green / count), int(blue / count));
}

QList<int> range(int first, int last)
{
    QList<int> values;
    for (int v = first; v <= last; ++v)
        values << v;
    return values;
}

}  // namespace

// The fly and splat pictures: the files as committed, and how the window shows them.
class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void shares_data();
    void shares();
    void edges_data();
    void edges();
    void flyDetails();
    void splatDetails();
    void filesAreWhatTheDrawingMakes();
    void itemsShowTheirPicture_data();
    void itemsShowTheirPicture();
    void splatLiesUnderTheRectangle();
    void renderForALook();
};

void TestPictures::format_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("fly") << "fly.bmp";
    QTest::newRow("splat") << "splat.bmp";
}

void TestPictures::format()
{
    QFETCH(QString, file);
    const QByteArray bmp = readPicture(file);
    QCOMPARE(bmp.size(), 21654);
    QCOMPARE(bmp.left(2), QByteArray("BM"));
    QCOMPARE(field(bmp, 2, 4), 21654u);  // file size
    QCOMPARE(field(bmp, 6, 4), 0u);  // reserved
    QCOMPARE(field(bmp, 10, 4), 54u);  // pixel data offset
    QCOMPARE(field(bmp, 14, 4), 40u);  // info header size
    QCOMPARE(field(bmp, 18, 4), 79u);  // width
    QCOMPARE(field(bmp, 22, 4), 90u);  // height, positive: bottom row first
    QCOMPARE(field(bmp, 26, 2), 1u);  // planes
    QCOMPARE(field(bmp, 28, 2), 24u);  // bits per pixel
    QCOMPARE(field(bmp, 30, 4), 0u);  // no compression
    QCOMPARE(field(bmp, 34, 4), 21600u);  // image size
    QCOMPARE(field(bmp, 38, 4), 0u);  // resolution
    QCOMPARE(field(bmp, 42, 4), 0u);
    QCOMPARE(field(bmp, 46, 4), 0u);  // no colour table
    QCOMPARE(field(bmp, 50, 4), 0u);
    for (int row = 0; row < height; ++row) {
        const qsizetype padding = 54 + row * 240 + 237;
        QCOMPARE(bmp.mid(padding, 3), QByteArray(3, '\0'));
    }
    // Qt reads it as the same picture.
    const QImage image = QImage::fromData(bmp, "BMP");
    QCOMPARE(image.size(), QSize(width, height));
    QCOMPARE(image.pixelColor(40, 1), pixel(bmp, 40, 1));
    QCOMPARE(image.pixelColor(77, 88), pixel(bmp, 77, 88));
}

void TestPictures::shares_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<double>>("percent");  // white, black, crimson, dark crimson, grey
    QTest::addColumn<QList<int>>("shadeCounts");
    QTest::newRow("fly") << "fly.bmp" << QList<double> { 69.4, 30.6, 0, 0, 0 }
                         << QList<int> { 1, 1, 0, 0, 0 };
    QTest::newRow("splat") << "splat.bmp" << QList<double> { 38.5, 4.9, 47.7, 5.5, 3.5 }
                           << QList<int> { 1, 1, 1, 17, 8 };
}

void TestPictures::shares()
{
    QFETCH(QString, file);
    QFETCH(QList<double>, percent);
    QFETCH(QList<int>, shadeCounts);
    const QByteArray bmp = readPicture(file);
    QList<int> counts(6);
    QList<std::set<QRgb>> colours(6);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QColor c = pixel(bmp, x, y);
            const int shade = int(shadeOf(c));
            ++counts[shade];
            colours[shade].insert(c.rgb());
        }
    }
    QCOMPARE(counts[int(Shade::Other)], 0);
    for (int i = 0; i < 5; ++i) {
        const double share = 100.0 * counts[i] / pixelCount;
        QVERIFY2(
            qAbs(share - percent[i]) <= 1.0, qPrintable(QStringLiteral("colour %1: %2%").arg(i).arg(share)));
        QCOMPARE(int(colours[i].size()), shadeCounts[i]);
    }
}

void TestPictures::edges_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("row");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("inked");
    QTest::newRow("fly: row 0 white") << "fly.bmp" << true << 0 << QList<int> {};
    QTest::newRow("fly: row 89 white") << "fly.bmp" << true << 89 << QList<int> {};
    QTest::newRow("fly: column 0 white") << "fly.bmp" << false << 0 << QList<int> {};
    QTest::newRow("fly: right hind foot, column 78") << "fly.bmp" << false << 78 << QList<int> { 77, 78 };
    QTest::newRow("fly: antenna tips, row 1") << "fly.bmp" << true << 1 << QList<int> { 32, 48 };
    QTest::newRow("splat: top lobe, row 0") << "splat.bmp" << true << 0 << range(36, 43);
    QTest::newRow("splat: bottom lobe, row 89") << "splat.bmp" << true << 89 << range(36, 59);
    QTest::newRow("splat: column 0 white") << "splat.bmp" << false << 0 << QList<int> {};
    QTest::newRow("splat: tendril, column 78") << "splat.bmp" << false << 78 << QList<int> { 77, 78 };
}

void TestPictures::edges()
{
    QFETCH(QString, file);
    QFETCH(bool, row);
    QFETCH(int, index);
    QFETCH(QList<int>, inked);
    QCOMPARE(::inked(readPicture(file), row, index), inked);
}

void TestPictures::flyDetails()
{
    const QByteArray fly = readPicture(QStringLiteral("fly.bmp"));
    const auto black = [&](int x, int y) { return pixel(fly, x, y) == QColor(Qt::black); };
    // The drawing spans columns 1 to 78 and rows 1 to 88.
    QVERIFY(!inked(fly, false, 1).isEmpty());
    QVERIFY(!inked(fly, true, 88).isEmpty());
    // The abdomen: solid down the middle, a 4-pixel blunt tip at row 88.
    for (int y = 39; y <= 88; ++y)
        QVERIFY2(black(39, y) && black(40, y), qPrintable(QString::number(y)));
    QCOMPARE(inked(fly, true, 88), range(38, 41));
    // Head bands at rows 12 and 13, 21 and 22, white between the eyes.
    QVERIFY(black(40, 12) && black(40, 13) && black(40, 21) && black(40, 22));
    QVERIFY(!black(40, 17));
    // Each eye is black with a white spot near its middle.
    QVERIFY(black(30, 17) && !black(32, 17) && !black(33, 17) && black(35, 17));
    // The thorax: white inside its outline, crossed by bands at rows 29 and 33.
    QVERIFY(black(36, 29) && black(36, 33) && !black(36, 31));
    // The middle feet lie flat at rows 23 and 24, the hind feet reach column 1.
    QVERIFY(black(8, 23) || black(8, 24));
    QVERIFY(!inked(fly, false, 1).isEmpty() && inked(fly, false, 1).first() >= 74);
    // Nearly mirror images: most pixels match their mirror across columns 39 and 40.
    int matching = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 1; x < 40; ++x)
            matching += black(x, y) == black(79 - x, y);
    QVERIFY2(matching > 0.98 * 39 * height, qPrintable(QString::number(matching)));
}

void TestPictures::splatDetails()
{
    const QByteArray splat = readPicture(QStringLiteral("splat.bmp"));
    // The crimson blot is one piece (pixels touching at a side or a corner).
    QSet<int> crimson;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (shadeOf(pixel(splat, x, y)) == Shade::Crimson)
                crimson.insert(y * width + x);
    QSet<int> reached { *crimson.begin() };
    QList<int> todo { *crimson.begin() };
    while (!todo.isEmpty()) {
        const int at = todo.takeLast();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = at % width + dx;
                const int y = at / width + dy;
                const int next = y * width + x;
                if (x >= 0 && x < width && y >= 0 && y < height && crimson.contains(next)
                    && !reached.contains(next)) {
                    reached.insert(next);
                    todo << next;
                }
            }
    }
    QCOMPARE(reached.size(), crimson.size());
    // The spots' rims darken from 149, 0, 38 exactly.
    QColor lightestRim(Qt::black);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (const QColor c = pixel(splat, x, y);
                shadeOf(c) == Shade::DarkCrimson && c.red() > lightestRim.red())
                lightestRim = c;
    QCOMPARE(lightestRim, QColor(149, 0, 38));
    // The antenna hooks, black, at rows 1 to 3 either side of the top lobe.
    for (const int x : { 32, 48 })
        QCOMPARE(pixel(splat, x, 2), QColor(Qt::black));
    // The streak runs from the lower left up to the middle.
    for (const QPoint p : { QPoint(14, 57), QPoint(26, 51), QPoint(39, 44) })
        QCOMPARE(pixel(splat, p.x(), p.y()), QColor(Qt::black));
    // The grey edge lies next to the white.
    int greyNextToWhite = 0;
    int grey = 0;
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) {
            if (shadeOf(pixel(splat, x, y)) != Shade::Grey)
                continue;
            ++grey;
            greyNextToWhite += shadeOf(pixel(splat, x - 1, y)) == Shade::White
                || shadeOf(pixel(splat, x + 1, y)) == Shade::White
                || shadeOf(pixel(splat, x, y - 1)) == Shade::White
                || shadeOf(pixel(splat, x, y + 1)) == Shade::White;
        }
    QCOMPARE(greyNextToWhite, grey);
}

void TestPictures::filesAreWhatTheDrawingMakes()
{
    // The committed files must be the drawing program's output, byte for byte.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QCOMPARE(QProcess::execute(QStringLiteral(THOK_MAKE_PICTURES), { folder.path() }), 0);
    for (const QString &name : { QStringLiteral("fly.bmp"), QStringLiteral("splat.bmp") }) {
        QFile drawn(QDir(folder.path()).filePath(name));
        QVERIFY(drawn.open(QIODevice::ReadOnly));
        QVERIFY2(drawn.readAll() == readPicture(name), qPrintable(name));
    }
}

void TestPictures::itemsShowTheirPicture_data()
{
    QTest::addColumn<Item>("item");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QPoint>>("places");
    QTest::newRow("fly") << Item::FlyImage << "fly.bmp" << QSize(31, 33)
                         << QList<QPoint> { { 0, 0 }, { 486, 386 }, { 200, 10 }, { 0, 0 } };
    QTest::newRow("splat") << Item::SplatImage << "splat.bmp" << QSize(39, 41)
                           << QList<QPoint> { { 486, 386 }, { 60, 80 }, { 250, 250 } };
}

void TestPictures::itemsShowTheirPicture()
{
    QFETCH(Item, item);
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, places);

    WindowRig rig;
    QVERIFY(rig.ready);
    auto *picture = qobject_cast<PictureItem *>(rig.form->item(item));
    QVERIFY(picture);
    QCOMPARE(picture->picture(), QImage::fromData(readPicture(file), "BMP"));
    const qreal ratio = picture->devicePixelRatioF();
    for (const QPoint corner : places) {
        rig.place(item, corner);
        rig.form->setShown(item, true);
        QCOMPARE(picture->geometry(), QRect(corner, size));
        // Drawn at the item's size in device pixels, so dense screens stay sharp.
        const QPixmap drawn = picture->scaledPicture();
        QCOMPARE(drawn.size(), (QSizeF(size) * ratio).toSize());
        QCOMPARE(drawn.devicePixelRatio(), ratio);
        // The whole rectangle is the picture's, its white corners included.
        const QImage shown = picture->grab().toImage();
        QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(shown.pixelColor(shown.width() - 1, shown.height() - 1), QColor(Qt::white));
        QVERIFY(!shown.hasAlphaChannel() || shown.pixelColor(shown.width() / 2, 2).alpha() == 255);
        rig.form->setShown(item, false);
    }
}

void TestPictures::splatLiesUnderTheRectangle()
{
    // A splat in the top-left corner is hidden under the rectangle; a fly
    // there is drawn whole, over it. Points are in logical pixels, read off
    // grabs in device pixels.
    WindowRig rig;
    QVERIFY(rig.ready);
    const qreal ratio = rig.form->devicePixelRatioF();
    const auto at = [ratio](const QImage &image, int x, int y) {
        return image.pixelColor(QPoint(qFloor(x * ratio), qFloor(y * ratio)));
    };
    rig.place(Item::SplatImage, QPoint(40, 40));
    rig.form->setShown(Item::SplatImage, true);
    QImage shown = rig.form->grab().toImage();
    for (const QPoint p : { QPoint(60, 60), QPoint(79, 90) })
        QCOMPARE(at(shown, p.x(), p.y()), QColor(Qt::white));
    int inkOutside = 0;
    for (int y = 40; y < 81; ++y)
        for (int x = 81; x < 79 + 40; ++x)
            inkOutside += at(shown, x, y) != QColor(Qt::white);
    QVERIFY(inkOutside > 0);

    rig.place(Item::FlyImage, QPoint(40, 40));
    rig.form->setShown(Item::FlyImage, true);
    shown = rig.form->grab().toImage();
    const QImage fly = rig.form->item(Item::FlyImage)->grab().toImage().convertToFormat(shown.format());
    QCOMPARE(shown.copy(QRect(QPoint(qRound(40 * ratio), qRound(40 * ratio)), fly.size())), fly);
}

void TestPictures::renderForALook()
{
    // Both pictures 8 times enlarged and at game size, for a person to look
    // at. At game size each must still be its picture, only smaller: its
    // mean colour stays within a few levels of the bitmap's, which a wrong
    // picture, swapped channels or a blank or washed-out shrink would not.
    QImage sheet(2 * 8 * width + 40 + 39, 8 * height, QImage::Format_RGB32);
    sheet.fill(Qt::lightGray);
    QPainter painter(&sheet);
    WindowRig rig;
    for (const Item item : { Item::FlyImage, Item::SplatImage }) {
        const bool fly = item == Item::FlyImage;
        const QImage picture = QImage::fromData(readPicture(fly ? "fly.bmp" : "splat.bmp"), "BMP");
        const QImage small = qobject_cast<PictureItem *>(rig.form->item(item))->scaledPicture().toImage();
        painter.drawImage(QRect(fly ? 0 : 8 * width, 0, 8 * width, 8 * height), picture);
        painter.drawImage(2 * 8 * width + 10, fly ? 10 : 60, small);
        const QColor big = meanColour(picture);
        const QColor shrunk = meanColour(small);
        const QString colours = QStringLiteral("%1: %2 at game size, %3 in the bitmap");
        QVERIFY2(qAbs(big.red() - shrunk.red()) <= 8 && qAbs(big.green() - shrunk.green()) <= 8
                && qAbs(big.blue() - shrunk.blue()) <= 8,
            qPrintable(colours.arg(nameOf(item), shrunk.name(), big.name())));
    }
    painter.end();
    QVERIFY(sheet.save(QStringLiteral("pictures.png")));
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
