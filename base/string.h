// clsString: the one string type of the program. An owned byte buffer with an
// explicit length and a capacity, always followed by a zero byte; it may hold
// zero bytes itself, so it doubles as a raw byte buffer. Copies are deep.
// Case-insensitive operations fold the ASCII letters A-Z only.
#pragma once
#include <cstdint>
#include <string_view>
#include <cstdio>

namespace zorbbase {

class clsCStrings;
class clsStrings;
class clsDateTime;

// Mode flags of clsString::Compare (values are part of the interface).
enum : unsigned {
  cmpThreeWay = 0x001,     // negative, zero or positive
  cmpEqual = 0x002,        // 1 when equal
  cmpContains = 0x010,     // 1 when the string contains the argument
  cmpBegins = 0x020,       // 1 when the string begins with the argument
  cmpEnds = 0x040,         // 1 when the string ends with the argument
  cmpPattern = 0x080,      // "begin%contains%end" pattern
  cmpIgnoreTrail = 0x100,  // trailing blanks of both texts are ignored
  cmpExact = 0x200,        // same length and bytes, case counts
  cmpContainedIn = 0x400,  // 1 when the argument contains the string
};

// Flags of clsString::AssignClean.
enum : unsigned {
  cleanLineEnds = 0x1,   // CR/LF outside 'quotes' become blanks
  cleanTrim = 0x2,       // drop leading and trailing blanks
  cleanBlanks = 0x4,     // keep a blank only between two alphanumerics
  cleanWordsApart = 0x8,  // with cleanBlanks: '@', and outside "double quotes" an opening quote or '{',
                          // after a blank counts as alphanumeric
};

// Longest counted string a reader accepts.
constexpr uint32_t kMaxCountedLength = 10485760;

class clsString {
 public:
  char* data;      // the buffer (capacity + 2 bytes), or null
  int32_t length;  // bytes held; data[length] is always 0
  int32_t capacity;

  // --- construction ------------------------------------------------------
  constexpr clsString() noexcept : data(nullptr), length(0), capacity(0) {}
  clsString(const char* text);  // NOLINT: implicit on purpose
  clsString(const char* buffer, int count);
  clsString(const char* text, const clsString& tail);
  explicit clsString(int value, int width = 0);
  explicit clsString(int64_t value);
  explicit clsString(char c);
  clsString(char c, int count);
  explicit clsString(const clsDateTime& when);
  clsString(const clsString& other);
  clsString(clsString&& other) noexcept;
  virtual ~clsString();

  clsString& operator=(const clsString& other) { return Assign(other); }
  clsString& operator=(clsString&& other) noexcept;
  clsString& operator=(const char* text) { return AssignText(text); }

  // --- whole files (virtual so that derived texts may load differently) ---
  // Reads the whole file; returns the new length (0 when it cannot be read).
  virtual int LoadFromFile(const clsString& path);
  // Reads the whole regular file; false, with the text empty and the errno
  // value in error, when it cannot be opened or read, or when it holds more
  // than sizeLimit bytes (EFBIG; 2 GiB on are always refused). Without
  // followLinks a symbolic link is refused.
  bool ReadWholeFile(const clsString& path, int& error, int64_t sizeLimit = INT64_MAX, bool followLinks = true);
  // Reads what the file at path gives without waiting for more: any file
  // that opens for reading, opened without blocking, so that a FIFO or
  // device with nothing to give ends the text (a FIFO without a writer
  // gives the empty text). A file that tells its size is read up to
  // sizeLimit bytes, one that tells none (a FIFO, a device, the files of
  // /proc) up to unsizedLimit; past its limit, false with EFBIG (a file
  // that tells a larger size is not read). Otherwise as ReadWholeFile.
  bool ReadWithoutWaiting(const clsString& path, int& error, int64_t sizeLimit, int64_t unsizedLimit);
  // Writes all bytes, as the file's whole new content through the safe
  // replace (base/replacefile.h) or appended; true only when a non-empty
  // text was written completely.
  virtual bool SaveToFile(const clsString& path, bool replace = true) const;

  // --- assignment and capacity -------------------------------------------
  bool Reserve(int newCapacity, bool zeroFill = false);
  clsString& AssignText(const char* text);
  clsString& Assign(const clsString& other);
  clsString& AssignIfSet(const clsString& other);
  clsString& AssignClean(int count, const char* text, unsigned flags = 0);
  int GetLength() const { return data ? length : 0; }
  // The bytes held as a view, valid while the text is unchanged; and a text
  // of a view's bytes (cut at the int range).
  std::string_view View() const { return {data ? data : "", static_cast<size_t>(GetLength())}; }
  static clsString FromView(std::string_view bytes);
  bool HasText() const { return data != nullptr && length > 0; }
  // Pointer to the byte at pos (0..length); a static "" otherwise.
  const char* CharAt(int pos) const;

