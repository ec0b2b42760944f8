#include "base/thread.h"

#include <cassert>

namespace zorbbase {

// The attributes are only needed while the mutex is built. Without the
// error-checking type the mutex is not used at all: a relock would deadlock.
clsMutex::clsMutex() {
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) return;
  initialised = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK) == 0 &&
                pthread_mutex_init(&mutex, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
}

clsMutex::~clsMutex() {
  if (initialised) pthread_mutex_destroy(&mutex);
}

bool clsMutex::Lock() { return initialised && pthread_mutex_lock(&mutex) == 0; }

bool clsMutex::Unlock() { return initialised && pthread_mutex_unlock(&mutex) == 0; }

clsMutexGuard::clsMutexGuard(clsMutex& m) : mutex(m), locked(m.Lock()) { assert(locked && "mutex relocked by its holder"); }

clsMutexGuard::~clsMutexGuard() {
  if (locked) mutex.Unlock();
}

// The subclass's destructor has joined already: by now its members are gone,
// and a body still running would use them. Release builds still wait here
// rather than leave a thread behind.
clsThread::~clsThread() {
  assert(Joined() && "a thread subclass must Stop and Join in its destructor");
  clsThread::Stop();
  clsThread::Join();
}

// The state alone cannot answer: a body may have ended before
// pthread_create returned, and that thread was started all the same.
bool clsThread::Start() {
  clsMutexGuard guard(mutex);
  if (!guard) return false;
  return state.load() != 0 || CreateThread();
}

bool clsThread::Stop() {
  state.store(0);
  return true;
}

bool clsThread::Join() {
  clsMutexGuard guard(mutex);
  if (!guard) return true;
  if (!joinable) return false;
  return JoinThread();
}

// Under the mutex: joins the previous thread, then creates a new one. The
// state is 1 before the thread exists, so a concurrent Start sees it running.
bool clsThread::CreateThread() {
  if (joinable && JoinThread()) return false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
  state.store(1);
  joinable = pthread_create(&thread, &attributes, &clsThread::ThreadEntry, this) == 0;
  if (!joinable) state.store(0);
  pthread_attr_destroy(&attributes);
  return joinable;
}

bool clsThread::Joined() {
  clsMutexGuard guard(mutex);
  return !joinable;
}

// Under the mutex: waits for the created thread. A thread cannot join itself.
bool clsThread::JoinThread() {
  if (pthread_equal(thread, pthread_self())) return true;
  const bool failed = pthread_join(thread, nullptr) != 0;
  joinable = false;
  state.store(0);
  return failed;
}

// The object outlives its thread (every destructor joins first), so it is
// used up to OnExit and not after.
void* clsThread::ThreadEntry(void* object) {
  auto* self = static_cast<clsThread*>(object);
  self->Run();
  self->state.store(0);
  self->OnExit();
  return nullptr;
}

}  // namespace zorbbase
