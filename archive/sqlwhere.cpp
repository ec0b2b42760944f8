// clsSqlRowSet::Fetch: where conditions and row fetching. A where clause is
// no formula: it is compiled once into comparisons between columns and
// literal fields joined by "and", "or" and "xor" (strictly left to right),
// and every row is tested with the row's condition test. Only a literal in
// braces is a formula. Rows of a table linked to a database come from the
// database instead.
#include <algorithm>
#include <memory>
#include <vector>

#include "archive/archive.h"
#include "archive/sql.h"

namespace kelvora {

namespace {

// Every delimiter character is a token of its own.
constexpr const char* kWhereDelimiters = " =#%<>!/:;^{}|";

enum : int { joinAnd = 2, joinOr = 4, joinXor = 8 };

// The compiled where: comparison i tests operands 2i and 2i+1 under flags
// i; connective i joins comparisons i and i+1. An operand is a column index
// of the tested rowset, or ~k for literal k.
struct clsCondition {
  std::vector<int> operands;
  std::vector<unsigned> flags;
  std::vector<int> connectives;
  clsFieldList literals;  // owned by the scratch row that made them
  bool hasFormula = false;

  clsCondition() { literals.owns = false; }

  bool Compare(const clsRow& row, size_t i) const {
    return row.TestColumns(operands[2 * i], operands[2 * i + 1], flags[i], &literals);
  }

  bool Test(const clsRow& row) const {
    bool holds = Compare(row, 0);
    for (size_t i = 1; i < flags.size(); ++i) {
      switch (connectives[i - 1]) {
        case joinAnd:
          if (holds) holds = Compare(row, i);
          break;
        case joinOr:
          if (!holds) holds = Compare(row, i);
          break;
        default:
          holds = holds != Compare(row, i);
          break;
      }
    }
    return holds;
  }
};

// A one-character token and the code it stands for.
struct CharCode {
  char c;
  unsigned code;
};

// Operator characters and their flag bits.
constexpr CharCode kOperatorBits[] = {{'!', testInvert}, {'#', testText}, {'%', testPattern}, {'/', testSwap},
                                      {'<', testLess},   {'>', testGreater}, {'=', testEqual}};

// Repeat characters and the connective each adds: ":" and, ";" or, "^" xor.
constexpr CharCode kRepeatConnectives[] = {{':', joinAnd}, {';', joinOr}, {'^', joinXor}};

// The code of a one-character token in codes; 0 for any other token.
template <size_t N>
unsigned CodeOf(const clsString& token, const CharCode (&codes)[N]) {
  if (token.GetLength() != 1) return 0;
  for (const CharCode& entry : codes) {
    if (entry.c == token.data[0]) return entry.code;
  }
  return 0;
}

unsigned OperatorBit(const clsString& token) { return CodeOf(token, kOperatorBits); }

int RepeatConnective(const clsString& token) { return static_cast<int>(CodeOf(token, kRepeatConnectives)); }

int WordConnective(const clsString& token) {
  if (token.CompareText("and") == 0) return joinAnd;
  if (token.CompareText("or") == 0) return joinOr;
  if (token.CompareText("xor") == 0) return joinXor;
  return 0;
}

bool IsChar(const clsString& token, char c) { return token.GetLength() == 1 && token.data[0] == c; }

bool StartsName(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@' || c == '_';
}

// Compiles a where clause strictly: operand, operator, operand; a repeat
// character adds one right operand to the last comparison; a connective
// stands only between two comparisons; the row is read, by a column named
// or a formula literal (a condition on plain literals alone would pass
// every row or none, whatever the rows hold). Literal fields are made in
// scratch.
class clsWhereCompiler {
 public:
  clsWhereCompiler(const clsRowSet& tested, clsRowData& scratch, clsCondition& out)
      : tested_(tested), scratch_(scratch), out_(out) {}

  bool Compile(const clsString& where) {
    where.Tokenize(kWhereDelimiters, tokens_, true, '\'', zorbbase::GlobalEmptyString,
                   zorbbase::GlobalEmptyString);
    for (next_ = 0; next_ < tokens_.count;) {
      clsString token = tokens_.GetAt(next_++);
      token.Trim(' ');
      if (token.HasText() && !Step(token)) return false;
    }
    return expect_ == kConnective && (lastColumn_ >= 0 || out_.hasFormula);
  }