  // --- editing --------------------------------------------------------------
  clsString& Append(const char* buffer, int count = -1);
  clsString& Append(const clsString& other) { return Append(other.data, other.GetLength()); }
  clsString Concat(const char* text) const;
  static clsString PrefixWithBlank(const clsString& s);
  clsString& Insert(int pos, const clsString& other);
  char InsertChar(int pos, char c);
  clsString& Delete(int pos, int count);
  clsString& DeleteLeft(int count);
  clsString& RemoveChar(char c);
  clsString& Trim(char c = ' ', bool bothEnds = true, bool rightOnly = false);
  clsString& TrimRight(char c = ' ');
  // A copy without leading and trailing spaces.
  clsString Trimmed() const {
    clsString copy(*this);
    copy.Trim(' ');
    return copy;
  }
  clsString& PadRight(char c, int width);
  clsString& PadLeft(char c, int width);
  int CutAtLast(char c, bool release = false);
  clsString Replace(const clsString& find, const clsString& with) const;
  clsString& ReplaceAll(const clsString& find, const clsString& with);
  bool PutBytes(const void* bytes, int count, int& pos);

  // --- substrings -----------------------------------------------------------
  clsString Before(char c) const;
  clsString After(char c) const;
  clsString Mid(int start, int count = -1) const;
  clsString Tail(int start) const;
  clsString From(int start) const;

  // --- comparison -----------------------------------------------------------
  // Compares with text under the cmp* mode flags; textLength < 0 measures.
  int Compare(const char* text, unsigned flags, int textLength = -1) const;
  int Compare(const clsString& other, unsigned flags) const {
    return Compare(other.data, flags, other.GetLength());
  }
  int CompareText(const clsString& other) const;
  // Up to the first eight bytes (up to and with a first NUL), keyed as
  // CompareText orders them, big-endian and zero-padded: when two texts'
  // prefixes differ, CompareText orders them as their prefixes compare.
  uint64_t FoldedPrefix() const;

  // --- scanning and splitting -------------------------------------------------
  int Tokenize(const char* delimiters, clsCStrings& tokens, bool quotedRuns, char quote,
               const clsString& blockBegin, const clsString& blockEnd) const;
  int SplitByKeywords(const clsCStrings& keywords, clsStrings& result) const;
  int FindOutsideQuotes(const clsString& find, int start, char quote1 = '\'',
                        char quote2 = '"') const;
  clsString& NextToken(clsString& result, char sep, int& pos, bool quoteAware = false,
                       bool skipEmpty = false) const;
  clsString NextToken(char sep, int& pos, bool quoteAware = false, bool skipEmpty = false) const;
  clsString& GetField(clsString& result, char sep, int& pos, int n) const;
  clsString GetField(char sep, int& pos, int n) const;
  clsString NextQuoted(int& pos) const;

  // --- cleaning and quoting -----------------------------------------------------
  clsString& CompactBlanks();
  clsString Quoted(char quote) const;
  clsString& Unquote();
  clsString EscapeXml() const;

  // --- number text ------------------------------------------------------------
  double ToDouble(double defaultValue = 0.0) const;
  uint64_t ToUInt64() const;
  int64_t ParseDecimal() const;
  int ParseCellReference(int& row, int& column) const;
  int ToSeconds() const;
  clsString& SetInt(int value);
  clsString& FromInt(uint64_t magnitude, bool negative, int base = 10, int width = 0);
  clsString& SetHex32(uint32_t value);
  clsString& FromDouble(double value, int precision = -1);

  // --- streams, counted strings and paths -------------------------------------
  bool ReadFromFile(FILE* stream, int count);
  bool ReadCounted(FILE* stream);  // throws "clsString: length overflow!"
  // Bytes written (or that would be written to a null stream); -1 on a
  // write error.
  int WriteToFile(FILE* stream, bool counted) const;
  clsString& PrependDirectory(const clsString& directory);
  clsString GetDirectory() const;
  clsString GetFileName() const;
  clsString& SetExtension(const clsString& extension);

