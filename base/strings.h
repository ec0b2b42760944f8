// clsStrings: the string dictionary. A keyed collection of owned strings
// with text keys (found without regard to ASCII case), insertion order
// kept and duplicate names allowed; the type of every name=value option
// list, tag list and attribute list. Splits texts into entries and joins
// entries into texts.
#pragma once
#include "base/collection.h"
#include "base/string.h"

namespace zorbbase {

class clsStrings : public clsCollection<clsString> {
 public:
  // How Split turns a piece into an entry.
  enum SplitMode : int {
    kValues = 0,       // the piece, without key
    kSelfKeyed = 1,    // the piece, keyed by itself
    kNameValue = 2,    // name=value: value keyed by name
    kKeyedPiece = 3,   // the whole piece keyed by the text before its "="
  };

  clsStrings() = default;
  // One keyless entry per piece between separators (AddSplit).
  clsStrings(const clsString& text, char separator);
  ~clsStrings() override;

  // Adds one keyless entry per piece of a zero-terminated text: a doubled
  // separator gives an empty piece, a trailing one and an empty text none.
  int AddSplit(const char* text, char separator);
  // Adds a copy of every entry (key and text) of other; the count.
  int AddAll(const clsStrings& other);
  // Clears, then splits text at line ends (LF or CR LF); the count.
  int SetText(const clsString& text, int mode);
  // Appends the pieces of text between separators (none for an empty text
  // or after a trailing separator); with quotes a separator inside 'quotes'
  // does not cut; with trim pieces, names and values lose their blanks.
  int Split(const clsString& text, char separator, int mode = kValues, bool trim = false,
            bool quotes = false);
  // The entries in order with separator between them; withKeys writes
  // key=value.
  clsString Join(const clsString& separator, bool withKeys = false) const;

  clsString GetAt(int index) const;
  // The text of the first entry with that name; empty when absent.
  clsString GetValue(const clsString& name) const;
  // As GetValue, then that entry is deleted leaving its slot empty.
  clsString ExtractValue(const clsString& name);
  int AddValue(const clsString& text);
  // A copy of value under name: replace sets the first entry of that name
  // (adding one when absent), otherwise a further entry is added.
  int Put(const clsString& name, const clsString& value, bool replace);
  int PutByText(const char* name, const clsString& value, bool replace);

 private:
  int AddPiece(const clsString& piece, int mode, bool trim);
};

// The shared, always empty option list.
const clsStrings& GlobalEmptyOptions();

}  // namespace zorbbase
