// Book tools over the files of a folder.
#include "games/booktools.h"

#include <memory>

#include "base/console.h"
#include "base/directory.h"
#include "base/startup.h"
#include "chess/book.h"
#include "chess/engine.h"
#include "games/pgnfile.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

void ConsoleLine(const clsString& text) { zorbbase::Console().Print(text, true); }

// The files of folder matching pattern, in name order.
struct FolderFiles {
  FolderFiles(const clsString& folder, const char* pattern) {
    zorbbase::clsFile::ReadDirectory(folder, clsString(pattern), files);
  }
  int Count() const { return files.count; }
  clsString Path(int i) const { return files.GetItem(i) ? files.GetItem(i)->path : clsString(); }
  zorbbase::clsCollection<zorbbase::clsFile> files;
};

clsString WithExtension(const clsString& path, const char* extension) {
  clsString renamed(path);
  renamed.SetExtension(clsString(extension));
  return renamed;
}

clsString Of(int i, int n) { return clsString(i) + clsString(" of ") + clsString(n) + clsString(" : "); }

}  // namespace

int BuildBooks(const clsString& folder, clsEngine& board, int moves, bool fenMode) {
  const FolderFiles pgns(folder, "%.pgn");
  int total = 0;
  for (int i = 0; i < pgns.Count(); ++i) {
    const clsString path = pgns.Path(i);
    ConsoleLine(clsString("# reading file ") + Of(i + 1, pgns.Count()) + path.GetFileName());
    clsPGNFile file;
    total += file.Load(path, board, moves, fenMode);
    const clsString bookName = WithExtension(path, "tbk");
    ConsoleLine(clsString("# saving book ") + bookName.Quoted('\'') + clsString(" with ") +
                clsString(file.book.count) + clsString(" positions"));
    file.book.Save(bookName, 0);
  }
  ConsoleLine(clsString("# ") + clsString(total) + clsString(" games parsed!"));
  return total;
}

bool MergeBooks(const clsString& folder, const clsString& newBook) {
  const FolderFiles books(folder, "%.tbk");
  auto merged = std::make_unique<clsBook>();
  for (int i = 0; i < books.Count(); ++i) {
    const clsString path = books.Path(i);
    if (path.Compare(newBook, zorbbase::cmpEqual)) continue;
    clsBook next;
    next.Load(path, 0);
    ConsoleLine(clsString("# merging ") + clsString(next.count) + clsString(" positions from ") + path);
    merged = merged->Merge(next);
    if (!merged) {
      ConsoleLine(clsString("# error merging books"));
      return false;
    }
    ConsoleLine(clsString("# total positions ") + clsString(merged->count));
  }
  ConsoleLine(clsString("# saving ") + clsString(merged->count) + clsString(" positions in ") + newBook);
  const bool saved = merged->Save(newBook, 0);
  if (!saved) ConsoleLine(clsString("# can't save ") + newBook);
  ConsoleLine(clsString("# done"));
  return saved;
}

int ConvertBooks(const clsString& folder) {
  const FolderFiles books(folder, "%.tbk");
  int bad = 0;
  for (int i = 0; i < books.Count(); ++i) {
    const clsString path = books.Path(i);
    ConsoleLine(clsString("# reading book ") + Of(i + 1, books.Count()) + path.GetFileName());
    clsBook first;
    first.Load(path, 0);
    const clsString second = WithExtension(path, "tb2");
    first.Save(second, 0);
    ConsoleLine(clsString("\n# test"));
    clsBook copy;
    copy.Load(second, 0);
    const clsString third = WithExtension(path, "tb3");
    copy.Save(third, 0);
    clsString a, b;
    a.LoadFromFile(second);
    b.LoadFromFile(third);
    const bool same = a.Compare(b, zorbbase::cmpExact) != 0;  // the files are binary: bytes must match
    ConsoleLine(clsString(same ? "# ok" : "# bad saved book!"));
    bad += !same;
  }
  return bad;
}

}  // namespace zrbChess
