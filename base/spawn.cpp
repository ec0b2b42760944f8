#include "base/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/clock.h"
#include "base/startup.h"

extern char** environ;

namespace zorbbase {

namespace {

// Moves fd above the standard descriptors (keeping close-on-exec), so that
// placing the pipe ends on 0-2 in the child can never overwrite another end.
bool LiftAboveStandard(int& fd) {
  if (fd > 2) return true;
  const int lifted = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (lifted < 0) return false;
  close(fd);
  fd = lifted;
  return true;
}

// A pipe whose two ends are close-on-exec and above descriptor 2.
int MakePipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) return errno;
  if (LiftAboveStandard(ends[0]) && LiftAboveStandard(ends[1])) return 0;
  const int error = errno;
  close(ends[0]);
  close(ends[1]);
  return error;
}

// What the child does between fork and exec: pipe ends on 0-2, working
// directory, nothing else open.
int PrepareActions(posix_spawn_file_actions_t& actions, int childInput, int childOutput,
                   const clsString& directory) {
  int error = posix_spawn_file_actions_init(&actions);
  if (error) return error;
  error = posix_spawn_file_actions_adddup2(&actions, childInput, 0);
  if (!error) error = posix_spawn_file_actions_adddup2(&actions, childOutput, 1);
  if (!error) error = posix_spawn_file_actions_adddup2(&actions, childOutput, 2);
  if (!error && directory.HasText())
    error = posix_spawn_file_actions_addchdir_np(&actions, directory.data);
  if (!error) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (error) posix_spawn_file_actions_destroy(&actions);
  return error;
}

// Own session, default SIGPIPE, no blocked signals.
int PrepareAttributes(posix_spawnattr_t& attributes) {
  int error = posix_spawnattr_init(&attributes);
  if (error) return error;
  sigset_t defaults;
  sigset_t empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&empty);
  error = posix_spawnattr_setflags(
      &attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (!error) error = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (!error) error = posix_spawnattr_setsigmask(&attributes, &empty);
  if (error) posix_spawnattr_destroy(&attributes);
  return error;
}

