// Helpers shared by the games tests: clsString as std::string, a fresh
// temporary folder per test, running a real tool to its end, and the games
// pgn-extract reads from a file.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/string.h"
#include "tests/support/files.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

namespace zrbChess::testsupport {

constexpr char kStartFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

using ::testsupport::ClsText;
using ::testsupport::ReadFile;
using ::testsupport::TempDirTest;
using ::testsupport::Bytes;
using ::testsupport::WriteFile;

// The fixture file name under the project's test data.
std::string DataFile(const std::string& name);

// Exit status and output (standard output and error together) of a
// program run to its end; status -1 when it could not be started.
struct ToolRun {
  int status = -1;
  std::string output;
};
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args);
// The path of a Debian games tool (/usr/games is not always in PATH).
std::string GamesTool(const std::string& name);

// A game as pgn-extract reads it: the tags it writes (the seven-tag roster
// filled in with "?" where the game has none) and the moves in coordinate
// form (promotion letters in lower case), each followed by one blank, as
// clsGame stores them.
struct ExtractedGame {
  std::map<std::string, std::string> tags;
  std::string moves;
};
// The games pgn-extract reads from the file pgn (it leaves out games it
// finds broken), written through the scratch file output.
std::vector<ExtractedGame> PgnExtractGames(const std::string& pgn, const std::string& output);

}  // namespace zrbChess::testsupport
