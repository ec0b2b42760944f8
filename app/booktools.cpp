// The book tool commands: building books from the PGN files of a folder,
// merging the books of a folder, checking that books read back as they
// were written (the work of these three is done by games/booktools), and
// loading, saving and listing the engine's book. The commands that use the
// game engine stop its search and leave play first.
#include "app/frontend.h"
#include "base/console.h"
#include "chess/book.h"
#include "games/booktools.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

constexpr int kDefaultBookMoves = 50;

}  // namespace

// "\buildbooks PATH [MOVES [TYPE]]": a book beside every PGN file of the
// folder ("PATH" may be quoted to hold blanks); TYPE 1 also writes each
// file's FEN list.
int clsTavolen::OnBuildBooks(const clsString& arguments) {
  if (!arguments.HasText()) {
    Print("# buildbooks path_of_pgn_files moves_count [type]");
    Print("# buildbooks d:\\games d:\\tavolen\\tavolen.tbk 10");
    Print("# type: 0=book, 1=extract FEN");
    Print("# NB: use \"path\" if you want to use path with embedded spaces");
    return kCommandDone;
  }
  LeavePlay();
  int pos = 0;
  clsString path = arguments.NextToken(' ', pos, true);
  path.Unquote();
  const int moves = NumberOr(arguments.NextToken(' ', pos), kDefaultBookMoves);
  const bool fenMode = NumberOr(arguments.NextToken(' ', pos), 0) == 1;
  BuildBooks(path, engine, moves, fenMode);
  SetBoard(GetCurrentFen());  // the games were replayed on the engine's board
  return kCommandDone;
}

// "\loadbook [FILE [LIMIT]]": the engine's book from FILE, positions
// played fewer than 2 * LIMIT times left out.
int clsTavolen::OnLoadBook(const clsString& arguments) {
  LeavePlay();
  int pos = 0;
  const clsString token = NextPath(arguments, pos);
  const clsString file = token.HasText() ? token : defaultBook;
  const int limit = NumberOr(arguments.NextToken(' ', pos), 0);
  zorbbase::Say("# wait...\r", false);
  if (engine.ReloadBook(file, limit)) {
    zorbbase::Say(clsString("# book ") + file + " loaded with " + clsString(engine.book.count) + " positions");
  }
  return kCommandDone;
}

// "\savebook FILE [LIMIT]".
int clsTavolen::OnSaveBook(const clsString& arguments) {
  int pos = 0;
  const clsString file = NextPath(arguments, pos);
  const int limit = NumberOr(arguments.NextToken(' ', pos), 0);
  if (!file.HasText()) {
    Print("# savebook book [limit]");
    Print("# book: filename.tbk");
    Print("# limit: save only positions played more than 'limit' times");
    return kCommandDone;
  }
  LeavePlay();
  zorbbase::Say("# wait...\r", false);
  zorbbase::Say(engine.book.Save(file, limit) ? clsString("# book ") + file + " saved" : clsString("# error saving ") + file);
  return kCommandDone;
}

int clsTavolen::OnListBook(const clsString&) {
  LeavePlay();
  engine.ListBook();
  return kCommandDone;
}

// "\mergebooks PATH NEWBOOK [LIMIT]": every book of the folder but NEWBOOK
// merged into NEWBOOK; LIMIT filters the book written.
int clsTavolen::OnMergeBooks(const clsString& arguments) {
  int pos = 0;
  const clsString path = NextPath(arguments, pos);
  const clsString newBook = NextPath(arguments, pos);
  const int limit = NumberOr(arguments.NextToken(' ', pos), 0);
  if (!path.HasText() || !newBook.HasText()) {
    Print("# mergebooks books_path new_book.tbk [limit]");
    Print("# merge .tbk book files into new_book.tbk file");
    return kCommandDone;
  }
  MergeBooks(path, newBook, limit);
  return kCommandDone;
}

// "\cvbooks": every book of the conversion folder read, written as ".tb2",
// that read and written as ".tb3", and the two files compared byte for byte.
int clsTavolen::OnConvertBooks(const clsString&) {
  ConvertBooks(bookFolder);
  return kCommandDone;
}

}  // namespace zrbChess
