// "\console": an interactive calculator over the data framework. It builds
// an in-memory archive, saves it as test.zrb, defines bitboard constants,
// prints a few demonstration boards and a help text, then evaluates every
// input line with the archive user's parser until "exit", keeping the last
// result in the variables S, H and DP for the next line.
//
// A save that fails is reported and the console runs on.
//
// The road of one console line: GetLine -> clsParser::Evaluate of the
// archive's current user -> result and GetError printed -> S, H, DP set.
#include <cerrno>
#include <cstdint>

#include "app/frontend.h"
#include "archive/archive.h"
#include "base/console.h"
#include "base/startup.h"
#include "base/stdin.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

constexpr const char* kArchiveFile = "test.zrb";

constexpr const char* kConstants =
    "FSET('W',0x8080808080808080,'E',0x0101010101010101,'E1',0x0101010101010100,'N',0xff00000000000000,"
    "'S',0x00000000000000FF,'A1H8',0x0102040810204080,'A1G7',0x0002040810204080,'H1G7',0x0002040810204081,"
    "'H1A8',0x8040201008040201,'H1H8',0x0102040810204081,'A2A8G8',0xFEFCF8F0E0C08000,"
    "'A1A8h8',0xFFFEFCF8F0E0C080,'BIT',0x0000000000080000)";

// The eight rays from BIT, each printed as a board.
constexpr const char* kDemonstrations[] = {
    "F64((((BIT*H1G7)#&W)-0x1)#&(BIT*H1G7)#^BIT)",
    "F64(((BIT*H1A8#&E)-0x1)#&(BIT*H1A8)#^BIT)",
    "F64((BIT*H1A8)#^((BIT*H1A8)/0x40000000000000)*H1A8)",
    "F64((BIT*H1H8)#^((BIT*H1H8)/0x100000000000000*H1H8))",
    "F64(BIT*E1)",
    "F64((((BIT*E)/0x100000000000000)*E)#^(BIT*E))",
    "F64((E-BIT)#&(0x0-E-0x1)#^BIT)",
    "F64(BIT-((W-BIT)#&W#^W)/0x80)",
};

constexpr const char* kHelp[] = {
    "sample of commands",
    "compute             : (1 + 2) * 3 / 4",
    "set variables       : FSET('X',0x00[,'Y',0x01..-])",
    "display hexadecimal : FHEX(255)",
    "display binary      : FBIN(31)",
    "display 64 bit board: F64(0xffff00000000ffff)",
    "(return value string -> S)",
    "(return value 64 bit -> H)",
    "to exit the console : exit",
};

clsString Decimal(uint64_t value) {
  clsString text;
  text.FromInt(value, false);
  return text;
}

// The squares of a board that have another square of it higher up the
// same file.
uint64_t DoubledSquares(uint64_t board) {
  uint64_t above = 0;
  for (int shift = 8; shift < 64; shift += 8) above |= board >> shift;
  return board & above;
}

// S, H and DP in the innermost scope, where FSET writes too.
void KeepResult(kelvora::clsParser& parser, const clsString& result) {
  const uint64_t board = result.ToUInt64();
  kelvora::clsVariabili& scope = parser.InnermostScope();
  scope.Set("S", kelvora::clsStackValue(result));
  scope.Set("H", kelvora::clsStackValue(Decimal(board)));
  scope.Set("DP", kelvora::clsStackValue(Decimal(DoubledSquares(board))));
}

void ShowDemonstrations(kelvora::clsParser& parser) {
  clsString result;
  parser.Compute(kConstants, result, false);
  for (const char* formula : kDemonstrations) {
    result = clsString();
    if (parser.Compute(formula, result, false) != 0) result = clsString();
    zorbbase::Say(result);
  }
  for (const char* line : kHelp) zorbbase::Say(line);
}

// A text up to its first NUL byte: an error text quotes the formula from
// the error on, and a NUL in it would end the status line early.
clsString UpToNul(const clsString& text) { return clsString(text.CharAt(0)); }

// "exit" in any case, and nothing more on the line (a NUL byte included).
bool IsExit(const clsString& line) {
  return line.GetLength() == 4 && zorbbase::CompareNoCase(line.data, "exit") == 0;
}

// The demonstrations, the help, then one line after the other until "exit"
// or the end of the input, which leaves the same way.
void Calculate(kelvora::clsParser& parser) {
  ShowDemonstrations(parser);
  for (;;) {
    // Lines queued are never empty: an empty one means the input is over.
    const clsString line = zorbbase::clsStdInThread::GetLine(true);
    if (!line.HasText() || IsExit(line)) return;
    clsString result = parser.Evaluate(line, false);
    clsString error;
    parser.GetError(error);
    if (!result.HasText()) result = " ";
    zorbbase::Say(result);
    zorbbase::Say(clsString("\t[") + UpToNul(error) + "]");
    KeepResult(parser, result);
  }
}

}  // namespace

void clsTavolen::Console() {
  kelvora::clsArchivio archive;
  archive.CreateSystemTables();
  if (!archive.Save(kArchiveFile, clsString())) zorbbase::Say(zorbbase::SaveErrorText(errno, kArchiveFile));
  if (archive.currentUser) Calculate(*archive.currentUser);
  zorbbase::Say("# back to xboard mode");
}

int clsTavolen::OnConsole(const clsString&) {
  Console();
  return kCommandDone;
}

}  // namespace zrbChess
