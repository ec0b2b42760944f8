#include "base/startup.h"

#include <csignal>

#include "base/console.h"
#include "base/stdin.h"

namespace zorbbase {

namespace {

// A write to a vanished peer or beyond the file-size limit then fails with
// an error the writer reports, instead of killing the program.
bool IgnoreWriteSignals() {
  const bool pipe = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  const bool size = signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  return pipe && size;
}

// Members are built in declaration order, which is the start-up order.
struct ProcessObjects {
  bool writeSignalsIgnored = IgnoreWriteSignals();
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

void Say(const clsString& text, bool newline) { Objects().console.Print(text, newline); }

clsStdInThread& StdIn() { return Objects().stdinReader; }

}  // namespace zorbbase
