// Child processes on pipes, driven with small fake engines written here as
// sh and python3 scripts.
#include "base/child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "tests/base/text_support.h"
#include "tests/support/wait.h"

namespace zorbbase {
namespace {

namespace fs = std::filesystem;
using ::testsupport::WaitUntil;

class ChildTest : public testsupport::TempDirTest {
 protected:
  // Writes an executable script at dir/name and returns its path.
  std::string Script(const std::string& name, const std::string& body,
                     const std::string& shebang = "#!/bin/sh") {
    const std::string path = Write(name, shebang + "\n" + body);
    chmod(path.c_str(), 0755);
    return path;
  }

  static std::unique_ptr<clsRedirectedChild> Launch(const std::string& program,
                                                    const std::string& parameters = "") {
    auto child = std::make_unique<clsRedirectedChild>();
    child->programPath = program.c_str();
    child->parameters = parameters.c_str();
    EXPECT_TRUE(child->Start());
    return child;
  }

  // The next non-empty line of output, or "" after timeoutMs.
  static std::string NextLine(clsRedirectedChild& child, int timeoutMs = 20000) {
    const int64_t deadline = NowMs() + timeoutMs;
    do {
      const clsString line = child.output.ReadLine();
      if (line.HasText()) return testsupport::Bytes(line);
      usleep(1000);
    } while (NowMs() < deadline);
    return "";
  }

