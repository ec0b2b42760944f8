// Test helpers for driving real programs over pipes: a started child with
// line-wise reading under time-outs, and a scratch directory.
#pragma once
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/tempdir.h"

namespace tavtest {

using ::testsupport::ReadFile;
using ::testsupport::TempDir;
using ::testsupport::WriteFile;

// A program started on pipes (standard output and error share one pipe).
// Every line read is kept in transcript; the destructor ends whatever is
// still running of the child's process group.
class Process {
 public:
  Process(const std::string& program, const std::vector<std::string>& args,
          const std::string& directory = "");
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid > 0; }
  pid_t id() const { return pid; }
  // Writes text and a line feed; false when the child no longer reads.
  bool Send(const std::string& line);
  bool SendRaw(const std::string& bytes);
  // The next line (without its line feed), or nothing after timeoutMs or at
  // the end of the output.
  std::optional<std::string> ReadLine(int timeoutMs);
  // Reads until a line satisfies match; that line, or nothing on time-out
  // or end of output.
  std::optional<std::string> ReadUntil(const std::function<bool(const std::string&)>& match,
                                       int timeoutMs);
  std::optional<std::string> ReadUntilPrefix(const std::string& prefix, int timeoutMs);
  // Lines read so far (the one returned last included).
  const std::vector<std::string>& transcript() const { return lines; }
  void CloseInput();
  // Sends a signal to the child; false when it is not running.
  bool Signal(int number);
  // Reads the rest of the output and waits for the exit; the exit status
  // (or 128 + signal), or nothing when the child is still running after
  // timeoutMs.
  std::optional<int> WaitExit(int timeoutMs);

 private:
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  bool outputEnded = false;
  std::string pending;
  std::vector<std::string> lines;
};

// Running processes whose command line contains part.
std::vector<pid_t> ProcessesNaming(const std::string& part);
// The lines of a text (LF or CR LF ends a line).
std::vector<std::string> TextLines(const std::string& text);
// "<prefix>" lines of a transcript.
std::vector<std::string> LinesWithPrefix(const std::vector<std::string>& lines,
                                         const std::string& prefix);
bool StartsWith(const std::string& text, const std::string& prefix);
// Lines of a sanitizer's report (thread, address, leak or undefined
// behaviour) in a transcript.
std::vector<std::string> SanitizerReports(const std::vector<std::string>& lines);

}  // namespace tavtest
