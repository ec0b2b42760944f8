// Variable, constant and option functions (FE, FV, FSET, FSETOPT, ...): handlers of the
// function table.
// Reading looks a name up from the innermost scope outward; writing always
// goes to the innermost scope.
#include "base/strings.h"
#include "expr/functions.h"
#include "expr/tree.h"

namespace kelvora {

using zorbbase::clsString;

namespace {

// FNOTA: true when "NOTA_" item names a variable for some item of the
// comma-separated lists.
bool AnyNota(clsCall& call) {
  for (int i = 0; i < call.n; ++i) {
    const zorbbase::clsStrings items(call.Arg(i).ToString(), ',');
    for (int k = 0; k < items.count; ++k) {
      int index = -1;
      if (call.parser.FindVariable(clsString("NOTA_", items.GetAt(k)), index)) return true;
    }
  }
  return false;
}

// FVARNAMES: the names (or name=value entries) of every scope from scope 0
// inward that contain filter; before each further scope's list, the
// separator when something was gathered already. False when the list
// would pass the text limit.
bool VariableNames(clsParser& parser, const clsString& filter, const clsString& separator, bool withValues,
                   clsTextBuilder& names) {
  for (int i = 0; i <= parser.ScopeIndex(); ++i) {
    if (i > 0 && names.Text().HasText() && !names.Append(separator)) return false;
    if (!parser.Scope(i).List(names, separator, filter, withValues, false)) return false;
  }
  return true;
}

// FSETVARS: name=value pieces up to each separator set as texts in the
// innermost scope; every piece counts, one with an empty name too.
int SetVariables(clsParser& parser, const clsString& text, char separator) {
  int pieces = 0;
  for (int pos = 0; pos >= 0; ++pieces) {
    const clsString name = text.NextToken('=', pos);
    const clsString value = text.NextToken(separator, pos);
    if (name.HasText()) parser.InnermostScope().Set(name, clsStackValue(value));
  }
  return pieces;
}

// FPARSE: the names the expression reads, joined with ",".
clsString ReferencedNames(const clsString& expression) {
  clsOperExpression tree;
  tree.Parse(expression, true);
  zorbbase::clsStrings names;
  tree.ReferencedNames(names);
  return names.Join(",");
}

}  // namespace

int FnFE(clsCall& call) {
  if (!call.parser.GetVariable(clsString("FE_", call.Text(0)), call.Result())) return call.Fail(errFE);
  return 0;
}

int FnNota(clsCall& call) {
  call.Result().SetInt(AnyNota(call));
  return call.Done();
}

// FV, FVAR, FVARN: a missing variable reads as "" (FV) or "0".
int FnVariable(clsCall& call) {
  clsStackValue& result = call.Result();
  if (!call.parser.GetVariable(call.Text(0), result)) result.SetText(call.code == clsParser::fnFV ? "" : "0");
  if (call.code == clsParser::fnFVARN) result.SetDouble(result.ToDouble());
  return 0;
}

int FnVariableExists(clsCall& call) {
  int index = -1;
  const bool found = call.parser.FindVariable(call.Text(0), index) != nullptr;
  call.Result().SetInt(found == (call.code == clsParser::fnFVAROK));
  return 0;
}

int FnVariableNames(clsCall& call) {
  const clsString given = call.n == 2 ? call.Text(1) : clsString();
  const bool withValues = given.HasText();
  clsTextBuilder names(call.parser);
  if (!VariableNames(call.parser, call.Text(0), withValues ? given : clsString(","), withValues, names)) {
    return call.Fail(errGeneric);
  }
  call.Result().SetText(names.Text());
  return call.Done();
}

// FSET: name, value pairs set in the innermost scope; the last value.
int FnSet(clsCall& call) {
  const int n = call.n;
  if (n % 2 != 0) return call.Fail(errParameterCount);
  for (int i = 0; i < n; i += 2) {
    const clsString name = call.Text(i);
    if (name.HasText()) call.parser.InnermostScope().Set(name, call.Arg(i + 1));
  }
  call.Result() = call.Arg(n - 1);
  return call.Done();
}

int FnSetVariables(clsCall& call) {
  const clsString separator = call.Text(1);
  if (call.Arg(2).ToDouble() == 0) call.parser.ResetVariables();
  call.Result().SetInt(SetVariables(call.parser, call.Text(0), separator.HasText() ? separator.data[0] : 0));
  return call.Done();
}

int FnSwap(clsCall& call) {
  clsStackValue& result = call.Result();
  const clsString name = call.Text(0);
  const clsStackValue fresh(call.Text(1));
  if (!call.parser.GetVariable(name, result)) result.SetInt(0);
  if (name.HasText()) call.parser.InnermostScope().Set(name, fresh);
  return call.Done();
}

int FnSetOption(clsCall& call) {
  const clsString value = call.Text(1);
  call.parser.SetConstant(call.Text(0), value);
  call.Result().SetText(value);
  return call.Done();
}

int FnGetOption(clsCall& call) {
  call.Result().SetText(call.parser.options.GetValue(call.Text(0)));
  return 0;
}

int FnParse(clsCall& call) {
  const clsString kind = call.Text(0);
  if (!kind.Compare("P", zorbbase::cmpEqual) && !kind.Compare("PARAMETERS", zorbbase::cmpEqual)) {
    return call.Fail(errParameterCount);
  }
  call.Result().SetText(ReferencedNames(call.Text(1)));
  return call.Done();
}

}  // namespace kelvora
