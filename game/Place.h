// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The top-left corner of a picture item, in twips (1/1440 inch) from the
// top-left corner of the window's client area.
struct Place {
    float left = 0.0f;
    float top = 0.0f;

    friend bool operator==(const Place &, const Place &) = default;
};
