// Soul texts: parsing, writing and the built-in table.
#include "chess/souls.h"

#include "base/random.h"
#include "chess/engine.h"

#include <algorithm>
#include <limits>

namespace zrbChess {

// Each entry is a name, then '=', then whitespace-separated weights as ParseSoulText reads them.
// FindBuiltInSoul compares only the part before '='.
const char* const BuiltInSouls[kBuiltInSoulCount] = {
    "TavolenOld=70 20 10 60 20 14 50 20 50 40 10 60 0 30 90 30 10 0 10 5 10",
    "Simple2=7 2 1 6 2 1 5 2 5 4 1 6 0 3 9 3 1 0 10 5 10",
    "Simple5=7 20 2 20 4 1 5 2 5 8 1 8 10 10 20 5 1 5 10 5 10",
    "BattleField=8 1 10 103 14 33 58 29 84 53 67 58 13 14 37 6 12 87 59 5 10",
    "Mass161=38 10 1 18 14 1 103 75 84 54 4 97 10 10 60 3 1 12 40 5 10",
    "Manticore617=33 24 2 36 57 33 45 35 56 21 44 42 27 91 34 91 4 59 44 5 10",
};

namespace {

// Lowercases ASCII letters only, for case-insensitive name matching.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Optional sign and leading decimal digits, clamped to the 32-bit range;
// anything else reads 0.
int32_t ReadClampedInt(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  // Accumulation stops at 2^31, so the value cannot overflow and -2147483648 reads exactly;
  // 99999999999 reads 2147483647.
  const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min(limit, value * 10 + (text[i] - '0'));
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The text before the first '=', or all of it when there is none.
std::string_view NameOf(std::string_view soulText) {
  return soulText.substr(0, soulText.find('='));
}

}  // namespace

// The soul is zeroed first, so missing weights read 0. Each field runs to the next whitespace
// character and one separator is skipped, so a double space gives an empty field that reads 0 and
// shifts the later values. Fields past kSoulSize are ignored. Returns the name, or the whole text
// when it has no '='.
std::string_view ParseSoulText(std::string_view text, Soul& soul) {
  soul.fill(0);
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return text;
  size_t pos = eq + 1;
  for (int i = 0; i < kSoulSize && pos < text.size(); ++i) {
    size_t end = pos;
    while (end < text.size() && !zorbbase::IsWhiteSpace(text[end])) ++end;
    soul[i] = ReadClampedInt(text.substr(pos, end - pos));
    pos = end + 1;  // past the separator (or past the end)
  }
  return text.substr(0, eq);
}

// True only for exactly kSoulSize integers after '=', once trailing whitespace is cut. Each is an
// optional '-' then digits, with single whitespace characters between them. A '+' or a double
// space fails here, though ParseSoulText accepts both.
bool IsWholeSoulText(std::string_view text) {
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  size_t end = text.size();
  while (end > eq + 1 && zorbbase::IsWhiteSpace(text[end - 1])) --end;
  int values = 0;
  for (size_t pos = eq + 1; pos < end; ++values) {
    size_t i = pos + (text[pos] == '-' ? 1 : 0);
    const size_t digits = i;
    while (i < end && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digits || (i < end && !zorbbase::IsWhiteSpace(text[i]))) return false;
    pos = i + 1;
  }
  return values == kSoulSize;
}

// Writes the weights only, each followed by a tab, the last one included.
std::string SoulValuesText(const Soul& soul) {
  std::string out;
  for (int32_t v : soul) {
    out += std::to_string(v);
    out += '\t';
  }
  return out;
}

// Matches whole names regardless of case; returns the table index or -1.
int FindBuiltInSoul(std::string_view name) {
  for (int i = 0; i < kBuiltInSoulCount; ++i) {
    std::string_view builtIn = NameOf(BuiltInSouls[i]);
    if (builtIn.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k) same = FoldCase(builtIn[k]) == FoldCase(name[k]);
    if (same) return i;
  }
  return -1;
}

// The given name wins, then the engine option soul, then the -soul option.
zorbbase::clsString clsEngine::ChosenSoulName(const zorbbase::clsString& name) const {
  zorbbase::clsString chosen = name;
  if (!chosen.HasText()) chosen = EngineOptionValue("soul");
  if (!chosen.HasText()) chosen = OptionValue("-soul");
  return chosen;
}

bool clsEngine::SetSoul(const zorbbase::clsString& name) {
  const zorbbase::clsString chosen = ChosenSoulName(name);
  // With no name anywhere, kStartSoulIndex is used. An unknown name returns false and leaves the
  // soul and its name unchanged.
  const int index = chosen.HasText() ? FindBuiltInSoul(chosen.View()) : kStartSoulIndex;
  if (index < 0) return false;
  ParseSoul(zorbbase::clsString(BuiltInSouls[index]));
  return true;
}

void clsEngine::ParseSoul(const zorbbase::clsString& text) {
  soulName = zorbbase::clsString::FromView(ParseSoulText(text.View(), soul));
}

zorbbase::clsString clsEngine::SoulToText() const {
  return zorbbase::clsString::FromView(SoulValuesText(soul));
}

// soulName is left as it was.
void clsEngine::RandomSoul() {
  for (int32_t& v : soul) v = zorbbase::RandomInt(kSoulWeightRange);
}

// One cut point, RandomInt(19) + 1, splits the weights. When coin is below 50, the weights from
// cut onward are taken from other; otherwise those before cut are. Each taken weight becomes
// random instead when RandomInt(100) exceeds 96, and the untaken side keeps this engine's values.
void clsEngine::CrossSoul(const clsEngine& other) {
  const int coin = zorbbase::RandomInt(100);
  const int cut = zorbbase::RandomInt(19) + 1;
  const int first = coin < 50 ? cut : 0;
  const int last = coin < 50 ? kSoulSize : cut;
  for (int i = first; i < last; ++i)
    soul[i] = zorbbase::RandomInt(100) > 96 ? zorbbase::RandomInt(kSoulWeightRange) : other.soul[i];
}

}  // namespace zrbChess
