// Variable, constant and option functions (FE, FV, FSET, FSETOPT, ...): cases of clsParser::Execute.
// Reading looks a name up from the innermost scope outward; writing always
// goes to the innermost scope.
#include "base/strings.h"
#include "expr/parser.h"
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
// separator when something was gathered already.
clsString VariableNames(clsParser& parser, const clsString& filter, const clsString& separator,
                        bool withValues) {
  clsString names;
  for (int i = 0; i <= parser.ScopeIndex(); ++i) {
    if (i > 0 && names.HasText()) names.Append(separator);
    names.Append(parser.Scope(i).List(separator, filter, withValues, false));
  }
  return names;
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

int clsParser::ExecuteVars(clsCall& call) {
  clsStackValue& result = call.Result();
  const int n = call.n;
  auto text = [&call](int i) { return call.Arg(i).ToString(); };
  switch (call.code) {
    case fnFE:
      if (n != 1) return call.Fail(errFEParameters);
      if (!GetVariable(clsString("FE_", text(0)), result)) return call.Fail(errFE);
      return 0;
    case fnFNOTA:
      if (n < 1) return call.Fail(errParameterCount);
      result.SetInt(AnyNota(call));
      return call.Done();
    case fnFV:
    case fnFVAR:
    case fnFVARN:
      if (n != 1) return call.Fail(errParameterCount);
      if (!GetVariable(text(0), result)) result.SetText(call.code == fnFV ? "" : "0");
      if (call.code == fnFVARN) result.SetDouble(result.ToDouble());
      return 0;
    case fnFVAROK:
    case fnFVARKO: {
      if (n != 1) return call.Fail(errParameterCount);
      int index = -1;
      const bool found = FindVariable(text(0), index) != nullptr;
      result.SetInt(found == (call.code == fnFVAROK));
      return 0;
    }
    case fnFVARNAMES: {
      if (n != 1 && n != 2) return call.Fail(errParameterCount);
      const clsString given = n == 2 ? text(1) : clsString();
      const bool withValues = given.HasText();
      result.SetText(VariableNames(*this, text(0), withValues ? given : clsString(","), withValues));
      return call.Done();
    }
    case fnFSET:
      if (n < 2 || n % 2 != 0) return call.Fail(errParameterCount);
      for (int i = 0; i < n; i += 2) {
        const clsString name = text(i);
        if (name.HasText()) InnermostScope().Set(name, call.Arg(i + 1));
      }
      result = call.Arg(n - 1);
      return call.Done();
    case fnFSETVARS: {
      if (n != 3) return call.Fail(errParameterCount);
      const clsString separator = text(1);
      if (call.Arg(2).ToDouble() == 0) ResetVariables();
      result.SetInt(SetVariables(*this, text(0), separator.HasText() ? separator.data[0] : 0));
      return call.Done();
    }
    case fnFSWAP: {
      if (n != 2) return call.Fail(errParameterCount);
      const clsString name = text(0);
      const clsStackValue fresh(text(1));
      if (!GetVariable(name, result)) result.SetInt(0);
      if (name.HasText()) InnermostScope().Set(name, fresh);
      return call.Done();
    }
    case fnFSETOPT: {
      if (n != 2) return call.Fail(errParameterCount);
      const clsString value = text(1);
      SetConstant(text(0), value);
      result.SetText(value);
      return call.Done();
    }
    case fnFGETOPT:
      if (n != 1) return call.Fail(errParameterCount);
      result.SetText(options.GetValue(text(0)));
      return 0;
    case fnFPARSE: {
      if (n != 2) return call.Fail(errParameterCount);
      const clsString kind = text(0);
      if (!kind.Compare("P", zorbbase::cmpEqual) && !kind.Compare("PARAMETERS", zorbbase::cmpEqual)) {
        return call.Fail(errParameterCount);
      }
      result.SetText(ReferencedNames(text(1)));
      return call.Done();
    }
    default:
      return kNotMine;
  }
}

}  // namespace kelvora