 private:
  // What the next token must be.
  enum Expect { kLeft, kOperator, kRight, kConnective, kRepeated };

  bool Step(const clsString& token) {
    if (const unsigned bit = OperatorBit(token)) {
      if (expect_ != kOperator && expect_ != kRight) return false;
      pending_ |= bit == testEqual && (pending_ & testEqual) ? testAlways : bit;
      expect_ = kRight;
      return true;
    }
    if (const int repeat = RepeatConnective(token)) {
      if (expect_ != kConnective) return false;
      out_.connectives.push_back(repeat);
      out_.operands.push_back(out_.operands[out_.operands.size() - 2]);
      out_.flags.push_back(out_.flags.back());
      expect_ = kRepeated;
      return true;
    }
    if (const int word = WordConnective(token)) {
      if (expect_ != kConnective) return false;
      out_.connectives.push_back(word);
      expect_ = kLeft;
      return true;
    }
    return Operand(token);
  }

  bool Operand(const clsString& token) {
    if (expect_ == kOperator || expect_ == kConnective) return false;
    if (expect_ == kRight) {
      // "#=" and "%=" name no test.
      if ((pending_ & testEqual) && (pending_ & (testText | testPattern))) return false;
      out_.flags.push_back(pending_);
      pending_ = 0;
    }
    expect_ = expect_ == kLeft ? kOperator : kConnective;
    const char first = token.data[0];
    if (StartsName(first)) {
      const int column = tested_.definition.ColumnIndex(token);
      if (column < 0) return false;
      lastColumn_ = column;
      out_.operands.push_back(column);
      return true;
    }
    if (first == '{') return FormulaLiteral();
    clsString text = token;
    if (first == '\'' || first == '"') text.Unquote();
    clsField* field = scratch_.NewField(LiteralLetter(), zorbbase::GlobalEmptyString);
    if (!field) return false;
    field->SetString(text, 0);
    return AddLiteral(field);
  }

  // The letter of a plain literal: that of the column before it, so that
  // it compares by the column's rule. A computed column ("=") compares its
  // result as text: the literal is a text field, where a formula field
  // would compute its own empty formula.
  char LiteralLetter() const {
    const char letter = lastColumn_ >= 0 ? tested_.ColumnType(lastColumn_) : 'T';
    return letter == '=' ? 'T' : letter;
  }

  // The tokens up to the next "}", joined as written; an unclosed brace
  // would swallow the rest of the clause and does not compile.
  bool FormulaLiteral() {
    clsString formula;
    for (; next_ < tokens_.count; ++next_) {
      const clsString* piece = tokens_.items[next_];
      if (piece && IsChar(*piece, '}')) {
        ++next_;
        clsField* field = scratch_.NewField('=', formula);
        out_.hasFormula = true;
        return field && AddLiteral(field);
      }
      if (piece) formula.Append(*piece);
    }
    return false;
  }

  bool AddLiteral(clsField* field) {
    const int at = out_.literals.Push(field);
    if (at < 0) return false;
    out_.operands.push_back(~at);
    return true;
  }

  const clsRowSet& tested_;
  clsRowData& scratch_;
  clsCondition& out_;
  zorbbase::clsCStrings tokens_;
  int next_ = 0;
  Expect expect_ = kLeft;
  unsigned pending_ = 0;
  int lastColumn_ = -1;
};

// The table's standing filter put in front of where, when its switch is on
// and its formula gives a text.
clsString WithStandingFilter(clsArchivio* archive, const clsTableDef& definition,
                             const clsString& where) {
  if (!definition.filterSwitch || !definition.filterFormula.HasText()) return where;
  clsUser* user = archive ? archive->currentUser : nullptr;
  if (!user || user->PushState() < 0) return where;
  clsString filter;
  const int code = user->Compute(definition.filterFormula, filter, true);
  user->PopState();
  if (code != 0 || !filter.HasText()) return where;
  return where.HasText() ? filter + " and " + where : filter;
}

// Pops the scope pushed for a formula literal, whichever way the test ends.
class clsLiteralScope {
 public:
  explicit clsLiteralScope(clsUser* user) : user_(user) {
    if (user_ && !user_->PushScope()) user_ = nullptr;
  }
  ~clsLiteralScope() {
    if (user_) user_->PopScope();
  }
  // The literal's formula then reads the columns of row k of rows.
  void Bind(const clsBoundRows* rows, int k) {
    if (user_) user_->InnermostScope().Bind(rows, k);
  }
  clsLiteralScope(const clsLiteralScope&) = delete;
  clsLiteralScope& operator=(const clsLiteralScope&) = delete;

