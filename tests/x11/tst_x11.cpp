// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLineRows.h"
#include "GameProcess.h"
#include "LabelInk.h"
#include "ReferenceWindow.h"

#include <QAbstractButton>
#include <QSettings>
#include <QTest>

#include <optional>

// The real executable on a real X server, played with real X input events
// and read off the screen, against what the window draws in this process.
class TestX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opensAsItsWindowDraws_data();
    void opensAsItsWindowDraws();
    void playAGame();
    void closeRequestEnds_data();
    void closeRequestEnds();
    void overflowReportEnds();
    void desktopKnowsTheWindow();

private:
    bool waitFor(const GameProcess &game, const std::function<bool(const QImage &)> &condition,
        int milliseconds = 3000) const;

    ReferenceWindow reference_;
    QPoint plainPlace_;
};

bool TestX11::waitFor(
    const GameProcess &game, const std::function<bool(const QImage &)> &condition, int milliseconds) const
{
    for (int waited = 0; waited < milliseconds; waited += 40) {
        if (condition(game.screenshot()))
            return true;
        QTest::qWait(40);
    }
    return false;
}

void TestX11::initTestCase()
{
    GameProcess game;
    QVERIFY(game.started());
    plainPlace_ = game.area().topLeft();
    game.click(reference_.geometry(Item::EndButton).center());
    QCOMPARE(game.waitForExit(), 0);
}

void TestX11::opensAsItsWindowDraws_data()
{
    // Catches a command line that reaches Qt: each of these would change the
    // window's caption, place or look, or stop the game, but for the rows
    // that the table says neither suite can see.
    addCommandLineRows();
    QTest::newRow("no arguments") << QStringList {};
}

void TestX11::opensAsItsWindowDraws()
{
    QFETCH(QStringList, arguments);
    GameProcess game(arguments);
    QVERIFY(game.started());
    QCOMPARE(game.title(), QStringLiteral("Thok the fly"));
    QCOMPARE(game.area().size(), QSize(521, 439));
    // Where the desktop puts a window, as it did with no arguments.
    QCOMPARE(game.area().topLeft(), plainPlace_);

    // The whole window as this process draws it; only the End button may
    // differ, since it has the focus there. The pointer goes out of the way
    // first: a window that opens under it shows the item there hovered.
    GameProcess::run("xdotool", { "mousemove", "0", "0" });
    const QRect end = reference_.geometry(Item::EndButton);
    const auto maskEnd = [&end](QImage image) {
        for (int y = end.top(); y <= end.bottom(); ++y)
            for (int x = end.left(); x <= end.right(); ++x)
                image.setPixel(x, y, 0);
        return image;
    };
    const QImage expected = maskEnd(reference_.drawn());
    QVERIFY(waitFor(game, [&](const QImage &shot) { return maskEnd(shot) == expected; }));

    game.click(reference_.geometry(Item::EndButton).center());
    QCOMPARE(game.waitForExit(), 0);
    QCOMPARE(game.leftBehind(), QStringList());
}

