/*
 * Implements Process by spawning the program with pipes through the base spawn helper, cutting its
 * output into lines with poll-bounded reads, and reaping it at the end. ReadLine is the only path
 * that reads the pipe: ReadUntil, ReadUntilPrefix and WaitExit all go through it, so every line
 * any caller consumes also lands in the transcript. The member pending holds bytes read past the
 * last line feed, and outputEnded records for good that the output has ended. The free functions
 * scan /proc and filter lines for the tests.
 */
#include "tests/e2e/process_support.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/clock.h"
#include "base/spawn.h"
#include "base/textlists.h"

namespace tavtest {

// When spawning fails, pid, input and output keep their initial -1. started() is then false, Send
// returns false and ReadLine returns nothing at once.
Process::Process(const std::string& program, const std::vector<std::string>& args,
                 const std::string& directory) {
  zorbbase::clsCStrings argList;
  for (const std::string& arg : args) argList.Add(zorbbase::clsString(arg.c_str()));
  zorbbase::clsSpawnedProcess child;
  if (!zorbbase::SpawnWithPipes(zorbbase::clsString(program.c_str()), argList,
                                zorbbase::clsString(directory.c_str()), child)) {
    return;
  }
  pid = child.pid;
  input = child.input;
  output = child.output;
}

// Input is closed first so the child sees the end of its input before its process group is ended.
// A child already reaped by WaitExit has pid -1, so its group is left alone.
Process::~Process() {
  zorbbase::CloseDescriptor(input);
  if (pid > 0) zorbbase::EndProcessGroup(pid, 500);
  zorbbase::CloseDescriptor(output);
}

bool Process::SendRaw(const std::string& bytes) {
  // A closed or never-opened input makes this false without attempting a write.
  return input >= 0 && zorbbase::WriteAll(input, bytes.data(), static_cast<int>(bytes.size()), 5000);
}

bool Process::Send(const std::string& line) { return SendRaw(line + "\n"); }

// The deadline is fixed once at entry, and complete lines already buffered are handed out before
// any check of time or end of output. Lines read earlier therefore still come out after the output
// ended, or with a zero time-out.
std::optional<std::string> Process::ReadLine(int timeoutMs) {
  const int64_t end = zorbbase::NowMs() + timeoutMs;
  for (;;) {
    const size_t feed = pending.find('\n');
    if (feed != std::string::npos) {
      std::string line = pending.substr(0, feed);
      pending.erase(0, feed + 1);
      lines.push_back(line);
      return line;
    }
    const int64_t left = end - zorbbase::NowMs();
    if (outputEnded || output < 0 || left <= 0) return std::nullopt;
    pollfd ready{output, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left));
    // An interrupted poll is retried with the time left recomputed, so signals do not shorten the
    // wait or end it early.
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t got = read(output, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Zero bytes means end of file, and other read errors are treated the same way, latching
    // outputEnded. Adding a line feed to a non-empty pending turns an unterminated tail into one
    // last line. For example, "abc" with no feed followed by EOF returns "abc", and the next call
    // returns nothing.
    if (got <= 0) {
      outputEnded = true;
      if (!pending.empty()) pending += '\n';  // hand out an unterminated last line
      continue;
    }
    pending.append(buffer, static_cast<size_t>(got));
  }
}

// Lines that do not match are consumed and lost to the caller but stay in the transcript.
std::optional<std::string> Process::ReadUntil(const std::function<bool(const std::string&)>& match,
                                              int timeoutMs) {
  const int64_t end = zorbbase::NowMs() + timeoutMs;
  for (;;) {
    const int64_t left = end - zorbbase::NowMs();
    if (left <= 0) return std::nullopt;
    std::optional<std::string> line = ReadLine(static_cast<int>(left));
    if (!line) return std::nullopt;
    if (match(*line)) return line;
  }
}

std::optional<std::string> Process::ReadUntilPrefix(const std::string& prefix, int timeoutMs) {
  return ReadUntil([&](const std::string& line) { return StartsWith(line, prefix); }, timeoutMs);
}

void Process::CloseInput() { zorbbase::CloseDescriptor(input); }

bool Process::Signal(int number) { return pid > 0 && kill(pid, number) == 0; }

// Output is drained first so a child blocked on a full pipe can finish writing and exit. After
// that, waitpid is polled without blocking every 5 ms until the same deadline. A child killed by
// signal 9 reports 137. Setting pid to -1 after reaping keeps the destructor and Signal off a pid
// that may be reused.
std::optional<int> Process::WaitExit(int timeoutMs) {
  const int64_t end = zorbbase::NowMs() + timeoutMs;
  while (!outputEnded && zorbbase::NowMs() < end) ReadLine(static_cast<int>(end - zorbbase::NowMs()));
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (done < 0 || zorbbase::NowMs() >= end) return std::nullopt;
    zorbbase::SleepMs(5);
  }
}

// atoi yields 0 for names such as "self", which are skipped. The arguments in cmdline are
// separated by NUL bytes, so part matches inside one argument unless it contains a NUL itself.
std::vector<pid_t> ProcessesNaming(const std::string& part) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
    if (pid <= 0) continue;
    const std::string cmdline = ReadFile("/proc/" + std::string(entry->d_name) + "/cmdline");
    if (cmdline.find(part) != std::string::npos) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// A final line without a line feed is still returned. Text that ends in a line feed gives no
// trailing empty line.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> LinesWithPrefix(const std::vector<std::string>& lines,
                                         const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (StartsWith(line, prefix)) found.push_back(line);
  }
  return found;
}

std::vector<std::string> SanitizerReports(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    // Either marker counts anywhere in the line, not only at its start.
    if (line.find("Sanitizer") != std::string::npos || line.find("runtime error") != std::string::npos) {
      found.push_back(line);
    }
  }
  return found;
}

// Text shorter than the prefix compares unequal, and an empty prefix matches every text.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace tavtest
