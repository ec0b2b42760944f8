// Text functions (FLEN, FCASE, FMID, FHEX, FFILL, ...): handlers of the function table.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/string.h"
#include "expr/functions.h"

namespace kelvora {

using zorbbase::clsString;

namespace {

// The most FTEXT reads of a file that tells no size.
constexpr int64_t kMostUnsizedFileBytes = int64_t{16} << 20;

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// FCASE modes 0 to 3: upper, lower, first letter upper, every word's first
// letter or digit upper after lowering the rest.
clsString CaseOf(clsString text, int mode) {
  char* p = text.data;
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    switch (mode) {
      case 0: p[i] = Upper(p[i]); break;
      case 1: p[i] = Lower(p[i]); break;
      case 2: if (i == 0) p[i] = Upper(p[i]); break;
      default: p[i] = (i == 0 || !IsAsciiAlnum(p[i - 1])) ? Upper(p[i]) : Lower(p[i]); break;
    }
  }
  return text;
}

// FMID: count characters from the 1-based start; a start of 0 or less or
// past the end gives the empty text; count -1, any negative count and a
// count past the end take the rest. Sums run in 64 bits.
clsString MidOf(const clsString& text, int start1, bool hasCount, int count) {
  const int64_t length = text.GetLength();
  const int64_t start = static_cast<int64_t>(start1) - 1;
  if (start < 0 || start >= length) return clsString();
  int64_t take = hasCount ? count : length - start;
  if (start + take > length) take = length - start;
  if (take == 0) return clsString();
  return text.Mid(static_cast<int>(start), take < 0 ? -1 : static_cast<int>(take));
}

// FHEX, FBIN and F64 of a 64-bit value.
clsString DigitsOf(int code, uint64_t value) {
  clsString digits;
  if (code == clsParser::fnFHEX) return digits.FromInt(value, false, 16, 16);
  if (code == clsParser::fnFBIN) return digits.FromInt(value, false, 2, 0);
  digits.FromInt(value, false, 2, 64);
  clsString board;
  board.Reserve(72);
  for (int row = 0; row < 8; ++row) {
    board.Append(digits.data + row * 8, 8);
    board.Append("\n", 1);
  }
  return board;
}

// FINSTR: the first case-insensitive match of search at or after start.
int Find(const clsString& search, const clsString& text, int start) {
  const int last = text.GetLength() - search.GetLength();
  const char* bytes = text.data ? text.data : "";
  for (int i = start; i >= 0 && i <= last; ++i) {
    if (zorbbase::CompareBytesNoCase(bytes + i, search.data, search.GetLength()) == 0) return i;
  }
  return -1;
}

// FFILL: right-aligned to a positive width, left-aligned to minus a
// negative one; an empty fill text pads with blanks.
clsString Filled(clsString text, int width, const clsString& fillText) {
  const char fill = fillText.HasText() ? fillText.data[0] : ' ';
  if (width > 0) return text.PadLeft(fill, width);
  const int64_t right = -static_cast<int64_t>(width);
  return text.PadRight(fill, right > INT_MAX ? INT_MAX : static_cast<int>(right));
}

}  // namespace

int FnPick(clsCall& call) {
  if (call.n == 0) return 0;
  clsStackValue& result = call.Result();
  const int index = result.ToInt();
  result.SetText(index >= 1 && index < call.n ? call.Text(index) : clsString());
  return call.Done();
}

// FQ: the text in single quotes, each quote inside doubled.
int FnQuote(clsCall& call) {
  const clsString text = call.Text(0);
  const char* begin = text.CharAt(0);
  const int64_t quotes = std::count(begin, begin + text.GetLength(), '\'');
  if (!call.parser.TextFits(text.GetLength() + quotes + 2)) return call.Fail(errGeneric);
  call.Result().SetText(text.Quoted('\''));
  return 0;
}

// FS joins its arguments; FSS joins the second and later ones with the
// first. The length is added up from the arguments before anything is built.
int FnJoin(clsCall& call) {
  const bool joined = call.code == clsParser::fnFSS;
  const clsString separator = joined ? call.Text(0) : clsString();
  const int first = joined ? 1 : 0;
  int64_t length = int64_t{separator.GetLength()} * std::max(call.n - first - 1, 0);
  for (int i = first; i < call.n; ++i) length += call.Arg(i).Length();
  if (!call.parser.TextFits(length)) return call.Fail(errGeneric);
  clsString all;
  for (int i = first; i < call.n; ++i) {
    if (i > first) all.Append(separator);
    all.Append(call.Text(i));
  }
  call.Result().SetText(all);
  return call.Done();
}

