// The book tools over the files of a folder, the one implementation the
// "\buildbooks", "\mergebooks" and "\cvbooks" commands run: building books
// from every PGN file of a folder, merging the book files of a folder into
// one, and checking that every book file of a folder reads and writes back
// the same. Each prints its progress and its errors through the console
// writer; no file is replaced by anything but a complete new one.
#pragma once
#include "base/string.h"

namespace zrbChess {

class clsEngine;

// Reads every "*.pgn" file of folder onto board (moves plies per game;
// fenMode also writes each file's FEN list) and saves each file's book
// beside it with the extension "tbk". A file that cannot be read prints
// "# error N: text: <file>" and keeps its book and FEN list; a missing
// folder or one without PGN files prints "# error no pgn files: <folder>".
// A book that cannot be saved ends the run at its error line ("# error N:
// <file>: <reason>"), without the line of games parsed, and gives -1.
// Otherwise returns the number of games read.
int BuildBooks(const zorbbase::clsString& folder, clsEngine& board, int moves, bool fenMode);

// Merges every "*.tbk" file of folder into newBook, written with limit.
// newBook itself is never an input, however its path is written. A book
// that does not load is skipped ("# error loading <file>"); nothing is
// written when the folder holds no other book ("# error no books:
// <folder>") or none of them loaded. False when nothing was saved.
bool MergeBooks(const zorbbase::clsString& folder, const zorbbase::clsString& newBook, int limit);

// Reads every "*.tbk" file of folder, writes it as ".tb2", reads that and
// writes it as ".tb3", and compares the two copies. Returns the number of
// books whose copies differ or could not be made.
int ConvertBooks(const zorbbase::clsString& folder);

}  // namespace zrbChess
