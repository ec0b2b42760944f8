// "\console" of the real tavolen program: the demonstration boards and the
// help, formulas with their status lines, the result variables S, H and DP,
// the archive file test.zrb and its backup (through a link to another file
// system too), saves that fail, and the end of input inside the console.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/process_support.h"
#include "tests/e2e/tools_support.h"

namespace tavtest {
namespace {

constexpr int kConsoleWaitMs = 20000;
const char* const kLastHelpLine = "to exit the console : exit";

// The eight rays from BIT that the console shows on start.
constexpr uint64_t kRays[] = {
    0x0000010204000000, 0x0080402010000000, 0x0000000000000402, 0x0000000000001020,
    0x0808080808000000, 0x0000000000000808, 0x0000000000F00000, 0x0000000000070000,
};

// What the console prints on start: each ray as eight lines of eight digits
// (the highest byte first, its highest bit leftmost) and an empty line,
// then the help.
std::vector<std::string> ExpectedOpening() {
  std::vector<std::string> lines;
  for (uint64_t ray : kRays) {
    for (int rank = 7; rank >= 0; --rank) {
      std::string row;
      for (int bit = 7; bit >= 0; --bit) row += ((ray >> (rank * 8 + bit)) & 1) ? '1' : '0';
      lines.push_back(row);
    }
    lines.push_back("");
  }
  for (const char* help :
       {"sample of commands", "compute             : (1 + 2) * 3 / 4",
        "set variables       : FSET('X',0x00[,'Y',0x01..-])", "display hexadecimal : FHEX(255)",
        "display binary      : FBIN(31)", "display 64 bit board: F64(0xffff00000000ffff)",
        "(return value string -> S)", "(return value 64 bit -> H)", kLastHelpLine}) {
    lines.push_back(help);
  }
  return lines;
}

class ConsoleTest : public ::testing::Test {
 protected:
  // Sends "\console" and reads its opening up to the last help line; the
  // lines printed.
  static std::vector<std::string> Enter(Process& tavolen) {
    const size_t first = tavolen.transcript().size();
    tavolen.Send("\\console");
    EXPECT_TRUE(tavolen.ReadUntil([](const std::string& line) { return line == kLastHelpLine; }, kConsoleWaitMs));
    const auto& all = tavolen.transcript();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
  }

  // One formula: its result line and its status line.
  static std::vector<std::string> Evaluate(Process& tavolen, const std::string& formula) {
    tavolen.Send(formula);
    std::vector<std::string> lines;
    for (int i = 0; i < 2; ++i) lines.push_back(tavolen.ReadLine(kConsoleWaitMs).value_or("<nothing>"));
    return lines;
  }

  TempDir dir;
};

struct FormulaCase {
  const char* formula;
  const char* result;
  const char* status;
};

TEST_F(ConsoleTest, EvaluatesLinesKeepsResultsAndWritesTheArchive) {
  auto tavolen = LaunchTavolen(dir.path());
  EXPECT_EQ(Enter(*tavolen), ExpectedOpening());
  const FormulaCase cases[] = {
      {"(1 + 2) * 3 / 4", "2.25", "\t[Ok]"},
      {"S", "2.25", "\t[Ok]"},  // the last result
      {"1 + qq", " ", "\t[Unknown variable: qq]"},
      {"255", "255", "\t[Ok]"},
      {"H", "255", "\t[Ok]"},
      {"DP", "0", "\t[Ok]"},
      {"0x0101", nullptr, "\t[Ok]"},
      {"DP", "1", "\t[Ok]"},  // bit 0 has bit 8 above it
      {"FSET('zz',7)", "7", "\t[Ok]"},
      {"zz * 2", "14", "\t[Ok]"},
      // Formulas reach the archive's tables through the SQL engine: the
      // README's examples. The counter is not called "n": names ignore
      // case, and N is the rank-8 board the console defines at start.
      {"FLIST('ZSYSFOLDERS','Name,Code','Parent=4',';')", "ZSYSCOPY;5;ZSYSTRASH;6", "\t[Ok]"},
      {"FSCRIPT(\"query q as 'select * from ZSYSFOLDERS'\"&CR&\"loop on q\"&CR&\"set cnt = FVARN('cnt')+1\"&CR&\"next q\")",
       "0", "\t[Ok]"},
      {"FVARN('cnt')", "6", "\t[Ok]"},
      {"FVAR('CNT')", "6", "\t[Ok]"},
      {"zz * 2", "14", "\t[Ok]"},
  };
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.formula);
    const auto lines = Evaluate(*tavolen, c.formula);
    if (c.result) {
      EXPECT_EQ(lines[0], c.result);
    }
    EXPECT_EQ(lines[1], c.status);
  }
  // An empty line prints nothing and keeps S.
  tavolen->Send("");
  EXPECT_EQ(Evaluate(*tavolen, "S"), (std::vector<std::string>{"14", "\t[Ok]"}));
  tavolen->Send("EXIT");
  EXPECT_EQ(tavolen->ReadLine(kConsoleWaitMs), "# back to xboard mode");
  EXPECT_EQ(RunCommand(*tavolen, "ping 1"), (std::vector<std::string>{"pong 1"}));

