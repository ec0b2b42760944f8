// Threads and mutexes: the base of every thread object of the program and
// the one mutex type with its scope guard.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace zorbbase {

// An error-checking POSIX mutex. Lock fails (instead of deadlocking) when the
// calling thread already holds it, and on a mutex that could not be built.
class clsMutex {
 public:
  clsMutex();
  virtual ~clsMutex();
  clsMutex(const clsMutex&) = delete;
  clsMutex& operator=(const clsMutex&) = delete;

  // True when the calling thread now holds the mutex.
  bool Lock();
  // True when released; false when the calling thread did not hold it.
  bool Unlock();

 private:
  bool initialised = false;
  pthread_mutex_t mutex;
};

// Holds a clsMutex for one scope. A lock that fails is a programming error
// (a relock by the holder), which debug builds stop at; release builds skip
// the guarded step, so test the guard before it:
//   clsMutexGuard guard(mutex);
//   if (!guard) return;
class clsMutexGuard {
 public:
  explicit clsMutexGuard(clsMutex& mutex);
  ~clsMutexGuard();
  clsMutexGuard(const clsMutexGuard&) = delete;
  clsMutexGuard& operator=(const clsMutexGuard&) = delete;

  explicit operator bool() const { return locked; }

 private:
  clsMutex& mutex;
  bool locked;
};

// Base of every thread of the program; a subclass supplies Run. Stopping is
// cooperative: Stop only sets the state to 0, and the body polls GetState()
// and returns once it is no longer 1. A started thread is joined exactly
// once: by Join, by the next Start, or by a destructor.
// Every subclass stops and joins in its own destructor, while the members its
// body uses still exist; debug builds check that none is left to the base.
class clsThread {
 public:
  clsThread() = default;
  virtual ~clsThread();
  clsThread(const clsThread&) = delete;
  clsThread& operator=(const clsThread&) = delete;

  // The thread body; its result is ignored.
  virtual bool Run() = 0;
  // Creates the thread unless it is running (joining a previous, ended or
  // stopped one first). True when a thread was created or was running, even
  // if its body has ended since: the caller joins it all the same.
  virtual bool Start();
  // Asks the body to end (state 0); does not wait. Always true.
  virtual bool Stop();
  // Waits for a started thread and joins it; true only when the wait failed
  // (also when a thread tries to join itself). False at once when no thread
  // is waiting to be joined.
  virtual bool Join();
  virtual bool IsRunning() const { return GetState() != 0; }
  // 1 while running, 0 when not running or asked to stop.
  int GetState() const { return state.load(); }
  // Runs on the thread after the body has returned by itself; the last use
  // of the object by its thread.
  virtual void OnExit() {}

 private:
  // Start routine given to pthread_create; the argument is the thread object.
  static void* ThreadEntry(void* object);

  bool CreateThread();
  bool JoinThread();
  bool Joined();

  clsMutex mutex;  // serialises Start and Join
  std::atomic<int> state{0};
  pthread_t thread{};
  bool joinable = false;  // a created thread not joined yet; under mutex
};

}  // namespace zorbbase
