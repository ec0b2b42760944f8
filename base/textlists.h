// Text lists: clsCStrings (owned strings) and clsCInts (owned ints), both
// split from a text, joined into one, and clsCStrings also loaded from and
// saved to text files. Every list of lines in the program is a clsCStrings.
#pragma once
#include "base/pcollection.h"
#include "base/string.h"

namespace zorbbase {

// The text operations shared by both lists.
class clsC_GetSet_Interface {
 public:
  // Replaces the items by the pieces of text cut at separator; with trim,
  // spaces (only ' ') leave both ends of each piece. The new count, or -1.
  virtual int SetText(const clsString& text, char separator, bool trim) = 0;
  // Joins items first..last (last < 0: to the end) with separator between
  // them, each quoted with quote when it is not 0.
  virtual clsString GetText(const clsString& separator, char quote = 0, int first = 0,
                            int last = -1) const = 0;

 protected:
  ~clsC_GetSet_Interface() = default;
};

class clsCStrings : public clsC<clsString>, public clsC_GetSet_Interface {
 public:
  clsCStrings() = default;
  // Pieces of text between separators, each as written: a trailing
  // separator adds no piece, an empty text gives one empty piece. Throws
  // the text "memory error" when a piece cannot be added.
  clsCStrings(const clsString& text, char separator);

  int SetText(const clsString& text, char separator, bool trim) override;
  clsString GetText(const clsString& separator, char quote = 0, int first = 0,
                    int last = -1) const override;

  // Empties the list, then AppendFromFile.
  bool LoadFromFile(const clsString& fileName, bool skipBlankLines = false);
  // Appends the lines of a regular text file; LF, CR LF, CRs before an LF
  // and a lone CR each end a line (base/linesplitter.h), and the last line
  // needs no line end. With skipBlankLines, a line of nothing
  // but white space (IsWhiteSpace: blanks, CR, form and line feeds) is
  // passed over as it is read, so that it costs neither time nor memory
  // later. False, with errno set, when the file
  // cannot be read; a file of 2 GiB or more (TooLargeToRead) or a line
  // longer than a string holds fails with EFBIG, the former before reading.
  bool AppendFromFile(const clsString& fileName, bool skipBlankLines = false);
  // Writes every item followed by separator as the file's whole new content,
  // through the safe replace (base/replacefile.h); false, with errno set,
  // when the file cannot be replaced or a write fails.
  bool SaveToFile(const clsString& fileName, const clsString& separator) const;
};

class clsCInts : public clsC<int>, public clsC_GetSet_Interface {
 public:
  // Pieces are read as decimal integers (a non-number reads as 0).
  int SetText(const clsString& text, char separator, bool trim) override;
  clsString GetText(const clsString& separator, char quote = 0, int first = 0,
                    int last = -1) const override;

  // Stores value at index, appending fill values up to it first; a
  // negative index stores nothing.
  void SetAt(int index, int value, int fill = 0);
};

}  // namespace zorbbase
