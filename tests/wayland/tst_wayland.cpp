// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandDesktop.h"

int main(int argc, char **argv)
{
    return runPlayThrough(argc, argv, [] { return std::make_unique<WaylandDesktop>(); });
}
