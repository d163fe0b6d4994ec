// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelInk.h"

LabelInk::LabelInk(const QImage &picture, QColor background)
    : picture_(picture.convertToFormat(QImage::Format_RGB32))
    , background_(background.rgb())
{
}

bool LabelInk::columnHasInk(int x) const
{
    for (int y = 0; y < picture_.height(); ++y) {
        if (picture_.pixel(x, y) != background_)
            return true;
    }
    return false;
}

bool LabelInk::rowHasInk(int y) const
{
    for (int x = 0; x < picture_.width(); ++x) {
        if (picture_.pixel(x, y) != background_)
            return true;
    }
    return false;
}

bool LabelInk::onEdge() const
{
    return columnHasInk(0) || columnHasInk(picture_.width() - 1) || rowHasInk(0)
        || rowHasInk(picture_.height() - 1);
}

int LabelInk::marks() const
{
    int count = 0;
    bool inMark = false;
    for (int x = 0; x < picture_.width(); ++x) {
        const bool ink = columnHasInk(x);
        count += ink && !inMark;
        inMark = ink;
    }
    return count;
}

int LabelInk::firstColumn() const
{
    for (int x = 0; x < picture_.width(); ++x) {
        if (columnHasInk(x))
            return x;
    }
    return -1;
}
