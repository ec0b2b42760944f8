// The reader is driven through a real child process: this test binary runs
// itself again with TAVOLEN_STDIN_ROLE set, and the role runs before main.
#include "base/console.h"
#include "base/stdin.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/startup.h"

extern char** environ;

namespace {

using zorbbase::Console;
using zorbbase::NowMs;
using zorbbase::StdIn;
using zorbbase::clsStdInThread;
using zorbbase::clsString;

int64_t CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

void Say(const std::string& text) { Console().Print(clsString(text.c_str()), true); }

// Echo: prints every line read on the reader thread through the writer, until "quit".
void EchoRole() {
  StdIn().Start();
  Say("ready");
  for (;;) {
    const clsString line = clsStdInThread::GetLine(true);
    if (!line.HasText()) break;
    Say("got " + std::string(line.CharAt(0)));
    if (std::string(line.CharAt(0)) == "quit") break;
  }
  StdIn().Stop();
  StdIn().Join();
}

// Idle at end of input: reports the CPU spent in 3 s, whether the reader
// saw the end, the queued lines, and how long a waiting GetLine takes once
// the reader has ended.
void IdleRole() {
  StdIn().Start();
  const int64_t cpu = CpuMs();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  Say("cpu " + std::to_string(CpuMs() - cpu));
  Say(StdIn().InputEnded() ? "ended" : "not ended");
  for (clsString line; (line = clsStdInThread::GetLine(false)).HasText();) Say("got " + std::string(line.CharAt(0)));
  const int64_t start = NowMs();
  const clsString last = clsStdInThread::GetLine(true);
  Say("end " + std::to_string(NowMs() - start) + (last.HasText() ? " with a line" : ""));
  StdIn().Join();
}

// Stop while a partial line is pending: reports how long Stop and Join took.
void StopRole() {
  StdIn().Start();
  Say("ready");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const int64_t start = NowMs();
  StdIn().Stop();
  StdIn().Join();
  Say("joined " + std::to_string(NowMs() - start));
  Say("queued '" + std::string(clsStdInThread::GetLine(false).CharAt(0)) + "'");
}

const bool roleDone = [] {
  const char* role = getenv("TAVOLEN_STDIN_ROLE");
  if (role == nullptr) return false;
  const std::string name(role);
  if (name == "echo") EchoRole();
  if (name == "idle") IdleRole();
  if (name == "stop") StopRole();
  fflush(stdout);
  _exit(0);
}();

// A copy of this binary in one of the roles, with pipes on its stdin and stdout.
class Child {
 public:
  explicit Child(const char* role) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string("TAVOLEN_STDIN_ROLE=") + role);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    if (posix_spawn(&pid, self, &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input = in[1];
    output = out[0];
  }
  ~Child() {
    CloseInput();
    if (output >= 0) close(output);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }

  void Write(const std::string& bytes) { ASSERT_EQ(write(input, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void CloseInput() {
    if (input >= 0) close(input);
    input = -1;
  }

  // The next line the child prints; "<timeout>" after timeoutMs.
  std::string ReadLine(int timeoutMs = 10000) {
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
      const size_t end = buffered.find('\n');
      if (end != std::string::npos) {
        std::string line = buffered.substr(0, end);
        buffered.erase(0, end + 1);
        return line;
      }
      const int64_t left = deadline - NowMs();
      pollfd ready{output, POLLIN, 0};
      if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return "<timeout>";
      char chunk[4096];
      const ssize_t n = read(output, chunk, sizeof chunk);
      if (n <= 0) return "<eof>";
      buffered.append(chunk, static_cast<size_t>(n));
    }
  }

  // Exit status once the child has ended.
  int Wait() {
    int status = -1;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) pid = -1;
    return status;
  }

 private:
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  std::string buffered;
};

// Lines that arrive in one write are queued together, not one per poll of
// the input: 200 lines at one poll interval (10 ms) each would take two
// seconds; together they come back in a fraction of that even on a busy
// machine.
TEST(StdInThread, LinesInOneWriteArriveAtOnce) {
  Child child("echo");
  ASSERT_EQ(child.ReadLine(), "ready");
  std::string burst;
  for (int i = 0; i < 200; ++i) burst += "ping " + std::to_string(i) + "\n";
  const int64_t start = NowMs();
  child.Write(burst);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(child.ReadLine(), "got ping " + std::to_string(i));
  EXPECT_LT(NowMs() - start, 1000);
  child.Write("quit\n");
  EXPECT_EQ(child.ReadLine(), "got quit");
  EXPECT_EQ(child.Wait(), 0);
}

TEST(StdInThread, SplitsLinesItself) {
  Child child("echo");
  ASSERT_EQ(child.ReadLine(), "ready");
  struct Case {
    std::string sent;
    std::vector<std::string> printed;
  };
  const std::vector<Case> cases = {
      {"x\r\n", {"got x"}},                       // CR LF arrives without the CR
      {"\n\r\n\n", {}},                           // empty lines are never queued
      {"usermove ", {}},                          // a partial line waits...
      {"e2e4\nnew\n", {"got usermove e2e4", "got new"}},  // ...for its end; order kept
      {"a\rb\n", {"got a\rb"}},                   // only a CR before the line feed goes
      {"y\r", {}},                                // a CR that waits with its line...
      {"\n", {"got y"}},                          // ...goes when the line feed comes
  };
  for (const Case& c : cases) {
    child.Write(c.sent);
    for (const std::string& line : c.printed) EXPECT_EQ(child.ReadLine(), line);
  }
  child.Write("quit\n");
  EXPECT_EQ(child.ReadLine(), "got quit");
  EXPECT_EQ(child.Wait(), 0);
}

// Lines of several MiB, each in one write or in pieces, come back whole and
// in order, between short ones.
TEST(StdInThread, LongLinesComeBackWhole) {
  Child child("echo");
  ASSERT_EQ(child.ReadLine(), "ready");
  std::string longLine(5 << 20, ' ');
  for (size_t i = 0; i < longLine.size(); ++i) longLine[i] = static_cast<char>('a' + i % 26);
  std::thread writer([&] {
    child.Write("ping 1\n" + longLine + "\r\nping 2\n");
    for (size_t at = 0; at < longLine.size(); at += 99991) child.Write(longLine.substr(at, 99991));
    child.Write("\nquit\n");
  });
  EXPECT_EQ(child.ReadLine(), "got ping 1");
  EXPECT_TRUE(child.ReadLine() == "got " + longLine) << "the first long line";
  EXPECT_EQ(child.ReadLine(), "got ping 2");
  EXPECT_TRUE(child.ReadLine() == "got " + longLine) << "the long line written in pieces";
  EXPECT_EQ(child.ReadLine(), "got quit");
  writer.join();
  EXPECT_EQ(child.Wait(), 0);
}

// However the bytes of a line came (in how many pieces, across how many of
// the reader's own blocks), the line is the bytes in order, without the CR
// of a CR LF end; a line taken leaves nothing pending.
TEST(PendingLineTest, PutsTheLineTogetherWhateverThePieces) {
  struct Case {
    size_t length;  // of the line sent, its last byte a CR when cr is set
    size_t piece;   // the bytes of each Add
    size_t tail;    // the bytes given to Take
    bool cr;
  };
  const size_t kMiB = size_t{1} << 20;
  const Case cases[] = {
      {10, 3, 2, false},          {10, 3, 0, true},          {10, 3, 1, true},
      {3 * kMiB + 5, 65536, 100, false}, {2 * kMiB, kMiB, 0, false}, {kMiB + 1, 7919, 0, true},
      {5, 5, 0, false},           {1, 0, 1, true},
  };
  zorbbase::PendingLine pending;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " in pieces of " + std::to_string(c.piece));
    std::string sent(c.length, ' ');
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('!' + i % 90);
    if (c.cr) sent.back() = '\r';
    const size_t body = c.length - c.tail;
    for (size_t at = 0; at < body; at += c.piece) pending.Add(sent.data() + at, std::min(c.piece, body - at));
    bool tooLong = true;
    const clsString line = pending.Take(sent.data() + body, c.tail, tooLong);
    EXPECT_FALSE(tooLong);
    EXPECT_TRUE(line.View() == std::string_view(sent).substr(0, c.cr ? c.length - 1 : c.length));
    EXPECT_EQ(pending.Take(nullptr, 0, tooLong).GetLength(), 0);
  }
}

