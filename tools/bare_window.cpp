// bare_window: the floor under the game's start-up time. Opens an SDL window with the same GL
// context the game asks for (3.3 core, double-buffered, 24-bit depth), clears it, swaps once and
// exits. tools/startup.sh times it next to the game so that start-up figures read as ratios to
// what any SDL + GL program pays on this machine (dynamic linking of SDL and the driver, context
// creation, one present).
//
// --stats FILE writes the one line the game's --stats writes for its first frame, as far as the
// timing goes: {"frame":0,"end_ns":N}, N being CLOCK_MONOTONIC when the swap returned, so that
// both are timed the same way: from their start to their first present, the exit left out.
//
//   bare_window [--width W --height H] [--stats FILE]
//   (exit 0 on a swapped frame, 1 when no window opens or FILE cannot be written)

#include <SDL.h>
#include <SDL_opengl.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int width = 540, height = 960;
  const char* statsPath = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--width") == 0) width = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--height") == 0) height = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--stats") == 0) statsPath = argv[i + 1];
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bare_window: SDL_Init failed: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("bare_window", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bare_window: no GL window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  // Looked up at run time like the game's own GL table, so the probe links no GL library.
  using ClearColorFn = void (*)(float, float, float, float);
  using ClearFn = void (*)(unsigned);
  auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  if (clearColor && clear) {
    clearColor(0.05f, 0.05f, 0.07f, 1);
    clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  SDL_GL_SwapWindow(window);
  timespec presented{};
  clock_gettime(CLOCK_MONOTONIC, &presented);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  if (statsPath) {
    std::FILE* f = std::fopen(statsPath, "wb");
    const int64_t ns = static_cast<int64_t>(presented.tv_sec) * 1'000'000'000 + presented.tv_nsec;
    const bool written =
        f && std::fprintf(f, "{\"frame\":0,\"end_ns\":%lld}\n", static_cast<long long>(ns)) > 0;
    if (!f || std::fclose(f) != 0 || !written) {
      std::fprintf(stderr, "bare_window: %s: cannot write stats\n", statsPath);
      return 1;
    }
  }
  return 0;
}
