// clsParser::RunScript: the line script interpreter. Each line is a
// keyword and its words: query, close, loop, next, seek, copy, new,
// update, set, print and printl. Cursors are named pairs of query handles
// on one select; a run owns them and closes every one still open when it
// ends, whichever way it ends.
#include "expr/script.h"

#include <cstring>
#include <memory>
#include <new>

#include "base/collection.h"
#include "base/variant.h"
#include "expr/parser.h"

namespace kelvora {

using zorbbase::clsString;

clsScriptQuery::~clsScriptQuery() {
  if (!archive_) return;
  if (reading_ >= 0) archive_->CloseQuery(reading_);
  if (writing_ >= 0) archive_->CloseQuery(writing_);
}

namespace {

bool Is(const clsString& word, const char* keyword) { return word.Compare(keyword, zorbbase::cmpEqual) != 0; }

// Index of the first c in text, or -1.
int IndexOf(const clsString& text, char c) {
  const void* at = text.HasText() ? std::memchr(text.data, c, static_cast<size_t>(text.length)) : nullptr;
  return at ? static_cast<int>(static_cast<const char*>(at) - text.data) : -1;
}

// The words of a line: each ends at the next blank, so two blanks in a row
// give an empty word; the rest is what follows the last word taken.
class clsWords {
 public:
  explicit clsWords(const clsString& line) : line_(line) {}
  clsString Next() {
    const int length = line_.GetLength();
    if (pos_ >= length) return {};
    int end = pos_;
    while (end < length && line_.data[end] != ' ') ++end;
    const clsString word = line_.Mid(pos_, end - pos_);
    pos_ = end < length ? end + 1 : length;
    return word;
  }
  clsString Rest() const { return pos_ < line_.GetLength() ? line_.Tail(pos_) : clsString(); }

 private:
  const clsString& line_;
  int pos_ = 0;
};

// One run of a script.
class clsScriptRun {
 public:
  clsScriptRun(clsParser& parser, clsArchiveLink& archive, const zorbbase::clsCStrings& lines,
               zorbbase::clsStrings& output)
      : parser_(parser), archive_(archive), lines_(lines), output_(output) {}
  // Closes the cursors still open and gives their handles back.
  ~clsScriptRun() {
    for (int i = 0; i < cursors_.count; ++i) parser_.ReleaseScriptHandles(Handles(cursors_.GetItem(i)));
  }
  clsScriptRun(const clsScriptRun&) = delete;
  clsScriptRun& operator=(const clsScriptRun&) = delete;

  int Run();

 private:
  enum class Step { kGoOn, kStop };

  // The first cursor stored under name, or null.
  clsScriptQuery* FindScriptQuery(const clsString& name) const {
    return cursors_.GetItem(cursors_.FindByName(name));
  }
  // A formula in a pushed state; counted formulas set the run's code.
  clsString Evaluate(const clsString& formula, bool counted);
  Step RunLine(int index);
  Step Query(clsWords& words);
  void Close(const clsString& name);
  // The open handles of a cursor (none for null).
  static int Handles(const clsScriptQuery* cursor) {
    return cursor ? (cursor->Reading() >= 0) + (cursor->Writing() >= 0) : 0;
  }
  void Loop(clsWords& words, int index);
  Step Move(clsWords& words, bool seek);
  void Write(const clsString& keyword, const clsString& name);
  void Set(const clsString& rest);
  void Print(const clsString& formula, bool join);

