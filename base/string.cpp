// clsString storage, construction, editing and substrings.
#include "base/string.h"

#include "base/datetime.h"
#include "base/smallpool.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

namespace zorbbase {

// The default constructor is constexpr, so this string has a null buffer, length 0 and capacity 0
// before any dynamic initialisation runs.
constinit const clsString GlobalEmptyString;

namespace {

// The buffer is capacity + 2 bytes and Reserve refuses INT_MAX or more, so INT_MAX - 1 is the
// largest capacity a string can reach.
constexpr int64_t kMaxCapacity = INT_MAX - 1;

// strlen clamped to what a string can hold.
int64_t MeasureText(const char* text) {
  // strnlen stops one byte past kMaxCapacity, so an over-long text measures as kMaxCapacity + 1
  // and CapacityFor then rejects it. A null text measures 0.
  return text ? static_cast<int64_t>(strnlen(text, static_cast<size_t>(kMaxCapacity) + 1)) : 0;
}

// The capacity for n bytes. A text longer than a string can hold is an
// allocation failure (std::bad_alloc), never a text cut or emptied quietly.
int CapacityFor(int64_t n) {
  // Callers pass byte counts that already include room for the terminator where they need it, so
  // the check covers the whole request.
  if (n > kMaxCapacity) throw std::bad_alloc();
  return static_cast<int>(n);
}

// Bytes before the first zero byte, at most limit.
int TextSpan(const char* p, int limit) {
  // A limit of zero or less returns 0 without reading p, so a null buffer with no length is never
  // touched.
  return limit > 0 ? static_cast<int>(strnlen(p, static_cast<size_t>(limit))) : 0;
}

uint64_t Magnitude(int64_t v) {
  // The negation is done in unsigned arithmetic, so INT64_MIN yields 2^63 without signed overflow;
  // -5 yields 5.
  return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

}  // namespace

// --- internal helpers ----------------------------------------------------------

void clsString::Release() {
  // Frees with the same size that Reserve allocated (capacity + 2), then leaves the string with no
  // buffer.
  if (data) SmallDelete(data, static_cast<size_t>(capacity) + 2);
  data = nullptr;
  length = 0;
  capacity = 0;
}

// Keeps the allocation so that a following assignment can reuse it without reallocating.
void clsString::SetEmpty() {
  length = 0;
  if (data) data[0] = 0;
}

// The range covers the whole capacity + 2 bytes, not only the text, so a pointer to the terminator
// or to spare room also counts as ours.
bool clsString::Owns(const char* p) const {
  const auto at = reinterpret_cast<uintptr_t>(p);
  const auto lo = reinterpret_cast<uintptr_t>(data);
  return data && at >= lo && at < lo + static_cast<uintptr_t>(capacity) + 2;
}

// Only ever grows. A smaller or equal request changes nothing and reports whether a buffer exists,
// so with capacity 10, Reserve(8) returns true untouched; 0 or INT_MAX and up free the buffer and
// return false.
bool clsString::Reserve(int newCapacity, bool zeroFill) {
  if (newCapacity <= capacity) return data != nullptr;
  if (newCapacity >= INT_MAX) {
    Release();
    return false;
  }
  char* fresh = static_cast<char*>(SmallNew(static_cast<size_t>(newCapacity) + 2));
  // Copies the text plus its terminator, so length survives the move; a fresh buffer gets just the
  // terminator.
  const size_t kept = data ? static_cast<size_t>(length) + 1 : 1;
  if (data) {
    memcpy(fresh, data, kept);
  } else {
    fresh[0] = 0;
  }
  // Zero-fills everything after the kept bytes, up to the end of the capacity + 2 byte buffer.
  if (zeroFill) memset(fresh + kept, 0, static_cast<size_t>(newCapacity) + 2 - kept);
  if (data) SmallDelete(data, static_cast<size_t>(capacity) + 2);
  data = fresh;
  capacity = newCapacity;
  return true;
}

// Grows to at least half again the current capacity, so repeated appends cost amortised linear
// copying. With capacity 100 and needed 101 the target is 150; with capacity 0 and needed 5 it is
// 5.
bool clsString::Grow(int64_t needed) {
  if (needed <= capacity) return data != nullptr;
  // Called only for its throw when needed exceeds kMaxCapacity; the result is not used.
  CapacityFor(needed);
  const int64_t geometric = static_cast<int64_t>(capacity) + capacity / 2;
  const int64_t target = needed > geometric ? needed : geometric;
  return Reserve(static_cast<int>(target < kMaxCapacity ? target : kMaxCapacity));
}

void clsString::SetBytes(const char* bytes, int64_t n) {
  if (!bytes || n <= 0) {
    SetEmpty();
    return;
  }
  // A source inside our own buffer is copied out first through the (pointer, count) constructor
  // and then assigned.
  if (n > capacity) {
    if (Owns(bytes)) {  // the source would not survive the reallocation
      *this = clsString(bytes, static_cast<int>(n));
      return;
    }
    // Emptied before Reserve so the reallocation copies only the terminator, not the old text
    // being replaced.
    SetEmpty();
    if (!Reserve(CapacityFor(n + 1))) return;
  }
  // memmove, because within capacity the source may overlap our own buffer, as when assigning a
  // suffix of the string to itself.
  memmove(data, bytes, static_cast<size_t>(n));
  length = static_cast<int32_t>(n);
  data[length] = 0;
}

// --- construction ------------------------------------------------------------

clsString::clsString(const char* text) : clsString() { SetBytes(text, MeasureText(text)); }

clsString::clsString(const char* buffer, int count) : clsString() {
  // A negative count means the buffer is zero-terminated text to be measured.
  SetBytes(buffer, count < 0 ? MeasureText(buffer) : count);
}

clsString clsString::FromView(std::string_view bytes) {
  // Clamped before narrowing so a huge view never becomes a negative count, which the constructor
  // would read as "measure the text".
  const size_t count = std::min<size_t>(bytes.size(), static_cast<size_t>(INT32_MAX));
  return clsString(bytes.data(), static_cast<int>(count));
}

clsString::clsString(const char* text, const clsString& tail) : clsString() {
  const int64_t head = MeasureText(text);
  const int64_t total = head + tail.GetLength();
  // Reserves exactly the total; when both parts are empty the string stays without a buffer.
  if (total == 0 || !Reserve(CapacityFor(total))) return;
  if (head) memcpy(data, text, static_cast<size_t>(head));
  if (tail.GetLength()) memcpy(data + head, tail.data, static_cast<size_t>(tail.length));
  length = static_cast<int32_t>(total);
  data[length] = 0;
}

clsString::clsString(int value, int width) : clsString() {
  FromInt(Magnitude(value), value < 0, 10, width);
}

clsString::clsString(int64_t value) : clsString() { FromInt(Magnitude(value), value < 0, 10, 0); }

// A zero char gives an empty string with no buffer.
clsString::clsString(char c) : clsString() {
  if (c) SetBytes(&c, 1);
}

clsString::clsString(char c, int count) : clsString() {
  if (count <= 0 || !Reserve(count)) return;
  memset(data, c, static_cast<size_t>(count));
  length = count;
  data[length] = 0;
}

clsString::clsString(const clsDateTime& when) : clsString(when.ToString()) {}

// The copy gets capacity for its length plus terminator, not the source's capacity; an empty
// source gives no buffer.
clsString::clsString(const clsString& other) : clsString() {
  SetBytes(other.data, other.GetLength());
}

clsString::clsString(clsString&& other) noexcept
    : data(other.data), length(other.length), capacity(other.capacity) {
  other.data = nullptr;
  other.length = 0;
  other.capacity = 0;
}

clsString::~clsString() { Release(); }

// Releasing first means the swap hands other a null buffer, so the moved-from string ends empty.
clsString& clsString::operator=(clsString&& other) noexcept {
  if (this != &other) {
    Release();
    std::swap(data, other.data);
    std::swap(length, other.length);
    std::swap(capacity, other.capacity);
  }
  return *this;
}

// --- assignment ---------------------------------------------------------------

clsString& clsString::AssignText(const char* text) {
  SetBytes(text, MeasureText(text));
  return *this;
}

clsString& clsString::Assign(const clsString& other) {
  if (this != &other) SetBytes(other.data, other.GetLength());
  return *this;
}

clsString& clsString::AssignIfSet(const clsString& other) {
  // Only a source with no buffer leaves this unchanged; an allocated but empty source empties this
  // string.
  return other.data ? Assign(other) : *this;
}

const char* clsString::CharAt(int pos) const {
  static const char kEmpty[1] = {0};
  // pos == length yields the terminator. Out-of-range positions or a missing buffer yield a static
  // empty text instead of null.
  return data && pos >= 0 && pos <= length ? data + pos : kEmpty;
}

// --- editing ------------------------------------------------------------------

clsString& clsString::Append(const char* buffer, int count) {
  // An empty string takes the bytes through AssignClean with no flags.
  if (!HasText()) return AssignClean(count, buffer, 0);
  if (!buffer) return *this;
  const int64_t n = count < 0 ? MeasureText(buffer) : count;
  if (n == 0) return *this;
  const bool own = Owns(buffer);
  // The offset is taken before Grow because Grow may free the old buffer; the source pointer is
  // then rebuilt inside the new one.
  const int64_t offset = own ? buffer - data : 0;
  if (!Grow(length + n)) return *this;
  if (own) buffer = data + offset;
  memmove(data + length, buffer, static_cast<size_t>(n));
  length += static_cast<int32_t>(n);
  data[length] = 0;
  return *this;
}

clsString clsString::Concat(const char* text) const {
  clsString result(*this);
  if (text && *text) result.Append(text, -1);
  return result;
}

clsString ConcatStrings(const clsString* first, const clsString& second) {
  // With no first string the result is a plain copy of second; otherwise the exact total is
  // reserved before both appends.
  if (!first) return clsString(second);
  clsString result;
  const int64_t total = static_cast<int64_t>(first->GetLength()) + second.GetLength();
  if (total == 0 || !result.Reserve(CapacityFor(total)))
    return result;
  result.Append(first->data, first->GetLength());
  result.Append(second.data, second.GetLength());
  return result;
}

clsString clsString::PrefixWithBlank(const clsString& s) {
  return s.HasText() ? clsString(" ", s) : clsString();
}

clsString& clsString::Insert(int pos, const clsString& other) {
  if (pos < 0 || pos > GetLength() || !other.HasText()) return *this;
  // Inserting a string into itself goes through a copy, since the shift below would move the very
  // bytes being inserted.
  if (&other == this) return Insert(pos, clsString(other));
  const int n = other.length;
  if (!Grow(static_cast<int64_t>(GetLength()) + n)) return *this;
  // Shifts the tail together with its terminator: inserting "X" at 1 into "abc" moves "bc\0" up
  // one and gives "aXbc".
  memmove(data + pos + n, data + pos, static_cast<size_t>(length - pos) + 1);
  memcpy(data + pos, other.data, static_cast<size_t>(n));
  length += n;
  return *this;
}

char clsString::InsertChar(int pos, char c) {
  // An empty string, or a position outside 0..length, is left unchanged; c is returned in every
  // case.
  if (!HasText() || pos < 0 || pos > length) return c;
  if (!Grow(static_cast<int64_t>(length) + 1)) return c;
  memmove(data + pos + 1, data + pos, static_cast<size_t>(length - pos) + 1);
  data[pos] = c;
  ++length;
  return c;
}

clsString& clsString::Delete(int pos, int count) {
  if (pos < 0 || count <= 0 || pos >= GetLength()) return *this;
  // A count reaching the end just cuts at pos: "abcdef" with Delete(2, 10) gives "ab", while
  // Delete(1, 2) moves "def" down to give "adef".
  if (static_cast<int64_t>(pos) + count >= length) {
    length = pos;
  } else {
    memmove(data + pos, data + pos + count, static_cast<size_t>(length - pos - count));
    length -= count;
  }
  data[length] = 0;
  return *this;
}

clsString& clsString::DeleteLeft(int count) {
  // A negative count frees the buffer, and a count at or past the length empties the string but
  // keeps the buffer.
  if (count < 0) {
    Release();
  } else if (count > 0 && HasText()) {
    if (count >= length) {
      SetEmpty();
    } else {
      Delete(0, count);
    }
  }
  return *this;
}

clsString& clsString::RemoveChar(char c) {
  int kept = 0;
  // Compacts in place: "a-b-c" with '-' removed gives "abc".
  for (int i = 0; i < GetLength(); ++i) {
    if (data[i] != c) data[kept++] = data[i];
  }
  if (data) {
    length = kept;
    data[length] = 0;
  }
  return *this;
}

clsString& clsString::Trim(char c, bool bothEnds, bool rightOnly) {
  if (!data) return *this;
  // rightOnly trims only the end. With neither flag set, end stays at length, so only the left is
  // trimmed. The defaults turn "  ab " into "ab".
  int end = length;
  if (bothEnds || rightOnly) {
    while (end > 0 && data[end - 1] == c) --end;
  }
  int start = 0;
  if (!rightOnly) {
    while (start < end && data[start] == c) ++start;
  }
  if (start > 0) memmove(data, data + start, static_cast<size_t>(end - start));
  length = end - start;
  data[length] = 0;
  return *this;
}

clsString& clsString::TrimRight(char c) { return Trim(c, false, true); }

clsString& clsString::PadRight(char c, int width) {
  const int have = GetLength();
  // Pads with c up to width, or cuts to width when longer; a negative width cuts to empty.
  if (have < width) {
    if (!Grow(width)) return *this;
    memset(data + have, c, static_cast<size_t>(width - have));
    length = width;
    data[length] = 0;
  } else if (have > width) {
    length = width > 0 ? width : 0;
    data[length] = 0;
  }
  return *this;
}

clsString& clsString::PadLeft(char c, int width) {
  const int have = GetLength();
  // memmove shifts the text and its terminator right by fill: "7" padded to 3 with '0' gives
  // "007".
  if (have < width) {
    if (!Grow(width)) return *this;
    const int fill = width - have;
    memmove(data + fill, data, static_cast<size_t>(have) + 1);
    memset(data, c, static_cast<size_t>(fill));
    length = width;
  } else if (have > width) {
    // A longer text loses bytes from the left, keeping the last width bytes, so "12345" padded to
    // 3 gives "345".
    DeleteLeft(width > 0 ? have - width : have);
  }
  return *this;
}

int clsString::CutAtLast(char c, bool release) {
  // Scanning from the end, the first c or zero byte met becomes the new end, so "a/b/c" with '/'
  // becomes "a/b" and returns 3. With neither found, the length is returned, and it is 0 after an
  // optional release.
  for (int i = GetLength() - 1; i >= 0; --i) {
    if (data[i] == c || data[i] == 0) {
      length = i;
      data[length] = 0;
      return length;
    }
  }
  if (release) Release();
  return GetLength();
}

clsString clsString::Replace(const clsString& find, const clsString& with) const {
  clsString result;
  const int64_t len = GetLength();
  // When the replacement is longer, the estimate is 130% of the length plus 130 bytes; otherwise
  // it is the length plus the terminator. The appends still grow as needed.
  const int64_t estimate = with.GetLength() > find.GetLength() ? (len / 100) * 130 + 130 : len + 1;
  result.Reserve(estimate > kMaxCapacity ? static_cast<int>(kMaxCapacity) : static_cast<int>(estimate));
  if (!find.HasText() || len == 0) {
    // An empty find or source copies the text up to its first zero byte.
    result.Append(data, TextSpan(data, length));
    return result;
  }
  const int flen = find.length;
  int last = 0;
  // Matches ignore ASCII case and never overlap: each match resumes after itself, so "aXbx" with
  // "x" replaced by "-" gives "a-b-". When find is longer than the text the loop does not run.
  for (int i = 0; i <= length - flen;) {
    if (CompareNoCase(data + i, find.data, flen) == 0) {
      result.Append(data + last, i - last);
      result.Append(with);
      i += flen;
      last = i;
    } else {
      ++i;
    }
  }
  result.Append(data + last, length - last);
  return result;
}

clsString& clsString::ReplaceAll(const clsString& find, const clsString& with) {
  *this = Replace(find, with);
  return *this;
}

bool clsString::PutBytes(const void* bytes, int count, int& pos) {
  // Writes count bytes at pos, then advances pos past them. Room for two more bytes is kept beyond
  // the end.
  if (count <= 0 || pos < 0 || !bytes) return false;
  const int64_t end = static_cast<int64_t>(pos) + count;
  if (end + 2 > kMaxCapacity) return false;
  const char* src = static_cast<const char*>(bytes);
  const bool own = Owns(src);
  const int64_t offset = own ? src - data : 0;
  const int had = GetLength();
  if (!Grow(end + 2)) return false;
  if (own) src = data + offset;
  // A gap between the old length and pos is zero-filled: with "ab" and pos 4, writing "xyz" gives
  // length 7 with two zeros at 2..3, and pos becomes 7.
  if (pos > had) memset(data + had, 0, static_cast<size_t>(pos - had));
  memmove(data + pos, src, static_cast<size_t>(count));
  if (end > had) {
    length = static_cast<int32_t>(end);
    data[length] = 0;
  } else {
    // A write that ends inside the text overwrites bytes but keeps the length.
    length = had;
  }
  pos = static_cast<int>(end);
  return true;
}

// Swaps whole n-byte units from both ends inwards; units never overlap, so
// the result is always a permutation of the bytes.
clsString& clsString::ReverseBlocks(int unit) {
  // At least two whole units are needed. For "abcdefg" with unit 2, "ab" and "fg" swap, then 2 + 2
  // > 3 stops the loop, giving "fgcdeab". The 64-byte chunks let any unit size be swapped.
  if (unit < 1 || GetLength() / 2 < unit) return *this;
  char saved[64];
  for (int front = 0, back = length - unit; front + unit <= back; front += unit, back -= unit) {
    for (int done = 0; done < unit; done += static_cast<int>(sizeof saved)) {
      const size_t n = static_cast<size_t>(unit - done) < sizeof saved ? static_cast<size_t>(unit - done) : sizeof saved;
      memcpy(saved, data + back + done, n);
      memcpy(data + back + done, data + front + done, n);
      memcpy(data + front + done, saved, n);
    }
  }
  return *this;
}

// --- substrings ------------------------------------------------------------------

clsString clsString::Before(char c) const {
  // Only bytes before the first zero byte are searched. Without c the whole span comes back, so
  // "key=val" gives "key" and "key" gives "key".
  const int span = TextSpan(data, GetLength());
  const void* hit = span ? memchr(data, c, static_cast<size_t>(span)) : nullptr;
  return clsString(data, hit ? static_cast<int>(static_cast<const char*>(hit) - data) : span);
}

clsString clsString::After(char c) const {
  const int span = TextSpan(data, GetLength());
  const void* hit = span ? memchr(data, c, static_cast<size_t>(span)) : nullptr;
  // Without c the result is empty; the text after c also stops at a zero byte.
  if (!hit) return clsString();
  return From(static_cast<int>(static_cast<const char*>(hit) - data) + 1);
}

clsString clsString::Mid(int start, int count) const {
  if (start < 0 || start >= GetLength()) return clsString();
  const int rest = length - start;
  // A negative or oversized count takes the rest. Unlike From, zero bytes inside the range are
  // kept.
  return clsString(data + start, count < 0 || count > rest ? rest : count);
}

clsString clsString::Tail(int start) const { return Mid(start, -1); }

clsString clsString::From(int start) const {
  if (start < 0 || start >= GetLength()) return clsString();
  // Stops at the first zero byte after start.
  return clsString(data + start, TextSpan(data + start, length - start));
}

}  // namespace zorbbase
