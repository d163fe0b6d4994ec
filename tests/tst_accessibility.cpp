// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowRig.h"

#include <QAccessible>

// What a screen reader finds on the window: each item's role, its name (the
// caption, or "Fly" and "Splat") and its tooltip as the description.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void items_data();
    void items();
    void scoreNameFollowsTheCaption();
};

void TestAccessibility::items_data()
{
    QTest::addColumn<Item>("item");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("ReStartButton") << Item::ReStartButton << int(QAccessible::Button) << "ReStart"
                                   << "Click to get another fly";
    QTest::newRow("DifficultOption") << Item::DifficultOption << int(QAccessible::RadioButton) << "Difficult"
                                     << "Expert level";
    QTest::newRow("NormalOption") << Item::NormalOption << int(QAccessible::RadioButton) << "Normal"
                                  << "Standard level";
    QTest::newRow("EasyOption") << Item::EasyOption << int(QAccessible::RadioButton) << "Easy"
                                << "Beginner level";
    QTest::newRow("EndButton") << Item::EndButton << int(QAccessible::Button) << "End"
                               << "Click to end game";
    QTest::newRow("StartButton") << Item::StartButton << int(QAccessible::Button) << "Start"
                                 << "Click to start game";
    QTest::newRow("Label4")
        << Item::Label4 << int(QAccessible::StaticText)
        << "Use your mouse to click on the fly +50 points for a hit; -10 points a miss -2 "
           "points every time the fly moves"
        << "";
    QTest::newRow("FlyImage") << Item::FlyImage << int(QAccessible::Graphic) << "Fly"
                              << "";
    QTest::newRow("TitleLabel") << Item::TitleLabel << int(QAccessible::StaticText) << "Thok the Fly Game"
                                << "";
    QTest::newRow("Label3") << Item::Label3 << int(QAccessible::StaticText) << "Choose level of difficulty"
                            << "";
    QTest::newRow("Label2") << Item::Label2 << int(QAccessible::StaticText) << "Score:"
                            << "";
    QTest::newRow("DisplayLabel") << Item::DisplayLabel << int(QAccessible::StaticText) << " 50"
                                  << "";
    QTest::newRow("SplatImage") << Item::SplatImage << int(QAccessible::Graphic) << "Splat"
                                << "";
}

void TestAccessibility::items()
{
    QFETCH(Item, item);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    WindowRig rig;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(rig.form->item(item));
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
}

void TestAccessibility::scoreNameFollowsTheCaption()
{
    WindowRig rig;
    QVERIFY(rig.ready);
    QAccessibleInterface *score = QAccessible::queryAccessibleInterface(rig.form->item(Item::DisplayLabel));
    rig.click(QPoint(10, 430));
    QCOMPARE(score->text(QAccessible::Name), QStringLiteral(" 40"));
    // The window's own name is its caption.
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(rig.form.get());
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Thok the fly"));
    QCOMPARE(window->role(), QAccessible::Window);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
