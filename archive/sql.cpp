// clsSqlRowSet::Execute: cleaning a statement, the rewrites made before
// dispatch, the dispatch on the first letter, and the clause keyword lists.
#include "archive/sql.h"

#include <cctype>
#include <cstring>

namespace kelvora {

namespace {

constexpr char kDeleteFrom[] = "delete from ";
constexpr int kDeleteFromLength = static_cast<int>(sizeof(kDeleteFrom) - 1);
constexpr const char* kSelectFrom = "select * from ";

// A statement is told by its first letter, case ignored.
char StatementLetter(const clsString& text) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(text.data[0])));
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

bool clsSqlRowSet::IsSelect(const clsString& statement) {
  int i = 0;
  while (i < statement.GetLength() && statement.data[i] == ' ') ++i;
  return i < statement.GetLength() && std::tolower(static_cast<unsigned char>(statement.data[i])) == 's';
}

const zorbbase::clsCStrings& clsSqlRowSet::SelectKeywords() {
  static const zorbbase::clsCStrings keywords("select |from |where |order by |having ", '|');
  return keywords;
}

const zorbbase::clsCStrings& clsSqlRowSet::InsertKeywords() {
  static const zorbbase::clsCStrings keywords("insert into |(|)|values(|)", '|');
  return keywords;
}

const zorbbase::clsCStrings& clsSqlRowSet::UpdateKeywords() {
  static const zorbbase::clsCStrings keywords("update |set |order by |where |", '|');
  return keywords;
}

bool clsSqlRowSet::QuotesClosed(const clsString& text) {
  char open = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text.data[i];
    if (open) {
      if (c == open) open = 0;
    } else if (c == '\'' || c == '"') {
      open = c;
    }
  }
  return open == 0;
}

bool clsSqlRowSet::LostWhere(const clsString& text, const zorbbase::clsStrings& clauses) {
  if (clauses.FindByName("where ") >= 0) return false;
  const int n = text.GetLength();
  char open = 0;
  for (int i = 0; i < n; ++i) {
    const char c = text.data[i];
    if (open) {
      if (c == open) open = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      open = c;
      continue;
    }
    const bool alone = (i == 0 || !IsWordChar(text.data[i - 1])) && i + 5 <= n &&
                       zorbbase::CompareBytesNoCase(text.data + i, "where", 5) == 0 &&
                       (i + 5 == n || !IsWordChar(text.data[i + 5]));
    if (alone) return true;
  }
  return false;
}

int clsSqlRowSet::Execute(const clsString& statement, bool firstMatch) {
  if (!statement.HasText()) return -1;
  // A NUL byte would end the text early for the code that reads it as a C
  // string, which would then run only the part before it.
  if (std::memchr(statement.data, 0, static_cast<size_t>(statement.GetLength()))) return -1;
  clsString text;
  // A blank after a word stays before '@', an opening quote or '{': "@0"
  // names a table's value column, and "select @0", "where @0=…",
  // "where 'a'=Name" and "and {1}=Id" must keep their keywords apart from
  // what follows. A blank before a closing '"' goes, as any blank inside
  // double quotes that stands next to no word.
  text.AssignClean(statement.GetLength(), statement.data,
                   zorbbase::cleanLineEnds | zorbbase::cleanTrim | zorbbase::cleanBlanks | zorbbase::cleanWordsApart);
  // An open quote would swallow the rest of the statement, a where included.
  if (!text.HasText() || !QuotesClosed(text)) return -1;
  if (text.GetLength() >= 7 && zorbbase::CompareNoCase(text.data, "select*", 7) == 0) {
    text.InsertChar(7, ' ');
    text.InsertChar(6, ' ');
  }
  switch (StatementLetter(text)) {
    case 'd': {
      // Only a statement that begins with "delete from " is a delete; any
      // other beginning with "d" is refused rather than run as one.
      const int n = kDeleteFromLength;
      if (text.GetLength() <= n || zorbbase::CompareNoCase(text.data, kDeleteFrom, n) != 0) return -1;
      if (const int linked = Delete(text, 2)) return linked;
      // Only the leading words are rewritten: the same words inside a
      // literal stay as written.
      return Select(clsString(kSelectFrom) + text.From(n), true, false);
    }
    case 'i':
      return ParseInsert(text);
    case 's':
      return Select(text, false, firstMatch);
    case 'u':
      return ParseUpdate(text);
    default:
      return -1;
  }
}

}  // namespace kelvora
