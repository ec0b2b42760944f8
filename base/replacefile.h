// Safe replacement of a whole file: the new content goes to an unnamed
// temporary file in the target's folder; every write, the flush and the
// close are checked, and only then is the file named and renamed into
// place. A failed save leaves the old file as it was, and a
// killed process leaves no temporary file behind (a file system without
// unnamed files gets a named one, removed on every failure). The one
// instant left, a kill between naming the finished file and renaming it,
// leaves that file under its temporary name; the first save of a later run
// in that folder removes the temporary files of savers that no longer run.
// A symbolic link is followed: the file it ends in is replaced and the link
// stays; the temporary file is made in that file's folder, so a link to
// another file system is saved too. An existing file that the user may not
// write, or that has no write bit for anyone, is refused (EACCES) and left
// as it is. On request the old file is first kept under the first free
// numbered backup name, never overwriting a file of that name; backup and
// replacement then hold a lock on the folder, so that processes saving
// there take turns.
#pragma once
#include <cstddef>
#include <cstdio>
#include <functional>

#include "base/string.h"

namespace zorbbase {

struct clsReplaceOptions {
  // The name of the old file's backup for the counter 1, 2, ..., made from
  // the file replaced (the path with its links followed), so that the
  // backup lies on that file's own file system; empty: the old file is
  // replaced without a backup.
  using BackupNamer = std::function<clsString(const clsString& target, int counter)>;
  BackupNamer backupName;
  // An existing target that is not a regular file (a device, a FIFO with a
  // reader) is written in place; without this it is refused.
  bool writeOthersInPlace = false;
  // A symbolic link at the path is refused instead of followed (a file that
  // must stay in its folder).
  bool refuseLinks = false;
  // The file is left readable and writable by its owner alone (mode 0600),
  // whatever mode an old file had: for what no other user may read.
  bool ownerOnly = false;
};

// Replaces the content of path with what write puts into the stream (write
// gives false when it failed). An existing regular file keeps its mode
// (unless ownerOnly is set) and its owner and group where the system lets
// the saver give them (root); a saver who may not give the owner still
// gives the group where it is one of the saver's. The set-uid bit stays
// only with the old owner, the set-gid bit only with the old group; with
// another group, the group and the others get only the access the old
// group and the old others both had.
// False, with the errno value in error, the temporary file removed and the
// old file in place, when any step failed.
bool ReplaceFile(const clsString& path, const std::function<bool(FILE*)>& write, const clsReplaceOptions& options,
                 int& error);

// Writes count bytes as the whole new content of path, without a backup;
// a device or FIFO is written in place.
bool ReplaceFileContent(const clsString& path, const char* bytes, size_t count, int& error);

}  // namespace zorbbase
