// clsString text scanning, comparison, cleaning, quoting and number text.
// Case folding touches the ASCII letters A-Z only; no locale is consulted.
#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

#include "base/string.h"

namespace zorbbase {

namespace {

// Only A-Z are folded. Other values, including negative ones from signed bytes, pass through
// unchanged.
int Fold(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAlpha(char c) {
  const int f = Fold(static_cast<unsigned char>(c));
  return f >= 'a' && f <= 'z';
}

bool IsAlnum(char c) { return IsDigit(c) || IsAlpha(c); }

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// The characters AssignClean acts on; it copies every other one as it is.
constexpr std::array<bool, 256> kCleanedChars = [] {
  std::array<bool, 256> cleaned{};
  // These five characters are the apostrophe, double quote, CR, LF and blank; only they enter the
  // slow path of AssignClean.
  for (const unsigned char c : {'\'', '"', '\r', '\n', ' '}) cleaned[c] = true;
  return cleaned;
}();

// A character that, with cleanWordsApart, keeps a blank after a word
// before it, as a letter would: a name and, outside double quotes, a
// quoted literal or a formula that it opens. Inside double quotes a '"'
// closes the text, whose blanks are cleaned as those of any text.
bool OpensWord(char c, bool inDoubleQuotes) { return c == '@' || (!inDoubleQuotes && (c == '{' || IsQuote(c))); }

// Value of a digit or letter (either case), 99 for anything else.
int DigitValue(char c) {
  // 'a' or 'A' gives 10 and 'z' gives 35. The 99 for any other byte ends a digit run in every base
  // up to 36.
  if (IsDigit(c)) return c - '0';
  return IsAlpha(c) ? Fold(static_cast<unsigned char>(c)) - 'a' + 10 : 99;
}

bool FoldedEqual(const char* a, const char* b, int n) { return CompareBytesNoCase(a, b, n) == 0; }

// First position of needle (nlen bytes) in hay (hlen bytes), ignoring case.
bool FoldedContains(const char* hay, int hlen, const char* needle, int nlen) {
  // Plain sliding comparison at every offset. Compare rules out empty texts before calling it.
  for (int i = 0; i + nlen <= hlen; ++i) {
    if (FoldedEqual(hay + i, needle, nlen)) return true;
  }
  return false;
}

int TrailingBlanksCut(const char* p, int n) {
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

int ClampToInt(int64_t v) {
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// Result of Compare when either side has no text at all.
int CompareAbsent(bool haveS, bool haveT, unsigned flags) {
  // With no text, a three-way result puts the side that has text after the absent one. Begins,
  // ends and pattern tests hold only when both sides are absent. Contains holds only when the
  // searched text is absent.
  if (flags & cmpThreeWay) return haveS ? 1 : (haveT ? -1 : 0);
  if (flags & (cmpBegins | cmpEnds | cmpPattern)) return !haveS && !haveT ? 1 : 0;
  if (flags & cmpContains) return haveT ? 0 : 1;
  return 0;
}

// Result of Compare when either measured text is empty.
int CompareEmpty(int a, int b, unsigned flags) {
  // An empty text sorts before a non-empty one. A pattern matches only when both are empty.
  // Contains holds when the searched text is empty.
  if (flags & cmpThreeWay) return a > 0 ? 1 : (b > 0 ? -1 : 0);
  if (flags & cmpPattern) return a == 0 && b == 0 ? 1 : 0;
  if (flags & cmpContains) return b == 0 ? 1 : 0;
  return 0;
}

// Appends the run of decimal digits at p to digits and moves p past it.
void TakeDigits(const char*& p, std::string& digits) {
  const char* start = p;
  while (IsDigit(*p)) ++p;
  digits.append(start, static_cast<size_t>(p - start));
}

// Integer part: unsigned with "0x"/"0b" prefixes, read into prefixed (true
// returned); a decimal run is collected as text into digits instead.
bool ReadIntegerPart(const char*& p, std::string& digits, double& prefixed) {
  // ParseInteger consumes a "0x" or "0b" prefix, but the decimal scan below does not. The two stop
  // at different places only when a prefix was read. For "0x1F", end is after F while q stops at
  // 'x', so prefixed becomes 31. For "12.5", both stop at '.', and "12" is kept as text.
  const char* end = nullptr;
  const uint64_t v = static_cast<uint64_t>(ParseInteger(p, &end));
  const char* q = p;
  while (IsDigit(*q)) ++q;
  if (q != end) {
    p = end;
    prefixed = static_cast<double>(v);
    return true;
  }
  TakeDigits(p, digits);
  return false;
}

// Exponent of the first significant digit of "int.frac" (1 for "5.0", 0 for
// "0.5", -1 for "0.05", 3 for "500"); 0 when every digit is zero.
int64_t LeadingOrder(const std::string& number) {
  const size_t point = std::min(number.find('.'), number.size());
  const size_t first = number.find_first_not_of("0.");
  if (first == std::string::npos) return 0;
  // The result counts the integer digits from the first significant one, so a positive result
  // means the number is at least 1.
  return static_cast<int64_t>(point) - static_cast<int64_t>(first) + (first < point ? 0 : 1);
}

// The decimal number "int.frac" times 10^exponent. A whole exponent is read
// together with the digits, so the result is correctly rounded (past the
// range it is infinity or 0); any other exponent scales the rounded digits.
double ScaledDecimal(std::string number, double exponent) {
  const bool whole = exponent == std::trunc(exponent) && std::fabs(exponent) < 1e15;
  // For "1.5" with exponent 3 the text becomes "1.5e3", so from_chars rounds only once and gives
  // 1500.
  if (whole) number += 'e' + std::to_string(static_cast<int64_t>(exponent));
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The range of the result is decided from the leading order plus the exponent. For "2.0" with
  // exponent 400, the order is 401 and the result is infinity. For "0.1" with exponent -400, the
  // order is -400 and the result is 0.
  if (error == std::errc::result_out_of_range) {
    const size_t e = number.find('e');
    const int64_t order = LeadingOrder(number.substr(0, e)) + static_cast<int64_t>(exponent);
    return order > 0 ? HUGE_VAL : 0.0;
  }
  if (whole || value == 0.0) return value;
  // A fractional exponent such as 2.5 multiplies the parsed digits by 10^2.5.
  const double scaled = value * std::pow(10.0, exponent);
  return std::isnan(scaled) ? 0.0 : scaled;  // an infinite mantissa scaled to nothing
}

}  // namespace

// --- comparison ---------------------------------------------------------------

int CompareBytesNoCase(const char* a, const char* b, int n) {
  // Bytes are folded as unsigned values, and a NUL compares like any other byte.
  for (int i = 0; i < n; ++i) {
    const int d = Fold(static_cast<unsigned char>(a[i])) - Fold(static_cast<unsigned char>(b[i]));
    if (d) return d;
  }
  return 0;
}

int CompareNoCase(const char* a, const char* b, int count) {
  // A zero count always gives equal. A negative count compares until a NUL on either side.
  if (count == 0) return 0;
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  // Bytes are taken as signed, so bytes from 0x80 up sort before ASCII.
  for (int i = 0; count < 0 || i < count; ++i) {
    const int ca = static_cast<signed char>(a[i]);
    const int cb = static_cast<signed char>(b[i]);
    // At a NUL the raw difference decides, so a shorter text sorts first.
    if (ca == 0 || cb == 0) return ca - cb;
    const int d = Fold(ca) - Fold(cb);
    if (d) return d;
  }
  return 0;
}

int clsString::Compare(const char* text, unsigned flags, int textLength) const {
  // A negative textLength means the length of text is measured up to its NUL.
  if (textLength < 0) textLength = text ? static_cast<int>(strnlen(text, INT_MAX)) : 0;
  if (!data || !text) return CompareAbsent(data != nullptr, text != nullptr, flags);
  if (flags & cmpExact) {
    // The exact test is case-sensitive and byte-wise, and the lengths must match. It returns 1 or
    // 0.
    return length == textLength && (length == 0 || memcmp(data, text, static_cast<size_t>(length)) == 0);
  }
  // Both lengths are cut at the first NUL inside them.
  int a = static_cast<int>(strnlen(data, static_cast<size_t>(length)));
  int b = static_cast<int>(strnlen(text, static_cast<size_t>(textLength)));
  if (flags & cmpIgnoreTrail) {
    a = TrailingBlanksCut(data, a);
    b = TrailingBlanksCut(text, b);
  }
  if (a == 0 || b == 0) return CompareEmpty(a, b, flags);
  if (flags & (cmpThreeWay | cmpEqual)) {
    const int c = CompareBytesNoCase(data, text, a < b ? a : b);
    // When the common part is equal, the longer text is greater: "abc" against "ab" gives 1.
    const int r = c ? c : a - b;
    // cmpEqual turns the three-way result into 1 for equal and 0 otherwise.
    return (flags & cmpEqual) ? r == 0 : r;
  }
  if (flags & cmpBegins) return b <= a && FoldedEqual(data, text, b);
  if (flags & cmpEnds) return b <= a && FoldedEqual(data + a - b, text, b);
  if (flags & cmpContains) return FoldedContains(data, a, text, b);
  if (flags & cmpContainedIn) return FoldedContains(text, b, data, a);
  if (!(flags & cmpPattern)) return 0;
  // Pattern "begins%contains%ends": each non-empty segment is tested alone.
  static const unsigned kSegmentModes[3] = {cmpBegins, cmpContains, cmpEnds};
  const char* segment = text;
  const char* end = text + strnlen(text, static_cast<size_t>(textLength));
  // For "ab%cd%ef", "ab" must begin the text, "cd" must occur in it and "ef" must end it. Empty
  // segments are skipped, and text after a third '%' is not tested.
  for (int k = 0; k < 3 && segment <= end; ++k) {
    const char* cut = static_cast<const char*>(memchr(segment, '%', static_cast<size_t>(end - segment)));
    const int plen = static_cast<int>((cut ? cut : end) - segment);
    // The segment length is passed as textLength, so the recursive call stops at the '%'.
    if (plen > 0 && !Compare(segment, kSegmentModes[k], plen)) return 0;
    if (!cut) break;
    segment = cut + 1;
  }
  return 1;
}

int clsString::CompareText(const clsString& other) const {
  const int a = GetLength();
  const int b = other.GetLength();
  // An empty side sorts first, and two empty texts are equal.
  if (a == 0 || b == 0) return (a > 0) - (b > 0);
  // Unlike Compare, this path folds signed bytes and stops at a NUL.
  const int c = CompareNoCase(data, other.data, a < b ? a : b);
  return c ? c : a - b;
}

// Each byte is keyed by its signed folded value + 128; a NUL ends the
// comparison as a byte of value 0 would (key 128), the end of the text is
// the key 0 that pads the rest.
uint64_t clsString::FoldedPrefix() const {
  uint64_t prefix = 0;
  const int n = GetLength() < 8 ? GetLength() : 8;
  int i = 0;
  for (; i < n; ++i) {
    const int c = static_cast<signed char>(data[i]);
    // Bytes are packed big-endian, so comparing two prefixes as integers orders them the way the
    // folded bytes would. For "ab" the keys are 0xE1 and 0xE2.
    prefix = prefix << 8 | static_cast<uint64_t>(Fold(c) + 128);
    if (c == 0) {
      ++i;
      break;
    }
  }
  // Unused low bytes stay 0, so a shorter text sorts before its extensions. An empty text gives 0.
  return i == 0 ? 0 : prefix << (8 * (8 - i));
}

// --- scanning -------------------------------------------------------------------

int clsString::FindOutsideQuotes(const clsString& find, int start, char quote1, char quote2) const {
  const int flen = find.GetLength();
  if (!data || flen == 0 || start < 0) return -1;
  char open = 0;
  // The upper bound keeps every comparison of flen bytes inside the text.
  for (int i = start; i <= length - flen; ++i) {
    const char c = data[i];
    if (open) {
      if (c == open) open = 0;
      continue;
    }
    // The match is tested before a quote opens. A find that starts with a quote character is
    // therefore found at that quote.
    if (CompareNoCase(data + i, find.data, flen) == 0) return i;
    // A zero quote argument never opens a run, because NUL bytes are excluded.
    if (c != 0 && (c == quote1 || c == quote2)) open = c;
  }
  return -1;
}

clsString& clsString::NextToken(clsString& result, char sep, int& pos, bool quoteAware,
                                bool skipEmpty) const {
  for (;;) {
    if (pos < 0 || pos >= GetLength()) {
      // pos -1 marks the text as exhausted for later calls.
      if (pos >= GetLength()) pos = -1;
      return result.AssignText(nullptr);
    }
    // Only the quote character found at the token start counts. Otherwise the apostrophe does.
    const char quote = IsQuote(data[pos]) ? data[pos] : '\'';
    bool inQuote = false;
    int i = pos;
    for (; i < length && data[i] != 0; ++i) {
      const char c = data[i];
      // With quoteAware, a separator inside quotes does not cut unless it is the last byte of the
      // text.
      if (c == sep && !(quoteAware && inQuote && i != length - 1)) break;
      if (c == quote) inQuote = !inQuote;
    }
    if (i > pos) {
      // With flags 0, AssignClean copies the bytes unchanged.
      result.AssignClean(i - pos, data + pos, 0);
      // When the separator was the last byte, pos becomes -1, so "a," yields "a" and no empty
      // token after it.
      pos = i + 1 >= length ? -1 : i + 1;
      return result;
    }
    // An empty piece, as in "a,,b", is skipped when skipEmpty is set. Otherwise it is returned as
    // an empty text.
    pos = i + 1;
    if (!skipEmpty) {
      if (pos >= length) pos = -1;
      return result.AssignText(nullptr);
    }
  }
}

clsString clsString::NextToken(char sep, int& pos, bool quoteAware, bool skipEmpty) const {
  clsString token;
  NextToken(token, sep, pos, quoteAware, skipEmpty);
  return token;
}

clsString& clsString::GetField(clsString& result, char sep, int& pos, int n) const {
  result.AssignText(nullptr);
  // n + 1 tokens are read and the last one is kept, so n 0 gives the next field. Empty fields
  // count: for "x,,z", n 2 gives "z".
  for (int64_t k = 0; k <= n; ++k) {
    if (k > 0 && pos < 0) return result.AssignText(nullptr);  // the text has ended
    NextToken(result, sep, pos, false, false);
  }
  return result;
}

clsString clsString::GetField(char sep, int& pos, int n) const {
  clsString field;
  GetField(field, sep, pos, n);
  return field;
}

clsString clsString::NextQuoted(int& pos) const {
  // The text between the next two double quotes is returned, with doubled quotes left as they are.
  // An unclosed quote runs to the end. For `a "bc" d` the result is "bc", and pos moves past the
  // closing quote.
  const void* open = pos >= 0 && pos < GetLength()
                         ? memchr(data + pos, '"', static_cast<size_t>(length - pos))
                         : nullptr;
  if (!open) {
    pos = -1;
    return clsString();
  }
  const int from = static_cast<int>(static_cast<const char*>(open) - data) + 1;
  const void* close = memchr(data + from, '"', static_cast<size_t>(length - from));
  const int to = close ? static_cast<int>(static_cast<const char*>(close) - data) : length;
  pos = to + 1 >= length ? -1 : to + 1;
  return clsString(data + from, to - from);
}

// --- cleaning and quoting -----------------------------------------------------------

clsString& clsString::AssignClean(int count, const char* text, unsigned flags) {
  if (!text) {
    SetEmpty();
    return *this;
  }
  // A negative count measures text up to its NUL.
  const int64_t n = count < 0 ? static_cast<int64_t>(strnlen(text, INT_MAX - 2)) : count;
  if (flags == 0) {
    SetBytes(text, n);
    return *this;
  }
  // A source inside this string's own buffer is first copied to a temporary, since the buffer is
  // emptied and refilled below while the source is read.
  if (Owns(text)) return AssignClean(static_cast<int>(n), clsString(text, static_cast<int>(n)).data, flags);
  SetEmpty();
  // One extra byte is reserved for the terminator. Nothing is written for an empty or oversized
  // count.
  if (n <= 0 || n >= INT_MAX - 1 || !Reserve(static_cast<int>(n) + 1)) return *this;
  int64_t i = 0;
  if (flags & cleanTrim) {
    while (i < n && text[i] == ' ') ++i;
  }
  int w = 0;
  bool quoted = false;
  bool doubleQuoted = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (!kCleanedChars[static_cast<unsigned char>(c)]) {
      data[w++] = c;
      continue;
    }
    // Inside apostrophes every character is copied as it is. Double quotes are only tracked for
    // OpensWord.
    if (c == '\'') {
      quoted = !quoted;
    } else if (quoted) {
      // copied unchanged
    } else if (c == '"') {
      doubleQuoted = !doubleQuoted;
    } else if (c == '\r' || c == '\n') {
      if (flags & cleanLineEnds) {
        // A line end becomes a blank. With cleanBlanks it is dropped when a blank was just
        // written. Without cleanLineEnds the character is copied.
        if ((flags & cleanBlanks) && w > 0 && data[w - 1] == ' ') continue;
        data[w++] = ' ';
        continue;
      }
    } else if (c == ' ' && (flags & cleanBlanks) && i > 0) {
      const bool wordAfter =
          i + 1 < n && (IsAlnum(text[i + 1]) || ((flags & cleanWordsApart) && OpensWord(text[i + 1], doubleQuoted)));
      if (!(w > 0 && IsAlnum(data[w - 1]) && wordAfter)) continue;
    }
    data[w++] = c;
  }
  // Trailing blanks are cut here. Leading ones were skipped before the loop.
  if (flags & cleanTrim) w = TrailingBlanksCut(data, w);
  length = w;
  data[length] = 0;
  return *this;
}

clsString& clsString::CompactBlanks() {
  if (!data) return *this;
  int w = 0;
  for (int r = 0; r < length;) {
    const char c = data[r];
    // A quoted run, quotes included, is copied unchanged. An unclosed quote copies the rest of the
    // text.
    if (IsQuote(c)) {
      const void* close = memchr(data + r + 1, c, static_cast<size_t>(length - r - 1));
      const int end = close ? static_cast<int>(static_cast<const char*>(close) - data) + 1 : length;
      memmove(data + w, data + r, static_cast<size_t>(end - r));
      w += end - r;
      r = end;
    } else if (c == ' ' || c == '\r' || c == '\n') {
      while (r < length && (data[r] == ' ' || data[r] == '\r' || data[r] == '\n')) ++r;
      // A run of blanks, CRs and LFs becomes one blank. A leading run is kept as one blank, and a
      // trailing one is cut below.
      data[w++] = ' ';
    } else {
      data[w++] = data[r++];
    }
  }
  w = TrailingBlanksCut(data, w);
  data[w] = 0;
  // The length is measured again, so a NUL inside the text shortens it.
  length = static_cast<int>(strnlen(data, static_cast<size_t>(w)));
  return *this;
}

clsString clsString::Quoted(char quote) const {
  // A zero quote returns an unchanged copy.
  if (quote == 0) return *this;
  clsString result(quote);
  for (int i = 0; i < GetLength(); ++i) {
    // Each quote character inside the text is doubled: with '\'' the text it's becomes 'it''s'.
    if (data[i] == quote) result.Append(&quote, 1);
    result.Append(data + i, 1);
  }
  result.Append(&quote, 1);
  return result;
}

clsString& clsString::Unquote() {
  if (!HasText()) return *this;
  int i = 0;
  char only = 0;
  // When the text opens with a quote, only that character counts as a quote. Otherwise both kinds
  // do.
  if (IsQuote(data[0])) {
    only = data[0];
    i = 1;
  }
  int w = 0;
  for (; i < length; ++i) {
    const char c = data[i];
    const bool isQuote = only ? c == only : IsQuote(c);
    if (isQuote && i + 1 < length && data[i + 1] == c) {
      ++i;  // a doubled quote keeps one
    } else if (isQuote && i == length - 1) {
      continue;  // a closing quote at the end is dropped
    }
    // A single quote in the middle of the text is kept. For 'it''s' the result is it's.
    data[w++] = c;
  }
  length = w;
  data[length] = 0;
  return *this;
}

// Bytes from 0x80 up stay as they are: the text is UTF-8, as the XML
// reader reads it.
clsString clsString::EscapeXml() const {
  clsString out;
  // The reserve allows about one escape for every eight bytes. Append grows the buffer beyond
  // that.
  out.Reserve(GetLength() + GetLength() / 8 + 1);
  for (int i = 0; i < GetLength(); ++i) {
    switch (data[i]) {
      case '&': out.Append("&amp;"); break;
      case '\'': out.Append("&apos;"); break;
      case '"': out.Append("&quot;"); break;
      case '<': out.Append("&lt;"); break;
      case '>': out.Append("&gt;"); break;
      default: out.Append(data + i, 1);
    }
  }
  return out;
}

// --- number text: parsing -------------------------------------------------------------

int64_t ParseInteger(const char* text, const char** end) {
  // For a null or empty text the result is 0, and end is set to text.
  if (!text || !*text) {
    if (end) *end = text;
    return 0;
  }
  const char* p = text;
  int base = 10;
  const auto prefix = [](const char* q) { return q[0] == '0' && (q[1] == 'x' || q[1] == 'b'); };
  // A prefix is also accepted one character in; that first character is then skipped.
  if (prefix(p) || prefix(p + 1)) {
    if (!prefix(p)) ++p;
    base = p[1] == 'x' ? 16 : 2;
    p += 2;
  }
  uint64_t value = 0;
  // The value is unsigned, so an overlong digit run wraps modulo 2^64 instead of stopping.
  for (int d; (d = DigitValue(*p)) < base; ++p) value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  if (end) *end = p;
  return static_cast<int64_t>(value);
}

namespace {

// Exponents may carry exponents of their own; the chain is cut after a few
// levels so that hostile text cannot exhaust the stack.
double ParseDoubleAt(const char* p, int depth) {
  if (!p || !*p) return 0.0;
  const bool negative = *p == '-';
  if (negative) ++p;
  std::string number;
  double prefixed = 0.0;
  // The text after an optional '-' is read here, and a ',' is accepted as the decimal point.
  const bool hasPrefix = ReadIntegerPart(p, number, prefixed);
  double exponent = 0.0;
  if (*p == ',' || *p == '.') {
    ++p;
    if (number.empty()) number.push_back('0');
    number.push_back('.');
    TakeDigits(p, number);
    // An exponent is read only after a decimal point: "1.5e3" gives 1500, while "15e3" stops at
    // 'e' and gives 15. Exponents nested deeper than four levels are ignored.
    if ((*p == 'E' || *p == 'e') && depth < 4) exponent = ParseDoubleAt(p + 1, depth + 1);
  }
  if (number.empty()) number.push_back('0');
  double value = ScaledDecimal(number, exponent);
  // The fraction is added to a prefixed integer part: "0x10.5" gives 16 plus 0.5, that is 16.5.
  if (hasPrefix) value += exponent == 0.0 ? prefixed : ScaledDecimal("1", exponent) * prefixed;
  return negative ? -value : value;
}

}  // namespace

double ParseDouble(const char* text) { return ParseDoubleAt(text, 0); }

int TextToInt(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t value = 0;
  for (; IsDigit(*p); ++p) {
    // Growth stops once the value passes INT_MAX + 1, so "-2147483648" gives INT_MIN and longer
    // runs clamp.
    if (value <= static_cast<int64_t>(INT_MAX) + 1) value = value * 10 + (*p - '0');
  }
  return ClampToInt(negative ? -value : value);
}

double clsString::ToDouble(double defaultValue) const {
  if (!data) return defaultValue;
  const char* p = data;
  while (*p == ' ') ++p;
  // An empty or all-blank text gives defaultValue.
  return *p ? ParseDouble(p) : defaultValue;
}

uint64_t clsString::ToUInt64() const {
  if (!data) return 0;
  const char* p = data;
  // A leading '-' is skipped, so "-5" gives 5.
  if (*p == '-') ++p;
  while (*p == ' ') ++p;
  return *p ? static_cast<uint64_t>(ParseInteger(p)) : 0;
}

int64_t clsString::ParseDecimal() const {
  uint64_t value = 0;
  bool negative = false;
  for (int i = 0; i < GetLength(); ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == '-') {
      negative = true;
      continue;
    }
    // Bytes above '9' take c - 55, so 'A' counts as 10. A '-' anywhere in the text makes the
    // result negative.
    const int64_t digit = c <= '9' ? c - 48 : c - 55;
    value = value * 10 + static_cast<uint64_t>(digit);
  }
  return static_cast<int64_t>(negative ? 0 - value : value);
}

int clsString::ParseCellReference(int& row, int& column) const {
  row = 0;
  column = 0;
  int flags = 0;
  int64_t col = 0;
  bool letters = false;
  bool columnDone = false;
  int i = 0;
  for (; i < GetLength() && !IsDigit(data[i]); ++i) {
    const char c = data[i];
    if (c == '$') {
      if (letters) {
        flags |= 1;
        columnDone = true;
      } else {
        flags |= 2;
      }
    } else if (!columnDone && DigitValue(c) >= 10 && DigitValue(c) < 36) {
      letters = true;
      // Letters count in bijective base 26: "A" is 1, "Z" is 26 and "AA" is 27. Growth stops once
      // the column passes INT_MAX.
      if (col <= INT_MAX) col = col * 26 + (DigitValue(c) - 9);
    }
  }
  column = ClampToInt(col);
  row = ClampToInt(Tail(i).ParseDecimal());
  // A '$' before the letters sets bit 2, and one after them sets bit 1 and ends the column. For
  // "$B$3" the column is 2, the row is 3 and the flags are 3.
  return flags;
}

int clsString::ToSeconds() const {
  const int64_t minutes = TextToInt(Before(':').CharAt(0));
  const int64_t seconds = TextToInt(After(':').CharAt(0));
  // "2:30" gives 150.
  return ClampToInt(minutes * 60 + seconds);
}

int BinarySearchInt(int value, const int* table, int lo, int hi) {
  // The result is the index of the largest entry not above value, or -1 when value lies below
  // table[lo]. For {10,20,30} and value 25: mid 1 holds 20, so lo becomes 1, and with hi - lo at 1
  // the result is 1.
  if (!table || lo < 0 || hi < lo || value < table[lo]) return -1;
  for (;;) {
    if (value == table[lo]) return lo;
    if (value >= table[hi]) return hi;
    if (hi - lo <= 1) return lo;
    const int mid = lo + (hi - lo) / 2;
    if (value == table[mid]) return mid;
    if (value > table[mid]) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
}

// --- number text: forming -----------------------------------------------------------------

clsString& clsString::SetInt(int value) {
  // The negation is done in 64 bits, so INT_MIN gives the magnitude 2147483648 without overflow.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value))
                                       : static_cast<uint64_t>(value);
  return FromInt(magnitude, value < 0, 10, 0);
}

namespace {

// Writes the digits of magnitude in base backwards from end, at least width
// of them; the start. Given base 10 as a constant, the compiler divides by
// multiplying.
template <typename Base>
char* WriteDigits(uint64_t magnitude, Base base, int width, char* end) {
  char* p = end;
  int digits = 0;
  do {
    *--p = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[magnitude % base];
    magnitude /= base;
    ++digits;
  } while (magnitude != 0 || digits < width);
  return p;
}

}  // namespace

clsString& clsString::FromInt(uint64_t magnitude, bool negative, int base, int width) {
  // A base outside 2 to 36 falls back to 10. Width is clamped to 64, and 68 bytes hold 64 digits
  // and a sign.
  if (base < 2 || base > 36) base = 10;
  width = width < 0 ? 0 : width > 64 ? 64 : width;
  char text[68];
  char* const end = text + sizeof text;
  char* p = base == 10 ? WriteDigits(magnitude, std::integral_constant<uint64_t, 10>{}, width, end)
                       : WriteDigits(magnitude, static_cast<uint64_t>(base), width, end);
  if (negative) *--p = '-';
  SetBytes(p, text + sizeof text - p);
  return *this;
}

// Always 8 uppercase digits: 255 gives "000000FF".
clsString& clsString::SetHex32(uint32_t value) { return FromInt(value, false, 16, 8); }

clsString& clsString::FromDouble(double value, int precision) {
  // Precision -1 means 10 decimals, with trailing zeros stripped afterwards.
  const int decimals = precision == -1 ? 10 : precision;
  char small[128];
  int n = snprintf(small, sizeof small, "%-.*f", decimals, value);
  if (n < 0) return AssignText("0");
  // A text too long for the small buffer is printed again into a reserved buffer of the measured
  // size.
  if (n < static_cast<int>(sizeof small)) {
    SetBytes(small, n);
  } else {
    SetEmpty();
    if (!Reserve(n + 1)) return *this;
    snprintf(data, static_cast<size_t>(n) + 1, "%-.*f", decimals, value);
    length = n;
  }
  for (int i = length - 1; i > 0; --i) {
    // A ',' decimal point, as printed under a locale that uses one, becomes '.'. Only the last ','
    // is changed.
    if (data[i] == ',') {
      data[i] = '.';
      break;
    }
  }
  // Zeros are stripped only when there is a point, so "100" keeps its zeros. 2.5 becomes "2.5" and
  // 3.0 becomes "3".
  if (precision == -1 && memchr(data, '.', static_cast<size_t>(length))) {
    while (length > 0 && data[length - 1] == '0') --length;
    if (length > 0 && data[length - 1] == '.') --length;
    data[length] = 0;
  }
  return *this;
}

}  // namespace zorbbase
