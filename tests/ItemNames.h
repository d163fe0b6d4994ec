// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Item.h"

#include <QString>

#include <array>

// The items' names as the game's layout gives them, for messages and checks.
inline QString nameOf(Item item)
{
    static constexpr std::array<const char *, itemCount> names { "ReStartButton", "DifficultOption",
        "NormalOption", "EasyOption", "EndButton", "StartButton", "Label4", "FlyImage", "TitleLabel",
        "Shape1", "Label3", "Label2", "DisplayLabel", "SplatImage" };
    return QString::fromLatin1(names[static_cast<int>(item)]);
}
