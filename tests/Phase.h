// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QStringView>

#include <array>
#include <optional>

// Where a game stands, as the player sees it. Chosen is choosing with a
// level picked; Ended is the window gone; Inconsistent is what fits none.
enum class Phase { Choosing, Chosen, Playing, AfterHit, Ended, Inconsistent };

inline constexpr std::array<const char *, 6> phaseNames { "choosing", "chosen", "playing", "after hit",
    "ended", "inconsistent" };

// The phase a table of cases names; none for a name that is no phase, which
// the table must fail on rather than take for any one of them.
inline std::optional<Phase> phaseNamed(QStringView name)
{
    for (std::size_t i = 0; i < phaseNames.size(); ++i)
        if (name == QLatin1StringView(phaseNames[i]))
            return static_cast<Phase>(i);
    return std::nullopt;
}

Q_DECLARE_METATYPE(Phase)

// For Qt Test's messages.
inline char *toString(Phase phase)
{
    return qstrdup(phaseNames[static_cast<std::size_t>(phase)]);
}