 private:
  clsUser* user_;
};

// The row holding a where's literal fields: a formula literal among them
// is a where formula, evaluated for each row the where tests.
class clsWhereLiterals : public clsRowData {
 public:
  using clsRowData::clsRowData;
  clsString ComputeFormula(const clsString& formula) override { return ComputeFormulaOfRow(formula, true); }
};

// A row that a where may pass: present, neither deleted nor new.
bool Testable(const clsRow* row) {
  const clsRowData* data = row ? row->DataRow() : nullptr;
  return data && (data->flags & (rowDeleted | rowNew)) == 0;
}

// The columns a condition reads, each once: a scan loads their fields
// ahead.
std::vector<int> ReadColumns(const clsCondition& condition) {
  std::vector<int> columns;
  for (const int operand : condition.operands) {
    if (operand >= 0 && std::find(columns.begin(), columns.end(), operand) == columns.end()) {
      columns.push_back(operand);
    }
  }
  return columns;
}

}  // namespace

struct clsWhereFilter::clsState {
  explicit clsState(clsSqlRowSet& owner) : archive(owner.archive), scratch(&owner) {}
  clsArchivio* archive;
  clsWhereLiterals scratch;
  clsCondition condition;
  std::vector<int> columns;
  std::unique_ptr<clsLiteralScope> scope;
};

clsWhereFilter::clsWhereFilter(clsSqlRowSet& owner) : state_(new clsState(owner)) {}

clsWhereFilter::~clsWhereFilter() = default;

bool clsWhereFilter::Compile(const clsRowSet& tested, const clsString& where) {
  if (!clsWhereCompiler(tested, state_->scratch, state_->condition).Compile(where)) return false;
  if (state_->condition.hasFormula && state_->archive) {
    state_->scope = std::make_unique<clsLiteralScope>(state_->archive->currentUser);
  }
  state_->columns = ReadColumns(state_->condition);
  return true;
}

void clsWhereFilter::Bind(const clsBoundRows* rows, int k) {
  if (state_->scope) state_->scope->Bind(rows, k);
}

bool clsWhereFilter::Passes(const clsRow& row) const { return state_->condition.Test(row); }

const std::vector<int>& clsWhereFilter::Columns() const { return state_->columns; }

std::vector<clsWhereFactor> clsWhereFilter::Factors(const clsString& where) {
  zorbbase::clsCStrings tokens;
  where.Tokenize(kWhereDelimiters, tokens, true, '\'', zorbbase::GlobalEmptyString, zorbbase::GlobalEmptyString);
  std::vector<clsWhereFactor> factors(1);
  std::vector<bool> named(1, false);  // factor k opens with a name
  size_t held = 0;                    // factors 0 to held go together: an "or" or "xor" follows them
  bool inBraces = false;
  for (int i = 0; i < tokens.count; ++i) {
    if (!tokens.items[i]) continue;
    clsString token = *tokens.items[i];
    token.Trim(' ');
    clsWhereFactor& factor = factors.back();
    if (inBraces) {
      inBraces = !IsChar(token, '}');
    } else if (WordConnective(token) == joinAnd) {
      factors.emplace_back();
      named.push_back(false);
      continue;
    } else if (WordConnective(token) || RepeatConnective(token) > joinAnd) {
      held = factors.size() - 1;
    } else if (IsChar(token, '{')) {
      inBraces = factor.hasFormula = true;
    } else if (token.HasText() && StartsName(token.data[0])) {
      if (!factor.text.HasText()) named.back() = true;
      factor.names.push_back(token);
    }
    if (token.HasText() || factor.text.HasText()) factor.text.Append(*tokens.items[i]);
  }
  std::vector<clsWhereFactor> merged;
  for (size_t k = 0; k < factors.size(); ++k) {
    clsWhereFactor& factor = factors[k];
    factor.text.Trim(' ');
    // Conditions before the first name go with the condition that holds
    // it: a condition that names no column compiles against no rowset.
    if (merged.empty() || (k > held && named[k] && !merged.back().names.empty())) {
      merged.push_back(std::move(factor));
      continue;
    }
    clsWhereFactor& last = merged.back();
    last.text = last.text + " and " + factor.text;
    last.names.insert(last.names.end(), factor.names.begin(), factor.names.end());
    last.hasFormula = last.hasFormula || factor.hasFormula;
  }
  return merged;
}

bool clsSqlRowSet::Fetch(const clsString& whereText, bool deleteFlag, bool firstMatch,
                         bool inPlace) {
  clsRowSet* tested = inPlace ? this : source;
  if (!tested) return false;
  const clsString where = WithStandingFilter(archive, tested->definition, whereText);
  if (tested->definition.odbcName.HasText()) return FetchFromDatabase(*tested, where);
  const int n = tested->rows.count;
  if (!where.HasText()) {
    if (inPlace) return true;
    for (int k = 0; k < n && k < tested->rows.count; ++k) {
      clsRow* row = tested->rows.items[k];
      if (deleteFlag) {
        tested->DeleteRow(k);
      } else if (Testable(row) && AddReference(row->DataRow()) < 0) {
        throw "not enough memory";
      }
    }
    return true;
  }
  clsWhereFilter filter(*this);
  if (!filter.Compile(*tested, where)) return false;
  const std::vector<int>& columns = filter.Columns();
  // Rows removed on the way may shorten the list: the bound is checked too.
  for (int k = 0; k < n && k < tested->rows.count; ++k) {
    PrefetchRowsAhead(tested->rows, k, &columns);
    filter.Bind(tested, k);
    clsRow* row = tested->rows.items[k];
    if (!Testable(row)) continue;
    const bool passes = filter.Passes(*row);
    if (inPlace) {
      if (!passes) rows.RemoveAt(k, false);
      continue;
    }
    if (!passes) continue;
    if (deleteFlag) {
      tested->DeleteRow(k);
    } else if (AddReference(row->DataRow()) < 0) {
      throw "not enough memory";
    }
    if (firstMatch) break;
  }
  if (inPlace) CompactRows();
  return true;
}

bool clsSqlRowSet::FetchFromDatabase(const clsRowSet& tested, const clsString& where) {
  rows.DeleteAll();
  const clsTableDef& table = tested.definition;
  kvodbc::clsOdbcDatabase* database = archive ? archive->FindOdbcDatabase(table.odbcName) : nullptr;
  if (!database) return false;
  clsString text = statement;
  if (!table.passThrough) {
    text = clsString("select ") + table.ColumnList() + " from " + table.name;
    if (where.HasText()) text = text + " where " + where;
  }
  std::unique_ptr<kvodbc::clsOdbcSql> cursor = database->OpenSql(text);
  if (!cursor) {
    archive->lastError = database->lastError;
    return false;
  }
  std::vector<int> map(static_cast<size_t>(table.ColumnCount()));
  for (size_t j = 0; j < map.size(); ++j) {
    map[j] = table.ColumnIndex(definition.ColumnName(static_cast<int>(j)));
  }
  for (;;) {
    const kvodbc::clsOdbcSql::Fetched fetched = cursor->Fetch();
    if (fetched == kvodbc::clsOdbcSql::Fetched::end) break;
    // A fetch that fails is no end of the data: the rows read so far are
    // not the result.
    if (fetched == kvodbc::clsOdbcSql::Fetched::failed) {
      database->lastError = cursor->GetLastError();
      archive->lastError = database->lastError;
      rows.DeleteAll();
      return false;
    }
    clsRowData* row = NewRowData();
    if (!row) break;
    for (size_t j = 0; j < map.size(); ++j) {
      const kvodbc::clsOdbcColumn* column = map[j] >= 0 ? cursor->Column(map[j]) : nullptr;
      if (column) row->SetString(static_cast<int>(j), column->GetText(), 0);
    }
  }
  return true;
}

}  // namespace kelvora
