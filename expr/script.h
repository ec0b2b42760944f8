// The script interpreter's named cursor. A script opens two query handles
// on the same select: the first is the one its loop reads, the second the
// one copy, new, update and set write through.
#pragma once
#include "expr/archivelink.h"

namespace kelvora {

class clsScriptQuery {
 public:
  clsScriptQuery(clsArchiveLink* archive, int reading, int writing)
      : archive_(archive), reading_(reading), writing_(writing) {}
  // Closes both handles in the archive.
  ~clsScriptQuery();
  clsScriptQuery(const clsScriptQuery&) = delete;
  clsScriptQuery& operator=(const clsScriptQuery&) = delete;

  int Reading() const { return reading_; }
  int Writing() const { return writing_; }

 private:
  clsArchiveLink* archive_;  // not owned
  int reading_;
  int writing_;
};

}  // namespace kelvora
