// SPDX-License-Identifier: GPL-3.0-or-later
#include "Layout.h"

#include <cmath>

namespace Layout {

int toPixels(float twips)
{
    return static_cast<int>(std::lround(twips / static_cast<float>(twipsPerPixel)));
}

float toTwips(int pixels)
{
    return static_cast<float>(pixels * twipsPerPixel);
}

int fontPixels(double points)
{
    return static_cast<int>(std::lround(points * twipsPerPoint / twipsPerPixel));
}

}  // namespace Layout
