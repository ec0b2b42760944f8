// A pthread_create that returns 30 ms after the thread exists, so that a
// body ending at once has ended before its creator learns it was started.
// Built as a library the tests preload into the real program
// (LD_PRELOAD), and compiled into a unit test for the same delay there.
#include <dlfcn.h>
#include <pthread.h>

#include <ctime>

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*),
                              void* argument) noexcept {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  const int result = next(thread, attributes, body, argument);
  const timespec delay{0, 30'000'000};
  nanosleep(&delay, nullptr);
  return result;
}
