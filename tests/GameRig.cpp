// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameRig.h"

GameRig::GameRig()
{
    random.log = &window.operations;
}

void GameRig::run(Event event)
{
    switch (event) {
    case Event::Load:
        return game.load();
    case Event::Miss:
        return game.miss();
    case Event::Easy:
        return game.chooseLevel(Level::Easy);
    case Event::Normal:
        return game.chooseLevel(Level::Normal);
    case Event::Difficult:
        return game.chooseLevel(Level::Difficult);
    case Event::Start:
        return game.start();
    case Event::Tick:
        return game.tick();
    case Event::Hit:
        return game.hit();
    case Event::Restart:
        return game.restart();
    }
}

void GameRig::run(const QList<Event> &events)
{
    for (const Event event : events)
        run(event);
}

bool GameRig::playTo(int target)
{
    run({ Event::Load, Event::Easy, Event::Start });
    // Go down first and climb last, so that no step passes the target.
    const int hits = target > ThokGame::startScore
        ? (target - ThokGame::startScore + ThokGame::hitReward - 1) / ThokGame::hitReward
        : 0;
    const int down = ThokGame::startScore + hits * ThokGame::hitReward - target;
    for (int i = 0; i < down / ThokGame::missCost; ++i)
        run(Event::Miss);
    for (int i = 0; i < down % ThokGame::missCost / ThokGame::jumpCost; ++i)
        run(Event::Tick);
    for (int i = 0; i < hits; ++i)
        run({ Event::Hit, Event::Restart });
    window.operations.clear();
    return game.score().value() == target && window.errors == 0;
}

Phase GameRig::phase() const
{
    const auto is = [this](Item item) { return window.shown.value(item); };
    const bool choice = is(Item::Label3) && is(Item::Label4) && is(Item::EasyOption) && is(Item::NormalOption)
        && is(Item::DifficultOption);
    const bool noChoice = !is(Item::Label3) && !is(Item::Label4) && !is(Item::EasyOption)
        && !is(Item::NormalOption) && !is(Item::DifficultOption);
    const bool always = is(Item::TitleLabel) && is(Item::Label2) && is(Item::DisplayLabel)
        && is(Item::EndButton) && is(Item::Shape1);
    if (!always)
        return Phase::Inconsistent;
    if (choice && !window.timerRunning && !is(Item::FlyImage) && !is(Item::SplatImage)
        && !is(Item::ReStartButton))
        return Phase::Choosing;
    if (noChoice && window.timerRunning && is(Item::FlyImage) && !is(Item::SplatImage)
        && !is(Item::StartButton) && !is(Item::ReStartButton))
        return Phase::Playing;
    if (noChoice && !window.timerRunning && !is(Item::FlyImage) && is(Item::SplatImage)
        && !is(Item::StartButton) && is(Item::ReStartButton))
        return Phase::AfterHit;
    return Phase::Inconsistent;
}
