#include "base/child.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "base/clock.h"
#include "base/spawn.h"
#include "base/startup.h"

namespace zorbbase {

namespace {

// Reader poll interval: how soon a stop request or a silent exit is seen.
constexpr int kReaderPollMs = 10;
// After the child has ended, output still arriving is read until the pipe
// reports end of file or stays silent this long (a process that left the
// child's group may hold the pipe open), for at most kDrainMaxMs in all
// and never after a stop request.
constexpr int kDrainQuietMs = 500;
constexpr int kDrainMaxMs = 2000;

}  // namespace

clsRedirectedChild::clsRedirectedChild() {
  output.SetBounds(kMaxLineBytes, kMaxBacklogBytes);
}

clsRedirectedChild::~clsRedirectedChild() {
  Terminate();
  CloseHandles();  // in case the lock could not be taken
}

bool clsRedirectedChild::Start() {
  if (IsRunning()) return true;
  {
    clsMutexGuard guard(lock);
    if (guard) CloseHandles();
  }
  return clsThread::Start();
}

bool clsRedirectedChild::Run() {
  startError = 0;
  if (!programPath.HasText()) {
    startError = ENOENT;
    Console().Print("# process terminated!");
    return false;
  }
  if (!StartChild()) return false;
  CollectOutput();
  return started;
}

// Starts the program on fresh pipes; prints why when the pipes or the
// command line are the cause.
bool clsRedirectedChild::StartChild() {
  const clsString program = AbsoluteProgramPath(programPath);
  clsCStrings args;
  SplitArguments(parameters, args);
  clsSpawnedProcess child;
  if (!SpawnWithPipes(program, args, program.GetDirectory(), child)) {
    startError = child.error != 0 ? child.error : EIO;
    if (child.failedStep == SpawnStep::InputPipe) Console().Print("# error std::in pipe");
    if (child.failedStep == SpawnStep::OutputPipe) Console().Print("# error std::out pipe");
    if (child.error == E2BIG) Console().Print("# error command line too long");
    return false;
  }
  outputReader = child.output;
  inputWriter = child.input;
  pid = child.pid;
  started = true;
  return true;
}

// Copies output into the buffer until the child ends or the thread is
// asked to stop. A pipe at end of file is no longer polled, so a child
// that closed its output never makes this loop spin.
void clsRedirectedChild::CollectOutput() {
  std::unique_ptr<char[]> buffer(new char[kChunkSize]);
  bool open = true;
  while (GetState() == 1) {
    if (open) {
      pollfd ready{outputReader, POLLIN, 0};
      if (poll(&ready, 1, kReaderPollMs) > 0) open = ReadChunk(buffer.get());
    } else {
      SleepMs(kReaderPollMs);
    }
    if (ProcessHasExited(pid)) {
      FinishEndedChild(buffer.get());
      Console().Print("# process terminated!");
      started = false;
      return;
    }
  }
}

// One read into the output buffer; false at end of file or on an error.
bool clsRedirectedChild::ReadChunk(char* buffer) {
  const ssize_t got = read(outputReader, buffer, kChunkSize);
  if (got > 0) {
    output.Append(buffer, static_cast<int>(got));
    return true;
  }
  return got < 0 && (errno == EINTR || errno == EAGAIN);
}

// The child has ended: whatever it left in its group goes, the child is
// reaped, and what it wrote before it ended is read to the end.
void clsRedirectedChild::FinishEndedChild(char* buffer) {
  ReapProcessGroup(pid);
  pid = -1;
  const int64_t drainEnd = NowMs() + kDrainMaxMs;
  int64_t quietUntil = NowMs() + kDrainQuietMs;
  while (GetState() == 1 && NowMs() < quietUntil && NowMs() < drainEnd) {
    pollfd ready{outputReader, POLLIN, 0};
    if (poll(&ready, 1, kReaderPollMs) <= 0) continue;
    if (!ReadChunk(buffer)) return;
    quietUntil = NowMs() + kDrainQuietMs;
  }
}

bool clsRedirectedChild::Terminate() {
  clsMutexGuard guard(lock);
  if (!guard) return false;
  const int64_t deadline = NowMs() + kQuitGraceMs;
  for (pid_t child = pid; child > 0 && !ProcessHasExited(child) && NowMs() < deadline;
       child = pid) {
    SleepMs(5);
  }
  return CloseHandles();
}

bool clsRedirectedChild::CloseHandles() {
  clsThread::Stop();
  clsThread::Join();
  const pid_t child = pid.exchange(-1);
  const bool ended = child > 0 && EndProcessGroup(child, kKillGraceMs);
  int writer = inputWriter.exchange(-1);
  CloseDescriptor(writer);
  CloseDescriptor(outputReader);
  started = false;
  return ended;
}

bool clsRedirectedChild::WriteInput(const clsString& text) {
  clsMutexGuard guard(lock);
  if (!guard || !started) return false;
  return WriteAll(inputWriter, text.data, text.GetLength(), kWriteTimeoutMs);
}

}  // namespace zorbbase
