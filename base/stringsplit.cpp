// clsString::Tokenize and clsString::SplitByKeywords: the tokenizers of the
// XML reader, the attribute reader and the SQL clause splitter. They live
// here because they fill the list types built on clsString.
#include <cstring>

#include "base/string.h"
#include "base/strings.h"
#include "base/textlists.h"

namespace zorbbase {

namespace {

// True when the bytes of `text` (non-empty) stand at pos of data[0..len).
bool MatchesAt(const char* data, int len, int pos, const clsString& text) {
  const int n = text.GetLength();
  return n > 0 && pos <= len - n && std::memcmp(data + pos, text.data, static_cast<size_t>(n)) == 0;
}

// Scanner state of Tokenize.
struct TokenScan {
  const char* data;
  int len;  // up to the first zero byte
  clsCStrings& tokens;

  void Add(int from, int to, bool trim) {
    clsString token(data + from, to - from);
    if (trim) token.Trim(' ', true);
    tokens.Add(token);
  }
};

// First position at or after from where keyword (ignoring case) stands
// outside quoted runs; the closing quote's own position is examined. -1
// when absent.
int FindKeyword(const char* data, int len, int from, const clsString& keyword) {
  const int n = keyword.GetLength();
  char open = 0;
  for (int pos = from; pos <= len - n; ++pos) {
    const char c = data[pos];
    if (open) {
      if (c != open) continue;
      open = 0;
    } else if (c == '\'' || c == '"') {
      open = c;
      continue;
    }
    if (c != '\0' && CompareNoCase(data + pos, keyword.CharAt(0), n) == 0) return pos;
  }
  return -1;
}

}  // namespace

int clsString::Tokenize(const char* delimiters, clsCStrings& tokens, bool quotedRuns, char quote,
                        const clsString& blockBegin, const clsString& blockEnd) const {
  tokens.Clear(true);
  if (!data) return 0;
  TokenScan scan{data, static_cast<int>(strnlen(data, static_cast<size_t>(length))), tokens};
  const int len = scan.len;
  int start = 0;
  char open = 0;  // the quote character of the open run, if any
  bool inBlock = false;
  int i = 0;
  while (i <= len) {
    if (inBlock) {
      if (MatchesAt(data, len, i, blockEnd)) {
        scan.Add(start, i, false);
        inBlock = false;
        i += blockEnd.GetLength();
        start = i;
      } else {
        ++i;
      }
      continue;
    }
    if (MatchesAt(data, len, i, blockBegin)) {
      inBlock = true;
      open = 0;
      i += blockBegin.GetLength();
      start = i;
      continue;
    }
    const char c = i < len ? data[i] : '\0';
    if (open) {
      if (c != '\0' && c != open) {
        ++i;
        continue;
      }
      if (c == open && i + 1 < len && data[i + 1] == open) {
        i += 2;
        continue;
      }
      // A single quote closes the run; the end of the text closes it too
      // and is then examined again as the final delimiter.
      open = 0;
      const int next = c == '\0' ? i : i + 1;
      if (quotedRuns) {
        scan.Add(start, next, false);
        start = next;
      }
      i = next;
      continue;
    }
    if (c != '\0' && (c == quote || c == '"')) {
      open = c;
      ++i;
      continue;
    }
    if (c == '\0' || (delimiters && std::strchr(delimiters, c))) {
      if (start < i) scan.Add(start, i, true);
      scan.Add(i, c == '\0' ? i : i + 1, false);
      start = i + 1;
    }
    ++i;
  }
  return tokens.count;
}

int clsString::SplitByKeywords(const clsCStrings& keywords, clsStrings& result) const {
  if (!data) return result.count;
  const int len = GetLength();
  int from = 0;
  const clsString* current = nullptr;
  for (int k = 0; k < keywords.count; ++k) {
    const clsString* keyword = keywords.items[k];
    const int found = keyword ? FindKeyword(data, len, from, *keyword) : -1;
    if (found < 0) continue;
    if (current) result.Put(*current, Mid(from, found - from), false);
    current = keyword;
    from = found + keyword->GetLength();
  }
  if (current) result.Put(*current, Mid(from, -1), false);
  return result.count;
}

}  // namespace zorbbase
