// The library side of the book tool commands: building books from every PGN
// file of a folder, merging the book files of a folder into one, and
// checking that every book file of a folder reads and writes back the same.
// Each prints its progress through the console writer.
#pragma once
#include "base/string.h"

namespace zrbChess {

class clsEngine;

// Reads every "*.pgn" file of folder onto board (moves plies per game;
// fenMode also writes each file's FEN list) and saves each file's book
// beside it with the extension "tbk". Returns the number of games read.
int BuildBooks(const zorbbase::clsString& folder, clsEngine& board, int moves, bool fenMode);

// Merges every "*.tbk" file of folder but newBook itself into newBook.
// False when a merge or the save failed.
bool MergeBooks(const zorbbase::clsString& folder, const zorbbase::clsString& newBook);

// Reads every "*.tbk" file of folder, writes it as ".tb2", reads that and
// writes it as ".tb3", and compares the two copies. Returns the number of
// books whose copies differ.
int ConvertBooks(const zorbbase::clsString& folder);

}  // namespace zrbChess
