#include "platform/sys/oom.h"

#include "platform/message_box.h"
#include "platform/sanitized_build.h"

#include <cstdlib>
#include <new>
#include <string>

namespace {

// The size of the allocation that failed last on this thread; the standard new-handler gets no size.
thread_local std::size_t t_failedSize = 0;

void NewHandler() {
  // The handler runs once per failed allocation; answering 0 lets that allocation fail.
  if (OutOfMemoryHandler(t_failedSize) == 0) {
    throw std::bad_alloc();
  }
}

}  // namespace

int OutOfMemoryHandler(std::size_t size) {
  // The figure is printed in full: a failed request is usually a huge one.
  ShowMessageBox("NEW ERROR", "New Failed: " + std::to_string(size), MsgButtons::Ok, MsgIcon::Error);
  return 0;
}

void InstallOutOfMemoryHandler() { std::set_new_handler(NewHandler); }

void RemoveOutOfMemoryHandler() { std::set_new_handler(nullptr); }

#ifndef MORVANE_SANITIZED_BUILD

bool OutOfMemoryHandlerReachable() { return true; }

// operator new is replaced only to learn the requested size; the standard loop of calling the
// new-handler until it throws is kept. The library's delete frees with std::free, which matches.
void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    t_failedSize = size;
    handler();
  }
}

#else

bool OutOfMemoryHandlerReachable() { return false; }

#endif