int FnSubst(clsCall& call) {
  const clsString text = call.Text(0);
  const clsString find = call.Text(1);
  const clsString with = call.Text(2);
  if (!call.parser.ReplacedFits(text, find, with)) return call.Fail(errGeneric);
  call.Result().SetText(text.Replace(find, with));
  return call.Done();
}

int FnMid(clsCall& call) {
  const bool hasCount = call.n == 3;
  call.Result().SetText(MidOf(call.Text(0), call.Arg(1).ToInt(), hasCount, hasCount ? call.Arg(2).ToInt() : 0));
  return call.Done();
}

int FnTrim(clsCall& call) {
  const clsString c = call.Text(1);
  if (c.GetLength() != 1 || c.data[0] == 0) return call.Fail(errParameter2);
  clsString trimmed = call.Text(0);
  trimmed.Trim(c.data[0], call.code == clsParser::fnFTRIM, call.code == clsParser::fnFTRIMR);
  call.Result().SetText(trimmed);
  return call.Done();
}

int FnLength(clsCall& call) {
  clsStackValue& result = call.Result();
  result.SetInteger(static_cast<uint64_t>(result.Length()));
  return 0;
}

int FnCase(clsCall& call) {
  const int mode = call.Arg(1).ToInt();
  if (mode >= 0 && mode <= 3) call.Result().SetText(CaseOf(call.Text(0), mode));
  return call.Done();
}

// FTEXT: the file's bytes up to its first NUL byte, read without waiting
// (a FIFO or device gives what it has now). A file larger than a formula's
// text may be is refused before it is read when it tells its size; one
// that tells none (a FIFO, a device, the files of /proc) is read up to
// kMostUnsizedFileBytes. Past the limit, code 1 with the empty result; a
// file that cannot be opened or read, code 22.
int FnFileText(clsCall& call) {
  const int64_t limit = call.parser.maxTextBytes;
  clsString content;
  int error = 0;
  if (!content.ReadWithoutWaiting(call.Text(0), error, limit, std::min(limit, kMostUnsizedFileBytes))) {
    if (error != EFBIG) return call.Fail(errFileNotFound);
    call.parser.RefuseText();
    return call.Fail(errGeneric);
  }
  if (content.GetLength() > 0) {
    content.length = static_cast<int32_t>(strnlen(content.data, static_cast<size_t>(content.length)));
    content.data[content.length] = 0;
  }
  call.Result().SetText(content);
  return 0;
}

int FnChar(clsCall& call) {
  clsStackValue& result = call.Result();
  const char byte = static_cast<char>(static_cast<unsigned>(result.ToInt()) & 0xFF);
  result.SetText(clsString(byte));
  return 0;
}

int FnMd5(clsCall& call) {
  call.Result().SetText(call.Text(0).MD5());
  return 0;
}

int FnDigits(clsCall& call) {
  clsStackValue& result = call.Result();
  result.SetText(DigitsOf(call.code, result.ToUInt64()));
  return 0;
}

int FnReverse(clsCall& call) {
  clsString reversed = call.Text(0);
  const int block = call.Arg(1).ToInt();
  if (block >= 1) reversed.ReverseBlocks(block);
  call.Result().SetText(reversed);
  return call.Done();
}

int FnInstr(clsCall& call) {
  call.Result().SetInt(Find(call.Text(0), call.Text(1), call.n == 3 ? call.Arg(2).ToInt() : 0));
  return call.Done();
}

int FnFirstNonEmpty(clsCall& call) {
  clsString first;
  for (int i = 0; i < call.n && !first.HasText(); ++i) first = call.Text(i);
  call.Result().SetText(first);
  return call.Done();
}

int FnEqualsAny(clsCall& call) {
  const clsString key = call.Text(0);
  bool found = false;
  for (int i = 1; i < call.n && !found; ++i) found = call.Text(i).CompareText(key) == 0;
  call.Result().SetText(found ? "1" : "0");
  return call.Done();
}

int FnFill(clsCall& call) {
  if (!call.parser.TextFits(std::llabs(int64_t{call.Arg(1).ToInt()}))) return call.Fail(errGeneric);
  call.Result().SetText(Filled(call.Text(0), call.Arg(1).ToInt(), call.Text(2)));
  return call.Done();
}

}  // namespace kelvora
