// Souls: the 21 evaluation weights that give an engine its character, the
// built-in souls and their text form "name=v0 v1 ... v20".
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "chess/position.h"

namespace zrbChess {

constexpr int kSoulSize = 21;
using Soul = std::array<int32_t, kSoulSize>;

// Weights that random and learned souls take lie in 0..kSoulWeightRange, a
// pawn's worth.
constexpr int32_t kSoulWeightRange = kPawnValue;

constexpr int kBuiltInSoulCount = 6;
// Texts of the built-in souls, in their fixed order.
extern const char* const BuiltInSouls[kBuiltInSoulCount];
// "Simple5", the soul every engine starts with.
constexpr int kStartSoulIndex = 2;

// Reads a soul text into soul and returns its name (the text before the first
// "="). Each white-space character separates two values, so two separators in
// a row read as a 0; missing values are 0, out-of-range values are clamped to
// 32 bits. A text without "=" is all name and zeroes every value.
std::string_view ParseSoulText(std::string_view text, Soul& soul);

// Whether text is a whole soul text as a soul file holds it: a name, "=",
// then exactly the 21 values, each an optional "-" and decimal digits,
// separated by single white-space characters; white space may end it.
bool IsWholeSoulText(std::string_view text);

// The 21 values as decimal numbers, each followed by a TAB.
std::string SoulValuesText(const Soul& soul);

// Index of the built-in soul whose name equals name ignoring ASCII case, or -1.
int FindBuiltInSoul(std::string_view name);

}  // namespace zrbChess
