// The file descriptor of the display server connection behind an SDL window,
// where there is one to wait on (X11), so that idling can block on it
// directly: input wakes it at once, and nothing else costs anything.
#pragma once

#include <SDL.h>

// -1 when the window's video driver offers no such descriptor.
int DisplayConnectionFd(SDL_Window* window);
