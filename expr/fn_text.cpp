// Text functions (FLEN, FCASE, FMID, FHEX, FFILL, ...): cases of clsParser::Execute.
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/string.h"
#include "expr/parser.h"

namespace kelvora {

using zorbbase::clsString;

namespace {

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

// FTEXT: the whole regular file, cut at its first NUL byte. False for
// anything that is not a regular file, a file of 2 GiB or more, or one
// that cannot be read whole.
bool ReadWholeFile(const clsString& path, clsString& text) {
  FILE* file = zorbbase::OpenRegularFile(path);
  if (!file) return false;
  struct stat st;
  bool ok = fstat(fileno(file), &st) == 0 && st.st_size >= 0 && st.st_size < INT_MAX - 2;
  if (ok && st.st_size > 0) {
    const size_t size = static_cast<size_t>(st.st_size);
    ok = text.Reserve(static_cast<int>(size) + 1) && fread(text.data, 1, size, file) == size;
    if (ok) {
      text.length = static_cast<int32_t>(strnlen(text.data, size));
      text.data[text.length] = 0;
    }
  }
  fclose(file);
  return ok;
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

int clsParser::ExecuteText(clsCall& call) {
  clsStackValue& result = call.Result();
  const int n = call.n;
  auto text = [&call](int i) { return call.Arg(i).ToString(); };
  switch (call.code) {
    case fnFP: {
      if (n == 0) return 0;
      const int index = result.ToInt();
      result.SetText(index >= 1 && index < n ? text(index) : clsString());
      return call.Done();
    }
    case fnFQ:
      if (n != 1) return call.Fail(errParameterCount);
      result.SetText(text(0).Quoted('\''));
      return 0;
    case fnFS:
    case fnFSS: {
      const bool joined = call.code == fnFSS;
      if (n < (joined ? 2 : 1)) return call.Fail(errParameterCount);
      const clsString separator = joined ? text(0) : clsString();
      clsString all;
      for (int i = joined ? 1 : 0; i < n; ++i) {
        if (joined && i > 1) all.Append(separator);
        all.Append(text(i));
      }
      result.SetText(all);
      return call.Done();
    }
    case fnFSUBST:
      if (n != 3) return call.Fail(errParameterCount);
      if (!ReplacedFits(text(0), text(1), text(2))) return call.Fail(errGeneric);
      result.SetText(text(0).Replace(text(1), text(2)));
      return call.Done();
    case fnFMID:
      if (n != 2 && n != 3) return call.Fail(errParameterCount);
      result.SetText(MidOf(text(0), call.Arg(1).ToInt(), n == 3, n == 3 ? call.Arg(2).ToInt() : 0));
      return call.Done();
    case fnFTRIM:
    case fnFTRIML:
    case fnFTRIMR: {
      if (n != 2) return call.Fail(errParameterCount);
      const clsString c = text(1);
      if (c.GetLength() != 1 || c.data[0] == 0) return call.Fail(errParameter2);
      clsString trimmed = text(0);
      trimmed.Trim(c.data[0], call.code == fnFTRIM, call.code == fnFTRIMR);
      result.SetText(trimmed);
      return call.Done();
    }
    case fnFLEN:
      if (n != 1) return call.Fail(errParameterCount);
      result.SetInteger(static_cast<uint64_t>(result.Length()));
      return 0;
    case fnFCASE: {
      if (n != 2) return call.Fail(errParameterCount);
      const int mode = call.Arg(1).ToInt();
      if (mode >= 0 && mode <= 3) result.SetText(CaseOf(text(0), mode));
      return call.Done();
    }
    case fnFTEXT: {
      if (n != 1) return call.Fail(errParameterCount);
      clsString content;
      if (!ReadWholeFile(text(0), content)) return call.Fail(errFileNotFound);
      result.SetText(content);
      return 0;
    }
    case fnFCHAR: {
      if (n != 1) return call.Fail(errParameterCount);
      const char byte = static_cast<char>(static_cast<unsigned>(result.ToInt()) & 0xFF);
      result.SetText(clsString(byte));
      return 0;
    }
    case fnFMD5:
      if (n != 1) return call.Fail(errParameterCount);
      result.SetText(text(0).MD5());
      return 0;
    case fnFHEX:
    case fnFBIN:
    case fnF64:
      if (n != 1) return call.Fail(errParameterCount);
      result.SetText(DigitsOf(call.code, result.ToUInt64()));
      return 0;
    case fnFREVERSE: {
      if (n != 2) return call.Fail(errParameterCount);
      clsString reversed = text(0);
      const int block = call.Arg(1).ToInt();
      if (block >= 1) reversed.ReverseBlocks(block);
      result.SetText(reversed);
      return call.Done();
    }
    case fnFINSTR:
      if (n != 2 && n != 3) return call.Fail(errParameterCount);
      result.SetInt(Find(text(0), text(1), n == 3 ? call.Arg(2).ToInt() : 0));
      return call.Done();
    case fnFNE: {
      if (n < 1) return call.Fail(errParameterCount);
      clsString first;
      for (int i = 0; i < n && !first.HasText(); ++i) first = text(i);
      result.SetText(first);
      return call.Done();
    }
    case fnFEQ: {
      if (n < 2) return call.Fail(errParameterCount);
      const clsString key = text(0);
      bool found = false;
      for (int i = 1; i < n && !found; ++i) found = text(i).CompareText(key) == 0;
      result.SetText(found ? "1" : "0");
      return call.Done();
    }
    case fnFFILL:
      if (n != 3) return call.Fail(errParameterCount);
      if (!TextFits(std::llabs(int64_t{call.Arg(1).ToInt()}))) return call.Fail(errGeneric);
      result.SetText(Filled(text(0), call.Arg(1).ToInt(), text(2)));
      return call.Done();
    default:
      return kNotMine;
  }
}

}  // namespace kelvora