  const std::string first = ReadFile(dir.File("test.zrb"));
  ASSERT_GE(first.size(), 6u);
  EXPECT_EQ(first.substr(0, 6), std::string("\xBB\xC5\xA8\x8D\x01\x23"));

  // A second run saves anew, keeping the first file as a backup, and starts
  // with none of the first run's variables.
  EXPECT_EQ(Enter(*tavolen), ExpectedOpening());
  EXPECT_EQ(ReadFile(dir.File("test.~0_1")), first);
  EXPECT_EQ(ReadFile(dir.File("test.zrb")).substr(0, 6), first.substr(0, 6));
  EXPECT_EQ(Evaluate(*tavolen, "zz"), (std::vector<std::string>{" ", "\t[Unknown variable: zz]"}));
  tavolen->Send("exit");
  EXPECT_EQ(tavolen->ReadLine(kConsoleWaitMs), "# back to xboard mode");
  QuitTavolen(*tavolen);
}

// A line is evaluated as far as the evaluator reads it (up to a NUL byte);
// the status line still closes, and only the whole line "exit" leaves.
TEST_F(ConsoleTest, LinesHoldingANulByte) {
  auto tavolen = LaunchTavolen(dir.path());
  Enter(*tavolen);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string("1+\0abc", 6), "\t[Missing some parameter or bad )(: 1+]"},
      {std::string("\0", 1), "\t[Missing operator or too many parameters: ]"},
      {std::string("exit\0", 5), "\t[Unknown variable: exit]"},
      {std::string("EXIT\0x", 6), "\t[Unknown variable: EXIT]"},
  };
  for (const auto& [line, status] : cases) {
    EXPECT_EQ(Evaluate(*tavolen, line), (std::vector<std::string>{" ", status})) << line.size();
  }
  tavolen->Send("EXIT");
  EXPECT_EQ(tavolen->ReadLine(kConsoleWaitMs), "# back to xboard mode");
  QuitTavolen(*tavolen);
}

