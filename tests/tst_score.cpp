// SPDX-License-Identifier: GPL-3.0-or-later
#include "Score.h"

#include <QTest>

#include <clocale>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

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

namespace {

// Makes a locale the program's C and C++ locale while it lives, then puts
// back the ones that were set before.
class LocaleSwitch {
public:
    explicit LocaleSwitch(const char *name)
    {
        if (!std::setlocale(LC_ALL, name))
            return;
        try {
            previousCpp_ = std::locale::global(std::locale(name));
            switched_ = true;
        } catch (const std::runtime_error &) {
            std::setlocale(LC_ALL, previousC_.c_str());
        }
    }
    ~LocaleSwitch()
    {
        if (!switched_)
            return;
        std::locale::global(previousCpp_);
        std::setlocale(LC_ALL, previousC_.c_str());
    }
    LocaleSwitch(const LocaleSwitch &) = delete;
    LocaleSwitch &operator=(const LocaleSwitch &) = delete;

    bool switched() const { return switched_; }

private:
    std::string previousC_ = std::setlocale(LC_ALL, nullptr);
    std::locale previousCpp_;
    bool switched_ = false;
};

}  // namespace

void TestScore::textIgnoresLocale()
{
    // A locale that groups digits must not reach the score. Only one that is
    // installed can show it: the test command generates de_DE.UTF-8.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const std::string beforeCpp = std::locale().name();
    std::string text;
    {
        const LocaleSwitch german("de_DE.UTF-8");
        if (!german.switched())
            QSKIP("de_DE.UTF-8 is not installed: no locale to group the digits");
        std::ostringstream grouped;
        grouped << -32768;
        QCOMPARE(QString::fromStdString(grouped.str()), QStringLiteral("-32.768"));
        Score score;
        score.set(-32768);
        text = score.text();
    }
    QCOMPARE(std::string(std::setlocale(LC_ALL, nullptr)), before);
    QCOMPARE(std::locale().name(), beforeCpp);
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
