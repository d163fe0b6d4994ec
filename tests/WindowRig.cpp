// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowRig.h"

#include <QLabel>

QString WindowRig::caption() const
{
    return qobject_cast<QLabel *>(form->item(Item::DisplayLabel))->text();
}
