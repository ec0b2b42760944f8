// clsRedirectedChild: a program run as a child process whose standard input,
// output and error are private pipes. Its thread starts the child and copies
// everything the child writes into a guarded buffer until the child ends;
// Terminate ends the child (and anything it left in its process group).
#pragma once
#include <sys/types.h>

#include <atomic>

#include "base/childoutput.h"
#include "base/string.h"
#include "base/thread.h"

namespace zorbbase {

class clsRedirectedChild : public clsThread {
 public:
  // Time a child gets to end by itself before Terminate signals it.
  static constexpr int kQuitGraceMs = 1000;
  // Time between SIGTERM and SIGKILL.
  static constexpr int kKillGraceMs = 200;
  // Longest a write waits for room in the child's input pipe.
  static constexpr int kWriteTimeoutMs = 2000;
  // Bytes moved from the pipe per read.
  static constexpr int kChunkSize = 64536;
  // Bounds of the output not yet taken (clsChildOutputQueue): the longest
  // line, and the most bytes of whole lines waiting.
  static constexpr int kMaxLineBytes = 1 << 20;
  static constexpr int kMaxBacklogBytes = 16 << 20;

  clsChildOutputQueue output;  // bytes the child wrote, not yet taken
  clsMutex lock;              // keeps Terminate and writes to the child apart
  std::atomic<bool> started{false};  // a child runs and its pipes are open
  // Why the last start failed (an errno; 0 when it started or was not tried).
  std::atomic<int> startError{0};
  clsString programPath;      // program to start (bare names are looked up in PATH)
  clsString parameters;       // its arguments, split at blanks outside quotes

  clsRedirectedChild();
  ~clsRedirectedChild() override;

  // Joins an ended reader and releases what its child left, then starts
  // the thread (unless it runs).
  bool Start() override;
  // The thread body: starts the child and collects its output until it
  // ends or the thread is stopped. Returns the started flag at the end.
  bool Run() override;
  // Gives the child up to kQuitGraceMs to end by itself, then ends it and
  // releases everything. False when the lock fails or when the child had
  // already ended, true when it had to be ended.
  bool Terminate();
  // Stops and joins the reader, ends the child if it still runs, reaps it
  // and closes every pipe end. Call it under `lock` (Terminate does) or
  // when no other thread writes to the child. True when a running child
  // was ended.
  bool CloseHandles();
  // Writes text to the child's standard input under `lock`. False when no
  // child runs, it has gone, the lock fails, or the pipe stays full.
  bool WriteInput(const clsString& text);

 private:
  bool StartChild();
  void CollectOutput();
  bool ReadChunk(char* buffer);
  void FinishEndedChild(char* buffer);

  std::atomic<pid_t> pid{-1};       // the child until it is reaped
  std::atomic<int> inputWriter{-1};  // our end of the child's standard input
  int outputReader = -1;             // our end of its output; the reader's
};

}  // namespace zorbbase