void TestX11::playAGame()
{
    // Catches real X input that the game handles otherwise than in-process
    // tests drive it: a double click lost, a level, Start, the fly or
    // ReStart not taking its click, the splat away from the fly.
    GameProcess game;
    QVERIFY(game.started());
    const QPoint bare(10, 430);

    // Three quick misses before a level is chosen: the second press comes to
    // the window as a double click, and must count like any other.
    for (int i = 0; i < 3; ++i)
        game.click(bare);
    QVERIFY(
        waitFor(game, [&](const QImage &shot) { return reference_.readScore(shot, 20, 20).has_value(); }));

    // A level: Start shows.
    game.click(reference_.geometry(Item::EasyOption).center());
    reference_.form().setShown(Item::StartButton, true);
    QVERIFY(waitFor(game, [&](const QImage &shot) { return reference_.shows(shot, Item::StartButton); }));
    reference_.form().setShown(Item::StartButton, false);

    // Start: the choice goes, the fly comes. ReStart stays hidden, so the
    // bare window shows where it lies, once the fly is not over that place.
    game.click(reference_.geometry(Item::StartButton).center());
    const QRect restart = reference_.geometry(Item::ReStartButton);
    const QSize flySize = reference_.geometry(Item::FlyImage).size();
    QImage playing;
    QVERIFY(waitFor(
        game,
        [&](const QImage &shot) {
            const std::optional<QPoint> fly = reference_.findFly(shot);
            playing = shot;
            return fly && !QRect(*fly, flySize).intersects(restart);
        },
        6000));
    playing.save(QStringLiteral("x11-playing.png"));  // for a person to look at
    QVERIFY(reference_.shows(playing, Item::ReStartButton));

    // Hit it. It may jump between the look and the click, or sit where its
    // splat would lie under the text of a label, under the rectangle or
    // under End, where the splat cannot be seen whole: then look again.
    std::optional<QPoint> hit;
    const auto clear = [this](QPoint fly) {
        const QRect splat(fly, reference_.geometry(Item::SplatImage).size());
        for (const Item item :
            { Item::TitleLabel, Item::Shape1, Item::Label2, Item::DisplayLabel, Item::EndButton })
            if (splat.intersects(reference_.geometry(item)))
                return false;
        return true;
    };
    for (int attempt = 0; attempt < 20 && !hit; ++attempt) {
        std::optional<QPoint> fly;
        QVERIFY(waitFor(
            game,
            [&](const QImage &shot) {
                fly = reference_.findFly(shot);
                return fly && clear(*fly);
            },
            10000));
        game.click(*fly + QPoint(15, 16));
        // A hit offers ReStart.
        reference_.form().setShown(Item::ReStartButton, true);
        if (waitFor(
                game, [&](const QImage &shot) { return reference_.shows(shot, Item::ReStartButton); }, 700))
            hit = fly;
        reference_.form().setShown(Item::ReStartButton, false);
    }
    QVERIFY(hit);
    const QImage afterHit = game.screenshot();
    afterHit.save(QStringLiteral("x11-after-hit.png"));  // for a person to look at
    QVERIFY(!reference_.findFly(afterHit));
    if (!reference_.splatAt(afterHit, *hit))
        afterHit.save(QStringLiteral("x11-splat-missing.png"));
    QVERIFY2(reference_.splatAt(afterHit, *hit), "no splat where the fly was; see x11-splat-missing.png");
    // 20, less 2 for each jump so far, and 50 for the hit.
    const std::optional<int> score = reference_.readScore(afterHit, 70, -400);
    QVERIFY(score);
    QVERIFY(*score % 2 == 0);
    QVERIFY(*score <= 70);

    // The timer is off after a hit: the score stays.
    QTest::qWait(1000);
    QCOMPARE(reference_.readScore(game.screenshot(), *score, *score), score);

    // ReStart: a new fly, the splat gone.
    game.click(reference_.geometry(Item::ReStartButton).center());
    QVERIFY(waitFor(game, [&](const QImage &shot) { return reference_.findFly(shot).has_value(); }));
    QVERIFY(!reference_.splatAt(game.screenshot(), *hit) || reference_.findFly(game.screenshot()) == hit);

    game.click(reference_.geometry(Item::EndButton).center());
    QCOMPARE(game.waitForExit(), 0);
    QCOMPARE(game.leftBehind(), QStringList());
}

void TestX11::closeRequestEnds_data()
{
    QTest::addColumn<bool>("playing");
    QTest::newRow("while choosing a level") << false;
    QTest::newRow("while the fly moves") << true;
}

void TestX11::closeRequestEnds()
{
    // Catches a window that ignores the window manager's WM_DELETE_WINDOW,
    // asks before closing, or leaves the program running without it.
    QFETCH(bool, playing);
    GameProcess game;
    QVERIFY(game.started());
    if (playing) {
        game.click(reference_.geometry(Item::DifficultOption).center());
        QTest::qWait(200);
        game.click(reference_.geometry(Item::StartButton).center());
        QVERIFY(waitFor(game, [&](const QImage &shot) { return reference_.findFly(shot).has_value(); }));
    }
    GameProcess::run("wmctrl", { "-i", "-c", game.window() });
    QCOMPARE(game.waitForExit(), 0);
    QCOMPARE(game.leftBehind(), QStringList());
}

