#include "base/startup.h"

#include <csignal>

#include "base/console.h"
#include "base/stdin.h"

namespace zorbbase {

namespace {

bool IgnoreSigPipe() { return signal(SIGPIPE, SIG_IGN) != SIG_ERR; }

// Members are built in declaration order, which is the start-up order.
struct ProcessObjects {
  bool sigPipeIgnored = IgnoreSigPipe();
  clsTSafeOutput console;
  clsStdInThread stdinReader;
};

// Built on first use and deliberately never destroyed.
ProcessObjects& Objects() {
  static ProcessObjects* const objects = new ProcessObjects();
  return *objects;
}

const bool builtAtLoad = (StartUp(), true);

}  // namespace

void StartUp() { Objects(); }

clsTSafeOutput& Console() { return Objects().console; }

clsStdInThread& StdIn() { return Objects().stdinReader; }

}  // namespace zorbbase
