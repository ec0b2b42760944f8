// Helpers shared by the games tests: clsString as std::string, a fresh
// temporary folder per test, and running a real tool to its end.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/string.h"

namespace zrbChess::testsupport {

constexpr char kStartFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string Text(const zorbbase::clsString& s);
// A clsString holding exactly the bytes of s.
zorbbase::clsString Str(const std::string& s);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The fixture file name under the project's test data.
std::string DataFile(const std::string& name);

// A temporary folder made for each test and removed with all it holds.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  std::string dir;
};

// Exit status and output (standard output and error together) of a
// program run to its end; status -1 when it could not be started.
struct ToolRun {
  int status = -1;
  std::string output;
};
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args);
// The path of a Debian games tool (/usr/games is not always in PATH).
std::string GamesTool(const std::string& name);

}  // namespace zrbChess::testsupport