void TestX11::overflowReportEnds()
{
    // 3281 misses take 50 to -32760; the next one overflows. Catches a report
    // that lets play go on behind it, or an exit status of success.
    GameProcess game;
    QVERIFY(game.started());
    const QPoint bare(10, 430);
    // On a loaded machine the X server or the window manager now and then
    // swallows one click of so quick a burst; top the misses up until the
    // score shows -32760, reading it off the screen each time.
    int missing = 3281;
    const int low = -32760;
    for (int round = 0; round < 5 && missing > 0; ++round) {
        game.clicks(bare, missing);
        if (waitFor(
                game, [&](const QImage &shot) { return reference_.readScore(shot, low, low).has_value(); },
                30000)) {
            missing = 0;
            break;
        }
        // Short of it: once the score stands still, count what is missing.
        const int high = low + 10 * std::min(missing, 100);
        const std::optional<int> first = reference_.readScore(game.screenshot(), high, low);
        QTest::qWait(1000);
        const std::optional<int> score = reference_.readScore(game.screenshot(), high, low);
        QVERIFY2(score && score == first && (*score - low) % 10 == 0, "the score shows no count of misses");
        missing = (*score - low) / 10;
    }
    QCOMPARE(missing, 0);
    // Catches a score cut at the label's edge: no ink lies there, and each
    // of the six characters of "-32760" leaves its own mark.
    const LabelInk ink(game.screenshot().copy(reference_.geometry(Item::DisplayLabel)), Qt::white);
    QVERIFY(!ink.onEdge());
    QCOMPARE(ink.marks(), 6);
    game.click(bare);
    QString report;
    for (int waited = 0; waited < 20000 && report.isEmpty(); waited += 100) {
        const QStringList windows
            = GameProcess::run("xdotool", { "search", "--onlyvisible", "--name", "^Thok the fly$" })
                  .split('\n');
        for (const QString &window : windows)
            if (window != game.window() && !window.isEmpty())
                report = window;
        QTest::qWait(100);
    }
    QVERIFY2(!report.isEmpty(), "no report window");
    // While the report shows, a click on the bare window is no miss.
    game.click(bare);
    game.click(bare);
    QTest::qWait(500);
    QCOMPARE(reference_.readScore(game.screenshot(), -32760, -32760), std::optional<int>(-32760));

    GameProcess::run("xdotool", { "windowactivate", "--sync", report });
    GameProcess::run("xdotool", { "key", "--window", report, "Return" });
    QCOMPARE(game.waitForExit(), 1);
    QCOMPARE(game.leftBehind(), QStringList());
}

void TestX11::desktopKnowsTheWindow()
{
    // Catches a window that a task bar cannot match to the desktop entry
    // (WM_CLASS against StartupWMClass), or that shows a generic icon rather
    // than the fly, in the sizes of title bars and task bars.
#ifdef Q_OS_WIN
    QSKIP("Windows knows the game by its executable, whose icon the zip's check reads");
#else
    GameProcess game;
    QVERIFY(game.started());
    const QString wmClass = GameProcess::run("xprop", { "-id", game.window(), "-notype", "WM_CLASS" });
    QCOMPARE(wmClass, QStringLiteral("WM_CLASS = \"thok-the-fly\", \"thok-the-fly\""));
    QSettings entry(QStringLiteral(THOK_DESKTOP_ENTRY), QSettings::IniFormat);
    QCOMPARE(entry.value("Desktop Entry/StartupWMClass").toString(), QStringLiteral("thok-the-fly"));

    // The icon: width, height and that many ARGB pixels, for each size.
    const QString property = GameProcess::run(
        "xprop", { "-len", "10000000", "-id", game.window(), "-notype", "32c", "_NET_WM_ICON" });
    const QStringList values = property.section('=', 1).split(',', Qt::SkipEmptyParts);
    QList<int> sizes;
    for (qsizetype at = 0; at + 1 < values.size();) {
        const int width = values[at].trimmed().toInt();
        const int height = values[at + 1].trimmed().toInt();
        QVERIFY(width > 0 && width == height);
        const QImage made
            = QImage(QStringLiteral(THOK_ICONS "/%1.png").arg(width)).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(made.size(), QSize(width, height));
        for (int i = 0; i < width * height; ++i)
            QCOMPARE(values[at + 2 + i].trimmed().toUInt(nullptr, 0), made.pixel(i % width, i / width));
        sizes << width;
        at += 2 + qsizetype(width) * height;
    }
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, QList<int>({ 48, 64 }));

    game.click(reference_.geometry(Item::EndButton).center());
    QCOMPARE(game.waitForExit(), 0);
#endif
}

QTEST_MAIN(TestX11)
#include "tst_x11.moc"
