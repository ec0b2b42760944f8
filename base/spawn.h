// Starting a program as a child process on private pipes, and ending it.
// The child runs in a session (and process group) of its own, sees only its
// pipe ends as descriptors 0-2 and gets the default SIGPIPE action back; no
// shell is involved at any point.
#pragma once
#include <sys/types.h>

#include "base/string.h"
#include "base/textlists.h"

namespace zorbbase {

// The step of SpawnWithPipes that failed.
enum class SpawnStep { None, InputPipe, OutputPipe, Process };

// A started child: its pid and the parent's ends of its two pipes; after a
// failure, the step that failed and its errno.
struct clsSpawnedProcess {
  pid_t pid = -1;
  int input = -1;   // write end of the child's standard input
  int output = -1;  // read end of the child's standard output and error
  SpawnStep failedStep = SpawnStep::None;
  int error = 0;
};

// Splits a parameter text into arguments: white space (blanks, tabs, CR
// and LF) separates them, and quotes group it into one argument and are
// removed. Within single quotes every other character stands for itself,
// as in a shell; a single quote with no other after it is an ordinary
// character (O'Brien). Within double quotes a doubled double quote stands
// for one ("" or '' alone is an empty argument). Returns the number of
// arguments added to args.
int SplitArguments(const clsString& text, clsCStrings& args);

// The program path as it will be started: '\' read as '/', and a relative
// path that names a directory made absolute against the current directory.
// A bare name stays as it is and is looked up in PATH.
clsString AbsoluteProgramPath(const clsString& program);

// Starts program (see AbsoluteProgramPath) with argv[0] = program and the
// given arguments, in directory when that is not empty. True with child
// filled in; false with the failed step and its errno (E2BIG when the
// command line exceeds what the system accepts), nothing left open.
// The parent's pipe ends are close-on-exec; the input end is non-blocking.
bool SpawnWithPipes(const clsString& program, const clsCStrings& args, const clsString& directory,
                   clsSpawnedProcess& child);

// True when the child has ended (or is no child of ours); it is not reaped,
// so its pid stays reserved.
bool ProcessHasExited(pid_t pid);

// A chosen number of milliseconds of sleep.
void SleepMs(int ms);

// Kills whatever is left in the child's process group and reaps the child.
// For a child that has ended already; it must not have been reaped.
void ReapProcessGroup(pid_t pid);

// Ends a child that may still run: SIGTERM to its process group, up to
// graceMs for it to end, then SIGKILL to the group and a reap. True when
// the child was still running when called.
bool EndProcessGroup(pid_t pid, int graceMs);

// Writes all bytes to a non-blocking descriptor, waiting at most timeoutMs
// for room in total. False when the reader has gone (EPIPE), on any other
// error, or on time-out.
bool WriteAll(int fd, const char* bytes, int count, int timeoutMs);

// Closes fd when it is open and sets it to -1.
void CloseDescriptor(int& fd);

}  // namespace zorbbase
