// One complete chess engine: its position, the move lists of every ply, the
// 128-level search stack and the counters of the search and of perft.
#pragma once
#include <atomic>
#include <cstdint>

#include "base/console.h"
#include "base/string.h"
#include "base/strings.h"
#include "base/thread.h"
#include "base/timer.h"
#include "chess/bitboards.h"
#include "chess/book.h"
#include "chess/engineshare.h"
#include "chess/position.h"
#include "chess/souls.h"

namespace zrbChess {

class clsEngine : public zorbbase::clsThread, public zorbbase::clsOutBuffer {
 public:
  // Builds the engine (thread "engine") and runs Init; share may be null.
  explicit clsEngine(clsEngineShare* share = nullptr,
                     const zorbbase::clsStrings& options = zorbbase::GlobalEmptyOptions());
  // Raises the stop flag and joins a running search before anything dies.
  ~clsEngine() override;
  clsEngine(const clsEngine&) = delete;
  clsEngine& operator=(const clsEngine&) = delete;

  // Counters of the search and of perft.
  // Atomic: the front end reads them while the search thread counts.
  std::atomic<int64_t> nodeCount{0};
  std::atomic<int64_t> ttHits{0};
  std::atomic<int64_t> reptHits{0};
  int32_t fullMoveNumber = 0;
  int32_t halfMoveClock = 0;

  // Evaluation weights and the name of the soul last parsed (souls.cpp).
  zorbbase::clsString soulName;
  Soul soul{};

  Position position;

  // --- move generation (movegen.cpp) ---
  // Generates stage 0..5 into the current ply's list, or all stages for -1;
  // returns the cumulative count. Generation stops early (the list ends
  // where it is) when the move stack has no room for another piece's moves.
  int32_t GenerateMoves(int stage);
  // Drops the illegal records of the current ply's list; returns the count.
  int32_t FilterLegalMoves();
  // Whether the square (a one-bit board) is attacked by a piece of opp.
  bool IsAttacked(uint64_t square) const;
  // After MakeMove: epSquare = the square a double step skipped, else 0.
  void SetEnPassant(const MoveRecord& move);

  // --- making moves (moves.cpp) ---
  // Applies a generated record without swapping sides or testing legality.
  void MakeMove(const MoveRecord& move);
  // Swaps own/opp, flips side and negates material after MakeMove.
  void SwapSides();
  // Plays a coordinate move (e2e4, e7e8q, e7e8=q) as the game's next move;
  // false (position unchanged) for a text under four characters or a move
  // that is not legal here.
  bool PlayMove(const zorbbase::clsString& text);
  // Plays a legal record generated for this position as the game's next
  // move.
  void PlayGenerated(const MoveRecord& move);
  // Records the position in the current ply (castling, lastMoveRecord, copy).
  void SavePly();
  void ResetPlyStack();
  int32_t ComputeMaterial();
  void CopyPositionToPly();
  // Zeroes the move stack and the ply records and resets the ply stack.
  void ClearMoveState();

  // --- evaluation (evaluate.cpp) ---
  // Positional score of position from the view of own (the side that has
  // just moved), without material; kDrawScore for a drawn ending.
  int32_t Evaluate();
  // The search's frontier score: Evaluate() + material, but a drawn ending
  // stays kDrawScore.
  int32_t LeafScore();

  // --- life cycle, stop protocol and the best move (engine.cpp) ---
  // Sets the shared table, a copy of options as the command line, the
  // built-in soul "Simple5", empty move lists, no best move and the start
  // position; true when share is not null.
  bool Init(clsEngineShare* share, const zorbbase::clsStrings& options);
  // Clears the stop flag and starts the search thread unless it runs; a
  // search that ended by itself is joined first.
  bool Start() override;
  // Raises the stop flag as well, so the search ends at its next test.
  bool Stop() override;
  // Raises the stop flag and joins the search thread (whatever the debug
  // level, which only adds output); false only when the join failed.
  virtual bool StopSearch();
  // Stores a copy of record as the best move (null: no move); 0, or 1 when
  // the result lock could not be taken.
  int SetBestMove(const MoveRecord* record);
  // The best move's coordinate text (empty when there is none) and its
  // score; with consume the record is emptied so the move is taken once.
  zorbbase::clsString BestMoveText(zorbbase::clsString& text, bool consume, int32_t& score);

