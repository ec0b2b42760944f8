// The threads of this test process, as /proc/self/task lists them.
#pragma once

namespace testsupport {

// How many threads this process has now.
int CountTasks();
// The count after one thread has come and gone: the first thread a process
// starts can make a sanitizer runtime start a helper thread of its own.
int BaselineTasks();
// The count once it has come down to expected, or after a generous deadline:
// a thread that has been joined can still be listed for a moment while the
// kernel finishes its exit.
int SettledTasks(int expected);

}  // namespace testsupport
