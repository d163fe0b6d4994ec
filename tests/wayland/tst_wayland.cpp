// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceWindow.h"
#include "SeatPointer.h"
#include "WaylandGame.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>
#include <optional>

// The real executable on a real Wayland compositor, native (no X display in
// its session), played with the seat's pointer and keys and read off the
// compositor's screenshots, against what the window draws in this process.
class TestWayland : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opensAsItsWindowDraws();
    void playAGame();
    void closeRequestEnds_data();
    void closeRequestEnds();
    void overflowReportEnds();

private:
    bool waitFor(const WaylandGame &game, const std::function<bool(const QImage &)> &condition,
        int milliseconds = 3000) const;
    void finish(WaylandGame &game, int status);
    // Screenshots for a person to look at, one set for each scale.
    QString shotName(const char *what) const;

    ReferenceWindow reference_;
    std::optional<SeatPointer> pointer_;
    const QPoint bare_ { 10, 430 };
};

bool TestWayland::waitFor(
    const WaylandGame &game, const std::function<bool(const QImage &)> &condition, int milliseconds) const
{
    for (int waited = 0; waited < milliseconds; waited += 40) {
        if (condition(game.screenshot()))
            return true;
        QTest::qWait(40);
    }
    return false;
}

void TestWayland::finish(WaylandGame &game, int status)
{
    // Catches, too, a game whose window has gone but whose process hangs on.
    QCOMPARE(game.waitForExit(), status);
    // Not a word: no fallback to X, no missing plugin, no complaint of Qt's.
    QCOMPARE(game.said(), QByteArray());
    QCOMPARE(game.leftBehind(), QStringList());
}

QString TestWayland::shotName(const char *what) const
{
    const qreal scale = reference_.ratio();
    return QStringLiteral("wayland-%1%2.png")
        .arg(what, scale == 1 ? QString() : QStringLiteral("-at-%1").arg(scale));
}

void TestWayland::initTestCase()
{
    const QJsonArray outputs
        = QJsonDocument::fromJson(WaylandGame::run("swaymsg", { "-r", "-t", "get_outputs" }).toUtf8())
              .array();
    QVERIFY(!outputs.isEmpty());
    const QJsonObject output = outputs.first().toObject();
    const QJsonObject layout = output.value("rect").toObject();
    // The references are drawn at the density the compositor's output has.
    QCOMPARE(output.value("scale").toDouble(), reference_.ratio());
    pointer_.emplace(QSize(layout.value("width").toInt(), layout.value("height").toInt()));
    QVERIFY(pointer_->ready());
}

void TestWayland::opensAsItsWindowDraws()
{
    // Catches a game that falls back to X, or that the desktop cannot match
    // to its entry (a wrong app_id), a window whose size is not fixed, and
    // any pixel drawn otherwise than in this process.
    WaylandGame game(*pointer_);
    QVERIFY(game.started());
    const QJsonObject node = game.node();
    QCOMPARE(node.value("shell").toString(), QStringLiteral("xdg_shell"));
    QCOMPARE(node.value("app_id").toString(), QStringLiteral("org.thokthefly.ThokTheFly"));
    QCOMPARE(node.value("name").toString(), QStringLiteral("Thok the fly"));
    // The compositor floats a window whose least and largest sizes agree.
    QCOMPARE(node.value("type").toString(), QStringLiteral("floating_con"));
    QCOMPARE(game.area().size(), QSize(521, 439));

    // The whole window as this process draws it; only the End button may
    // differ, since it has the focus there.
    QImage shot = game.screenshot();
    shot.save(shotName("opening"));  // for a person to look at
    QImage expected = reference_.drawn();
    QCOMPARE(shot.size(), expected.size());
    const QRect end = reference_.device(reference_.geometry(Item::EndButton));
    for (QImage *image : { &shot, &expected })
        for (int y = end.top(); y <= end.bottom(); ++y)
            for (int x = end.left(); x <= end.right(); ++x)
                image->setPixel(x, y, 0);
    QVERIFY(shot == expected);

    game.click(reference_.geometry(Item::EndButton).center());
    finish(game, 0);
}

