// SPDX-License-Identifier: GPL-3.0-or-later
// Gives the compositor's seat a pointer and works it, for a compositor that
// runs with no input device at all:
//     thok-virtual-pointer WIDTH HEIGHT
// WIDTH x HEIGHT is the size of the output layout in logical pixels. It reads
// one step a line from its input and answers "ok" once the compositor has
// taken it:
//     move X Y        the pointer to X, Y of the layout
//     click N         N clicks of the left button where the pointer is
//     press, release  the left button alone
// One pointer serves the whole run: a new one makes the seat gain a pointer,
// and a client loses the presses that come before it has caught up.

#include "virtual-pointer-v1-client.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

struct Globals {
    zwlr_virtual_pointer_manager_v1 *manager = nullptr;
};

void announced(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    if (std::string_view(interface) == zwlr_virtual_pointer_manager_v1_interface.name)
        globals->manager = static_cast<zwlr_virtual_pointer_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void withdrawn(void *, wl_registry *, uint32_t)
{
}

const wl_registry_listener registryListener { announced, withdrawn };

uint32_t now()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Clicks come apart by this much, as a quick hand's do, so that the
// compositor and the game see each one.
constexpr std::chrono::milliseconds clickGap { 2 };

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const auto width = static_cast<uint32_t>(std::atoi(argv[1]));
    const auto height = static_cast<uint32_t>(std::atoi(argv[2]));
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: no compositor\n", argv[0]);
        return 1;
    }
    Globals globals;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.manager) {
        std::fprintf(stderr, "%s: the compositor offers no virtual pointer\n", argv[0]);
        return 1;
    }
    zwlr_virtual_pointer_v1 *pointer
        = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, nullptr);
    const auto button = [&](wl_pointer_button_state state) {
        zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT, state);
        zwlr_virtual_pointer_v1_frame(pointer);
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string step;
        words >> step;
        if (step == "move") {
            uint32_t x = 0;
            uint32_t y = 0;
            words >> x >> y;
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), x, y, width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (step == "click") {
            int count = 0;
            words >> count;
            for (int n = 0; n < count; ++n) {
                button(WL_POINTER_BUTTON_STATE_PRESSED);
                button(WL_POINTER_BUTTON_STATE_RELEASED);
                wl_display_roundtrip(display);
                std::this_thread::sleep_for(clickGap);
            }
        } else if (step == "press") {
            button(WL_POINTER_BUTTON_STATE_PRESSED);
        } else if (step == "release") {
            button(WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            std::fprintf(stderr, "%s: unknown step %s\n", argv[0], line.c_str());
            return 2;
        }
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "%s: the compositor went away\n", argv[0]);
            return 1;
        }
        std::cout << "ok" << std::endl;
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
