// Text lines as files from every system end them: at LF, at CR LF, at a run
// of CRs followed by LF (a CR LF text written again through a text-mode
// writer gives CR CR LF) and at a CR that no LF follows. FindLineEnd reads
// a text held whole; LineReader walks one line by line; LineSplitter takes
// a text handed over piece by piece (a file read a chunk at a time) and
// gives the same lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zorbbase {

// Where the line that starts at pos ends: its text is text[pos, textEnd)
// and the next line starts at next, after the whole line end. A run of CRs
// that no LF follows is a line end per CR: this line's and emptyLines more,
// each ending an empty line. When no line end follows, textEnd and next
// are the text's size. crRunAtEnd tells that the line end is a run of CRs
// that reaches the end of the text, so that, were the text to go on with
// an LF, the run and the LF would be one line end.
struct LineEnd {
  size_t textEnd = 0;
  size_t next = 0;
  size_t emptyLines = 0;
  bool crRunAtEnd = false;
};
LineEnd FindLineEnd(std::string_view text, size_t pos);

// The lines of a text held whole, one by one.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text(text) {}
  // The next line without its line end; false after the last one.
  bool Next(std::string_view& line);
  // Where the line after the last one read starts.
  size_t Offset() const { return pos - emptyLines; }

 private:
  std::string_view text;
  size_t pos = 0;
  size_t emptyLines = 0;  // empty lines of the last run of lone CRs still to give
};

// Cuts text handed over piece by piece into lines and hands each line,
// without its line end, to line(text, end), end being the offset of its
// line end in the whole text. A line, or a run of CRs, that goes on in the
// next piece is carried over, so that the pieces give the lines the whole
// text gives.
template <typename LineFn>
class LineSplitter {
 public:
  explicit LineSplitter(LineFn line) : line(std::move(line)) {}

  void Piece(std::string_view piece) {
    size_t pos = pendingCrs > 0 ? GoOnAfterCrs(piece) : 0;
    while (pos < piece.size()) {
      const LineEnd end = FindLineEnd(piece, pos);
      if (end.textEnd == piece.size() || end.crRunAtEnd) {  // the line or its end goes on in the next piece
        carry.append(piece.substr(pos, end.textEnd - pos));
        carryEnd = offset + static_cast<int64_t>(end.textEnd);
        pendingCrs = piece.size() - end.textEnd;
        break;
      }
      Emit(piece.substr(pos, end.textEnd - pos), offset + static_cast<int64_t>(end.textEnd), end.emptyLines);
      pos = end.next;
    }
    offset += static_cast<int64_t>(piece.size());
  }

  // After the last piece: the last line, when it has no line end, or the
  // lines that a run of CRs at the very end ends.
  void Finish() {
    if (!carry.empty() || pendingCrs > 0) Emit(std::string_view(), carryEnd, pendingCrs > 0 ? pendingCrs - 1 : 0);
    pendingCrs = 0;
  }

 private:
  // The piece that follows a run of CRs: more CRs lengthen the run, an LF
  // makes the run and the LF one line end, anything else makes each CR a
  // line end. Returns where the piece's own lines start.
  size_t GoOnAfterCrs(std::string_view piece) {
    size_t pos = 0;
    while (pos < piece.size() && piece[pos] == '\r') ++pos;
    pendingCrs += pos;
    if (pos == piece.size()) return pos;
    const bool lf = piece[pos] == '\n';
    Emit(std::string_view(), carryEnd, lf ? 0 : pendingCrs - 1);
    pendingCrs = 0;
    return lf ? pos + 1 : pos;
  }

  // A line whose text is the carry followed by part, and the empty lines
  // that the further CRs of its line end end.
  void Emit(std::string_view part, int64_t end, size_t emptyLines) {
    if (carry.empty()) {
      line(part, end);
    } else {
      carry.append(part);
      line(std::string_view(carry), end);
      carry.clear();
    }
    for (size_t i = 1; i <= emptyLines; ++i) line(std::string_view(), end + static_cast<int64_t>(i));
  }

  LineFn line;
  std::string carry;      // the start of a line that goes on in the next piece
  int64_t carryEnd = 0;   // where the carried line's text ends (and the CRs after it start)
  size_t pendingCrs = 0;  // CRs that ended the last piece: whether an LF follows is not known yet
  int64_t offset = 0;     // of the next piece in the whole text
};

}  // namespace zorbbase
