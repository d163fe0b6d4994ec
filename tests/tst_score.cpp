#include "Score.h"

#include <QTest>

#include <clocale>

// The score's text and its checked arithmetic at both ends of its range.
class TestScore : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void textIgnoresLocale();
    void change_data();
    void change();
};

void TestScore::text_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("start") << 50 << " 50";
    QTest::newRow("zero") << 0 << " 0";
    QTest::newRow("negative") << -10 << "-10";
    QTest::newRow("largest even") << 32766 << " 32766";
    QTest::newRow("largest") << 32767 << " 32767";
    QTest::newRow("smallest") << -32768 << "-32768";
    QTest::newRow("thousands, no grouping") << 1000 << " 1000";
}

void TestScore::text()
{
    QFETCH(int, value);
    QFETCH(QString, expected);
    Score score;
    score.set(static_cast<std::int16_t>(value));
    QCOMPARE(QString::fromStdString(score.text()), expected);
}

void TestScore::textIgnoresLocale()
{
    // A locale with digit grouping must not reach the score.
    const char *chosen = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!chosen)
        chosen = std::setlocale(LC_ALL, "C.UTF-8");
    Score score;
    score.set(-32768);
    const std::string text = score.text();
    std::setlocale(LC_ALL, "C");
    QCOMPARE(QString::fromStdString(text), QStringLiteral("-32768"));
}

void TestScore::change_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("after");
    QTest::newRow("miss to the floor") << -32758 << -10 << true << -32768;
    QTest::newRow("miss below the floor") << -32760 << -10 << false << -32760;
    QTest::newRow("jump at the floor") << -32768 << -2 << false << -32768;
    QTest::newRow("jump to the floor") << -32766 << -2 << true << -32768;
    QTest::newRow("hit to the ceiling") << 32716 << 50 << true << 32766;
    QTest::newRow("hit above the ceiling") << 32718 << 50 << false << 32718;
    QTest::newRow("hit from the ceiling") << 32766 << 50 << false << 32766;
    QTest::newRow("ordinary miss") << 50 << -10 << true << 40;
}

void TestScore::change()
{
    QFETCH(int, before);
    QFETCH(int, delta);
    QFETCH(bool, fits);
    QFETCH(int, after);
    Score score;
    score.set(static_cast<std::int16_t>(before));
    QCOMPARE(score.change(delta), fits);
    QCOMPARE(int(score.value()), after);
}

QTEST_APPLESS_MAIN(TestScore)
#include "tst_score.moc"
