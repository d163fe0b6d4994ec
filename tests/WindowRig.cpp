// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowRig.h"

#include "ScoreFace.h"

#include <QLabel>

bool WindowRig::loadScoreFace()
{
    static const bool loaded = ScoreFace::load(QStringLiteral(THOK_NARROW_FACE));
    return loaded;
}

QString WindowRig::caption() const
{
    return qobject_cast<QLabel *>(form->item(Item::DisplayLabel))->text();
}
