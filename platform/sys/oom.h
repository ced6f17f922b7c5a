#pragma once
// What happens when an allocation fails: the game reports the size it asked for and the allocation then
// fails with std::bad_alloc. Retrying an allocation that the system has refused only loops.
#include <cstddef>

// Shows "New Failed: <size>" captioned "NEW ERROR" and returns 0: the allocation is not tried again.
int OutOfMemoryHandler(std::size_t size);

// Installs OutOfMemoryHandler for every failed operator new of the program.
void InstallOutOfMemoryHandler();

// Restores the standard behaviour (std::bad_alloc without a report).
void RemoveOutOfMemoryHandler();

// True when this build passes failed allocations to the handler; the sanitizer runtimes keep their own
// allocator and end the program themselves.
bool OutOfMemoryHandlerReachable();
