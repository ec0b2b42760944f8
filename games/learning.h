// The learning modes: "\learn" breeds souls by self-play games (also the
// game of "\play", selfplay.cpp); the parameter vectors are random soul
// values scored by the tournaments they play ("\learnt" and tournaments of
// type "learning").
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "base/string.h"
#include "base/textlists.h"

namespace zrbChess {

class clsEngine;

class clsPlayerT {
 public:
  clsPlayerT();

  zorbbase::clsCInts values;
  int32_t total = 0;  // the sum of the scores the vector earned
  int32_t id;         // a counter over all vectors of the run

  // Writes "id=v0<TAB>v1...<TAB>vn" (no line end), replacing the file
  // safely, in the soul text form ParseSoul reads; a failure is printed.
  void SaveSoul(const zorbbase::clsString& fileName) const;
};

// The text of a soul file: id, "=", the values separated by TABs.
zorbbase::clsString SoulFileText(int32_t id, const zorbbase::clsString& tabbedValues);

// The number of soul values: the TABs of the soul text of the default soul
// (each value is followed by one).
int SoulValueCount();

// One game between two engines of this program, a moving first, from
// startFen (empty: the start position), each searching at most msPerMove
// per move, for at most maxPlies plies. The moves and the result go to the
// console. Positive when a won, negative when b won, 0 for a draw (a
// stalemate, a threefold repetition or the ply limit); the magnitude is
// 1000 less the plies before the deciding move.
int PlaySelfGame(clsEngine& a, clsEngine& b, int msPerMove, int maxPlies, const zorbbase::clsString& startFen);

// "\learn": playerCount engines (every second one with a random soul) play
// every pairing twice per generation (PlaySelfGame, msPerMove and maxPlies
// each), from random lines of the FEN list in the report file's folder;
// each generation's ranking is added to the report file, the best soul is
// written to soulFile, and the souls are bred by crossover and mutation.
// Progress goes to the console.
void LearnBySelfPlay(const zorbbase::clsString& reportFile, const zorbbase::clsString& soulFile, int generations,
                     int playerCount, int msPerMove, int maxPlies);

// "\learnt": ten random soul vectors, each written to soulFile and scored
// by one run of the tournament of tourneyFile (the first player's score).
// The runs carry the tournament numbers 1 to 10, so each writes games and
// a log of its own. Each score goes to the console. A description that
// cannot be read or has fewer than two active engines is reported once,
// and nothing is played or written.
void ScoreRandomSouls(const zorbbase::clsString& soulFile, const zorbbase::clsString& tourneyFile);

// count vectors of size random values from 0 to 99.
std::vector<std::unique_ptr<clsPlayerT>> RandomVectors(int count, int size);

}  // namespace zrbChess
