// Table lookup functions (FT, FGET, FLIST, FINTER, FSEARCH, FRCOUNT, SUM,
// ...): handlers of the function table. Each builds the text of a select,
// runs it through the archive's query handles, reads what it needs and
// closes the handle before it returns, on every path. Keys between quotes
// have their inner quotes doubled.
#include <cstring>

#include "expr/functions.h"

namespace kelvora {

using zorbbase::clsString;

namespace {

constexpr int kStatementRoom = 8192;
constexpr int kLongestX = 8192;  // FINTER refuses a lower X text this long

clsString Quoted(const clsString& key) { return key.Quoted('\''); }

bool IsKeyed(int code) {
  return code == clsParser::fnFT || code == clsParser::fnFTY || code == clsParser::fnFMIN ||
         code == clsParser::fnFMAX;
}

bool CountAccepted(int code, int n) {
  switch (code) {
    case clsParser::fnFT:
    case clsParser::fnFMIN:
    case clsParser::fnFMAX:
      return n == 2 || n == 3;
    case clsParser::fnFTY:
      return n == 3 || n == 4;
    case clsParser::fnFGET:
      return n == 1 || n >= 3;
    case clsParser::fnFLIST:
      return n == 4 || n == 7;
    default:  // FGETX, FGETF, FGETV
      return n >= 2;
  }
}

// True when a key argument is an error value: argument 2 whenever there
// are two or more, the last one of three or four, and FTY's x beside its y.
bool KeyIsError(clsCall& call) {
  const int n = call.n;
  if (n >= 2 && call.Arg(1).IsError()) return true;
  if ((n == 3 || n == 4) && call.Arg(n - 1).IsError()) return true;
  return call.code == clsParser::fnFTY && n == 4 && call.Arg(2).IsError();
}

// The select of FT, FTY, FMIN and FMAX over the two-key table.
clsString KeyedStatement(clsCall& call, const clsString& table, const clsString& field) {
  const int keys = call.code == clsParser::fnFTY ? 2 : 1;  // index of x
  const bool withY = call.n == keys + 2;
  const char* compare = "=";
  const char* order = nullptr;
  if (call.code == clsParser::fnFMIN) {
    compare = "<=";
    order = " desc";
  } else if (call.code == clsParser::fnFMAX) {
    compare = ">=";
    order = " asc";
  }
  clsString sql;
  sql.Reserve(kStatementRoom);
  sql.Append("select ").Append(field);
  if (call.code == clsParser::fnFTY) sql.Append("[").Append(call.Arg(1).ToString()).Append("]");
  sql.Append(",X");
  if (withY) sql.Append(",Y");
  sql.Append(" from ").Append(table).Append(" where X").Append(compare).Append(Quoted(call.Arg(keys).ToString()));
  if (withY) sql.Append(" and Y").Append(compare).Append(Quoted(call.Arg(keys + 1).ToString()));
  if (order) {
    sql.Append(" order by X").Append(order);
    if (withY) sql.Append(",Y").Append(order);
  }
  return sql;
}

// The condition of FGETX, FGETF and FGETV: names and values joined
// alternately, a name first. Name turns read the pair text's pieces when
// there is one (an empty piece once it is used up), every other turn the
// next argument; a value turn without an argument ends the condition.
class clsConditionBuilder {
 public:
  clsConditionBuilder(clsCall& call, int firstArg) : call_(call), arg_(firstArg) {}

  void UsePairText(const clsString& pairText) {
    pairText_ = pairText;
    hasPair_ = piecesLeft_ = true;
  }
  void QuoteValues() { quoteValues_ = true; }
  void QuoteNames() { quoteNames_ = true; }
  clsString Build();

 private:
  clsString NextArgument(bool quote) {
    const clsString text = call_.Arg(arg_++).ToString();
    return quote ? Quoted(text) : text;
  }

