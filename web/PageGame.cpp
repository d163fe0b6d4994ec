// SPDX-License-Identifier: GPL-3.0-or-later
// The game's handlers as the page calls them, one for each event of the
// window. The page holds no rule of its own: it only forwards events here.

#include "ClockSeededRandom.h"
#include "Level.h"
#include "PageWindow.h"
#include "ThokGame.h"

#include <emscripten.h>

namespace {

PageWindow window;
ClockSeededRandom random;
ThokGame game { window, random };

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void thokLoad()
{
    game.load();
}

EMSCRIPTEN_KEEPALIVE void thokMiss()
{
    game.miss();
}

EMSCRIPTEN_KEEPALIVE void thokChooseLevel(int level)
{
    game.chooseLevel(static_cast<Level>(level));
}

EMSCRIPTEN_KEEPALIVE void thokStart()
{
    game.start();
}

EMSCRIPTEN_KEEPALIVE void thokTick()
{
    game.tick();
}

EMSCRIPTEN_KEEPALIVE void thokHit()
{
    game.hit();
}

EMSCRIPTEN_KEEPALIVE void thokRestart()
{
    game.restart();
}
}