  // --- search (search.cpp) ---
  // The search thread body: iterative deepening until the maximum depth, a
  // decided result or the stop flag.
  bool Run() override;
  // Searches every root move once at iterationDepth; first generates the
  // root list.
  int32_t SearchRoot(bool first);
  // Searches below the current ply (one below the root, the root move made)
  // and returns its best score.
  int32_t Search(int depth);
  // "depth centipawns  centiseconds nodes move", empty while there is no
  // move; the depth is that of the iteration that found the move (0 for a
  // book move).
  zorbbase::clsString StatusText();
  // "# <ms> ms <knps> Knps, TT hits: ..." statistics comment line.
  zorbbase::clsString StatsText(int64_t ms) const;

  // --- souls (souls.cpp) ---
  // Selects a built-in soul by name (ASCII case ignored); an empty name
  // takes the option "soul", then the argument "-soul", then "Simple5".
  // False for a name of no built-in soul, which changes nothing.
  bool SetSoul(const zorbbase::clsString& name);
  // The name SetSoul looks for: name, or the option or argument an empty
  // name takes (empty when it takes "Simple5").
  zorbbase::clsString ChosenSoulName(const zorbbase::clsString& name) const;
  // Sets soulName and the 21 weights from a text "name=v0 v1 ... v20".
  void ParseSoul(const zorbbase::clsString& text);
  // The 21 weights, each followed by a TAB, without the name.
  zorbbase::clsString SoulToText() const;
  // Every weight drawn from 0..104.
  void RandomSoul();
  // One-point crossover from other's soul, each copied weight mutated to a
  // random value with 3 chances in 100.
  void CrossSoul(const clsEngine& other);

  // --- book moves (bookmoves.cpp) ---
  // The opening book, loaded by Init from the option "book".
  clsBook book;
  // Replaces the book by the whole, undamaged book file name (positions
  // played fewer than 2 * limit times left out); a file that cannot be read
  // or is damaged or cut short is refused with "# error loading <name>" and
  // the book is kept.
  bool ReloadBook(const zorbbase::clsString& name, int limit);
  // The book entry of every legal move whose position is in the book, the
  // best score last; the position is unchanged, the current ply holds the
  // generated moves. Returns the count.
  int ProbeBook(zorbbase::clsPCollection<clsBookEntryExt>& results);
  // Picks one of the book moves at random (moves played in under 2% of the
  // games, by square roots, left out) and stores it as the best move.
  bool ChooseBookMove();
  // Prints the key, move and book statistics of every legal move and the
  // best entry.
  bool ListBook();

  // --- perft (perft.cpp) ---
  // Leaf count of the legal move tree to depth; divide prints one line per
  // root move. Depth above kMaxPerftDepth is refused (returns 0). The
  // search's counters (nodeCount, ttHits, reptHits) are left as they were:
  // the statistics of a search halted for the count stay its own.
  uint64_t Perft(int depth, bool divide);
  // Count of the current ply's subtree; r = 0 flags the illegal moves of the
  // list with 0x2000. -1 when the side to move can capture the king.
  int64_t PerftCount(int remaining);
  static constexpr int kMaxPerftDepth = 126;

  // --- position text (fen.cpp, boardtext.cpp) ---
  // EPD operations of the last text loaded: name -> the rest of its text.
  zorbbase::clsStrings epdOperations;
  // Loads FEN or EPD text (empty: the start position). A malformed or
  // impossible position prints a "# " error line, keeps the previous
  // position and returns false.
  bool LoadFEN(const zorbbase::clsString& text);
  // Board, side, castling and en-passant fields of the position.
  zorbbase::clsString GetFEN() const;
  // Piece letter on a one-bit board's square (white upper case), "." if empty.
  char PieceCharAt(uint64_t square) const;
  // Eight lines of eight characters, rank 8 first, each ended by CR LF.
  zorbbase::clsString BoardText() const;
  void PrintBoard();
  // Prints the current ply's move list.
  void DumpMoves();

  // --- move text (movetext.cpp) ---
  // Long forms of the root position's legal moves, each followed by a blank;
  // empty when the current ply is not the root.
  zorbbase::clsString LegalMovesText();
  // The wildcard pattern of an algebraic move text (Nf3 -> N??-f3);
  // castling may be written with zeros (0-0) as with letters.
  static zorbbase::clsString NormalizeMoveText(const zorbbase::clsString& text);
  // Coordinates of the first legal root move matching the pattern (e7e8q),
  // or the empty text.
  zorbbase::clsString MatchMoveText(const zorbbase::clsString& pattern);
  // The record of that move in the root list (valid until the list is
  // generated again), or null.
  const MoveRecord* FindMatchingMove(const zorbbase::clsString& pattern);
  zorbbase::clsString ParseMoveText(const zorbbase::clsString& text);

