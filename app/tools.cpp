// The tool commands: the words that begin with a backslash (the EPD test is
// in epd.cpp). Each one reads its arguments, runs an operation of the
// engine, of the opening book or of the learning modes and prints its
// progress, results or usage lines. A command that works on the game
// engine first stops its search and leaves play (force mode).
#include <memory>

#include "app/frontend.h"
#include "base/console.h"
#include "games/learning.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

// The next blank-separated token (two blanks give an empty one).
clsString Next(const clsString& arguments, int& pos) { return arguments.NextToken(' ', pos); }

constexpr int kMinLearners = 2;
constexpr int kMaxLearners = 72;

}  // namespace

int NumberOr(const clsString& token, int fallback) {
  return token.HasText() ? zorbbase::TextToInt(token.CharAt(0)) : fallback;
}

clsString NextPath(const clsString& arguments, int& pos) {
  if (pos < 0 || pos >= arguments.GetLength() || *arguments.CharAt(pos) != '"') return Next(arguments, pos);
  clsString path = arguments.NextToken(' ', pos, true);
  return path.Unquote();
}

clsString WholePath(const clsString& text) {
  int pos = 0;
  return *text.CharAt(0) == '"' ? NextPath(text, pos) : text;
}

// "\ [m]": toggles the board after each engine move and shows the board,
// with "m" also the current move list.
int clsTavolen::OnShowBoard(const clsString& arguments) {
  LeavePlay();
  showBoard = !showBoard;
  engine.PrintBoard();
  if (*arguments.CharAt(0) == 'm') engine.DumpMoves();
  return kCommandDone;
}

// "\dbg N": records the debug level N (nothing reads it), then a small mate
// search is shown.
int clsTavolen::OnDebug(const clsString& arguments) {
  LeavePlay();
  engine.debugLevel = zorbbase::TextToInt(arguments.CharAt(0));
  ExecuteCommand("setboard", "1k6/7R/1K6/8/8/8/8/8 b");
  ExecuteCommand("post", clsString());
  ExecuteCommand("go", clsString());
  return kCommandHandled;
}

// "\moves M1 M2 ...": plays each token that is a legal move and shows the
// board after every token; the game's history is not changed.
int clsTavolen::OnMoves(const clsString& arguments) {
  LeavePlay();
  clsString moves = arguments;
  moves.RemoveChar(':');
  int pos = 0;
  do {
    engine.PlayMove(Next(moves, pos));
    engine.PrintBoard();
  } while (pos >= 0);
  return kCommandDone;
}

// Selects the named built-in soul in target; a name of no built-in soul
// is reported, and the soul stays.
void clsTavolen::ChooseSoul(clsEngine& target, const clsString& name) {
  if (!target.SetSoul(name)) Print(clsString("# error unknown soul: ") + target.ChosenSoulName(name));
}

// "\soul NAME": a built-in soul.
int clsTavolen::OnSoul(const clsString& arguments) {
  LeavePlay();
  ChooseSoul(engine, arguments);
  return kCommandDone;
}

int clsTavolen::OnTestSouls(const clsString&) { return kCommandDone; }

// "\learnt": random souls scored by the tournament of tourneyFile.
int clsTavolen::OnLearnTourney(const clsString&) {
  LeavePlay();
  ScoreRandomSouls(soulFile, tourneyFile);
  return kCommandDone;
}

// "\learn FILE GENERATIONS ENGINES MS MAXMOVES".
int clsTavolen::OnLearn(const clsString& arguments) {
  int pos = 0;
  const clsString file = NextPath(arguments, pos);
  const int generations = NumberOr(Next(arguments, pos), 0);
  const int players = NumberOr(Next(arguments, pos), 0);
  const int ms = NumberOr(Next(arguments, pos), 0);
  const int maxPlies = NumberOr(Next(arguments, pos), 0);
  if (generations < 1 || players < kMinLearners || players > kMaxLearners || ms < 1 || maxPlies < 1) {
    Print("# learn file generations engines_count ms_per_move max_moves");
    return kCommandDone;
  }
  LearnBySelfPlay(file, soulFile, generations, players, ms, maxPlies);
  return kCommandDone;
}

// "\play MS MAXMOVES FILE [SOULA SOULB]": one game between two engines
// with the given souls, on the front end's shared table. FILE is not
// written: the game shows its moves on the console.
int clsTavolen::OnPlay(const clsString& arguments) {
  int pos = 0;
  const int ms = NumberOr(Next(arguments, pos), 3000);
  const int maxPlies = NumberOr(Next(arguments, pos), 0);
  NextPath(arguments, pos);  // FILE
  const clsString soulA = Next(arguments, pos);
  const clsString soulB = Next(arguments, pos);
  if (ms < 1 || maxPlies < 1) {
    Print("# \\play ms_per_move max_moves file.pgn [soulA soulB]");
    return kCommandDone;
  }
  LeavePlay();  // the game engine's search would share the table
  auto first = std::make_unique<clsEngine>(&share, zorbbase::GlobalEmptyOptions());
  auto second = std::make_unique<clsEngine>(&share, zorbbase::GlobalEmptyOptions());
  ChooseSoul(*first, soulA);
  ChooseSoul(*second, soulB);
  PlaySelfGame(*first, *second, ms, maxPlies, kStartPositionFen);
  return kCommandDone;
}

}  // namespace zrbChess
