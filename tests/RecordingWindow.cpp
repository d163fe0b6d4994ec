// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingWindow.h"

#include "ExpectedItems.h"

RecordingWindow::RecordingWindow()
{
    for (const Item item : { Item::DifficultOption, Item::NormalOption, Item::EasyOption, Item::EndButton,
             Item::Label4, Item::TitleLabel, Item::Shape1, Item::Label3, Item::Label2, Item::DisplayLabel })
        shown[item] = true;
    for (const Item item : { Item::ReStartButton, Item::StartButton, Item::FlyImage, Item::SplatImage })
        shown[item] = false;
}

void RecordingWindow::setShown(Item item, bool on)
{
    operations << QStringLiteral("%1 %2").arg(on ? "show" : "hide", nameOf(item));
    shown[item] = on;
}

void RecordingWindow::movePicture(Item picture, Place place)
{
    operations << QStringLiteral("move %1 %2 %3").arg(nameOf(picture)).arg(place.left).arg(place.top);
    places[picture] = place;
}

Place RecordingWindow::picturePlace(Item picture) const
{
    return places.value(picture);
}

void RecordingWindow::setScoreCaption(std::string_view text)
{
    caption = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    operations << QStringLiteral("caption '%1'").arg(caption);
}

void RecordingWindow::setTimerInterval(int milliseconds)
{
    operations << QStringLiteral("interval %1").arg(milliseconds);
    interval = milliseconds;
}

void RecordingWindow::setTimerRunning(bool running)
{
    operations << (running ? QStringLiteral("timer on") : QStringLiteral("timer off"));
    timerRunning = running;
}

void RecordingWindow::reportError(std::string_view message)
{
    operations << QStringLiteral("error %1").arg(QString::fromLatin1(message.data(), message.size()));
    ++errors;
}

void ScriptedRandom::seedFromClock()
{
    if (log)
        *log << QStringLiteral("seed");
}

float ScriptedRandom::draw()
{
    const float value = draws.isEmpty() ? 0.5f : draws.dequeue();
    if (log)
        *log << QStringLiteral("draw %1").arg(value);
    return value;
}
