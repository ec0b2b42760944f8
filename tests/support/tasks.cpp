#include "tests/support/tasks.h"

#include <dirent.h>

#include <thread>

#include "tests/support/wait.h"

namespace testsupport {

int CountTasks() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

int BaselineTasks() {
  const int before = CountTasks();
  std::thread([] {}).join();
  // The joined thread can still be listed for a moment: without this wait
  // the baseline would count it, and a later settled count fall below it.
  // A sanitizer's helper thread stays, and the wait then ends at its
  // deadline.
  WaitUntil([before] { return CountTasks() <= before; }, 1000, 5);
  return CountTasks();
}

int SettledTasks(int expected) {
  WaitUntil([expected] { return CountTasks() <= expected; }, 10000, 5);
  return CountTasks();
}

}  // namespace testsupport
