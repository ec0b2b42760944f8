// Macro, execute, script and choice functions (FMACRO, FEXECUTE, FSCRIPT,
// FSELECT, FVALIDATE, ...): cases of clsParser::Execute. The nested
// formulas run in a freshly pushed evaluation state with the caller's
// variable scopes; nothing here leaves the process: macros are formula
// texts, FEXECUTE evaluates formula lines and FSCRIPT runs a script over
// the archive.
#include "base/variant.h"
#include "expr/parser.h"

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
// restore (1) or extend (2) the block. False when the statement fails.
bool Patch(clsArchiveLink& archive, const clsString& statement, clsString& block) {
  const clsQueryHandle handle(archive, archive.Query(statement, zorbbase::GlobalEmptyString, false));
  if (!handle.Valid()) return false;
  clsString working = block;
  for (; !archive.IsEof(handle.get()); archive.MoveNext(handle.get())) {
    const int kind = archive.GetIntByName(handle.get(), "Tipo");
    if (kind == 0) {
      working = archive.GetValueByName(handle.get(), "Testo");
    } else if (kind == 1) {
      working = block;
    } else if (kind == 2) {
      working.Append("\xA6", 1);
      working.Append(archive.GetValueByName(handle.get(), "Testo"));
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

}  // namespace

// FEXECUTE's block: each line between line feeds evaluated in the current
// state; the results of the lines that succeed joined by line feeds. The
// code of the last line.
int clsParser::ExecuteLines(const clsString& lines, bool translate, clsString& block) {
  bool first = true;
  int last = 0;
  for (int pos = 0; pos >= 0 && !nestingFault_;) {
    clsString value;
    last = ComputeInState(lines.NextToken('\n', pos), value, translate, false);
    if (last != 0) continue;
    if (!first) block.Append("\n", 1);
    block.Append(value);
    first = false;
  }
  return last;
}

int clsParser::ExecuteMacro(clsCall& call) {
  clsStackValue& result = call.Result();
  const int n = call.n;
  auto text = [&call](int i) { return call.Arg(i).ToString(); };
  switch (call.code) {
    case fnFMACRO:
    case fnFMACROGET: {
      if (n < 1) return call.Fail(errMacro);
      const clsString macro = macros.GetValue(text(0));
      if (!macro.HasText()) return call.Done();  // argument 1 stays
      clsString filled = macro;
      if (!FilledMacro(call, filled)) return call.Fail(errGeneric);
      if (call.code == fnFMACROGET) {
        result.SetText(filled);
        return call.Done();
      }
      clsString value;
      int code = 0;
      {
        const clsPushedState nested(*this);
        if (!nested.Pushed()) return MacroRefused(call);
        code = ComputeInState(filled, value, call.translate, false);
      }
      result.SetText(code == 0 ? value : clsString());
      return call.Done();
    }
    case fnFMACROADD: {
      if (n != 2) return call.Fail(errMacro);
      const clsString name = text(0);
      if (name.HasText()) {
        const clsString stored = text(1).Replace("^^", "\"").Replace("\xC2\xB0", "'");
        macros.Put(name, stored, true);
      }
      return call.Done();
    }
    case fnFMACRODEL: {
      if (n != 1) return call.Fail(errMacro);
      const clsString name = text(0);
      if (name.HasText()) macros.Remove(zorbbase::clsVariantString(name));
      return call.Done();
    }
    case fnFMACROCLEAR:
      if (n != 0) return call.Fail(errMacro);
      macros.Clear();
      return call.Done();
    case fnFEXECUTE: {
      if (n < 1) return call.Fail(errMacro);
      const clsString lines = text(0);
      if (!lines.HasText()) return call.Done();
      clsString block;
      int last = 0;
      {
        const clsPushedState nested(*this);
        if (!nested.Pushed()) return MacroRefused(call);
        last = ExecuteLines(lines, call.translate, block);
      }
      if (n == 3 && text(1).Compare("PATCH", zorbbase::cmpEqual) && Patch(*archive_, text(2), block)) {
        last = 0;
      }
      if (last != 0) return call.Fail(errMacro);
      result.SetText(block);
      return call.Done();
    }
    case fnFSCRIPT: {
      if (n == 0) return 0;
      int code = 0;
      if (n == 1) {
        zorbbase::clsStrings output;
        code = RunScript(ScriptLines(text(0)), output);
      }
      result.SetInt(code);
      return call.Done();
    }
    case fnFSELECT: {
      if (n < 4) return call.Fail(errParameterCount);
      const clsString key = text(0);
      clsString chosen;
      for (int i = 1; i < n; i += 2) {
        if (text(i).CompareText(key) != 0) continue;
        // A key in the last place has no value after it: the empty text.
        if (i + 1 < n) chosen = text(i + 1);
        break;
      }
      result.SetText(chosen);
      return call.Done();
    }
    case fnFVALIDATE: {
      if (n < 2 || n % 2 != 0) return call.Fail(errParameterCount);
      clsString found;
      {
        const clsPushedState nested(*this);
        if (!nested.Pushed()) return call.Fail(errGeneric);
        for (int i = 0; i < n && !nestingFault_; i += 2) {
          const clsString value = text(i + 1);
          InnermostScope().Set("$", clsStackValue(value));
          clsString holds;
          if (ComputeInState(text(i), holds, false, false) == 0 && holds.ToDouble() != 0) {
            found = value;
            break;
          }
        }
      }
      result.SetText(found);
      return call.Done();
    }
    case fnFRADD:
    case fnFRADDM:
    case fnFRADDM2:
    case fnFRMAX:
    case fnFRMIN:
    case fnFRMED:
    case fnFRNOZERO:
    case fnFRZERO:
      return call.Done();
    default:
      return kNotMine;
  }
}

}  // namespace kelvora
