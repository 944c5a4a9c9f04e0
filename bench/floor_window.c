/* The floor for the game's start-up, memory and idle figures: the least an
 * SDL2 program does to show a frame. It opens a 1280x960 window (or a
 * full-screen one), fills it green once and waits for events until it is
 * told to quit.
 *
 *   floor_window [window|full] [surface|renderer]
 *
 * "surface" draws into the window surface with framebuffer acceleration off;
 * "renderer" uses SDL's default renderer (OpenGL where there is one).
 * With KELMORY_TRACE=<file> the present is logged the way the game logs its
 * own: "present <microseconds since the epoch> 2" (2: green; the game adds
 * its frame number, which no figure reads). */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>

static void trace_present(void) {
  const char *path = getenv("KELMORY_TRACE");
  if (path == NULL || *path == '\0') return;
  FILE *file = fopen(path, "a");
  if (file == NULL) return;
  struct timeval now;
  gettimeofday(&now, NULL);
  fprintf(file, "present %lld 2\n", (long long)now.tv_sec * 1000000 + now.tv_usec);
  fclose(file);
}

int main(int argc, char **argv) {
  const int full = argc > 1 && strcmp(argv[1], "full") == 0;
  const int renderer = argc > 2 && strcmp(argv[2], "renderer") == 0;
  if (!renderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window *window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960,
                                        SDL_WINDOW_RESIZABLE | (full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (window == NULL) {
    fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
    return 1;
  }
  if (renderer) {
    SDL_Renderer *r = SDL_CreateRenderer(window, -1, 0);
    if (r == NULL) return 1;
    SDL_SetRenderDrawColor(r, 0, 170, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
  } else {
    SDL_Surface *surface = SDL_GetWindowSurface(window);
    if (surface == NULL) return 1;
    SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0, 170, 0));
    SDL_UpdateWindowSurface(window);
  }
  trace_present();
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
  }
  SDL_Quit();
  return 0;
}
