// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageWindow.h"

#include "Layout.h"

#include <emscripten.h>

// The page's script hands its window to the module as Module.page.
EM_JS(void, pageSetShown, (int item, bool shown), { Module.page.setShown(item, shown); });
EM_JS(void, pageMove, (int item, int left, int top), { Module.page.move(item, left, top); });
EM_JS(int, pageLeft, (int item), { return Module.page.left(item); });
EM_JS(int, pageTop, (int item), { return Module.page.top(item); });
EM_JS(void, pageSetScore, (const char *text, int length),
    { Module.page.setScore(UTF8ToString(text, length)); });
EM_JS(void, pageSetInterval, (int milliseconds), { Module.page.setInterval(milliseconds); });
EM_JS(void, pageSetRunning, (bool running), { Module.page.setRunning(running); });
EM_JS(void, pageReport, (const char *text, int length), { Module.page.report(UTF8ToString(text, length)); });

void PageWindow::setShown(Item item, bool shown)
{
    pageSetShown(static_cast<int>(item), shown);
}

void PageWindow::movePicture(Item picture, Place place)
{
    // Whole CSS pixels, rounded as the desktop rounds to its pixels.
    pageMove(static_cast<int>(picture), Layout::toPixels(place.left), Layout::toPixels(place.top));
}

Place PageWindow::picturePlace(Item picture) const
{
    return { Layout::toTwips(pageLeft(static_cast<int>(picture))),
        Layout::toTwips(pageTop(static_cast<int>(picture))) };
}

void PageWindow::setScoreCaption(std::string_view text)
{
    pageSetScore(text.data(), static_cast<int>(text.size()));
}

void PageWindow::setTimerInterval(int milliseconds)
{
    pageSetInterval(milliseconds);
}

void PageWindow::setTimerRunning(bool running)
{
    pageSetRunning(running);
}

void PageWindow::reportError(std::string_view message)
{
    pageReport(message.data(), static_cast<int>(message.size()));
}
