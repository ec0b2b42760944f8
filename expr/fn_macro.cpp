// Macro, execute, script and choice functions (FMACRO, FEXECUTE, FSCRIPT,
// FSELECT, FVALIDATE, ...): handlers of the function table. The nested
// formulas run in a freshly pushed evaluation state with the caller's
// variable scopes; nothing here leaves the process: macros are formula
// texts, FEXECUTE evaluates formula lines and FSCRIPT runs a script over
// the archive.
#include "base/variant.h"
#include "expr/functions.h"

namespace kelvora {

using zorbbase::clsString;

namespace {

// The macro text with each further argument put in for its placeholder
// #1#, #2#, ... in turn; false (the formula's fault set) when a text would
// pass the size limit.
bool FilledMacro(clsCall& call, clsString& text) {
  for (int i = 1; i < call.n; ++i) {
    const clsString placeholder = clsString("#", clsString(i)) + clsString("#");
    const clsString argument = call.Arg(i).ToString();
    if (!call.parser.ReplacedFits(text, placeholder, argument)) return false;
    text = text.Replace(placeholder, argument);
  }
  return true;
}

// The lines of a script: CR, LF and CR LF each end one line.
zorbbase::clsCStrings ScriptLines(const clsString& script) {
  zorbbase::clsCStrings lines;
  const char* text = script.CharAt(0);
  const int length = script.GetLength();
  int start = 0;
  for (int i = 0; i <= length; ++i) {
    if (i < length && text[i] != '\r' && text[i] != '\n') continue;
    if (lines.Add(clsString(text + start, i - start)) < 0) throw "memory error";
    if (i + 1 < length && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

// FEXECUTE's patch: the rows of statement, by their Tipo, replace (0),
// restore (1) or extend (2) the block. False when the statement fails or
// an extension would take the block past the size limit (the formula's
// fault set).
bool Patch(clsParser& parser, const clsString& statement, clsString& block) {
  clsArchiveLink& archive = *parser.Archive();
  const clsQueryHandle handle(archive, archive.Query(statement, zorbbase::GlobalEmptyString, false));
  if (!handle.Valid()) return false;
  static const clsString kMark("\xA6");
  clsString working = block;
  for (; !archive.IsEof(handle.get()); archive.MoveNext(handle.get())) {
    const int kind = archive.GetIntByName(handle.get(), "Tipo");
    if (kind == 0) {
      working = archive.GetValueByName(handle.get(), "Testo");
    } else if (kind == 1) {
      working = block;
    } else if (kind == 2) {
      const clsString text = archive.GetValueByName(handle.get(), "Testo");
      if (!parser.TextFits(int64_t{working.GetLength()} + kMark.GetLength() + text.GetLength())) return false;
      working.Append(kMark);
      working.Append(text);
    }
  }
  block = working;
  return true;
}

// A macro function or FEXECUTE refused a further nested state: code 18,
// sticky until the outermost evaluation ends.
int MacroRefused(clsCall& call) {
  call.parser.SetNestingFault(errMacro);
  return call.Fail(errMacro);
}

// FEXECUTE's block: each line between line feeds evaluated in the current
// state; the results of the lines that succeed joined by line feeds. The
// code of the last line; a result that would take the block past the size
// limit ends the block with the formula's fault set.
int ExecuteLines(clsParser& parser, const clsString& lines, bool translate, clsTextBuilder& block) {
  static const clsString kLineFeed("\n");
  bool first = true;
  int last = 0;
  for (int pos = 0; pos >= 0 && !parser.NestingFault();) {
    clsString value;
    last = parser.ComputeInState(lines.NextToken('\n', pos), value, translate, false);
    if (last != 0) continue;
    if (!block.Append(first ? zorbbase::GlobalEmptyString : kLineFeed, value)) return errGeneric;
    first = false;
  }
  return last;
}

}  // namespace

// FMACRO runs the filled macro in a nested state; FMACROGET gives its text.
int FnMacro(clsCall& call) {
  clsParser& parser = call.parser;
  const clsString macro = parser.macros.GetValue(call.Text(0));
  if (!macro.HasText()) return call.Done();  // argument 1 stays
  clsString filled = macro;
  if (!FilledMacro(call, filled)) return call.Fail(errGeneric);
  if (call.code == clsParser::fnFMACROGET) {
    call.Result().SetText(filled);
    return call.Done();
  }
  clsString value;
  int code = 0;
  {
    const clsPushedState nested(parser);
    if (!nested.Pushed()) return MacroRefused(call);
    code = parser.ComputeInState(filled, value, call.translate, false);
  }
  call.Result().SetText(code == 0 ? value : clsString());
  return call.Done();
}

int FnMacroAdd(clsCall& call) {
  const clsString name = call.Text(0);
  if (name.HasText()) {
    const clsString stored = call.Text(1).Replace("^^", "\"").Replace("\xC2\xB0", "'");
    call.parser.macros.Put(name, stored, true);
  }
  return call.Done();
}

int FnMacroDelete(clsCall& call) {
  const clsString name = call.Text(0);
  if (name.HasText()) call.parser.macros.Remove(zorbbase::clsVariantString(name));
  return call.Done();
}

int FnMacroClear(clsCall& call) {
  call.parser.macros.Clear();
  return call.Done();
}

// FEXECUTE: lines [, "PATCH", statement].
int FnExecute(clsCall& call) {
  clsParser& parser = call.parser;
  const clsString lines = call.Text(0);
  if (!lines.HasText()) return call.Done();
  clsTextBuilder lineResults(parser);
  int last = 0;
  {
    const clsPushedState nested(parser);
    if (!nested.Pushed()) return MacroRefused(call);
    last = ExecuteLines(parser, lines, call.translate, lineResults);
  }
  clsString block = lineResults.Text();
  if (call.n == 3 && call.Text(1).Compare("PATCH", zorbbase::cmpEqual) &&
      Patch(parser, call.Text(2), block)) {
    last = 0;
  }
  if (last != 0) return call.Fail(errMacro);
  call.Result().SetText(block);
  return call.Done();
}

// FSCRIPT: the code of the script run; any other count than one runs nothing.
int FnScript(clsCall& call) {
  if (call.n == 0) return 0;
  int code = 0;
  if (call.n == 1) {
    zorbbase::clsStrings output;
    code = call.parser.RunScript(ScriptLines(call.Text(0)), output);
  }
  call.Result().SetInt(code);
  return call.Done();
}

// FSELECT: key, then key, value pairs; the value of the first matching key.
int FnSelect(clsCall& call) {
  const clsString key = call.Text(0);
  clsString chosen;
  for (int i = 1; i < call.n; i += 2) {
    if (call.Text(i).CompareText(key) != 0) continue;
    // A key in the last place has no value after it: the empty text.
    if (i + 1 < call.n) chosen = call.Text(i + 1);
    break;
  }
  call.Result().SetText(chosen);
  return call.Done();
}

// FVALIDATE: condition, value pairs; the value of the first condition that
// holds with $ set to it, evaluated in a nested state.
int FnValidate(clsCall& call) {
  const int n = call.n;
  if (n % 2 != 0) return call.Fail(errParameterCount);
  clsParser& parser = call.parser;
  clsString found;
  {
    const clsPushedState nested(parser);
    if (!nested.Pushed()) return call.Fail(errGeneric);
    for (int i = 0; i < n && !parser.NestingFault(); i += 2) {
      const clsString value = call.Text(i + 1);
      parser.InnermostScope().Set("$", clsStackValue(value));
      clsString holds;
      if (parser.ComputeInState(call.Text(i), holds, false, false) == 0 && holds.ToDouble() != 0) {
        found = value;
        break;
      }
    }
  }
  call.Result().SetText(found);
  return call.Done();
}

// FRADD, FRADDM, FRADDM2, FRMAX, FRMIN, FRMED, FRNOZERO, FRZERO: the first
// argument stays as the result.
int FnReserved(clsCall& call) { return call.Done(); }

}  // namespace kelvora