// Runs the spawn call proper; the pipes exist already.
int Launch(const clsString& program, const clsCStrings& args, const clsString& directory,
           const int inputPipe[2], const int outputPipe[2], pid_t& pid) {
  const int argc = args.count;
  std::unique_ptr<char*[]> argv(new char*[static_cast<size_t>(argc) + 2]);
  argv[0] = program.data;
  for (int i = 0; i < argc; ++i) {
    clsString* arg = args.items[i];
    argv[i + 1] = (arg && arg->data) ? arg->data : const_cast<char*>("");
  }
  argv[argc + 1] = nullptr;

  posix_spawn_file_actions_t actions;
  int error = PrepareActions(actions, inputPipe[0], outputPipe[1], directory);
  if (error) return error;
  posix_spawnattr_t attributes;
  error = PrepareAttributes(attributes);
  if (!error) {
    const bool searchPath = std::strchr(program.data, '/') == nullptr;
    error = searchPath ? posix_spawnp(&pid, program.data, &actions, &attributes, argv.get(), environ)
                       : posix_spawn(&pid, program.data, &actions, &attributes, argv.get(), environ);
    posix_spawnattr_destroy(&attributes);
  }
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

enum class ChildState { Running, Ended, Gone };

// Looks at the child without reaping it. Gone: not (or no longer) ours.
ChildState QueryChild(pid_t pid) {
  siginfo_t info{};
  int result;
  do {
    result = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return ChildState::Gone;
  return info.si_pid != 0 ? ChildState::Ended : ChildState::Running;
}

bool Fail(clsSpawnedProcess& child, SpawnStep step, int error) {
  child.failedStep = step;
  child.error = error;
  return false;
}

// The white space that separates arguments outside quotes, as in a shell;
// a line end counts too, so that parameters written over several lines
// give the same arguments as on one.
bool SeparatesArguments(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the quote at text[at] has another like it after it.
bool HasPartnerAfter(const clsString& text, int at) {
  return std::memchr(text.data + at + 1, text.data[at], static_cast<size_t>(text.GetLength() - at - 1)) != nullptr;
}

}  // namespace

void SleepMs(int ms) { poll(nullptr, 0, ms); }

int SplitArguments(const clsString& text, clsCStrings& args) {
  const int before = args.count;
  const int length = text.GetLength();
  clsString current;
  bool inArgument = false;
  char quote = '\0';  // the quote character of the open quoted run
  for (int i = 0; i <= length; ++i) {
    const char c = i < length ? text.data[i] : '\0';
    if (i == length || (quote == '\0' && SeparatesArguments(c))) {
      if (inArgument) args.Add(current);
      current = clsString();
      inArgument = false;
      continue;
    }
    inArgument = true;
    if (quote == '\0' && (c == '"' || (c == '\'' && HasPartnerAfter(text, i)))) {
      quote = c;
    } else if (c != quote) {
      current.Append(&c, 1);
    } else if (quote == '"' && i + 1 < length && text.data[i + 1] == '"') {
      current.Append(&c, 1);
      ++i;
    } else {
      quote = '\0';
    }
  }
  return args.count - before;
}

clsString AbsoluteProgramPath(const clsString& program) {
  clsString path(program);
  for (int i = 0; i < path.GetLength(); ++i)
    if (path.data[i] == '\\') path.data[i] = '/';
  if (!path.HasText() || path.data[0] == '/' || std::strchr(path.data, '/') == nullptr) return path;
  std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
  if (!cwd) return path;
  clsString absolute(cwd.get());
  if (absolute.GetLength() > 1) absolute.Append("/", 1);
  absolute.Append(path);
  return absolute;
}

bool SpawnWithPipes(const clsString& program, const clsCStrings& args, const clsString& directory,
                    clsSpawnedProcess& child) {
  StartUp();  // SIGPIPE ignored: a write to a child that has gone gives EPIPE
  if (!program.HasText()) return Fail(child, SpawnStep::Process, ENOENT);
  int inputPipe[2];
  int outputPipe[2];
  int error = MakePipe(inputPipe);
  if (error) return Fail(child, SpawnStep::InputPipe, error);
  error = MakePipe(outputPipe);
  if (error) {
    close(inputPipe[0]);
    close(inputPipe[1]);
    return Fail(child, SpawnStep::OutputPipe, error);
  }
  pid_t pid = -1;
  error = Launch(program, args, directory, inputPipe, outputPipe, pid);
  close(inputPipe[0]);
  close(outputPipe[1]);
  if (error) {
    close(inputPipe[1]);
    close(outputPipe[0]);
    return Fail(child, SpawnStep::Process, error);
  }
  fcntl(inputPipe[1], F_SETFL, fcntl(inputPipe[1], F_GETFL) | O_NONBLOCK);
  child.pid = pid;
  child.input = inputPipe[1];
  child.output = outputPipe[0];
  child.failedStep = SpawnStep::None;
  child.error = 0;
  return true;
}

bool ProcessHasExited(pid_t pid) { return QueryChild(pid) != ChildState::Running; }

void ReapProcessGroup(pid_t pid) {
  if (pid <= 0 || QueryChild(pid) == ChildState::Gone) return;
  // The unreaped leader keeps the group id reserved, so this cannot reach
  // another program's group.
  kill(-pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

bool EndProcessGroup(pid_t pid, int graceMs) {
  if (pid <= 0) return false;
  const bool wasRunning = !ProcessHasExited(pid);
  if (wasRunning) {
    kill(-pid, SIGTERM);
    const int64_t deadline = NowMs() + graceMs;
    while (!ProcessHasExited(pid) && NowMs() < deadline) SleepMs(5);
  }
  ReapProcessGroup(pid);
  return wasRunning;
}

bool WriteAll(int fd, const char* bytes, int count, int timeoutMs) {
  if (fd < 0) return false;
  const int64_t deadline = NowMs() + timeoutMs;
  while (count > 0) {
    const ssize_t written = write(fd, bytes, static_cast<size_t>(count));
    if (written > 0) {
      bytes += written;
      count -= static_cast<int>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return false;
    const int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd room{fd, POLLOUT, 0};
    poll(&room, 1, static_cast<int>(left));
  }
  return true;
}

void CloseDescriptor(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace zorbbase
