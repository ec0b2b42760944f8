// Blob files: named by the archive and blob ids, stored plain with
// CryptCode 0 and as scrambled hexadecimal text otherwise.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "archive/archive.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/workdir_support.h"

namespace kelvora {
namespace {

using testsupport::Bytes;

// Each test runs in its own work folder with archive id 0x0001E240, which forms the first half of
// every blob file name. SetUp also sets a blob key and gives ZSYSBLOBS one row, whose column 3
// SetCryptCode sets as the crypt code for saves and loads.
class Blobs : public testsupport::WorkDirTest {
 protected:
  void SetUp() override {
    WorkDirTest::SetUp();
    archive.SetArchiveId(0x0001E240);
    archive.settings.blobKey = "test key of twenty-nine chars\xC3\xA9";
    blobs = archive.FindTable("ZSYSBLOBS");
    blobs->NewRow();
  }
  void SetCryptCode(int code) { blobs->rows.items[0]->SetInt(3, code, 0); }
  static clsBlob Blob(int id, const std::string& bytes) {
    clsBlob blob;
    blob.id = id;
    blob.data = clsString(bytes.data(), static_cast<int>(bytes.size()));
    return blob;
  }
  std::string Load(int id) {
    clsString target("stale");
    // Target starts as "stale". The tests expect "<failed:>", so a failed load must also empty the
    // target.
    if (!archive.LoadBlob(blobs, Blob(id, ""), target)) return "<failed:" + Bytes(target) + ">";
    return Bytes(target);
  }

  clsArchivio archive;
  clsRowSet* blobs = nullptr;
};

// Every byte value from 0 to 255 appears once, so a round trip also covers zero bytes and high
// bytes.
std::string AllBytes() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes.push_back(static_cast<char>(c));
  return bytes;
}

TEST_F(Blobs, FileNamesFromTheIdsOnly) {
  // Each id is written as eight uppercase hex digits: 10 gives 0000000A, and -1 gives FFFFFFFF,
  // its 32-bit two's-complement form.
  EXPECT_EQ(Bytes(archive.BlobPath(10)), "0001E240_0000000A.blb");
  EXPECT_EQ(Bytes(archive.BlobPath(16)), "0001E240_00000010.blb");
  EXPECT_EQ(Bytes(archive.BlobPath(-1)), "0001E240_FFFFFFFF.blb");
}

TEST_F(Blobs, RoundTripsWithEachCryptCode) {
  const std::string data = AllBytes();
  std::string stored[3];
  const int codes[3] = {0, 5, -5};
  // Under each crypt code 0, 5 and -5, blob 10+i holds all 256 bytes and blob 20+i holds nothing.
  // Both must reload as they were saved.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(codes[i]);
    SetCryptCode(codes[i]);
    const clsBlob blob = Blob(10 + i, data);
    ASSERT_TRUE(archive.SaveBlob(blobs, blob));
    EXPECT_EQ(Bytes(blob.data), data);  // the caller's data stays plain
    stored[i] = Read(Bytes(archive.BlobPath(10 + i)));
    EXPECT_EQ(Load(10 + i), data);
    ASSERT_TRUE(archive.SaveBlob(blobs, Blob(20 + i, "")));
    EXPECT_EQ(Read(Bytes(archive.BlobPath(20 + i))), "");
    EXPECT_EQ(Load(20 + i), "");
  }
  EXPECT_EQ(stored[0], data);
  // Under code 5 the 256 bytes are stored as 512 hex characters, two for each byte. Code -5 stores
  // different text from code 5.
  EXPECT_EQ(stored[1].size(), 512u);
  EXPECT_EQ(stored[1].find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(stored[1], stored[2]);
  SetCryptCode(5);
  // Saving the same data under the same code writes the same text again.
  ASSERT_TRUE(archive.SaveBlob(blobs, Blob(11, data)));  // saved again: the same file
  EXPECT_EQ(Read(Bytes(archive.BlobPath(11))), stored[1]);
}

TEST_F(Blobs, DamagedFilesAreNotLoaded) {
  SetCryptCode(5);
  // Each bad file is refused: id 1 has an odd length, id 2 has a non-hex character, id 3 has 64
  // characters against the limit of 32 set below, id 4 has no file and id 5 is a folder.
  Write("0001E240_00000001.blb", "ABC");
  Write("0001E240_00000002.blb", "ABCG");
  Write("0001E240_00000003.blb", std::string(64, 'A'));
  archive.settings.blobSizeLimit = 32;
  for (int id : {1, 2, 3, 4}) EXPECT_EQ(Load(id), "<failed:>") << id;
  mkdir("0001E240_00000005.blb", 0700);
  EXPECT_EQ(Load(5), "<failed:>");
}

TEST_F(Blobs, PlantedLinksAreRefused) {
  // A link under a blob's name that leads out of the blob folder is
  // neither read nor written through.
  Write("outside", "secret");
  // The link points at a file outside the blob folder.
  ASSERT_EQ(symlink("outside", "0001E240_00000007.blb"), 0);
  EXPECT_EQ(Load(7), "<failed:>");
  EXPECT_FALSE(archive.SaveBlob(blobs, Blob(7, "planted")));
  EXPECT_EQ(Read("outside"), "secret");
}

TEST_F(Blobs, DeleteRemovesFileAndRow) {
  // Column 0 of the row gives the blob id. With no file, DeleteBlob fails and leaves the row
  // alive. After a save, it removes both the file and the row.
  blobs->SetCurrentRow(0);
  const int id = blobs->GetInt(0, kCurrentRow, -1);
  EXPECT_FALSE(archive.DeleteBlob(blobs));
  EXPECT_FALSE(blobs->rows.items[0]->IsDeleted());
  ASSERT_TRUE(archive.SaveBlob(blobs, Blob(id, "payload")));
  EXPECT_TRUE(archive.DeleteBlob(blobs));
  EXPECT_FALSE(Exists(Bytes(archive.BlobPath(id))));
  EXPECT_TRUE(blobs->rows.items[0]->IsDeleted());
}

}  // namespace
}  // namespace kelvora