TEST(StdInThread, EndOfInputQueuesTheLastLineAndStopsPolling) {
  Child child("idle");
  child.Write("last words");  // no line end before the end of input
  child.CloseInput();
  const std::string cpu = child.ReadLine();
  ASSERT_EQ(cpu.rfind("cpu ", 0), 0u) << cpu;
  EXPECT_LT(std::stoi(cpu.substr(4)), 100);
  EXPECT_EQ(child.ReadLine(), "ended");
  EXPECT_EQ(child.ReadLine(), "got last words");
  const std::string end = child.ReadLine();
  ASSERT_EQ(end.rfind("end ", 0), 0u) << end;
  // A GetLine that kept waiting would never return; a second is generous.
  EXPECT_LT(std::stoi(end.substr(4)), 1000) << "a waiting GetLine returns once the reader has ended";
  EXPECT_EQ(end.find("with a line"), std::string::npos);
  EXPECT_EQ(child.Wait(), 0);
}

TEST(StdInThread, StopWithAPartialLinePendingJoins) {
  Child child("stop");
  ASSERT_EQ(child.ReadLine(), "ready");
  child.Write("half a li");
  const std::string joined = child.ReadLine();
  ASSERT_EQ(joined.rfind("joined ", 0), 0u) << joined;
  // A read that waited for the line's end would never join; a poll takes
  // 10 ms, and a second is generous on a busy machine.
  EXPECT_LT(std::stoi(joined.substr(7)), 1000);
  EXPECT_EQ(child.ReadLine(), "queued ''");
  EXPECT_EQ(child.Wait(), 0);
}

TEST(StdInThread, GetLineOfAReaderNeverStartedDoesNotWait) {
  EXPECT_FALSE(clsStdInThread::GetLine(false).HasText());
  EXPECT_FALSE(clsStdInThread::GetLine(true).HasText());
}

}  // namespace
