// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>

// Where a label's text leaves ink: every pixel that is not the background,
// read in device pixels from a picture of the label's rectangle.
class LabelInk {
public:
    LabelInk(const QImage &picture, QColor background);

    // Ink in the outermost rows or columns: text cut off by the label's edge.
    bool onEdge() const;
    // Runs of columns with ink between columns without: one for each
    // character that draws, while the characters keep apart.
    int marks() const;
    // The first column with ink, or -1 for none.
    int firstColumn() const;

private:
    bool columnHasInk(int x) const;
    bool rowHasInk(int y) const;

    QImage picture_;
    QRgb background_ = 0;
};
