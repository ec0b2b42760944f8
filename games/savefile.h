// Whole-file writes of the tournament and learning files (game PGN and log,
// tournament log, soul file) through the safe replace, and the learning
// report's additions: a target that is not
// a regular file (a FIFO, a device, a symbolic link) is refused, and a
// failed write leaves the old file whole. A failure is printed as
// "# error N: <file>: <reason>".
#pragma once

#include "base/string.h"
#include "base/textlists.h"

namespace zrbChess {

// Replaces the file with the bytes of text; false (and the error printed)
// when it could not.
bool SaveWholeFile(const zorbbase::clsString& path, const zorbbase::clsString& text);
// Adds text at the end of the file, made when missing (the "\learn"
// report grows by a block a generation); false, with the error printed as
// the saves print theirs, when it could not.
bool AppendToFile(const zorbbase::clsString& path, const zorbbase::clsString& text);
// Replaces the file with the lines, each followed by separator.
bool SaveLines(const zorbbase::clsString& path, const zorbbase::clsCStrings& lines,
               const zorbbase::clsString& separator);

}  // namespace zrbChess
