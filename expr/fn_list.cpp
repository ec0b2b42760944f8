// List and token functions (FTOKEN, FSORT, FNOREP, FSUM, FMIX, FANY, ...): cases of
// clsParser::Execute. A list is a text whose items are separated by one
// character; empty items count, a separator at the very end adds none, and
// reading past the last item yields empty items.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "expr/numbertext.h"
#include "expr/parser.h"

namespace kelvora {

using zorbbase::clsString;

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

// The items with the separator character between them.
clsString Joined(const std::vector<clsString>& items, char separator) {
  const clsString joint(separator);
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
  std::vector<clsString> items;
  for (clsListReader list(text, separator); !list.Ended();) items.push_back(list.Next());
  std::stable_sort(items.begin(), items.end(),
                   [](const clsString& a, const clsString& b) { return a.CompareText(b) < 0; });
  return Joined(items, separator);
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
  return Joined(entries, separator);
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

// FMUL/FSUM with a joiner: item-by-item products or sums of the lists,
// positions fixed by the first; an empty item anywhere empties its
// position.
clsString ItemByItem(bool product, const std::vector<clsString>& lists, char separator,
                     const clsString& joiner) {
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
  clsString out;
  for (size_t i = 0; i < positions.size(); ++i) {
    if (i > 0) out.Append(joiner);
    if (positions[i]) out.Append(NumberText(*positions[i]));
  }
  return out;
}

// FMIX: the items of both lists paired by position.
clsString Mixed(const clsString& first, char separator1, const clsString& second, char separator2,
                const clsString& middle, const clsString& joiner) {
  if (!first.HasText() && !second.HasText()) return clsString();
  clsListReader a(first, separator1);
  clsListReader b(second, separator2);
  clsString out;
  for (bool firstPair = true; firstPair || !a.Ended() || !b.Ended(); firstPair = false) {
    if (!firstPair) out.Append(joiner);
    out.Append(a.Next());
    out.Append(middle);
    out.Append(b.Next());
  }
  return out;
}

// FANY: the template (every "|" a double quote) evaluated once per item
// with "#ANY#" replaced by the item's raw text, each in a nested state;
// the results joined. A failing evaluation fails FANY with its code, an
// exception (-1) as code 1.
int Any(clsCall& call) {
  if (call.n != 4) return call.Fail(errParameterCount);
  const clsString separator = call.Arg(1).ToString();
  if (!IsOneCharacter(separator)) return call.Fail(errParameterCount);
  const clsString list = call.Arg(0).ToString();
  const clsString formula = call.Arg(2).ToString().Replace("|", "\"");
  const clsString joiner = call.Arg(3).ToString();
  clsString out;
  if (list.HasText()) {
    clsString value;
    bool first = true;
    for (clsListReader items(list, separator.data[0]); !items.Ended(); first = false) {
      const int code =
          call.parser.ComputeInState(formula.Replace("#ANY#", items.Next()), value, call.translate, true);
      if (code != 0) return call.Fail(code < 0 ? errGeneric : code);
      if (!first) out.Append(joiner);
      out.Append(value);
    }
  }
  call.Result().SetText(out);
  return call.Done();
}

}  // namespace

int clsParser::ExecuteList(clsCall& call) {
  clsStackValue& result = call.Result();
  const int n = call.n;
  auto text = [&call](int i) { return call.Arg(i).ToString(); };
  switch (call.code) {
    case fnFTOKEN:
    case fnFTOKENLW:
    case fnFTOKENRW: {
      if (n < 3) return call.Fail(errParameterCount);
      const int index = call.Arg(2).ToInt();
      const int defaultIndex = n >= 4 ? call.Arg(3).ToInt() : index;
      if (defaultIndex > index) return call.Fail(errTokenIndex);
      result.SetText(TokenPiece(call.code, text(0), SeparatorOf(text(1)), index, defaultIndex));
      return call.Done();
    }
    case fnFTOKENL:
    case fnFTOKENR: {
      if (n != 2) return call.Fail(errParameterCount);
      const char separator = SeparatorOf(text(1));
      result.SetText(call.code == fnFTOKENL ? text(0).Before(separator) : text(0).After(separator));
      return call.Done();
    }
    case fnFSORT:
      if (n != 2) return call.Fail(errParameterCount);
      result.SetText(Sorted(text(0), SeparatorOf(text(1))));
      return call.Done();
    case fnFNOREP: {
      if (n != 2 && n != 3) return call.Fail(errParameterCount);
      const clsString separator = text(1);
      if (separator.GetLength() != 1) return call.Fail(errParameter2);
      const clsString countSeparator = n == 3 ? text(2) : clsString();
      if (n == 3 && countSeparator.GetLength() != 1) return call.Fail(errParameter3);
      result.SetText(WithoutRepeats(text(0), separator.data[0], SeparatorOf(countSeparator)));
      return call.Done();
    }
    case fnFONLYONE:
      if (n != 2) return call.Fail(errParameterCount);
      result.SetText(OnlyOne(text(0), text(1)));
      return call.Done();
    case fnFMUL:
    case fnFSUM: {
      if (n < 1) return call.Fail(errParameterCount);
      const char separator = SeparatorOf(text(0));
      std::vector<clsString> lists;
      for (int i = n == 2 ? 1 : 2; i < n; ++i) {
        lists.push_back(text(i));
        if (!lists.back().TrimRight(' ').HasText()) return call.Fail(errEmptyList);
      }
      const bool product = call.code == fnFMUL;
      if (n == 1) {
        result.SetText(clsString());
      } else if (n == 2) {
        result.SetText(Total(product, lists[0], separator));
      } else {
        result.SetText(ItemByItem(product, lists, separator, text(1)));
      }
      return call.Done();
    }
    case fnFMIX: {
      if (n != 6) return call.Fail(errParameterCount);
      const clsString separator1 = text(1);
      const clsString separator2 = text(3);
      if (!IsOneCharacter(separator1) || !IsOneCharacter(separator2)) return call.Fail(errParameterCount);
      result.SetText(Mixed(text(0), separator1.data[0], text(2), separator2.data[0], text(4), text(5)));
      return call.Done();
    }
    case fnFANY:
      return Any(call);
    default:
      return kNotMine;
  }
}

}  // namespace kelvora
