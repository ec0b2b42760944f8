// Blob files: data kept outside the archive file, one file per blob, named
// by the archive id and the blob id only, described by a row of ZSYSBLOBS.
// A row with a CryptCode other than 0 stores its blob scrambled, as
// upper-case hexadecimal text.
#include <cstdio>

#include "archive/archive.h"
#include "base/replacefile.h"

namespace kelvora {

namespace {

int32_t CryptCode(clsRowSet* rowset) {
  if (!rowset) return 0;
  return rowset->GetInt(rowset->definition.ColumnIndex("CryptCode"), kCurrentRow, -1);
}

clsString BlobKey(int32_t cryptCode, const clsString& keyText) {
  return clsString(cryptCode) + keyText;
}

bool IsScrambledText(const clsString& text) {
  if (text.GetLength() % 2 != 0) return false;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text.data[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

clsString clsArchivio::BlobPath(int32_t blobId) const {
  clsString name(archiveIdText);
  name.Append("_");
  clsString id;
  id.SetHex32(static_cast<uint32_t>(blobId));
  name.Append(id).Append(".blb");
  return blobFolder.HasText() ? zorbbase::CombinePath(blobFolder, name) : name;
}

bool clsArchivio::SaveBlob(clsRowSet* rowset, const clsBlob& blob) {
  const int32_t crypt = CryptCode(rowset);
  clsString data(blob.data);
  if (crypt != 0) data.Scramble(BlobKey(crypt, settings.blobKey));
  // A symbolic link planted under a blob's name is refused, so that a blob
  // never lands outside the blob folder.
  zorbbase::clsReplaceOptions options;
  options.refuseLinks = true;
  int error = 0;
  return zorbbase::ReplaceFile(
      BlobPath(blob.id), [&](FILE* file) { return data.WriteToFile(file, false) >= 0; }, options, error);
}

bool clsArchivio::LoadBlob(clsRowSet* rowset, const clsBlob& blob, clsString& target) {
  target = clsString();
  clsString data;
  int error = 0;
  // As saving: no link is followed.
  if (!data.ReadWholeFile(BlobPath(blob.id), error, settings.blobSizeLimit, false)) return false;
  const int32_t crypt = CryptCode(rowset);
  if (crypt != 0) {
    if (!IsScrambledText(data)) return false;
    data.Unscramble(BlobKey(crypt, settings.blobKey));
  }
  target = std::move(data);
  return true;
}

bool clsArchivio::DeleteBlob(clsRowSet* rowset) {
  if (!rowset) return false;
  const int32_t id = rowset->GetInt(rowset->definition.ColumnIndex("idBlob"), kCurrentRow, -1);
  if (std::remove(BlobPath(id).data) != 0) return false;
  return rowset->DeleteRow(kCurrentRow);
}

}  // namespace kelvora
