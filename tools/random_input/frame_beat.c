// Preloaded into the game by the random-input driver: counts the frames the game shows. Every buffer swap
// adds one to an 8-byte counter at the start of the file named by MORVANE_FRAME_BEAT, which the driver
// reads to tell a game that still draws from one that hangs.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

static uint64_t* counter;

static void MapCounter(void) {
  const char* path = getenv("MORVANE_FRAME_BEAT");
  if (path == NULL) return;
  const int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  void* p = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p != MAP_FAILED) counter = (uint64_t*)p;
}

void SDL_GL_SwapWindow(void* window) {
  static void (*swap)(void*);
  if (swap == NULL) {
    swap = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    MapCounter();
  }
  if (swap != NULL) swap(window);
  if (counter != NULL) __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
}