void TestWayland::playAGame()
{
    // Catches Wayland input that the game handles otherwise than X input: a
    // double click lost, a level, Start, the fly or ReStart not taking its
    // click, the splat away from the fly.
    WaylandGame game(*pointer_);
    QVERIFY(game.started());

    // Three quick misses: the second press comes as a double click.
    game.click(bare_, 3);
    QVERIFY(
        waitFor(game, [&](const QImage &shot) { return reference_.readScore(shot, 20, 20).has_value(); }));

    game.click(reference_.geometry(Item::EasyOption).center());
    reference_.form().setShown(Item::StartButton, true);
    QVERIFY(waitFor(game, [&](const QImage &shot) { return reference_.shows(shot, Item::StartButton); }));
    reference_.form().setShown(Item::StartButton, false);

    game.click(reference_.geometry(Item::StartButton).center());
    QVERIFY(waitFor(game, [&](const QImage &shot) { return reference_.findFly(shot).has_value(); }));
    const QImage playing = game.screenshot();
    playing.save(shotName("playing"));  // for a person to look at
    // ReStart is hidden: the bare window there, unless the fly is.
    const QRect fly(*reference_.findFly(playing), reference_.geometry(Item::FlyImage).size());
    if (!fly.intersects(reference_.geometry(Item::ReStartButton)))
        QVERIFY(reference_.shows(playing, Item::ReStartButton));

    // Hit it where its splat can be seen whole; it may jump between the look
    // and the click: then look again.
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
        reference_.form().setShown(Item::ReStartButton, true);
        if (waitFor(
                game, [&](const QImage &shot) { return reference_.shows(shot, Item::ReStartButton); }, 700))
            hit = fly;
        reference_.form().setShown(Item::ReStartButton, false);
    }
    QVERIFY(hit);
    const QImage afterHit = game.screenshot();
    afterHit.save(shotName("after-hit"));  // for a person to look at
    QVERIFY(!reference_.findFly(afterHit));
    QVERIFY2(
        reference_.splatAt(afterHit, *hit), "no splat where the fly was; see the screenshot after the hit");
    // 20, less 2 for each jump so far, and 50 for the hit.
    const std::optional<int> score = reference_.readScore(afterHit, 70, -400);
    QVERIFY(score);
    QVERIFY(*score % 2 == 0);

    // The timer is off after a hit: the score stays.
    QTest::qWait(1000);
    QCOMPARE(reference_.readScore(game.screenshot(), *score, *score), score);

    game.click(reference_.geometry(Item::ReStartButton).center());
    QVERIFY(waitFor(game, [&](const QImage &shot) { return reference_.findFly(shot).has_value(); }));

    game.click(reference_.geometry(Item::EndButton).center());
    finish(game, 0);
}

void TestWayland::closeRequestEnds_data()
{
    QTest::addColumn<bool>("playing");
    QTest::newRow("while choosing a level") << false;
    QTest::newRow("while the fly moves") << true;
}

void TestWayland::closeRequestEnds()
{
    // Catches a window that ignores the compositor's close, asks before
    // closing, or leaves the program running without it: without the game's
    // shortcut (Platform::leave) Qt hangs in its teardown now and then, and
    // ten closes in a row caught that on Qt 6.4, 6.8 and 6.11.
    QFETCH(bool, playing);
    for (int round = 0; round < 10; ++round) {
        WaylandGame game(*pointer_);
        QVERIFY(game.started());
        if (playing) {
            game.click(reference_.geometry(Item::DifficultOption).center());
            QTest::qWait(200);
            game.click(reference_.geometry(Item::StartButton).center());
            QVERIFY(waitFor(game, [&](const QImage &shot) { return reference_.findFly(shot).has_value(); }));
        }
        game.close();
        finish(game, 0);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestWayland::overflowReportEnds()
{
    // 3281 misses take 50 to -32760; the next one overflows. Catches a report
    // that is no window of its own over the game's, that lets play go on
    // behind it, or an exit status of success.
    WaylandGame game(*pointer_);
    QVERIFY(game.started());
    const int low = -32760;
    game.click(bare_, 3281);
    QVERIFY(waitFor(
        game, [&](const QImage &shot) { return reference_.readScore(shot, low, low).has_value(); }, 30000));
    game.click(bare_);
    std::optional<QJsonObject> report;
    for (int waited = 0; waited < 20000 && !report; waited += 100) {
        const QList<QJsonObject> views = game.views();
        if (views.size() == 2 && views.last().value("focused").toBool())
            report = views.last();
        else
            QTest::qWait(100);
    }
    QVERIFY2(report, "no report window with the focus");
    QCOMPARE(report->value("name").toString(), QStringLiteral("Thok the fly"));
    QVERIFY(WaylandGame::rect(*report).intersects(game.area()));
    QImage shot = game.screenshot();
    shot.save(shotName("report"));  // for a person to look at

    // While the report shows, a click on the bare window is no miss, and
    // leaves the report over the window with the keys: a desktop that
    // raises a clicked window must not bury the report behind a game that
    // takes no input.
    game.click(bare_, 2);
    QTest::qWait(500);
    QCOMPARE(reference_.readScore(game.screenshot(), low, low), std::optional<int>(low));
    const auto reportOnTop = [&game] {
        const QList<QJsonObject> views = game.views();
        return views.size() == 2 && views.last().value("focused").toBool()
            && WaylandGame::stackedAbove(views.last(), views.first());
    };
    bool onTop = false;
    for (int waited = 0; waited < 10000 && !onTop; waited += 100) {
        onTop = reportOnTop();
        if (!onTop)
            QTest::qWait(100);
    }
    const QList<QJsonObject> views = game.views();
    QVERIFY2(onTop,
        qPrintable(
            QStringLiteral("the report is not on top with the focus after a click on the window: %1 "
                           "windows, the last %2, %3")
                .arg(views.size())
                .arg(views.size() == 2 && views.last().value("focused").toBool() ? "focused" : "not focused")
                .arg(views.size() == 2 && WaylandGame::stackedAbove(views.last(), views.first()) ? "above"
                                                                                                 : "below")));
    game.screenshot().save(shotName("report-after-click"));  // for a person to look at

    // A key that comes while the seat is still gaining the tool's keyboard
    // is lost, on a busy machine now and then: then press again.
    int status = -1;
    for (int attempt = 0; attempt < 3 && status < 0; ++attempt) {
        game.key("Return");
        status = game.waitForExit(3000);
    }
    QCOMPARE(status, 1);
    QCOMPARE(game.said(), QByteArray());
    QCOMPARE(game.leftBehind(), QStringList());
}

QTEST_MAIN(TestWayland)
#include "tst_wayland.moc"
