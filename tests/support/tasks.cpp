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
  std::thread([] {}).join();
  return CountTasks();
}

int SettledTasks(int expected) {
  WaitUntil([expected] { return CountTasks() <= expected; }, 10000, 5);
  return CountTasks();
}

}  // namespace testsupport