// test.zrb a link to a file on another file system: the archive is saved
// there and the old file kept beside it; the link stays and its folder
// gets nothing else.
TEST_F(ConsoleTest, ArchiveSavedThroughALinkToAnotherFileSystem) {
  const TempDir other("/dev/shm");
  if (other.path().empty() || ::testsupport::OnOneFileSystem(dir.path(), other.path())) {
    GTEST_SKIP() << "/dev/shm is no other file system here";
  }
  WriteFile(other.File("test.zrb"), "old");
  ASSERT_EQ(symlink(other.File("test.zrb").c_str(), dir.File("test.zrb").c_str()), 0);
  auto tavolen = LaunchTavolen(dir.path());
  EXPECT_EQ(Enter(*tavolen), ExpectedOpening());  // no error line
  tavolen->Send("exit");
  EXPECT_EQ(tavolen->ReadLine(kConsoleWaitMs), "# back to xboard mode");
  QuitTavolen(*tavolen);
  EXPECT_EQ(ReadFile(other.File("test.zrb")).substr(0, 6), std::string("\xBB\xC5\xA8\x8D\x01\x23"));
  EXPECT_EQ(ReadFile(other.File("test.~0_1")), "old");
  EXPECT_EQ(::testsupport::Listing(other.path()), "test.zrb test.~0_1");
  EXPECT_EQ(::testsupport::Listing(dir.path()), "test.zrb");
  struct stat st;
  ASSERT_EQ(lstat(dir.File("test.zrb").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A save that fails is reported with its reason before the opening, the
// file is left as it was and the console runs on: test.zrb a folder, or a
// file with no write bit for anyone.
TEST_F(ConsoleTest, FailedSavesAreReported) {
  std::filesystem::create_directories(dir.File("folder/test.zrb"));
  std::filesystem::create_directories(dir.File("protected"));
  WriteFile(dir.File("protected/test.zrb"), "old");
  ASSERT_EQ(chmod(dir.File("protected/test.zrb").c_str(), 0444), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"folder", "# error 21: test.zrb: Is a directory"},
      {"protected", "# error 13: test.zrb: Permission denied"},
  };
  for (const auto& [folder, error] : cases) {
    SCOPED_TRACE(folder);
    auto tavolen = LaunchTavolen(dir.File(folder));
    std::vector<std::string> expected = ExpectedOpening();
    expected.insert(expected.begin(), error);
    EXPECT_EQ(Enter(*tavolen), expected);
    EXPECT_EQ(Evaluate(*tavolen, "1+1"), (std::vector<std::string>{"2", "\t[Ok]"}));
    tavolen->Send("exit");
    EXPECT_EQ(tavolen->ReadLine(kConsoleWaitMs), "# back to xboard mode");
    QuitTavolen(*tavolen);
    EXPECT_EQ(::testsupport::Listing(dir.File(folder)), "test.zrb");
  }
  EXPECT_EQ(ReadFile(dir.File("protected/test.zrb")), "old");
}

// FTEXT never hangs and keeps to the text limit: a FIFO without a writer
// gives nothing at once; a file of the system that tells no size is read
// no further than 16 MiB, and a file larger than the limit is not read.
TEST_F(ConsoleTest, FileTextsNeverWaitAndKeepToTheLimit) {
  WriteFile(dir.File("small.txt"), "hello");
  WriteFile(dir.File("big300.txt"), "");
  ASSERT_EQ(truncate(dir.File("big300.txt").c_str(), off_t{300} << 20), 0);
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  auto tavolen = LaunchTavolen(dir.path());
  Enter(*tavolen);
  const FormulaCase cases[] = {
      {"FLEN(FTEXT('small.txt'))", "5", "\t[Ok]"},
      {"FLEN(FTEXT('fifo'))", "0", "\t[Ok]"},
      {"FLEN(FTEXT('/proc/self/pagemap'))", " ", "\t[Generic error: FLEN(FTEXT('/proc/self/pagemap'))]"},
      {"FTEXT('big300.txt')", " ", "\t[Generic error: FTEXT('big300.txt')]"},
      {"FLEN(FTEXT('missing.txt'))", " ", "\t[File not found: FTEXT('missing.txt'))]"},
  };
  for (const FormulaCase& c : cases) {
    EXPECT_EQ(Evaluate(*tavolen, c.formula), (std::vector<std::string>{c.result, c.status})) << c.formula;
  }
  tavolen->Send("exit");
  EXPECT_EQ(tavolen->ReadLine(kConsoleWaitMs), "# back to xboard mode");
  QuitTavolen(*tavolen);
}

// A script's query line that inserts or updates changes the table once;
// macros that call each other twice over end with the macro error instead
// of running for ever, and the console goes on.
TEST_F(ConsoleTest, QueryLinesChangeTablesOnceAndMacroCallsAreBounded) {
  auto tavolen = LaunchTavolen(dir.path());
  Enter(*tavolen);
  std::vector<FormulaCase> cases = {
      {"FSCRIPT('query q as \"insert into ZSYSFOLDERS(Name,Code,Parent)values(''x'',99,4)\"')", "0", "\t[Ok]"},
      {"FRCOUNT('ZSYSFOLDERS','Code=99')", "1", "\t[Ok]"},
      {"FSCRIPT('query u as \"update ZSYSFOLDERS set Parent=Parent+1\"')", "0", "\t[Ok]"},
      {"FGET('ZSYSFOLDERS','Parent','Code=99')", "5", "\t[Ok]"},
      {"FMACROADD(\"m0\",\"1\")", "m0", "\t[Ok]"},
  };
  std::vector<std::string> texts;
  for (int k = 1; k <= 40; ++k) {
    const std::string below = "FMACRO('m" + std::to_string(k - 1) + "')";
    texts.push_back("FMACROADD(\"m" + std::to_string(k) + "\",\"" + below + "+" + below + "\")");
    texts.push_back("m" + std::to_string(k));
  }
  for (size_t i = 0; i < texts.size(); i += 2) cases.push_back({texts[i].c_str(), texts[i + 1].c_str(), "\t[Ok]"});
  cases.push_back({"FMACRO(\"m40\")", " ", "\t[Error in macro: FMACRO(\"m40\")]"});
  cases.push_back({"1+1", "2", "\t[Ok]"});
  for (const FormulaCase& c : cases) {
    EXPECT_EQ(Evaluate(*tavolen, c.formula), (std::vector<std::string>{c.result, c.status})) << c.formula;
  }
  tavolen->Send("exit");
  EXPECT_EQ(tavolen->ReadLine(kConsoleWaitMs), "# back to xboard mode");
  QuitTavolen(*tavolen);
}

TEST_F(ConsoleTest, EndOfInputInsideTheConsoleEndsTheProgram) {
  auto tavolen = LaunchTavolen(dir.path());
  Enter(*tavolen);
  EXPECT_EQ(Evaluate(*tavolen, "1+1"), (std::vector<std::string>{"2", "\t[Ok]"}));
  tavolen->CloseInput();
  EXPECT_EQ(tavolen->WaitExit(kConsoleWaitMs), 0);
  const auto& lines = tavolen->transcript();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"# back to xboard mode", "# end", "# stop", "# bye bye"}));
  EXPECT_EQ(SanitizerReports(lines), std::vector<std::string>{});
  for (const std::string& line : lines) EXPECT_EQ(line.find("quit"), std::string::npos) << line;
}

}  // namespace
}  // namespace tavtest
