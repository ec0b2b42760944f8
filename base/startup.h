// The process-wide objects of the base library, created once in a fixed
// order: SIGPIPE and SIGXFSZ ignored (a write to a vanished peer or beyond
// the file-size limit then fails instead of killing the program), the
// console writer, then the "stdin" reader (built, not started). They are never destroyed, so threads may print up to the
// very end of the process. Every accessor creates them all on first use;
// static initialisation of this file does so too, before main runs.
#pragma once

namespace zorbbase {

class clsTSafeOutput;
class clsStdInThread;

// Creates the process-wide objects if they do not exist yet.
void StartUp();
// The console writer on standard output.
clsTSafeOutput& Console();
// The standard-input reader thread named "stdin".
clsStdInThread& StdIn();

}  // namespace zorbbase