  // --- digest, block reversal and scrambling ------------------------------------
  clsString MD5() const;
  clsString& ReverseBlocks(int unit);
  uint32_t ScrambleKey(const clsString& keyText) const;
  clsString& Scramble(const clsString& keyText);
  clsString& Unscramble(const clsString& keyText);

 private:
  bool Grow(int64_t needed);                  // geometric growth for appends
  void SetBytes(const char* bytes, int64_t n);  // replace the text (n <= 0: empty)
  bool Owns(const char* p) const;             // p points into our buffer
  void SetEmpty();                            // length 0, buffer kept
  void Release();                             // no buffer
};

// The shared empty string: never written, constant-initialised.
extern const clsString GlobalEmptyString;

// first (may be null) followed by second.
clsString ConcatStrings(const clsString* first, const clsString& second);
inline clsString operator+(const clsString& a, const clsString& b) { return ConcatStrings(&a, b); }

// Three-way comparisons ignoring ASCII case. CompareNoCase (and so
// CompareText) takes bytes as signed: bytes from 0x80 up sort before ASCII;
// it stops at a zero byte; count < 0 compares whole texts.
// CompareBytesNoCase takes bytes as unsigned, as Compare's three-way mode
// and the keyed collections order them; it compares exactly n bytes, zero
// bytes included.
int CompareNoCase(const char* a, const char* b, int count = -1);
int CompareBytesNoCase(const char* a, const char* b, int n);

// Blanks within a line (space and tab), and white space (those and the
// line and page breaks).
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsWhiteSpace(char c) { return IsBlank(c) || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
// The text without the white space at either end.
inline std::string_view TrimWhiteSpace(std::string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Walks the "name=value" pairs of text. A name runs from the start, or
// from one byte past the previous value, to the next "="; its value from
// there to valueEnd(first byte of the value), the index of the byte that
// ends it (from that first byte up to the text's length). take(name, value) gets each pair and
// returns false to stop; the walk also ends when no "=" is left. Every step
// advances, so damaged texts end.
template <class ValueEnd, class Take>
void ForEachNameValue(const clsString& text, ValueEnd valueEnd, Take take) {
  const int n = text.GetLength();
  for (int pos = 0; pos < n;) {
    int eq = pos;
    while (eq < n && text.data[eq] != '=') ++eq;
    if (eq >= n) return;
    const int end = valueEnd(eq + 1);
    if (!take(text.Mid(pos, eq - pos), text.Mid(eq + 1, end - eq - 1))) return;
    pos = end + 1;
  }
}

// Unsigned integer text with "0x"/"0b" prefixes, no sign; wraps modulo 2^64.
int64_t ParseInteger(const char* text, const char** end = nullptr);
double ParseDouble(const char* text);
// atoi-style: blanks, optional sign, decimal digits; clamps to the int range.
int TextToInt(const char* text);

// Variable-length unsigned integers (7-bit groups, lowest first).
uint32_t ReadVarInt(FILE* stream);
// Bytes written (or that would be written to a null stream); -1 on error.
int WriteVarInt(FILE* stream, uint32_t value);
int32_t ReadIntLE(FILE* stream, int count);

// Joins name to directory with '/', leaving both unchanged.
clsString CombinePath(const clsString& directory, const clsString& name);
// fopen with mode, close-on-exec (child processes do not inherit the file),
// '\' in the path read as '/'; null for an empty path or a failed open.
FILE* OpenPath(const clsString& path, const char* mode);
// An existing regular file opened "rb" the same way; null for anything
// else (a folder, a FIFO or a device is refused without blocking), and,
// without followLinks, for a symbolic link.
FILE* OpenRegularFile(const clsString& path, bool followLinks = true);
// Whether an open file tells a size too large for what is read from it to
// be held in memory (2 GiB on, the most one clsString holds): the whole-file
// readers refuse such a file with EFBIG before reading it.
bool TooLargeToRead(FILE* file);
// The size an open file tells (0 when it tells none).
int64_t OpenFileSize(FILE* file);
// Whether both paths name one existing file (device and inode), whatever
// the text of the paths.
bool IsSameFile(const clsString& a, const clsString& b);
// "# error N: <system text>: <path>", the report of a file that cannot be
// opened, read or written.
clsString FileErrorText(int error, const clsString& path);
// "# error N: <path>: <system text>", the report of a whole-file save that
// failed (the file named first, as the saving commands print it).
clsString SaveErrorText(int error, const clsString& path);

// Index of the greatest entry of the ascending table[lo..hi] not above value.
int BinarySearchInt(int value, const int* table, int lo, int hi);

}  // namespace zorbbase