  clsParser& parser_;
  clsArchiveLink& archive_;
  const zorbbase::clsCStrings& lines_;
  zorbbase::clsStrings& output_;
  zorbbase::clsCollection<clsScriptQuery> cursors_;
  zorbbase::clsIntegers loops_;
  int code_ = 0;
  int next_ = 0;
};

clsString clsScriptRun::Evaluate(const clsString& formula, bool counted) {
  clsString result;
  int code = errGeneric;
  {
    const clsPushedState nested(parser_);
    if (nested.Pushed()) code = parser_.ComputeScriptLine(formula, result);
  }
  if (counted) code_ = code;
  return code == 0 ? result : clsString();
}

int clsScriptRun::Run() {
  for (int index = 0; index < lines_.count; index = next_) {
    next_ = index + 1;
    if (RunLine(index) == Step::kStop) return errGeneric;
    if (parser_.NestingFault()) return parser_.NestingFault();
  }
  return code_;
}

clsScriptRun::Step clsScriptRun::RunLine(int index) {
  clsString line = lines_.GetAt(index);
  for (int i = 0; i < line.GetLength(); ++i) {
    if (line.data[i] == '\t') line.data[i] = ' ';
  }
  line.Trim(' ');
  if (!line.HasText()) return Step::kGoOn;
  clsWords words(line);
  const clsString keyword = words.Next();
  if (Is(keyword, "query")) {
    return Query(words);
  } else if (Is(keyword, "close")) {
    Close(words.Rest());
  } else if (Is(keyword, "loop")) {
    Loop(words, index);
  } else if (Is(keyword, "next") || Is(keyword, "seek")) {
    return Move(words, Is(keyword, "seek"));
  } else if (Is(keyword, "copy") || Is(keyword, "new") || Is(keyword, "update")) {
    Write(keyword, words.Next());
  } else if (Is(keyword, "set")) {
    Set(words.Rest());
  } else if (Is(keyword, "print") || Is(keyword, "printl")) {
    Print(words.Rest(), Is(keyword, "printl"));
  }
  return Step::kGoOn;
}

// A select opens a cursor of two handles on its rows, appended under the
// name: one already open under that name stays in front of it until it is
// closed, so a query line that a jump runs again does not start its table
// again. Any other statement changes the tables once and makes no cursor.
// A query that would pass the handle limit stops every run of the formula
// (code 1), which closes every cursor.
clsScriptRun::Step clsScriptRun::Query(clsWords& words) {
  const clsString name = words.Next();
  const clsString as = words.Next();
  const clsString statement = Evaluate(words.Rest(), false);
  if (!name.HasText() || !Is(as, "as") || !statement.HasText()) return Step::kGoOn;
  if (!archive_.IsSelect(statement)) {
    const clsQueryHandle done(archive_, archive_.Query(statement, zorbbase::GlobalEmptyString, false));
    return Step::kGoOn;
  }
  if (!parser_.TakeScriptHandles(2)) return Step::kStop;
  const int reading = archive_.Query(statement, zorbbase::GlobalEmptyString, false);
  const int writing = archive_.Query(statement, zorbbase::GlobalEmptyString, false);
  std::unique_ptr<clsScriptQuery> cursor(new clsScriptQuery(&archive_, reading, writing));
  parser_.ReleaseScriptHandles(2 - Handles(cursor.get()));
  if (cursors_.AddByName(name, cursor.get()) < 0) {
    parser_.ReleaseScriptHandles(Handles(cursor.get()));
    throw "memory error";  // the cursor closes
  }
  cursor.release();
  return Step::kGoOn;
}

void clsScriptRun::Close(const clsString& name) {
  const int found = cursors_.FindByName(name);
  if (found < 0) return;
  parser_.ReleaseScriptHandles(Handles(cursors_.GetItem(found)));
  cursors_.RemoveAt(found, true);  // no empty slot is left for lookups to pass
}

void clsScriptRun::Loop(clsWords& words, int index) {
  if (!Is(words.Next(), "on")) return;
  const clsString name = words.Rest();
  const clsScriptQuery* cursor = FindScriptQuery(name);
  if (!cursor) return;
  archive_.MoveFirst(cursor->Reading());
  if (cursor->Reading() >= 0) archive_.RowToVariables(cursor->Reading(), name);
  // Next jumps back to the first loop line of a name: one met again
  // (a loop line inside the loop) is not stored twice.
  if (loops_.FindByName(name) >= 0) return;
  std::unique_ptr<int> line(new int(index));
  if (loops_.AddByName(name, line.get()) < 0) throw "memory error";
  line.release();
}

clsScriptRun::Step clsScriptRun::Move(clsWords& words, bool seek) {
  const clsString name = words.Next();
  const clsString formula = words.Rest();
  const clsScriptQuery* cursor = name.HasText() ? FindScriptQuery(name) : nullptr;
  if (!cursor) return Step::kGoOn;
  const int handle = cursor->Reading();
  if (formula.HasText()) {
    const clsString row = Evaluate(formula, true);
    if (row.HasText() && zorbbase::TextToInt(row.data) >= 0) {
      archive_.SetRow(handle, zorbbase::TextToInt(row.data));
    }
  }
  if (!seek && archive_.MoveNext(handle) < 0) return Step::kGoOn;
  if (!parser_.CountScriptJump()) return Step::kStop;
  const int* loop = loops_.GetItem(loops_.FindByName(name));
  next_ = (loop ? *loop : 0) + 1;
  archive_.RowToVariables(handle, name);
  return Step::kGoOn;
}

void clsScriptRun::Write(const clsString& keyword, const clsString& name) {
  const clsScriptQuery* cursor = FindScriptQuery(name);
  if (!cursor || cursor->Reading() < 0 || cursor->Writing() < 0) return;
  const int reading = cursor->Reading();
  const int writing = cursor->Writing();
  if (archive_.RowCount(reading) < 0) return;
  const int row = archive_.CurrentRow(reading);
  if (row < 0) return;
  if (Is(keyword, "update")) {
    archive_.SetRow(writing, row);
    return;
  }
  const bool copy = Is(keyword, "copy");
  archive_.RowToVariables(copy ? reading : writing, name + clsString("$"));
  if (copy) {
    archive_.SetRow(writing, archive_.CopyRow(writing, row));
  } else {
    archive_.AddRow(writing);
  }
  archive_.RowToVariables(writing, name);
}

void clsScriptRun::Set(const clsString& rest) {
  const int equals = IndexOf(rest, '=');
  const clsString target = (equals < 0 ? rest : rest.Mid(0, equals)).Trimmed();
  const clsString formula = equals < 0 ? clsString() : rest.Tail(equals + 1).Trimmed();
  const int dot = IndexOf(target, '.');
  const clsString name = (dot < 0 ? target : target.Mid(0, dot)).Trimmed();
  const clsString column = dot < 0 ? clsString() : target.Tail(dot + 1).Trimmed();
  if (!name.HasText()) return;
  const clsString value = Evaluate(formula, true);
  if (dot < 0) {
    parser_.InnermostScope().Set(name, clsStackValue(value));
    output_.Put(name, value, false);
    return;
  }
  const clsScriptQuery* cursor = FindScriptQuery(name);
  if (!cursor || cursor->Writing() < 0 || archive_.IsEof(cursor->Writing())) return;
  archive_.SetColumnText(cursor->Writing(), column, value);
  output_.AddValue(value);
}

void clsScriptRun::Print(const clsString& formula, bool join) {
  const clsString value = Evaluate(formula, true);
  clsString* last = output_.count > 0 ? output_.GetItem(output_.count - 1) : nullptr;
  if (join && last) {
    last->Append(value);
  } else {
    output_.AddValue(value);
  }
}

}  // namespace

int clsParser::RunScript(const zorbbase::clsCStrings& lines, zorbbase::clsStrings& output) {
  if (!archive_) return errArchiveClosed;
  clsRunGuard guard(*this, true);
  if (guard.Refused()) return guard.Finish(errMacro);
  int code;
  {
    clsScriptRun run(*this, *archive_, lines, output);
    code = run.Run();
  }  // every cursor is closed here
  return guard.Finish(code);
}

}  // namespace kelvora
