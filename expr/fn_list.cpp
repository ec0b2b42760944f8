// List and token functions (FTOKEN, FSORT, FNOREP, FSUM, FMIX, FANY, ...): handlers
// of the function table. A list is a text whose items are separated by one
// character; empty items count, a separator at the very end adds none, and
// reading past the last item yields empty items.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "base/numbertext.h"
#include "expr/functions.h"

namespace kelvora {

using zorbbase::clsString;
using zorbbase::NumberText;

namespace {

// The first character of a separator argument; NUL for the empty text,
// which makes a whole text one item.
char SeparatorOf(const clsString& text) { return text.HasText() ? text.data[0] : 0; }

// True when text is exactly one character other than NUL.
bool IsOneCharacter(const clsString& text) { return text.GetLength() == 1 && text.data[0] != 0; }

// Reads the items of a list from the left.
class clsListReader {
 public:
  clsListReader(const clsString& text, char separator) : text_(text), separator_(separator) {}
  bool Ended() const { return pos_ < 0; }
  // Where the next item starts; -1 once the list has ended.
  int Position() const { return pos_; }
  clsString Next() {
    clsString item;
    text_.NextToken(item, separator_, pos_, false, false);
    return item;
  }

 private:
  const clsString& text_;
  char separator_;
  int pos_ = 0;
};

// Every item of a list, in order; the empty text is one empty item.
std::vector<clsString> Items(const clsString& text, char separator) {
  std::vector<clsString> items;
  for (clsListReader list(text, separator); !list.Ended();) items.push_back(list.Next());
  return items;
}

// The items with joint between them.
clsString Joined(const std::vector<clsString>& items, const clsString& joint) {
  clsString out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.Append(joint);
    out.Append(items[i]);
  }
  return out;
}

// FTOKEN, FTOKENLW, FTOKENRW: the piece at index, or the item at the
// default index when that piece is empty. The empty text for a negative
// index or one past the end of the list.
clsString TokenPiece(int code, const clsString& text, char separator, int index, int defaultIndex) {
  if (index < 0) return clsString();
  clsListReader list(text, separator);
  clsString fallback;
  for (int i = 0; !list.Ended(); ++i) {
    clsString piece = list.Next();
    if (i == defaultIndex) fallback = piece;
    if (i < index) continue;
    if (code == clsParser::fnFTOKENLW) {
      piece = list.Ended() ? text : text.Mid(0, list.Position() - 1);
    } else if (code == clsParser::fnFTOKENRW) {
      piece = list.Ended() ? clsString() : text.Tail(list.Position());
    }
    return defaultIndex != index && !piece.HasText() ? fallback : piece;
  }
  return clsString();
}

// FSORT: the items in ascending case-insensitive order; items that compare
// equal keep their order.
clsString Sorted(const clsString& text, char separator) {
  if (!text.HasText()) return clsString();
  std::vector<clsString> items = Items(text, separator);
  std::stable_sort(items.begin(), items.end(),
                   [](const clsString& a, const clsString& b) { return a.CompareText(b) < 0; });
  return Joined(items, clsString(separator));
}

struct clsKeyLess {
  bool operator()(const clsString& a, const clsString& b) const { return a.CompareText(b) < 0; }
};

// FNOREP: the first of every key stays; a repeat leaves an empty entry at
// the end and, with a count separator, adds its leading count to the first
// ("2:x" and "3:x" give "5:x").
clsString WithoutRepeats(const clsString& text, char separator, char countSeparator) {
  if (!text.HasText()) return clsString();
  std::vector<clsString> entries;
  std::map<clsString, size_t, clsKeyLess> firstOfKey;
  for (clsListReader list(text, separator); !list.Ended();) {
    const clsString item = list.Next();
    const clsString key = countSeparator ? item.After(countSeparator) : item;
    const auto [at, fresh] = firstOfKey.emplace(key, entries.size());
    if (fresh) {
      entries.push_back(item);
      continue;
    }
    if (countSeparator) {
      clsString& first = entries[at->second];
      const int64_t sum = static_cast<int64_t>(zorbbase::TextToInt(first.Before(countSeparator).data)) +
                          zorbbase::TextToInt(item.Before(countSeparator).data);
      first = clsString(sum);
      first.Append(&countSeparator, 1);
      first.Append(key);
    }
    firstOfKey.emplace(clsString(), entries.size());
    entries.push_back(clsString());
  }
  return Joined(entries, clsString(separator));
}

// FONLYONE: every run of repeated pieces becomes one piece.
clsString OnlyOne(clsString text, const clsString& piece) {
  if (!piece.HasText()) return text;
  const clsString twice = piece + piece;
  for (int before = -1; before != text.GetLength();) {
    before = text.GetLength();
    text = text.Replace(twice, piece);
  }
  return text;
}

// The value of one FMUL/FSUM item (trailing blanks cut), or none when it
// is empty.
std::optional<double> ItemValue(clsString item) {
  item.TrimRight(' ');
  if (!item.HasText()) return std::nullopt;
  return item.ToDouble(0);
}

double Combine(bool product, double a, double b) { return product ? a * b : a + b; }

// FMUL/FSUM with one list: the product or sum of its items, 0 once an
// empty item is read.
clsString Total(bool product, const clsString& text, char separator) {
  double total = product ? 1 : 0;
  for (clsListReader list(text, separator); !list.Ended();) {
    const std::optional<double> value = ItemValue(list.Next());
    if (!value) {
      total = 0;
      break;
    }
    total = Combine(product, total, *value);
  }
  return NumberText(total);
}

// FMUL/FSUM with a joiner: the texts of the item-by-item products or sums
// of the lists, positions fixed by the first; an empty item anywhere
// empties its position.
std::vector<clsString> ItemByItem(bool product, const std::vector<clsString>& lists, char separator) {
  std::vector<std::optional<double>> positions;
  for (clsListReader list(lists[0], separator); !list.Ended();) positions.push_back(ItemValue(list.Next()));
  for (size_t k = 1; k < lists.size(); ++k) {
    clsListReader list(lists[k], separator);
    for (std::optional<double>& position : positions) {
      const std::optional<double> value = ItemValue(list.Next());
      if (!position) continue;
      position = value ? std::optional<double>(Combine(product, *position, *value)) : std::nullopt;
    }
  }
  std::vector<clsString> texts;
  for (const std::optional<double>& position : positions) {
    texts.push_back(position ? NumberText(*position) : clsString());
  }
  return texts;
}

// The bytes of the items, plus joint between each two.
int64_t JoinedLength(const std::vector<clsString>& items, const clsString& joint) {
  int64_t length = int64_t{joint.GetLength()} * (items.empty() ? 0 : static_cast<int64_t>(items.size()) - 1);
  for (const clsString& item : items) length += item.GetLength();
  return length;
}

// FMIX: the items of both lists paired by position, the shorter list
// padded with empty items, middle inside each pair and joiner between
// pairs; false (the formula's fault set) when the text would pass the
// size limit, counted before it is built: the middle repeats per pair.
bool Mixed(clsParser& parser, const clsString& first, char separator1, const clsString& second, char separator2,
           const clsString& middle, const clsString& joiner, clsString& out) {
  if (!first.HasText() && !second.HasText()) return true;
  std::vector<clsString> a = Items(first, separator1);
  std::vector<clsString> b = Items(second, separator2);
  const size_t pairs = std::max(a.size(), b.size());
  a.resize(pairs);
  b.resize(pairs);
  const int64_t length = JoinedLength(a, joiner) + JoinedLength(b, clsString()) +
                         int64_t{middle.GetLength()} * static_cast<int64_t>(pairs);
  if (!parser.TextFits(length)) return false;
  for (size_t i = 0; i < pairs; ++i) {
    if (i > 0) out.Append(joiner);
    out.Append(a[i]);
    out.Append(middle);
    out.Append(b[i]);
  }
  return true;
}

}  // namespace

