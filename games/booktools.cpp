// Book tools over the files of a folder.
#include "games/booktools.h"

#include <memory>

#include "base/console.h"
#include "base/directory.h"
#include "chess/book.h"
#include "chess/engine.h"
#include "games/pgnfile.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

// The files of folder matching pattern, in name order.
struct FolderFiles {
  // The folder is listed once, here; Count and Path only read that listing.
  FolderFiles(const clsString& folder, const char* pattern) {
    zorbbase::clsFile::ReadDirectory(folder, clsString(pattern), files);
  }
  int Count() const { return files.count; }
  // An index with no item gives an empty path, not a fault.
  clsString Path(int i) const { return files.GetItem(i) ? files.GetItem(i)->path : clsString(); }
  zorbbase::clsCollection<zorbbase::clsFile> files;
};

// Returns a copy with its extension replaced; the path passed in is left unchanged.
clsString WithExtension(const clsString& path, const char* extension) {
  clsString renamed(path);
  renamed.SetExtension(clsString(extension));
  return renamed;
}

// Progress prefix for the console lines: Of(2, 5) gives "2 of 5 : ".
clsString Of(int i, int n) { return clsString(i) + clsString(" of ") + clsString(n) + clsString(" : "); }

// The book of path, or null after "# error loading <file>".
std::unique_ptr<clsBook> LoadBook(const clsString& path) {
  auto book = std::make_unique<clsBook>();
  if (book->Reload(path, 0)) return book;
  zorbbase::Say(clsString("# error loading ") + path);
  return nullptr;
}

// The bytes of path, or false after "# error N: text: <file>".
bool ReadBytes(const clsString& path, clsString& bytes) {
  int error = 0;
  if (bytes.ReadWholeFile(path, error)) return true;
  zorbbase::Say(zorbbase::FileErrorText(error, path));
  return false;
}

}  // namespace

// Builds one .tbk book beside each .pgn file of folder. Returns the games parsed over all files, 0
// when the folder holds no .pgn file, or -1 when a FEN list or a book cannot be saved. A file that
// Load refuses in any other way is skipped.
int BuildBooks(const clsString& folder, clsEngine& board, int moves, bool fenMode) {
  const FolderFiles pgns(folder, "%.pgn");
  if (pgns.Count() == 0) {
    zorbbase::Say(clsString("# error no pgn files: ") + folder);
    return 0;
  }
  int total = 0;
  for (int i = 0; i < pgns.Count(); ++i) {
    const clsString path = pgns.Path(i);
    zorbbase::Say(clsString("# reading file ") + Of(i + 1, pgns.Count()) + path.GetFileName());
    clsPGNFile file;
    // Load prints its own failures; a non-negative result is the count of games it parsed.
    const int games = file.Load(path, board, moves, fenMode);
    if (games == clsPGNFile::kSaveFailed) return -1;  // the FEN list's error line ends the run
    if (games < 0) continue;  // reported by Load; the old book stays
    total += games;
    const clsString bookName = WithExtension(path, "tbk");
    zorbbase::Say(clsString("# saving book ") + bookName.Quoted('\'') + clsString(" with ") +
                clsString(file.book.count) + clsString(" positions"));
    if (!file.book.Save(bookName, 0)) return -1;  // the error line, printed by Save, ends the run
  }
  zorbbase::Say(clsString("# ") + clsString(total) + clsString(" games parsed!"));
  return total;
}

// Merges every .tbk book in folder except newBook itself into one book, then saves it as newBook,
// passing limit on to Save. Returns false when no input book loaded, a merge failed or the save
// failed.
bool MergeBooks(const clsString& folder, const clsString& newBook, int limit) {
  const FolderFiles books(folder, "%.tbk");
  auto merged = std::make_unique<clsBook>();
  int inputs = 0;
  int loaded = 0;
  for (int i = 0; i < books.Count(); ++i) {
    const clsString path = books.Path(i);
    // Skipping the target keeps an older copy of the output from being merged into itself.
    if (zorbbase::IsSameFile(path, newBook)) continue;
    ++inputs;
    const std::unique_ptr<clsBook> next = LoadBook(path);
    if (!next) continue;
    ++loaded;
    zorbbase::Say(clsString("# merging ") + clsString(next->count) + clsString(" positions from ") + path);
    // Each step replaces the merged book with a new one; a null result stops the whole run without
    // saving.
    merged = merged->Merge(*next);
    if (!merged) {
      zorbbase::Say(clsString("# error merging books"));
      return false;
    }
    zorbbase::Say(clsString("# total positions ") + clsString(merged->count));
  }
  if (inputs == 0) zorbbase::Say(clsString("# error no books: ") + folder);
  // LoadBook has already reported each book that failed to load, so only a folder with no input
  // books gets the extra line above.
  if (loaded == 0) return false;
  zorbbase::Say(clsString("# saving ") + clsString(merged->count) + clsString(" positions in ") + newBook);
  const bool saved = merged->Save(newBook, limit);
  if (!saved) zorbbase::Say(clsString("# can't save ") + newBook);
  zorbbase::Say(clsString("# done"));
  return saved;
}

// Checks that each .tbk book round-trips. It is loaded and saved as .tb2, that copy is loaded and
// saved as .tb3, and the two files' bytes are compared. Returns how many books failed at some
// step.
int ConvertBooks(const clsString& folder) {
  const FolderFiles books(folder, "%.tbk");
  int bad = 0;
  for (int i = 0; i < books.Count(); ++i) {
    const clsString path = books.Path(i);
    zorbbase::Say(clsString("# reading book ") + Of(i + 1, books.Count()) + path.GetFileName());
    const clsString second = WithExtension(path, "tb2");
    const clsString third = WithExtension(path, "tb3");
    const std::unique_ptr<clsBook> first = LoadBook(path);
    // A failed load or save leaves written false, so copy stays null and the book counts as bad.
    const bool written = first && first->Save(second, 0);
    zorbbase::Say(clsString("\n# test"));
    const std::unique_ptr<clsBook> copy = written ? LoadBook(second) : nullptr;
    clsString a, b;
    const bool same = copy && copy->Save(third, 0) && ReadBytes(second, a) && ReadBytes(third, b) &&
                      a.Compare(b, zorbbase::cmpExact) != 0;  // the files are binary: bytes must match
    zorbbase::Say(clsString(same ? "# ok" : "# bad saved book!"));
    bad += !same;
  }
  return bad;
}

}  // namespace zrbChess
