// Helpers shared by the chess tests.
#include "tests/chess/engine_support.h"

#include <gtest/gtest.h>

namespace zrbChess::testsupport {

// Uses EXPECT_TRUE instead of ASSERT_TRUE, so a refused FEN marks the test failed but still hands
// back the engine with whatever position it kept.
std::unique_ptr<clsEngine> EngineAt(const std::string& fen) {
  auto engine = std::make_unique<clsEngine>();
  EXPECT_TRUE(engine->LoadFEN(zorbbase::clsString(fen.c_str()))) << fen;
  return engine;
}

// Reads PrintedCount on every pass, so a first at or beyond the count yields an empty vector.
std::vector<std::string> PrintedLines(clsEngine& engine, int first) {
  std::vector<std::string> lines;
  for (int i = first; i < engine.PrintedCount(); ++i) lines.push_back(Bytes(engine.GetPrinted(i)));
  return lines;
}

}  // namespace zrbChess::testsupport