  clsCall& call_;
  int arg_;
  clsString pairText_;
  int pairPos_ = 0;
  bool hasPair_ = false;
  bool piecesLeft_ = false;
  bool quoteValues_ = false;
  bool quoteNames_ = false;
};

clsString clsConditionBuilder::Build() {
  clsString out;
  clsString previous;
  bool nameTurn = true;
  bool written = false;
  while (piecesLeft_ || arg_ < call_.n) {
    clsString piece;
    if (nameTurn && hasPair_) {
      if (piecesLeft_) {
        piece = pairText_.NextToken(',', pairPos_);
        piece.Trim(' ');
        piecesLeft_ = pairPos_ >= 0;
      }
    } else if (arg_ < call_.n) {
      piece = NextArgument(nameTurn ? quoteNames_ : quoteValues_);
    } else {
      break;  // a value turn without an argument
    }
    if (!nameTurn) {
      out.Append(piece);
      previous = piece;
      nameTurn = true;
    } else if (piece.GetLength() > 0 && piece.data[0] == '_') {
      out.Append(" and ").Append(previous).Append(piece.Tail(1));
    } else {
      if (written) out.Append(" and ");
      out.Append(piece);
      previous = piece;
      nameTurn = false;
    }
    written = true;
  }
  return out;
}

// The first `count` names of a column list, each followed by "=".
clsString KeyNames(const clsString& columns, int count) {
  clsString names;
  int pos = 0;
  for (int i = 0; i < count && pos >= 0; ++i) {
    if (i > 0) names.Append(",");
    names.Append(columns.NextToken(',', pos)).Append("=");
  }
  return names;
}

// The select of FGETX, FGETF and FGETV.
clsString PairedStatement(clsCall& call, clsArchiveLink& archive, const clsString& table) {
  clsString column = call.Arg(1).ToString();
  clsString columns;
  clsString pairText;
  const bool found = call.code != clsParser::fnFGETX && archive.TableTexts(table, columns, pairText);
  const bool keyed = found && call.code == clsParser::fnFGETV;
  clsConditionBuilder builder(call, keyed ? 1 : 2);
  if (keyed) {
    const int keys = call.n - 1;
    int pos = 0;
    column = columns.GetField(',', pos, keys);
    builder.UsePairText(KeyNames(columns, keys));
    builder.QuoteValues();
  } else if (found) {
    builder.UsePairText(pairText);
  } else if (call.code == clsParser::fnFGETV) {
    builder.QuoteNames();
    builder.QuoteValues();
  }
  clsString sql;
  sql.Reserve(kStatementRoom);
  sql.Append("select ").Append(column).Append(" from ").Append(table).Append(" where ").Append(builder.Build());
  return sql;
}

// The select of FGET with three or more arguments, and of FLIST.
clsString ListStatement(clsCall& call, const clsString& table) {
  clsString sql;
  sql.Reserve(kStatementRoom);
  sql.Append("select ").Append(call.Arg(1).ToString());
  const int extra = call.code == clsParser::fnFLIST ? (call.n == 7 ? 4 : -1) : (call.n >= 5 ? 4 : -1);
  if (extra >= 0) sql.Append(",").Append(call.Arg(extra).ToString());
  sql.Append(" from ").Append(table).Append(" where ").Append(call.Arg(2).ToString());
  return sql;
}

// True when the range result holds a row whose X is not above key and
// whose Y is not below it.
bool InSomeRange(clsArchiveLink& archive, int range, const clsString& key) {
  for (archive.MoveFirst(range); !archive.IsEof(range); archive.MoveNext(range)) {
    if (archive.CompareWithText(range, "X", key) <= 0 && archive.CompareWithText(range, "Y", key) >= 0) {
      return true;
    }
  }
  return false;
}

// FLIST over the rows of handle: the listed columns joined by the
// separator; with seven arguments rows whose key lies in no range of the
// range table are left out. False (the formula's fault set) when the list
// would pass the size limit.
bool ListRows(clsCall& call, clsArchiveLink& archive, int handle, clsTextBuilder& out) {
  const clsString separator = call.Arg(3).ToString();
  zorbbase::clsCInts kept;
  const clsString columns = call.Arg(1).ToString();
  for (int pos = 0; pos >= 0;) {
    const int index = archive.ColumnIndex(handle, columns.NextToken(',', pos));
    if (index >= 0) kept.Add(index);
  }
  int keyColumn = -1;
  int range = -1;
  if (call.n == 7) {
    const clsString& field = call.parser.ftField;
    keyColumn = archive.ColumnIndex(handle, call.Arg(4).ToString());
    clsString sql("select ", field);
    sql.Append(",X,Y from ").Append(call.Arg(5).ToString()).Append(" where ").Append(field);
    sql.Append("=").Append(Quoted(call.Arg(6).ToString())).Append(" order by X,Y");
    range = archive.Query(sql, zorbbase::GlobalEmptyString, false);
  }
  const clsQueryHandle rangeGuard(archive, range);
  bool first = true;
  do {
    if (range >= 0) {
      const clsString key = archive.GetValue(handle, keyColumn);
      if (key.HasText() && !InSomeRange(archive, range, key)) continue;
    }
    for (int i = 0; i < kept.count; ++i) {
      const clsString value = archive.GetValue(handle, kept.GetAt(i));
      if (!out.Append(first ? zorbbase::GlobalEmptyString : separator, value)) return false;
      first = false;
    }
  } while (archive.MoveNext(handle) >= 0);
  return true;
}

// FT, FTY, FMIN, FMAX, FGET, FGETX, FGETF, FGETV and FLIST. Their failures
// are soft: the result becomes an error value at the function's position.
int Lookup(clsCall& call, clsArchiveLink& archive) {
  clsStackValue& result = call.Result();
  const int code = call.code;
  auto fail = [&call, &result] {
    result.SetError(call.entry.position);
    return call.Done();
  };
  if (!CountAccepted(code, call.n)) return fail();
  clsString table = call.Arg(0).ToString();
  const bool statementOnly = table.GetLength() > 0 && table.data[table.length - 1] == '?';
  if (statementOnly) table.Delete(table.length - 1, 1);
  if (!table.HasText() || KeyIsError(call)) return fail();

  const clsString& field = call.parser.ftField;
  clsString sql;
  clsString column;
  bool byName = true;
  if (IsKeyed(code)) {
    sql = KeyedStatement(call, table, field);
    column = field;
  } else if (code == clsParser::fnFGET && call.n == 1) {
    sql = table;
    byName = false;
  } else if (code == clsParser::fnFGET || code == clsParser::fnFLIST) {
    sql = ListStatement(call, table);
    column = call.Arg(1).ToString();
  } else {
    sql = PairedStatement(call, archive, table);
    byName = false;
  }
  if (statementOnly) {
    result.SetText(sql);
    return call.Done();
  }
  const bool firstMatch = code != clsParser::fnFMIN && code != clsParser::fnFMAX && code != clsParser::fnFLIST;
  const clsQueryHandle handle(archive, archive.Query(sql, zorbbase::GlobalEmptyString, firstMatch));
  if (!handle.Valid() || archive.RowCount(handle.get()) <= 0) return fail();
  if (code == clsParser::fnFLIST) {
    clsTextBuilder list(call.parser);
    if (!ListRows(call, archive, handle.get(), list)) return call.Fail(errGeneric);
    result.SetText(list.Text());
  } else {
    result.SetText(byName ? archive.GetValueByName(handle.get(), column) : archive.GetValue(handle.get(), 0));
  }
  return call.Done();
}

// Reads X and the value column of a FINTER result's first row into text,
// x and y (text keeps the last value read when there is no row). False
// for an X text too long.
bool ReadPoint(clsArchiveLink& archive, int handle, const clsString& field, clsString& text, double& x,
               double& y) {
  const bool rows = archive.RowCount(handle) > 0;
  if (rows) text = archive.GetValueByName(handle, "X");
  if (text.GetLength() >= kLongestX) return false;
  x = text.ToDouble();
  if (rows) text = archive.GetValueByName(handle, field);
  y = text.ToDouble();
  return true;
}

// FINTER: the value at x interpolated between the rows around it.
int Interpolate(clsCall& call, clsArchiveLink& archive) {
  const clsString& field = call.parser.ftField;
  const clsString table = call.Arg(0).ToString();
  const clsString x = Quoted(call.Arg(1).ToString());
  const double xv = call.Arg(1).ToDouble();
  clsString text;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const char* const sides[2][2] = {{"<=", " desc"}, {">=", " asc"}};
  for (int side = 0; side < 2; ++side) {
    clsString sql("select X,", field);
    sql.Append(" from ").Append(table).Append(" where X").Append(sides[side][0]).Append(x);
    sql.Append(" order by X").Append(sides[side][1]);
    const clsQueryHandle handle(archive, archive.Query(sql, zorbbase::GlobalEmptyString, false));
    if (!handle.Valid()) return call.Fail(errFINTER);
    if (!ReadPoint(archive, handle.get(), field, text, side ? x2 : x1, side ? y2 : y1)) {
      return call.Fail(errFINTER);
    }
  }
  clsStackValue& result = call.Result();
  if (y2 == y1) {
    result.SetDouble(y1);
  } else if (x2 == x1) {
    return call.Fail(errFINTER);
  } else {
    result.SetInt(TruncateToInt((y2 - y1) * (xv - x1) / (x2 - x1) + y1));
  }
  return call.Done();
}

// True when the formula holds for some row of the table. The row
// variables the test exports live in a scope of their own, so one table's
// rows never answer for the next table's.
bool RowsMatch(clsParser& parser, clsArchiveLink& archive, const clsString& table, const clsString& formula) {
  struct clsRowScope {
    clsParser& parser;
    explicit clsRowScope(clsParser& p) : parser(p) { parser.PushScope(); }
    ~clsRowScope() { parser.PopScope(); }
  } scope(parser);
  return archive.AnyRowMatches(table, formula) != 0;
}

// FSEARCH, FTSEARCH: table paths, table lists and value searches.
int SearchTables(clsCall& call, clsArchiveLink& archive) {
  const int n = call.n;
  const bool byValue = call.code == clsParser::fnFTSEARCH;
  const clsString mode = byValue ? clsString("value") : call.Arg(0).ToString();
  const clsString column = byValue ? call.parser.ftField : (n >= 2 ? call.Arg(1).ToString() : clsString());
  zorbbase::clsStrings values;
  for (int i = byValue ? 0 : 2; i < n; ++i) values.AddValue(call.Arg(i).ToString());
  auto is = [&mode](const char* word) { return mode.Compare(word, zorbbase::cmpEqual) != 0; };
  zorbbase::clsStrings names;
  clsString found;
  if (is("table") && n == 2) {
    found = archive.FolderPath(call.Arg(1).ToString());
  } else if (is("tables")) {
    archive.ListTables(names);
    found = names.Join(",");
  } else if (is("tables formula") && n == 2) {
    zorbbase::clsStrings tables;
    archive.ListTables(tables);
    const clsString formula = call.Arg(1).ToString();
    const clsPushedState nested(call.parser);
    if (!nested.Pushed()) return call.Fail(errGeneric);
    for (int i = 0; i < tables.count && !call.parser.NestingFault(); ++i) {
      const clsString name = tables.GetAt(i);
      if (RowsMatch(call.parser, archive, name, formula)) names.AddValue(name);
    }
    found = names.Join(",");
  } else if (is("folder")) {
    found = clsString("#", mode) + clsString("#");
  } else if (is("value") && values.count > 0) {
    zorbbase::clsCInts rowIds;
    archive.Search(column, values, names, rowIds, zorbbase::cmpEqual);
    found = names.Join(",");
  } else {
    return call.Fail(errParameterCount);
  }
  call.Result().SetText(found);
  return call.Done();
}

// FRCOUNT: the rows of the table meeting the condition.
int CountRows(clsCall& call, clsArchiveLink& archive) {
  clsString sql("select * from ", call.Arg(0).ToString());
  const clsString condition = call.Arg(1).ToString();
  if (condition.HasText()) sql.Append(" where ").Append(condition);
  const clsQueryHandle handle(archive, archive.Query(sql, zorbbase::GlobalEmptyString, false));
  if (!handle.Valid()) return call.Fail(errParameterCount);
  call.Result().SetInt(archive.RowCount(handle.get()));
  return call.Done();
}

// The spreadsheet cells of a range text "sheet.A1:B2" added up.
double SumRange(clsArchiveLink& archive, const clsString& range) {
  const int dot = range.GetLength() > 0 ? static_cast<int>(std::strcspn(range.data, ".")) : 0;
  clsString sheet;
  clsString first;
  clsString second;
  if (dot < range.GetLength()) {
    sheet = range.Mid(0, dot);
    sheet.Trim('$');
    int pos = 0;
    const clsString cells = range.Tail(dot + 1);
    first = cells.NextToken(':', pos);
    second = cells.NextToken(':', pos);
  }
  int r1, c1, r2, c2;
  first.ParseCellReference(r1, c1);
  second.ParseCellReference(r2, c2);
  const int id = archive.QueryInt(clsString("select idSheet from ZSYST_SHEETS where Code=", Quoted(sheet)));
  return archive.SumCells(id, r1, r2, c1, c2);
}

}  // namespace

int FnLookup(clsCall& call) { return Lookup(call, *call.parser.Archive()); }

int FnInterpolate(clsCall& call) { return Interpolate(call, *call.parser.Archive()); }

int FnSearch(clsCall& call) { return SearchTables(call, *call.parser.Archive()); }

int FnCountRows(clsCall& call) { return CountRows(call, *call.parser.Archive()); }

// SUM: numbers and spreadsheet ranges added up; error values count nothing.
int FnSum(clsCall& call) {
  double total = 0;
  for (int i = 0; i < call.n; ++i) {
    const clsStackValue& arg = call.Arg(i);
    if (arg.kind == clsStackValue::kRange) {
      total += SumRange(*call.parser.Archive(), arg.text);
    } else if (!arg.IsError()) {
      total += arg.ToDouble();
    }
  }
  call.Result().SetDouble(total);
  return call.Done();
}

}  // namespace kelvora