// FANY: the template (every "|" a double quote) evaluated once per item
// with "#ANY#" replaced by the item's raw text, each in a nested state;
// the results joined. A failing evaluation fails FANY with its code, an
// exception (-1) as code 1; so does a text that would pass the size limit.
int FnAny(clsCall& call) {
  clsParser& parser = call.parser;
  const clsString separator = call.Arg(1).ToString();
  if (!IsOneCharacter(separator)) return call.Fail(errParameterCount);
  const clsString list = call.Arg(0).ToString();
  const clsString formula = call.Arg(2).ToString().Replace("|", "\"");
  const clsString joiner = call.Arg(3).ToString();
  static const clsString kItem("#ANY#");
  clsTextBuilder out(parser);
  if (list.HasText()) {
    clsString value;
    bool first = true;
    for (clsListReader items(list, separator.data[0]); !items.Ended(); first = false) {
      const clsString item = items.Next();
      if (!parser.ReplacedFits(formula, kItem, item)) return call.Fail(errGeneric);
      const int code = parser.ComputeInState(formula.Replace(kItem, item), value, call.translate, true);
      if (code != 0) return call.Fail(code < 0 ? errGeneric : code);
      if (!out.Append(first ? zorbbase::GlobalEmptyString : joiner, value)) return call.Fail(errGeneric);
    }
  }
  call.Result().SetText(out.Text());
  return call.Done();
}

