#include "base/xml.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/startup.h"
#include "base/textlists.h"

namespace zorbbase {

namespace {

const clsString kCdataBegin("<![CDATA[");
const clsString kCdataEnd("]]>");
const clsString kCommentBegin("<!--");
const clsString kCommentEnd("-->");

bool SameText(const clsString& a, const clsString& b) { return a.CompareText(b) == 0; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of the first c at or after from; -1 when absent.
int IndexOf(const clsString& text, char c, int from = 0) {
  for (int i = from; i < text.GetLength(); ++i)
    if (text.data[i] == c) return i;
  return -1;
}

int LastIndexOf(const clsString& text, char c) {
  for (int i = text.GetLength() - 1; i >= 0; --i)
    if (text.data[i] == c) return i;
  return -1;
}

// Position of needle at or after from; -1 when absent.
int Find(const clsString& text, const clsString& needle, int from) {
  const int n = needle.GetLength();
  for (int i = from; i + n <= text.GetLength(); ++i)
    if (std::memcmp(text.data + i, needle.data, static_cast<size_t>(n)) == 0) return i;
  return -1;
}

// The characters XML allows in a document.
bool IsXmlCharacter(uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The value of a decimal (or, with hex, hexadecimal) digit; -1 for any
// other character.
int DigitOf(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = LowerAscii(c);
  return (hex && lower >= 'a' && lower <= 'f') ? lower - 'a' + 10 : -1;
}

void AppendUtf8(clsString& out, uint32_t code) {
  char bytes[4];
  int count = 0;
  if (code < 0x80) {
    bytes[count++] = static_cast<char>(code);
  } else if (code < 0x800) {
    bytes[count++] = static_cast<char>(0xC0 | (code >> 6));
    bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    bytes[count++] = static_cast<char>(0xE0 | (code >> 12));
    bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    bytes[count++] = static_cast<char>(0xF0 | (code >> 18));
    bytes[count++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
  }
  out.Append(bytes, count);
}

// A character reference at text[at] ("&#233;" or "&#xE9;"): its character
// appended to out in UTF-8, and the reference's length. 0, with nothing
// appended, when it has no digits or no ";", or names no character XML
// allows (zero, a surrogate, past U+10FFFF).
int DecodeReference(const clsString& text, int at, clsString& out) {
  constexpr uint32_t kPastUnicode = 0x110000;  // values are clamped here
  const int length = text.GetLength();
  int i = at + 1;
  if (i >= length || text.data[i] != '#') return 0;
  const bool hex = ++i < length && text.data[i] == 'x';
  if (hex) ++i;
  const int digits = i;
  uint32_t code = 0;
  for (int digit; i < length && (digit = DigitOf(text.data[i], hex)) >= 0; ++i) {
    code = std::min(code * (hex ? 16 : 10) + static_cast<uint32_t>(digit), kPastUnicode);
  }
  if (i == digits || i >= length || text.data[i] != ';' || !IsXmlCharacter(code)) return 0;
  AppendUtf8(out, code);
  return i + 1 - at;
}

// The entity or character reference at text[at] (an "&"): its character
// appended to out, and its length; 0, with nothing appended, when it is
// none the reader knows.
int DecodeEntity(const clsString& text, int at, clsString& out) {
  static const struct {
    const char* entity;
    int length;
    char c;
  } kEntities[] = {{"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};
  for (const auto& e : kEntities) {
    if (text.GetLength() - at >= e.length && std::memcmp(text.data + at, e.entity, static_cast<size_t>(e.length)) == 0) {
      out.Append(&e.c, 1);
      return e.length;
    }
  }
  return DecodeReference(text, at, out);
}

// The five predefined entities and the character references decoded in
// one pass, so "&amp;lt;" gives "&lt;"; an entity or reference the reader
// does not know stays as written.
clsString DecodeEntities(const clsString& text) {
  if (IndexOf(text, '&') < 0) return text;
  clsString out;
  for (int i = 0; i < text.GetLength();) {
    const int used = text.data[i] == '&' ? DecodeEntity(text, i, out) : 0;
    if (used == 0) out.Append(text.data + i, 1);
    i += used == 0 ? 1 : used;
  }
  return out;
}

// True when needle stands at position at of text.
bool StandsAt(const clsString& text, int at, const clsString& needle) {
  const int n = needle.GetLength();
  return at + n <= text.GetLength() && std::memcmp(text.data + at, needle.data, static_cast<size_t>(n)) == 0;
}

// text[from, to) with TAB, LF and CR as blanks and each run of blanks made
// one blank, except inside a run quoted with ' or " (a lone quote quotes to
// the end of the stretch).
clsString CompactedBlanks(const clsString& text, int from, int to) {
  clsString out;
  out.Reserve(to - from);
  char open = 0;
  for (int i = from; i < to; ++i) {
    char c = text.data[i];
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    if (open != 0) {
      if (c == open) open = 0;
    } else if (c == '\'' || c == '"') {
      open = c;
    } else if (c == ' ' && out.GetLength() > 0 && out.data[out.GetLength() - 1] == ' ') {
      continue;
    }
    out.Append(&c, 1);
  }
  return out;
}

// The text of a tag with the blanks around each "=" outside quotes taken
// out, so that `name = "value"` reads as `name="value"`. The blank after
// the element's name stays.
clsString JoinedAtEquals(const clsString& tag) {
  const int length = tag.GetLength();
  int i = IndexOf(tag, ' ');
  if (i < 0) return tag;
  clsString out = tag.Mid(0, i + 1);
  const int least = out.GetLength();
  for (char open = 0; ++i < length;) {
    const char c = tag.data[i];
    if (open != 0) {
      if (c == open) open = 0;
    } else if (c == '\'' || c == '"') {
      open = c;
    } else if (c == '=') {
      while (out.GetLength() > least && out.data[out.GetLength() - 1] == ' ') out.Delete(out.GetLength() - 1, 1);
      while (i + 1 < length && tag.data[i + 1] == ' ') ++i;
    }
    out.Append(&c, 1);
  }
  return out;
}

// Reads a document file: regular files only, a UTF-8 signature dropped.
// False, with the errno in error, when the file is missing or cannot be
// read.
bool ReadDocument(const clsString& path, clsString& text, int& error) {
  if (!text.ReadWholeFile(path, error)) return false;
  if (text.GetLength() >= 3 && std::memcmp(text.data, "\xEF\xBB\xBF", 3) == 0) text.DeleteLeft(3);
  return true;
}

// The canonical name of a file, so that a file reached by two paths is
// recognised as one.
std::string CanonicalName(const clsString& path) {
  std::unique_ptr<char, decltype(&free)> real(realpath(path.data, nullptr), &free);
  return real ? std::string(real.get()) : std::string(path.data);
}

// The text after the last "." of path; the whole path without one.
clsString Extension(const clsString& path) {
  const int dot = LastIndexOf(path, '.');
  return dot < 0 ? path : path.Tail(dot + 1);
}

// The inner text of a file's first element: everything after the first
// ">" up to the last "<" (a declaration, when present, is what the first
// ">" ends, and the root element then stays in the text).
clsString InnerText(const clsString& fileText) {
  const int first = IndexOf(fileText, '>');
  if (first < 0) return clsString();
  clsString inner = fileText.Tail(first + 1);
  if (inner.CutAtLast('<', true) == 0) return clsString();
  return inner;
}

// Adds "field" children for the field definitions of one table of a form
// file; option is "table=<name>".
void ImportForm(clsXML& element, const clsString& form, const clsString& option) {
  if (!SameText(option.Before('='), "table")) return;
  const clsString header = clsString("object ").Concat(option.After('=').Concat(": TTable").data);
  const clsCStrings lines(form, '\n');
  clsString fieldName;
  clsString fieldType;
  int state = 0;
  for (int i = 0; i < lines.count && state != 4; ++i) {
    clsString line = lines.GetAt(i);
    line.TrimRight('\r');
    line.Trim(' ', true);
    if (state == 0 && SameText(line, header)) {
      state = 1;
    } else if (state == 1 && line.Compare("FieldDefs = <", cmpExact)) {
      state = 2;
    } else if (state == 2 && line.Compare("item", cmpExact)) {
      state = 3;
    } else if (state == 3) {
      clsString key = line.Before('=');
      clsString value = line.After('=');
      key.Trim(' ', true);
      value.Trim(' ', true);
      if (key.Compare("Name", cmpExact)) {
        fieldName = value.Trim('\'', true);
      } else if (key.Compare("DataType", cmpExact)) {
        fieldType = value.Tail(2);
        for (int k = 0; k < fieldType.GetLength(); ++k) fieldType.data[k] = LowerAscii(fieldType.data[k]);
        if (fieldType.Compare("autoinc", cmpExact)) fieldType = "integer";
        if (fieldType.Compare("bcd", cmpExact)) fieldType = "currency";
      } else if (key.Compare("end", cmpExact) || key.Compare("end>", cmpExact)) {
        clsXML* field = element.AddChild("field");
        field->attributes.Put("id", fieldName, true);
        field->attributes.Put("type", fieldType, true);
        state = key.Compare("end>", cmpExact) ? 4 : 2;
      }
    }
  }
}

}  // namespace

// One token of a document: markup ("<", ">", a tag's text) or character
// data, which is never markup whatever it begins with.
struct clsXMLToken {
  clsString text;
  bool data = false;
};

// The character data between two tags, gathered piece by piece. A comment
// adds nothing, so the plain text on its two sides is one stretch; a CDATA
// section's content is added as written, except that each of its line ends
// (CR LF, CR or LF) is a blank, as line ends are in the rest of the text.
// Plain text has its blanks compacted and its entities decoded; the run is
// trimmed where it meets a tag, never where it meets a CDATA section.
class clsTextRun {
 public:
  void AddPlain(const clsString& source, int from, int to) {
    if (from < to) plain.Append(source.data + from, to - from);
  }
  void AddCdata(const clsString& source, int from, int to) {
    EndPlain(false);
    int piece = from;  // where the text since the last line end begins
    for (int i = from; i < to; ++i) {
      if (source.data[i] != '\r' && source.data[i] != '\n') continue;
      text.Append(source.data + piece, i - piece);
      text.Append(" ", 1);
      if (source.data[i] == '\r' && i + 1 < to && source.data[i + 1] == '\n') ++i;  // CR LF is one line end
      piece = i + 1;
    }
    text.Append(source.data + piece, to - piece);
    cdata = true;
  }
  // Whether nothing has been added since the run began.
  bool IsEmpty() const { return !plain.HasText() && !text.HasText() && !cdata; }
  // The run so far, and a new one begun.
  clsString Take() {
    EndPlain(true);
    clsString run = static_cast<clsString&&>(text);
    text = clsString();
    cdata = false;
    return run;
  }

 private:
  // The pending plain text added to the run; trimmed on the left when it
  // begins the run, on the right when it ends it.
  void EndPlain(bool last) {
    if (!plain.HasText()) return;
    clsString stretch = CompactedBlanks(plain, 0, plain.GetLength());
    if (!text.HasText() && !cdata) stretch.Trim(' ', false);  // the left end only
    if (last) stretch.TrimRight(' ');
    text.Append(DecodeEntities(stretch));
    plain = clsString();
  }

  clsString plain;  // plain text since the last CDATA section, as written
  clsString text;   // the run before it
  bool cdata = false;  // the run holds a CDATA section
};

// What the includes of one document have read so far: the chain of files
// being read (a file cannot include itself, directly or not) and the count
// of files and bytes, bounded so that includes fanning out cannot make a
// document's reading endless.
struct clsIncludeState {
  std::vector<std::string> chain;
  int files = 0;
  int64_t bytes = 0;
  bool overLimit = false;
  bool loop = false;

  // The result of a whole read that ended with result.
  int Result(int result) const {
    if (overLimit) return clsXML::kIncludeLimit;
    return loop ? clsXML::kIncludeLoop : result;
  }
};

// Reads the elements of one text into a node. Files named by processing
// attributes are read by readers of their own that share the document's
// include state.
class clsXMLReader {
 public:
  clsXMLReader(const clsString& baseDirectory, clsIncludeState& includeState)
      : base(baseDirectory), state(includeState), chain(includeState.chain) {}

  // Adds the elements of text to node (whose own depth is depth) without
  // removing its children; the parse result.
  int ReadInto(clsXML& node, const clsString& text, int depth) {
    Tokenize(text);
    return ParseChildren(node, depth);
  }

 private:
  void Tokenize(const clsString& source);
  void AddData(clsTextRun& run);
  void AddMarkup(const clsString& source, int from, int to);
  int AddTag(const clsString& source, int at, int length);
  int SkipComment(const clsString& source, int at, int length, clsTextRun& run);
  int AddCdata(const clsString& source, int at, int length, clsTextRun& run);
  const clsXMLToken& Next();
  int ParseChildren(clsXML& node, int depth);
  int ParseElement(clsXML& element, int depth);
  void ReadAttributes(clsXML& element, const clsString& tag, int depth, bool& processed);
  void ApplyProcessing(clsXML& element, const clsString& kind, const clsString& value, int depth);
  void ReadFile(clsXML& element, const clsString& kind, const clsString& path, const clsString& option,
                int depth);

  clsString base;
  clsIncludeState& state;
  std::vector<std::string>& chain;
  std::vector<clsXMLToken> tokens;
  size_t pos = 0;
};

// Cuts the text into tokens: "<" and ">" on their own, the text of a tag
// between them, compacted and trimmed, and the character data between two
// tags as one token (clsTextRun). Quotes group only inside a tag, so that
// a "<" or ">" in a quoted attribute value does not end it; in text they
// are plain characters. Comments are left out whole, whatever they hold.
// The document ends at a zero byte.
void clsXMLReader::Tokenize(const clsString& source) {
  tokens.clear();
  pos = 0;
  const int length = source.data ? static_cast<int>(strnlen(source.data, static_cast<size_t>(source.GetLength()))) : 0;
  clsTextRun run;
  int from = 0;  // where the text not yet cut begins
  for (int at = IndexOf(source, '<'); at >= 0 && at < length; at = IndexOf(source, '<', from)) {
    run.AddPlain(source, from, at);
    if (StandsAt(source, at, kCommentBegin)) {
      from = SkipComment(source, at, length, run);
    } else if (StandsAt(source, at, kCdataBegin)) {
      from = AddCdata(source, at, length, run);
    } else {
      AddData(run);
      from = AddTag(source, at, length);
    }
  }
  run.AddPlain(source, from, length);
  AddData(run);
}

// The run of character data ended by a tag or by the end of the text, as
// a token (empty when it held only blanks); none when nothing stood there.
void clsXMLReader::AddData(clsTextRun& run) {
  if (!run.IsEmpty()) tokens.push_back({run.Take(), true});
}

// A markup token of source[from, to), compacted and trimmed; none for an
// empty stretch.
void clsXMLReader::AddMarkup(const clsString& source, int from, int to) {
  if (from >= to) return;
  clsString text = CompactedBlanks(source, from, to);
  text.Trim(' ', true);
  tokens.push_back({static_cast<clsString&&>(text), false});
}

// The tag whose "<" stands at `at`: "<", its text, and ">" when a ">"
// outside quotes ends it. A "<" outside quotes, or the end of the text,
// ends it without one, and the reading of the element then stops there.
// The position after the tag.
int clsXMLReader::AddTag(const clsString& source, int at, int length) {
  tokens.push_back({clsString("<"), false});
  int end = at + 1;
  for (char open = 0; end < length; ++end) {
    const char c = source.data[end];
    if (open != 0) {
      if (c == open) open = 0;
    } else if (c == '\'' || c == '"') {
      open = c;
    } else if (c == '<' || c == '>') {
      break;
    }
  }
  AddMarkup(source, at + 1, end);
  if (end == length || source.data[end] != '>') return end;
  tokens.push_back({clsString(">"), false});
  return end + 1;
}

// Passes over the comment whose "<!--" stands at `at`: the position after
// its "-->". A comment left open is a tag without its ">" that runs to the
// end of the text, so that the reading stops there.
int clsXMLReader::SkipComment(const clsString& source, int at, int length, clsTextRun& run) {
  const int end = Find(source, kCommentEnd, at + kCommentBegin.GetLength());
  if (end >= 0 && end + kCommentEnd.GetLength() <= length) return end + kCommentEnd.GetLength();
  AddData(run);
  tokens.push_back({clsString("<"), false});
  AddMarkup(source, at + 1, length);
  return length;
}

// The CDATA section whose "<![CDATA[" stands at `at`, up to its "]]>" or
// the end of the text, added to the run (clsTextRun::AddCdata); the
// position after it.
int clsXMLReader::AddCdata(const clsString& source, int at, int length, clsTextRun& run) {
  const int start = at + kCdataBegin.GetLength();
  int end = Find(source, kCdataEnd, start);
  if (end < 0 || end > length) end = length;
  run.AddCdata(source, start, end);
  return std::min(end + kCdataEnd.GetLength(), length);
}

// The token at the position, advancing; an empty token past the end.
const clsXMLToken& clsXMLReader::Next() {
  static const clsXMLToken kNone;
  return pos < tokens.size() ? tokens[pos++] : (++pos, kNone);
}

int clsXMLReader::ParseChildren(clsXML& node, int depth) {
  while (pos < tokens.size()) {
    const clsXMLToken& token = tokens[pos++];
    if (!token.text.HasText()) continue;
    if (token.data || token.text.data[0] != '<') {  // a stray ">" or tag text is text too
      node.text.Append(token.data ? token.text : DecodeEntities(token.text));
      node.type = clsXML::kText;
      continue;
    }
    const clsXMLToken& tag = Next();
    if (!tag.data && tag.text.HasText() && tag.text.data[0] == '/') {
      ++pos;  // the ">" of the closing tag
      const clsString closing = tag.text.Tail(1);
      if (!closing.HasText()) return clsXML::kParsed;
      const bool matches = node.name.HasText() && SameText(node.name, closing);
      return matches ? clsXML::kParsed : static_cast<int>(pos);
    }
    pos -= 2;
    if (depth >= clsXML::kMaxDepth) return static_cast<int>(pos);
    auto child = std::make_unique<clsXML>(clsXML::kBody, &node);
    const int result = ParseElement(*child, depth + 1);
    if (SameText(child->GetAttribute("qz:null"), "true")) {
      node.AddChildCopies(*child);
    } else if (result != clsXML::kParsed) {
      return result;
    } else {
      node.AddChildNode(child.release());
    }
  }
  return clsXML::kParsed;
}

int clsXMLReader::ParseElement(clsXML& element, int depth) {
  const clsXMLToken& open = Next();
  if (open.data || !open.text.Compare("<", cmpExact)) return clsXML::kParsed;
  clsString tag = Next().text;
  tag.Trim(' ', true);
  clsString close = Next().text;
  close.Trim(' ', true);
  if (!close.Compare(">", cmpExact)) return static_cast<int>(pos) - 1;
  if (tag.HasText() && tag.data[0] == '!') {
    element.name = tag;
    element.type = clsXML::kBang;
    return clsXML::kParsed;
  }
  bool expectBody = true;
  const char last = tag.HasText() ? tag.data[tag.length - 1] : '\0';
  if (last == '?' || last == '/') {
    tag.Delete(tag.length - 1, 1);
    element.type = last == '?' ? clsXML::kDeclaration : clsXML::kEmpty;
    expectBody = false;
  }
  bool processed = false;
  ReadAttributes(element, tag, depth, processed);
  return (expectBody && !processed) ? ParseChildren(element, depth) : clsXML::kParsed;
}

// The name and the attributes of a tag; processing attributes are applied
// where they stand.
void clsXMLReader::ReadAttributes(clsXML& element, const clsString& tag, int depth, bool& processed) {
  clsCStrings words;
  JoinedAtEquals(tag).Tokenize(" ", words, false, '\'', GlobalEmptyString, GlobalEmptyString);
  element.name = words.GetAt(0);
  for (int i = 1; i < words.count; ++i) {
    clsString word = words.GetAt(i);
    word.Trim(' ', true);
    if (!word.HasText() || word.Compare("?", cmpExact)) continue;
    const int equals = IndexOf(word, '=');
    const clsString name = equals < 0 ? word : word.Mid(0, equals);
    clsString value = equals < 0 ? clsString() : word.Tail(equals + 1);
    value = DecodeEntities(value.Unquote());
    if (SameText(name, "qz:include") || SameText(name, "qz:merge") || SameText(name, "qz:update")) {
      ApplyProcessing(element, name, value, depth);
      processed = true;
    } else {
      element.attributes.Put(name, value, false);
    }
  }
}

// qz:include, qz:merge or qz:update: each comma-separated item names a
// file (relative to the folder of the file being read) and, after "|",
// an option for form files.
void clsXMLReader::ApplyProcessing(clsXML& element, const clsString& kind, const clsString& value,
                                   int depth) {
  element.type = clsXML::kBody;
  const clsCStrings items(value, ',');
  for (int i = 0; i < items.count; ++i) {
    const clsString item = items.GetAt(i);
    clsString path = item.Before('|');
    path.PrependDirectory(base);
    ReadFile(element, kind, path, item.After('|'), depth);
  }
}

void clsXMLReader::ReadFile(clsXML& element, const clsString& kind, const clsString& path,
                            const clsString& option, int depth) {
  if (state.overLimit) return;
  clsString fileText;
  int error = 0;
  if (!ReadDocument(path, fileText, error)) {
    Console().Print(clsString("# error loading ", path));
    return;
  }
  state.bytes += fileText.GetLength();
  if (++state.files > clsXML::kMaxIncludedFiles || state.bytes > clsXML::kMaxIncludedBytes) {
    Console().Print(clsString("# error too many includes: ", path));
    state.overLimit = true;
    return;
  }
  if (SameText(Extension(path), "dfm")) {
    ImportForm(element, fileText, option);
    return;
  }
  const std::string canonical = CanonicalName(path);
  for (const std::string& open : chain) {
    if (open == canonical) {
      Console().Print(clsString("# error include loop: ", path));
      state.loop = true;
      return;
    }
  }
  if (chain.size() > clsXML::kMaxIncludeDepth) {
    Console().Print(clsString("# error include depth: ", path));
    return;
  }
  chain.push_back(canonical);
  clsXMLReader reader(path.GetDirectory(), state);
  if (SameText(kind, "qz:include")) {
    reader.ReadInto(element, InnerText(fileText), depth);
  } else {
    clsXML root;
    reader.ReadInto(root, InnerText(fileText), depth);
    element.Merge(root, "id", SameText(kind, "qz:update"));
  }
  chain.pop_back();
}

// --- clsXML --------------------------------------------------------------------

clsXML::clsXML(int nodeType, clsXML* parentNode) : parent(parentNode), type(nodeType) {
  if (nodeType < kRoot || nodeType > kText) throw "invalid xml type";
}

clsXML::clsXML(const clsString& xmlText, const clsString& baseDirectory) { Parse(xmlText, baseDirectory); }

clsXML::~clsXML() { children.Clear(true); }

int clsXML::LoadFromFile(const clsString& path) {
  int error = 0;
  return LoadFromFile(path, error);
}

int clsXML::LoadFromFile(const clsString& path, int& error) {
  children.Clear(true);
  clsString fileText;
  error = 0;
  if (!ReadDocument(path, fileText, error)) return kFileError;
  clsIncludeState state;
  state.chain.push_back(CanonicalName(path));
  return state.Result(clsXMLReader(path.GetDirectory(), state).ReadInto(*this, fileText, 0));
}

bool clsXML::SaveToFile(const clsString& path) const { return Write().SaveToFile(path, true); }

int clsXML::Parse(const clsString& xmlText, const clsString& baseDirectory) {
  children.Clear(true);
  clsIncludeState state;
  return state.Result(clsXMLReader(baseDirectory, state).ReadInto(*this, xmlText, 0));
}

clsString clsXML::Write(const clsString& indent, bool compact) const {
  clsString out;
  WriteTo(out, compact ? GlobalEmptyString : indent, compact);
  return out;
}

void clsXML::WriteTo(clsString& out, const clsString& indent, bool compact) const {
  const char* lineEnd = compact ? "" : "\r\n";
  if (type > kRoot && type <= kText) {
    out.Append(indent);
    out.Append("<", 1);
    out.Append(name.EscapeXml());
    for (int i = 0; i < attributes.count; ++i) {
      out.Append(" ", 1);
      out.Append(attributes.GetKeyText(i));
      out.Append("=\"", 2);
      out.Append(attributes.GetAt(i).EscapeXml());
      out.Append("\"", 1);
    }
    static const char* const kEndings[] = {"", "?>", ">", ">", "/>", ">"};
    out.Append(kEndings[type]);
    if (type == kDeclaration || type == kBody || type == kEmpty) out.Append(lineEnd);
    if (type == kText) out.Append(text.EscapeXml());
  }
  const clsString childIndent = (compact || type == kRoot) ? indent : indent.Concat("\t");
  for (int i = 0; i < children.count; ++i) {
    if (const clsXML* child = Child(i)) child->WriteTo(out, childIndent, compact);
  }
  if (type == kBody || type == kText) {
    if (type == kBody) out.Append(indent);
    out.Append("</", 2);
    out.Append(name.EscapeXml());
    out.Append(">", 1);
    out.Append(lineEnd);
  }
}

clsString clsXML::GetAttribute(const clsString& attributeName) const {
  return attributes.GetValue(attributeName);
}

clsXML* clsXML::FindNode(const clsString& path, const clsString& attributeName,
                         const clsString& attributeValue) {
  clsXML* found = nullptr;
  int start = 0;
  while (start < path.GetLength()) {
    int end = IndexOf(path, '/', start);
    if (end < 0) end = path.GetLength();
    const clsString segment = path.Mid(start, end - start);
    if (!segment.HasText()) break;
    found = SameText(name, segment) ? this : nullptr;
    for (int i = 0; !found && i < children.count; ++i) {
      if (clsXML* child = Child(i)) found = child->FindNodeByName(segment);
    }
    if (!found) return nullptr;
    start = end + 1;
  }
  if (found && attributeName.HasText()) found = found->FindNodeByAttribute(attributeName, attributeValue);
  return found;
}

clsString clsXML::GetNodeText(const clsString& path, const clsString& fallback) {
  const clsXML* node = FindNode(path);
  return node ? node->text : fallback;
}

int clsXML::FindAll(const clsString& nodeName, clsXMLCollection& list, unsigned flags) {
  if (list.owns) return list.count;
  if (name.Compare(nodeName, flags) != 0) list.Push(this);
  for (int i = 0; i < children.count; ++i) {
    if (clsXML* child = Child(i)) child->FindAll(nodeName, list, flags);
  }
  return list.count;
}

clsXML* clsXML::AddChild(const clsString& childName) {
  auto* child = new clsXML(kEmpty, this);
  child->name = childName;
  AddChildNode(child);
  return child;
}

clsXML* clsXML::Clone(clsXML* newParent) const {
  auto* copy = new clsXML(type, newParent);
  copy->name = name;
  copy->attributes.AddAll(attributes);
  copy->text = text;
  copy->AddChildCopies(*this);
  return copy;
}

void clsXML::AddChildCopies(const clsXML& source) {
  const int count = source.children.count;  // source may be this node
  for (int i = 0; i < count; ++i) {
    if (const clsXML* child = source.Child(i)) AddChildNode(child->Clone(this));
  }
}

void clsXML::Merge(const clsXML& source, const clsString& key, bool update) {
  const int count = source.children.count;  // source may lie inside this tree
  for (int i = 0; i < count; ++i) {
    const clsXML* incoming = source.Child(i);
    if (!incoming) continue;
    clsXML* target = FindNodeByAttribute(key, incoming->GetAttribute(key));
    if (target == incoming) continue;  // a node merged into itself stays as it is
    if (target) {
      target->attributes.AddAll(incoming->attributes);
      target->text = incoming->text;
      target->Merge(*incoming, key, false);
    } else if (!update) {
      AddChildNode(incoming->Clone(this));
    }
  }
}

clsXML* clsXML::FindNodeByName(const clsString& nodeName) {
  if (SameText(name, nodeName)) return this;
  for (int i = 0; i < children.count; ++i) {
    clsXML* child = Child(i);
    if (clsXML* found = child ? child->FindNodeByName(nodeName) : nullptr) return found;
  }
  return nullptr;
}

clsXML* clsXML::FindNodeByAttribute(const clsString& attributeName, const clsString& value) {
  if (SameText(GetAttribute(attributeName), value)) return this;
  for (int i = 0; i < children.count; ++i) {
    clsXML* child = Child(i);
    if (clsXML* found = child ? child->FindNodeByAttribute(attributeName, value) : nullptr) return found;
  }
  return nullptr;
}

}  // namespace zorbbase