  static bool WaitStarted(clsRedirectedChild& child) {
    return WaitUntil([&] { return child.started.load(); });
  }
};

int OpenDescriptors() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// True while this process has any child, running or not yet reaped.
bool HasChildren() {
  siginfo_t info{};
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

// A process counts as gone when it does not exist or is a zombie waiting
// for a reaper that is not us.
bool ProcessGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z';
}

TEST_F(ChildTest, OutputArrivesInOrderWhateverItsSize) {
  const std::string big(200 * 1024, 'x');
  std::string body = "printf 'feature done=1\\r\\nline two\\n'\nprintf '%s\\n' ";
  body += big;
  body += "\ni=0; while [ $i -lt 50 ]; do echo \"n$i\"; i=$((i+1)); done\nsleep 5\n";
  const std::string program = Script("engine.sh", body);
  auto child = Launch(program);
  EXPECT_EQ(NextLine(*child), "feature done=1");  // CR LF arrives as one line
  EXPECT_EQ(NextLine(*child), "line two");
  EXPECT_EQ(NextLine(*child), big);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(NextLine(*child), std::string("n").append(std::to_string(i)));
}

TEST_F(ChildTest, InputReachesTheChild) {
  auto child = Launch("cat");  // a bare name is looked up in PATH
  ASSERT_TRUE(WaitStarted(*child));
  EXPECT_TRUE(child->WriteInput("usermove e2e4\nping 7\n"));
  EXPECT_EQ(NextLine(*child), "usermove e2e4");
  EXPECT_EQ(NextLine(*child), "ping 7");
}

TEST_F(ChildTest, RealEnginesAnswerAndQuit) {
  struct Case {
    const char* program;
    const char* hello;
    const char* answerStart;
  };
  const Case cases[] = {
      {"/usr/games/stockfish", "uci\n", "uciok"},
      {"/usr/games/fairymax", "xboard\nprotover 2\n", "feature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    if (access(c.program, X_OK) != 0) continue;
    auto child = Launch(c.program);
    ASSERT_TRUE(WaitStarted(*child));
    ASSERT_TRUE(child->WriteInput(c.hello));
    std::string line;
    while ((line = NextLine(*child)).size() && line.rfind(c.answerStart, 0) != 0) {
    }
    EXPECT_EQ(line.rfind(c.answerStart, 0), 0u);
    ASSERT_TRUE(child->WriteInput("quit\n"));
    EXPECT_FALSE(child->Terminate());  // it obeyed "quit"
  }
}

TEST_F(ChildTest, LastWordsBeforeExitAreKept) {
  // The pipe is enlarged and cat fills it at once and exits, so that far
  // more than one read takes is still waiting when the end is noticed.
  const std::string zeros(90, '0');
  std::string lines;
  for (int i = 0; i < 9000; ++i) lines.append("info ").append(std::to_string(i)).append(" ").append(zeros) += '\n';
  std::ofstream(dir + "/out.txt") << lines << "move e2e4\n";
  const std::string program = Script("quick.py",
                                     "import fcntl, os\n"
                                     "fcntl.fcntl(1, 1031, 1 << 20)  # F_SETPIPE_SZ\n"
                                     "os.execv('/bin/cat', ['cat', 'out.txt'])\n",
                                     "#!/usr/bin/env python3");
  testing::internal::CaptureStdout();
  auto child = Launch(program);
  const bool ended = WaitUntil([&] { return !child->IsRunning(); });
  child->Join();
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(ended);
  EXPECT_NE(printed.find("# process terminated!"), std::string::npos);
  EXPECT_FALSE(child->started);
  // Everything is in the buffer by the time the end is reported.
  for (int i = 0; i < 9000; ++i)
    ASSERT_EQ(NextLine(*child, 0), std::string("info ").append(std::to_string(i)).append(" ").append(zeros));
  EXPECT_EQ(NextLine(*child, 0), "move e2e4");
}

TEST_F(ChildTest, ArgumentsAndWorkingDirectory) {
  const std::string program = Script("engines dir/echo args.sh",
                                     "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
                                     "pwd\n");
  struct Case {
    const char* parameters;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"", {}},
      {"one  two", {"[one]", "[two]"}},
      {"-x \"two words\" last", {"[-x]", "[two words]", "[last]"}},
      {"a \"\" b", {"[a]", "[]", "[b]"}},
      {"\"say \"\"hi\"\"\"", {"[say \"hi\"]"}},
      {"pre\"fix suf\"fix", {"[prefix suffix]"}},
      // Single quotes as a shell reads them: literal, no doubling.
      {"xboard '/x/my moves.txt'", {"[xboard]", "[/x/my moves.txt]"}},
      {"'say \"hi\"' \"it's\"", {"[say \"hi\"]", "[it's]"}},
      {"'' 'a''b' pre'fix suf'fix", {"[]", "[ab]", "[prefix suffix]"}},
      // A single quote with no partner after it is an ordinary character.
      {"'open to the end", {"['open]", "[to]", "[the]", "[end]"}},
      {"-name O'Brien -x 1", {"[-name]", "[O'Brien]", "[-x]", "[1]"}},
      {"--book C:\\books\\o'neil.bin --depth 3", {"[--book]", "[C:\\books\\o'neil.bin]", "[--depth]", "[3]"}},
      {"'a b' it's", {"[a b]", "[it's]"}},
      {"it's 'x y'", {"[its x]", "[y']"}},  // the first pairs with the second
      {"\"it's\" O'", {"[it's]", "[O']"}},
      {"$HOME;echo `id` >x", {"[$HOME;echo]", "[`id`]", "[>x]"}},  // no shell
      // Line ends separate as blanks do; quoted, they stay in the argument.
      {"xboard\n      rep.txt", {"[xboard]", "[rep.txt]"}},
      {"a\nb\r\nc\rd \t\n e\n", {"[a]", "[b]", "[c]", "[d]", "[e]"}},
      {"'x\ny' \"p\nq\"", {"[x", "y]", "[p", "q]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    auto child = Launch(program, c.parameters);
    for (const std::string& arg : c.args) EXPECT_EQ(NextLine(*child), arg);
    EXPECT_EQ(NextLine(*child), dir + "/engines dir");
  }
  EXPECT_FALSE(fs::exists(fs::path(dir) / "engines dir" / "x"));
}

TEST_F(ChildTest, RelativeProgramPathIsTakenFromTheCurrentDirectory) {
  Script("sub/where.sh", "pwd\n");
  const fs::path saved = fs::current_path();
  fs::current_path(dir);
  auto child = Launch("sub\\where.sh");  // '\' is read as a separator
  const std::string where = NextLine(*child);
  fs::current_path(saved);
  EXPECT_EQ(where, dir + "/sub");
}

TEST_F(ChildTest, ProgramsThatCannotStartFailCleanly) {
  const int before = OpenDescriptors();
  Script("not-executable.sh", "echo hi\n");
  chmod((dir + "/not-executable.sh").c_str(), 0644);
  // Each with the reason the system gave.
  const std::pair<std::string, int> cases[] = {{dir + "/missing", ENOENT},
                                               {"no-such-engine-anywhere", ENOENT},
                                               {dir + "/not-executable.sh", EACCES},
                                               {dir, EACCES}};
  for (const auto& [program, error] : cases) {
    SCOPED_TRACE(program);
    auto child = std::make_unique<clsRedirectedChild>();
    child->programPath = program.c_str();
    child->Start();  // the reader may already have ended by the time Start looks
    ASSERT_TRUE(WaitUntil([&] { return !child->IsRunning(); }));
    EXPECT_FALSE(child->started);
    EXPECT_EQ(child->startError, error);
    EXPECT_FALSE(child->WriteInput("quit\n"));
    EXPECT_FALSE(child->Terminate());
  }
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_FALSE(HasChildren());
}

TEST_F(ChildTest, EmptyProgramPathReportsTheEnd) {
  testing::internal::CaptureStdout();
  auto child = std::make_unique<clsRedirectedChild>();
  child->Start();  // the reader may already have ended by the time Start looks
  const bool ended = WaitUntil([&] { return !child->IsRunning(); });
  child->Join();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "# process terminated!\n");
  EXPECT_TRUE(ended);
  EXPECT_FALSE(child->started);
}

TEST_F(ChildTest, OverlongCommandLineIsRefusedNotCut) {
  const std::string program = Script("args.sh", "echo started\n");
  testing::internal::CaptureStdout();
  auto child = Launch(program, std::string(300 * 1024, 'a'));
  const bool ended = WaitUntil([&] { return !child->IsRunning(); });
  child->Join();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "# error command line too long\n");
  EXPECT_TRUE(ended);
  EXPECT_FALSE(child->started);
  EXPECT_EQ(NextLine(*child, 100), "");
}

TEST_F(ChildTest, ChildSeesOnlyItsOwnPipes) {
  const std::string lister = Script("fds.py",
                                    "import os\n"
                                    "def is_open(fd):\n"
                                    "    try:\n"
                                    "        os.fstat(fd)\n"
                                    "        return True\n"
                                    "    except OSError:\n"
                                    "        return False\n"
                                    "print(' '.join(str(fd) for fd in range(1024) if is_open(fd)))\n"
                                    "print(os.readlink('/proc/self/fd/1') == os.readlink('/proc/self/fd/2'))\n"
                                    "print(os.getsid(0) == os.getpid())\n",
                                    "#!/usr/bin/env python3");
  // A descriptor of ours without close-on-exec, and another child's pipes.
  const int leaky = open("/dev/null", O_RDONLY);
  ASSERT_GE(leaky, 0);
  auto other = Launch("cat");
  ASSERT_TRUE(WaitStarted(*other));
  auto child = Launch(lister);
  EXPECT_EQ(NextLine(*child), "0 1 2");
  EXPECT_EQ(NextLine(*child), "True");  // output and error share one pipe
  EXPECT_EQ(NextLine(*child), "True");  // a session of its own
  close(leaky);
}

TEST_F(ChildTest, RepeatedStartQuitDestroyLeaksNothing) {
  const std::string program = Script("quitter.sh", "read cmd\n[ \"$cmd\" = quit ] && exit 0\nsleep 30\n");
  // One cycle first, so lazily created process-wide objects are counted.
  auto cycle = [&] {
    auto child = Launch(program);
    ASSERT_TRUE(WaitStarted(*child));
    ASSERT_TRUE(child->WriteInput("quit\n"));
    EXPECT_FALSE(child->Terminate());  // it ended by itself
  };
  cycle();
  const int before = OpenDescriptors();
  for (int i = 0; i < 500; ++i) {
    cycle();
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_FALSE(HasChildren());
}

TEST_F(ChildTest, StubbornChildAndItsFamilyAreEnded) {
  struct Case {
    const char* name;
    const char* body;
    bool terminateEndsIt;  // false: it ends by itself and must take its family along
  };
  const Case cases[] = {
      {"ignores quit and SIGTERM", "trap '' TERM\necho $$\nsleep 300 & echo $!\nwhile :; do sleep 1; done\n",
       true},
      {"leaves a grandchild behind", "echo $$\nsleep 300 & echo $!\necho bye\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto child = Launch(Script("stubborn.sh", c.body));
    const pid_t pid = std::stoi(NextLine(*child));
    const pid_t grandchild = std::stoi(NextLine(*child));
    if (c.terminateEndsIt) {
      ASSERT_TRUE(child->WriteInput("quit\n"));
      EXPECT_TRUE(child->Terminate());
    } else {
      // The end is reported although the grandchild held the pipe open.
      ASSERT_TRUE(WaitUntil([&] { return !child->IsRunning(); }, 10000));
      EXPECT_EQ(NextLine(*child, 0), "bye");
    }
    child.reset();
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(pid) && ProcessGone(grandchild); }));
    EXPECT_FALSE(HasChildren());
  }
}

// A process that left the child's group keeps writing into the inherited
// output pipe after the child has ended: the reader gives up draining it
// after a bounded time, and Terminate and the destructor return at once.
TEST_F(ChildTest, WriterLeftBehindHoldsUpNothing) {
  const std::string program = Script("leaver.sh",
                                     "setsid sh -c 'echo $$; while :; do echo chatter; sleep 0.05; done' &\n"
                                     "sleep 0.3\n");
  enum End { kTerminate, kDestroy, kWait };
  for (End end : {kTerminate, kDestroy, kWait}) {
    SCOPED_TRACE(end);
    testing::internal::CaptureStdout();
    auto child = Launch(program);
    const std::string writer = NextLine(*child);
    ASSERT_FALSE(writer.empty());
    usleep(600 * 1000);  // the child has ended; the writer goes on
    const int64_t start = NowMs();
    if (end == kTerminate) child->Terminate();
    if (end == kDestroy) child.reset();
    if (end == kWait) {
      EXPECT_TRUE(WaitUntil([&] { return !child->IsRunning(); }, 5000));
    }
    EXPECT_LT(NowMs() - start, 3000);
    kill(std::stoi(writer), SIGKILL);
    child.reset();
    testing::internal::GetCapturedStdout();
  }
}

TEST_F(ChildTest, WritesToAGoneChildFailWithoutHarm) {
  // One child has closed its input but still runs (EPIPE on write); the
  // other has ended.
  auto deaf = Launch(Script("deaf.sh", "exec 0<&-\necho ready\nsleep 30\n"));
  ASSERT_EQ(NextLine(*deaf), "ready");
  auto gone = Launch(Script("gone.sh", "exit 3\n"));
  ASSERT_TRUE(WaitUntil([&] { return !gone->IsRunning(); }));
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(deaf->WriteInput("go\n"));
    EXPECT_FALSE(gone->WriteInput("go\n"));
  }
}

TEST_F(ChildTest, ClosedOutputDoesNotMakeTheReaderSpin) {
  auto child = Launch(Script("mute.sh", "exec 1>&- 2>&-\nsleep 1\n"));
  ASSERT_TRUE(WaitStarted(*child));
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  usleep(600 * 1000);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  auto cpuMs = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000;
  };
  EXPECT_LT(cpuMs(after) - cpuMs(before), 100);
}

}  // namespace
}  // namespace zorbbase
