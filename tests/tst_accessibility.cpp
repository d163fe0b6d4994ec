// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExpectedItems.h"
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
    // The caption is the name, and the tooltip the description.
    const auto row = [](Item item, QAccessible::Role role) -> QTestData & {
        return QTest::newRow(expected(item).name) << item << int(role);
    };
    row(Item::ReStartButton, QAccessible::Button) << captionOf(Item::ReStartButton);
    row(Item::DifficultOption, QAccessible::RadioButton) << captionOf(Item::DifficultOption);
    row(Item::NormalOption, QAccessible::RadioButton) << captionOf(Item::NormalOption);
    row(Item::EasyOption, QAccessible::RadioButton) << captionOf(Item::EasyOption);
    row(Item::EndButton, QAccessible::Button) << captionOf(Item::EndButton);
    row(Item::StartButton, QAccessible::Button) << captionOf(Item::StartButton);
    row(Item::Label4, QAccessible::StaticText) << captionOf(Item::Label4);
    row(Item::FlyImage, QAccessible::Graphic) << QStringLiteral("Fly");
    row(Item::TitleLabel, QAccessible::StaticText) << captionOf(Item::TitleLabel);
    row(Item::Label3, QAccessible::StaticText) << captionOf(Item::Label3);
    row(Item::Label2, QAccessible::StaticText) << captionOf(Item::Label2);
    row(Item::DisplayLabel, QAccessible::StaticText) << captionOf(Item::DisplayLabel);
    row(Item::SplatImage, QAccessible::Graphic) << QStringLiteral("Splat");
}

void TestAccessibility::items()
{
    QFETCH(Item, item);
    QFETCH(int, role);
    QFETCH(QString, name);
    WindowRig rig;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(rig.form->item(item));
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), tooltipOf(item));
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
    QCOMPARE(window->text(QAccessible::Name), QString::fromLatin1(expectedWindowTitle));
    QCOMPARE(window->role(), QAccessible::Window);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
