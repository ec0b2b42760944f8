// Helpers shared by the chess tests: engines loaded with a position, and
// clsString text and printed lines as std::string.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/string.h"
#include "chess/engine.h"
#include "tests/support/text.h"

namespace zrbChess::testsupport {

constexpr char kStartFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

using ::testsupport::Bytes;

// A new engine with the FEN loaded (empty: the start position); a refused
// text fails the current test.
std::unique_ptr<clsEngine> EngineAt(const std::string& fen);

// The lines the engine printed to its output buffer, from index first on.
std::vector<std::string> PrintedLines(clsEngine& engine, int first = 0);

}  // namespace zrbChess::testsupport
