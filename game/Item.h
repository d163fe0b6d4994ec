// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The items of the window that the game shows, hides or moves, in the order
// the window creates them.
enum class Item {
    ReStartButton,
    DifficultOption,
    NormalOption,
    EasyOption,
    EndButton,
    StartButton,
    Label4,
    FlyImage,
    TitleLabel,
    Shape1,
    Label3,
    Label2,
    DisplayLabel,
    SplatImage,
};

inline constexpr int itemCount = static_cast<int>(Item::SplatImage) + 1;