// FTOKEN, FTOKENLW, FTOKENRW: list, separator, index [, default index].
int FnToken(clsCall& call) {
  const int index = call.Arg(2).ToInt();
  const int defaultIndex = call.n >= 4 ? call.Arg(3).ToInt() : index;
  if (defaultIndex > index) return call.Fail(errTokenIndex);
  call.Result().SetText(TokenPiece(call.code, call.Text(0), SeparatorOf(call.Text(1)), index, defaultIndex));
  return call.Done();
}

// FTOKENL, FTOKENR: the text before or after the first separator.
int FnTokenSide(clsCall& call) {
  const char separator = SeparatorOf(call.Text(1));
  const clsString text = call.Text(0);
  call.Result().SetText(call.code == clsParser::fnFTOKENL ? text.Before(separator) : text.After(separator));
  return call.Done();
}

int FnSort(clsCall& call) {
  call.Result().SetText(Sorted(call.Text(0), SeparatorOf(call.Text(1))));
  return call.Done();
}

int FnNoRepeats(clsCall& call) {
  const clsString separator = call.Text(1);
  if (separator.GetLength() != 1) return call.Fail(errParameter2);
  const bool counted = call.n == 3;
  const clsString countSeparator = counted ? call.Text(2) : clsString();
  if (counted && countSeparator.GetLength() != 1) return call.Fail(errParameter3);
  call.Result().SetText(WithoutRepeats(call.Text(0), separator.data[0], SeparatorOf(countSeparator)));
  return call.Done();
}

int FnOnlyOne(clsCall& call) {
  call.Result().SetText(OnlyOne(call.Text(0), call.Text(1)));
  return call.Done();
}

// FMUL and FSUM: separator [, joiner], lists; one list gives its total,
// several their item-by-item results joined by the joiner.
int FnTotal(clsCall& call) {
  const int n = call.n;
  const char separator = SeparatorOf(call.Text(0));
  std::vector<clsString> lists;
  for (int i = n == 2 ? 1 : 2; i < n; ++i) {
    lists.push_back(call.Text(i));
    if (!lists.back().TrimRight(' ').HasText()) return call.Fail(errEmptyList);
  }
  const bool product = call.code == clsParser::fnFMUL;
  clsStackValue& result = call.Result();
  if (n == 1) {
    result.SetText(clsString());
  } else if (n == 2) {
    result.SetText(Total(product, lists[0], separator));
  } else {
    const std::vector<clsString> texts = ItemByItem(product, lists, separator);
    const clsString joiner = call.Text(1);
    if (!call.parser.TextFits(JoinedLength(texts, joiner))) return call.Fail(errGeneric);
    result.SetText(Joined(texts, joiner));
  }
  return call.Done();
}

int FnMix(clsCall& call) {
  const clsString separator1 = call.Text(1);
  const clsString separator2 = call.Text(3);
  if (!IsOneCharacter(separator1) || !IsOneCharacter(separator2)) return call.Fail(errParameterCount);
  clsString mixed;
  if (!Mixed(call.parser, call.Text(0), separator1.data[0], call.Text(2), separator2.data[0], call.Text(4),
             call.Text(5), mixed)) {
    return call.Fail(errGeneric);
  }
  call.Result().SetText(mixed);
  return call.Done();
}

}  // namespace kelvora