  MoveRecord lastMoveRecord;
  MoveRecord moveStack[kMoveStackSize + 1];  // + 1 for the end record
  PlyRecord plies[kPlyCount];
  PlyRecord* currentPly = nullptr;
  PlyRecord* rootPly = nullptr;
  std::atomic<int32_t> maxDepth{kPlyCount};  // "sd" may set it while a search runs
  bool divideFlag = false;
  clsEngineShare* share = nullptr;  // table of the owning front end, may be null

  zorbbase::clsStrings commandLine;    // copy of the options given at construction
  zorbbase::clsStrings engineOptions;  // added by "memory", "option" and "cores"
  bool fixedDepthSwitch = false;  // a single iteration, no book
  int32_t fixedDepth = 0;         // first iteration depth; 0 = 2
  zorbbase::clsTimer searchTimer;
  std::atomic<bool> stopFlag{false};
  int32_t debugLevel = 0;  // the level "\dbg" set; only recorded, the search prints nothing more for it
  zorbbase::clsMutex resultMutex;  // guards bestMove, bestMoveDepth and searchTimer's start
  std::atomic<int32_t> iterationDepth{0};
  MoveRecord bestMove;  // flags 0x2000: no move
  int32_t bestMoveDepth = 0;  // the depth of the root search that stored bestMove

 private:
  enum class Step { kGenerate, kNextMove, kUpdate, kBackUp };

  // Lookups by name (ASCII case ignored): the command-line copy and the
  // engine options.
  bool HasOption(const char* name) const;
  zorbbase::clsString OptionValue(const char* name) const;
  zorbbase::clsString EngineOptionValue(const char* name) const;
  // Loads the opening book file (option "book", else "tavolen.tbk") when
  // it exists; a book ReloadBook refuses leaves the engine with none.
  void LoadBook();
  void ClearBestMove();
  // A copy of bestMove read under resultMutex (no move when the lock
  // fails): the owner may take the move while the search runs.
  MoveRecord BestMoveCopy();
  void ResetSearchTimer();
  void StopSearchTimer();
  void Deepen(int depthLimit);
  // Records the root position in the root ply; PrepareRootList also
  // generates its legal moves, largest gain first.
  void EnterRoot();
  int32_t PrepareRootList();
  void ClearRootScores();
  MoveRecord* RootEnd() const { return rootPly[1].moves; }
  // End of the current ply's generated list.
  const MoveRecord* ListEnd() const { return currentPly->moves + currentPly->moveCount; }
  void CountNode() { nodeCount.store(nodeCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
  void EnterPly();
  bool GenerateStage(PlyRecord& ply);
  Step TryNextMove(PlyRecord& ply, int depth);
  bool UpdateBest(PlyRecord& ply);
  void PickRandomMove(bool proportional, int percent);
  // Whether the root ply's list was generated for this search's position.
  bool rootListReady = false;
  // The depth of the root search under way or last run in this search (0
  // before the first): what a move stored now was searched to.
  int32_t rootDepth = 0;
  void KeepFirstLegalMove();

  int32_t EvaluateTerms(bool& drawn);
  void UpdatePawnCache();
  int64_t KingSafety(uint64_t ko, uint64_t kx, uint64_t po, uint64_t px, bool white) const;

  // Generator scratch fields.
  MoveRecord* writeMove = nullptr;
  uint64_t genFrom = 0;
  uint64_t genPiece = 0;

  void FillShareSlot();
  void RefreshLastMove();
  bool HasRoom() const;
  MoveRecord* Write(uint64_t to, uint64_t flags);
  bool AddCapture(uint64_t target);
  void AddPromotions();
  void AddCaptures(uint64_t targets);
  void AddQuiet(uint64_t targets);
  void GenPawnCaptures();
  void GenEnPassant();
  void GenPawnPushes();
  void GenLeaperMoves(uint64_t code, const uint64_t (&attacks)[64], bool captures);
  void GenKnightCaptures();
  void GenKnightMoves();
  void GenKingCaptures();
  void GenKingMoves();
  void GenDiagonalCaptures(uint64_t code);
  void GenDiagonalMoves(uint64_t code);
  void GenStraightCaptures(uint64_t code);
  void GenStraightMoves(uint64_t code);
  void GenSliderMoves(uint64_t code, const int (&rays)[4], bool captures);
  void GenCastling();
  void AddCastling(uint64_t rookSquare);
  void RunStage(int stage);

  // Number of legal moves of position; last is the move that led to it.
  int64_t CountLegalMoves(const MoveRecord& last) const;
  uint64_t AttackersTo(int square, uint64_t occupied) const;
};

}  // namespace zrbChess
