// The book tool commands: building books from the PGN files of a folder,
// merging the books of a folder, checking that books read back as they
// were written, and loading, saving and listing the engine's book. The
// commands that use the game engine stop its search and leave play first.
#include <cstring>
#include <memory>

#include "app/frontend.h"
#include "base/directory.h"
#include "base/startup.h"
#include "chess/book.h"
#include "games/pgnfile.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

constexpr int kDefaultBookMoves = 50;

// Through the console writer, like the book's own progress lines.
void Say(const clsString& text, bool newline = true) { zorbbase::Console().Print(text, newline); }

int NumberOr(const clsString& token, int fallback) {
  return token.HasText() ? zorbbase::TextToInt(token.CharAt(0)) : fallback;
}

// The full paths of the folder's files that match pattern, in name order.
zorbbase::clsCStrings ListFiles(const clsString& folder, const char* pattern) {
  zorbbase::clsCollection<zorbbase::clsFile> files;
  zorbbase::clsFile::ReadDirectory(folder, pattern, files);
  zorbbase::clsCStrings paths;
  for (int i = 0; i < files.count; ++i) {
    if (const zorbbase::clsFile* file = files.GetItem(i)) paths.Add(file->path);
  }
  return paths;
}

clsString WithExtension(const clsString& path, const char* extension) {
  clsString renamed = path;
  renamed.SetExtension(extension);
  return renamed;
}

clsString Count(int64_t n) { return clsString(n); }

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
  const zorbbase::clsCStrings files = ListFiles(path, "%.pgn");
  int64_t games = 0;
  for (int i = 0; i < files.count; ++i) {
    const clsString file = files.GetAt(i);
    Print(clsString("# reading file ") + Count(i + 1) + " of " + Count(files.count) + " : " + file.GetFileName());
    clsPGNFile pgn;
    games += pgn.Load(file, engine, moves, fenMode);
    const clsBook& book = pgn.book;
    const clsString name = WithExtension(file, "tbk");
    Say(clsString("# saving book ") + name.Quoted('\'') + " with " + Count(book.count) + " positions");
    book.Save(name, 0);
  }
  Print(clsString("# ") + Count(games) + " games parsed!");
  SetBoard(GetCurrentFen());  // the games were replayed on the engine's board
  return kCommandDone;
}

// "\loadbook [FILE [LIMIT]]": the engine's book from FILE, positions
// played fewer than 2 * LIMIT times left out.
int clsTavolen::OnLoadBook(const clsString& arguments) {
  LeavePlay();
  int pos = 0;
  const clsString token = arguments.NextToken(' ', pos);
  const clsString file = token.HasText() ? token : defaultBook;
  const int limit = NumberOr(arguments.NextToken(' ', pos), 0);
  Say("# wait...\r", false);
  if (engine.book.Reload(file, limit)) {
    Say(clsString("# book ") + file + " loaded with " + Count(engine.book.count) + " positions");
  } else {
    Say(clsString("# error loading ") + file);
  }
  return kCommandDone;
}

// "\savebook FILE [LIMIT]".
int clsTavolen::OnSaveBook(const clsString& arguments) {
  int pos = 0;
  const clsString file = arguments.NextToken(' ', pos);
  const int limit = NumberOr(arguments.NextToken(' ', pos), 0);
  if (!file.HasText()) {
    Print("# savebook book [limit]");
    Print("# book: filename.tbk");
    Print("# limit: save only positions played more than 'limit' times");
    return kCommandDone;
  }
  LeavePlay();
  Say("# wait...\r", false);
  Say(engine.book.Save(file, limit) ? clsString("# book ") + file + " saved" : clsString("# error saving ") + file);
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
  const clsString path = arguments.NextToken(' ', pos);
  const clsString newBook = arguments.NextToken(' ', pos);
  const int limit = NumberOr(arguments.NextToken(' ', pos), 0);
  if (!path.HasText() || !newBook.HasText()) {
    Print("# mergebooks books_path new_book.tbk [limit]");
    Print("# merge .tbk book files into new_book.tbk file");
    return kCommandDone;
  }
  auto merged = std::make_unique<clsBook>();
  const zorbbase::clsCStrings files = ListFiles(path, "%.tbk");
  for (int i = 0; i < files.count; ++i) {
    const clsString file = files.GetAt(i);
    if (zorbbase::CompareNoCase(file.CharAt(0), newBook.CharAt(0)) == 0) continue;
    clsBook book;
    book.Load(file, 0);
    Print(clsString("# merging ") + Count(book.count) + " positions from " + file);
    merged = merged->Merge(book);
    if (!merged) {
      Print("# error merging books");
      return kCommandDone;
    }
    Print(clsString("# total positions ") + Count(merged->count));
  }
  Print(clsString("# saving ") + Count(merged->count) + " positions in " + newBook);
  if (!merged->Save(newBook, limit)) Say(clsString("# can't save ") + newBook);
  Say("# done");
  return kCommandDone;
}

// "\cvbooks": every book of the conversion folder read, written as ".tb2",
// that read and written as ".tb3", and the two files compared byte for byte.
int clsTavolen::OnConvertBooks(const clsString&) {
  const zorbbase::clsCStrings files = ListFiles(bookFolder, "%.tbk");
  for (int i = 0; i < files.count; ++i) {
    const clsString file = files.GetAt(i);
    Print(clsString("# reading book ") + Count(i + 1) + " of " + Count(files.count) + " : " + file.GetFileName());
    const clsString second = WithExtension(file, "tb2");
    const clsString third = WithExtension(file, "tb3");
    clsBook book;
    book.Load(file, 0);
    book.Save(second, 0);
    Print("\n# test");
    clsBook copy;
    copy.Load(second, 0);
    copy.Save(third, 0);
    clsString written;
    clsString rewritten;
    written.LoadFromFile(second);
    rewritten.LoadFromFile(third);
    const bool same = written.GetLength() == rewritten.GetLength() &&
                      std::memcmp(written.CharAt(0), rewritten.CharAt(0), static_cast<size_t>(written.GetLength())) == 0;
    Print(same ? "# ok" : "# bad saved book!");
  }
  return kCommandDone;
}

}  // namespace zrbChess
