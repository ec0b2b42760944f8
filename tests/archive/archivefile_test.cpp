// The archive file: the bytes written against a fixture made by hand from
// the format, a reader round trip with a scramble code, numbered backups and
// every way a save can fail without losing the older file.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "archive/archive.h"
#include "archive/archivefile.h"
#include "base/startup.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/workdir_support.h"

namespace kelvora {
namespace {

using testsupport::Bytes;
using testsupport::ToHex;

// This must equal the archive id stored in the fixture file; the reader test checks it as
// plain.archiveId.
constexpr uint32_t kFixtureId = 0x0001E240;

// The archive the fixture describes: system tables, then three tables of
// the test, then the system tables created again (which sorts the tables
// by name).
std::unique_ptr<clsArchivio> FixtureArchive() {
  auto archive = std::make_unique<clsArchivio>();
  archive->SetArchiveId(kFixtureId);
  // Scramble code 0 writes texts in the clear, which is what the fixture holds.
  archive->settings.scrambleCode = 0;
  const clsTableDef app("APPDATA", "Name,Count,When,Price", "TLDC", "", "", clsString(), 1, -1, 0, clsString(), "");
  const clsTableDef user("USERDATA", "Name", "T", "", "", clsString(), 2, -1, 0, clsString(), "");
  const clsTableDef form("FORMDATA", "Name", "T", "", "", clsString(), 3, -1, 0, clsString(), "");
  EXPECT_TRUE(archive->CreateTable(app));
  EXPECT_TRUE(archive->CreateTable(user));
  EXPECT_TRUE(archive->CreateTable(form));
  // The rows are numbered from 24 on, whatever the building took.
  archive->rowIdCounter = 23;
  clsRowSet& table = *archive->FindTable("APPDATA");
  table.definition.widths.SetAt(0, 700, 80);
  table.definition.widths.SetAt(1, 701, 80);
  testsupport::AddRow(table, {"Alpha", "42", "15/03/2024", "12.34"});
  testsupport::AddRow(table, {"Gone", "1", "", ""});
  // Gone is deleted and Fresh is marked new. In the image read back, row 1 of APPDATA is Beta, so
  // neither of them is in the file.
  table.DeleteRow(1);
  testsupport::AddRow(table, {"Fresh", "2", "", ""});
  table.rows.items[2]->SetNew();
  testsupport::AddRow(table, {"Beta", "-7", "", "0"});
  testsupport::AddRow(*archive->FindTable("FORMDATA"), {"never written"});
  archive->CreateSystemTables();
  return archive;
}

std::string FixtureBytes() { return testsupport::WorkDirTest::Read(TAVOLEN_DATA_DIR "/archive-code0.zrb"); }

std::string WrittenBy(clsArchivio& archive) {
  // WriteFile scrambles with the archive's own scrambleCode, so the setting is copied there first.
  archive.scrambleCode = archive.settings.scrambleCode;
  archive.savedFlag = 1;
  return testsupport::Written([&](FILE* file) { EXPECT_TRUE(archive.WriteFile(file, clsString())); });
}

// Every table record of an image written again in the clear.
std::string RecordsInClear(const clsArchiveImage& image) {
  std::string out;
  for (int i = 0; i < image.tables.count; ++i) {
    const clsRowSet* table = image.tables.items[i];
    // A null slot is shown as '*'. Each table is rewritten with code 0, so images read from
    // scrambled and plain files compare byte for byte.
    out += table ? testsupport::Written([&](FILE* f) { WriteTableRecord(f, *table, 0, false); }) : "*";
  }
  return out;
}

bool ReadImage(const std::string& bytes, uint32_t code, clsArchivio& archive, clsArchiveImage& image) {
  // FileWith gives a FILE holding the bytes; it is closed whatever the read returns.
  FILE* file = testsupport::FileWith(bytes);
  const bool ok = ReadArchiveFile(file, code, archive, image);
  std::fclose(file);
  return ok;
}

TEST(ArchiveFile, MatchesTheFixtureByteForByte) {
  const auto archive = FixtureArchive();
  const std::string fixture = FixtureBytes();
  ASSERT_FALSE(fixture.empty());
  // The bytes are compared as hex, so a mismatch shows which bytes differ.
  EXPECT_EQ(ToHex(WrittenBy(*archive)), ToHex(fixture));
}

TEST(ArchiveFile, HeaderOfAFreshArchive) {
  clsArchivio archive;
  archive.SetArchiveId(0x7F);
  const std::string bytes = WrittenBy(archive);
  EXPECT_EQ(ToHex(bytes.substr(0, 12)), "BB C5 A8 8D 01 23 00 01 7F 00 13 01");
}

TEST(ArchiveFile, PagedValuesInTheHeader) {
  clsArchivio archive;
  archive.SetArchiveId(0x7F);
  ASSERT_TRUE(archive.pageArray.SetAt(1, 300));
  ASSERT_TRUE(archive.pageArray.SetAt(20000, 5));  // page 1 is never made
  std::string expected = testsupport::FromHex("BB C5 A8 8D 01 23 00 01 7F A1 9C 01 00 AC 02");
  // The expected header grows by one five-byte entry for each page from 2 to 19999, so the pages
  // that were never set are written too.
  for (int i = 2; i < 20000; ++i) expected += testsupport::FromHex("FF FF FF FF 0F");
  expected += testsupport::FromHex("05 13 01");
  const std::string bytes = WrittenBy(archive);
  EXPECT_EQ(ToHex(bytes.substr(0, expected.size())), ToHex(expected));
}

TEST(ArchiveFile, ScrambledTextsUnscrambleToTheFixture) {
  const auto archive = FixtureArchive();
  archive->settings.scrambleCode = 0x2468ACE1;
  // With another scramble code the size still equals the fixture, but table names and row texts no
  // longer appear in the bytes.
  const std::string scrambled = WrittenBy(*archive);
  const std::string fixture = FixtureBytes();
  EXPECT_EQ(scrambled.size(), fixture.size());
  EXPECT_NE(scrambled, fixture);
  EXPECT_EQ(scrambled.find("ZSYSFOLDERS"), std::string::npos);
  EXPECT_EQ(scrambled.find("Alpha"), std::string::npos);
  clsArchiveImage plain, unscrambled;
  ASSERT_TRUE(ReadImage(fixture, 0, *archive, plain));
  ASSERT_TRUE(ReadImage(scrambled, 0x2468ACE1, *archive, unscrambled));
  // 22 is the 19 system tables plus the fixture's three.
  EXPECT_EQ(plain.tables.count, 22);
  EXPECT_EQ(plain.archiveId, kFixtureId);
  EXPECT_EQ(RecordsInClear(unscrambled), RecordsInClear(plain));
  // Table 0 is APPDATA, first once the tables are sorted by name.
  EXPECT_EQ(Bytes(plain.tables.items[0]->GetText(0, 1)), "Beta");
}

TEST(ArchiveFile, ReaderRefusesDamagedFiles) {
  clsArchivio archive;
  const std::string fixture = FixtureBytes();
  // A file cut anywhere, from empty to one byte short, must fail to read.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{40}, fixture.size() / 2, fixture.size() - 1}) {
    clsArchiveImage image;
    EXPECT_FALSE(ReadImage(fixture.substr(0, cut), 0, archive, image)) << cut;
  }
  std::string wrongEnd = fixture;
  // Flipping the lowest bit of the last byte must fail the read as well.
  wrongEnd[wrongEnd.size() - 1] ^= 0x01;
  clsArchiveImage image;
  EXPECT_FALSE(ReadImage(wrongEnd, 0, archive, image));
}

using ArchiveSave = testsupport::WorkDirTest;

TEST_F(ArchiveSave, NumberedBackupsKeepEarlierContents) {
  clsArchivio archive;
  // A save with no name, and no earlier name to reuse, fails and writes nothing.
  EXPECT_FALSE(archive.Save("", ""));
  EXPECT_EQ(Listing(), "");
  std::string saved[3];
  for (int i = 0; i < 3; ++i) {
    archive.SetArchiveId(100 + i);
    // Only the first save names the file; later saves reuse that name, and each one moves the
    // current file to the next numbered backup.
    ASSERT_TRUE(archive.Save(i == 0 ? "test.zrb" : "", ""));
    saved[i] = Read("test.zrb");
  }
  EXPECT_EQ(Listing(), "test.zrb test.~0_1 test.~0_2");
  EXPECT_EQ(Read("test.~0_1"), saved[0]);
  EXPECT_EQ(Read("test.~0_2"), saved[1]);
  EXPECT_EQ(Read("test.zrb"), saved[2]);
}

TEST_F(ArchiveSave, BackupNamesNeverOverwrite) {
  // The backup name replaces the extension of the file part only; a dot in a folder name is left
  // alone.
  EXPECT_EQ(Bytes(BackupName("a.b/test", 0, 1)), "a.b/test.~0_1");
  EXPECT_EQ(Bytes(BackupName("dir/test.zrb", 0, 12)), "dir/test.~0_12");
  Write("test.zrb", "old");
  Write("test.~0_1", "older");
  clsArchivio archive;
  ASSERT_TRUE(archive.Save("test.zrb", ""));
  // The existing backup 1 is kept, and the old file goes to the first free number, 2.
  EXPECT_EQ(Read("test.~0_1"), "older");
  EXPECT_EQ(Read("test.~0_2"), "old");
  mkdir("folder.zrb", 0700);
  // A directory with the archive's name can't be saved over, and no backup is made for it.
  EXPECT_FALSE(archive.Save("folder.zrb", ""));
  EXPECT_EQ(Listing(), "folder.zrb test.zrb test.~0_1 test.~0_2");
}

TEST_F(ArchiveSave, DeviceFullFails) {
  clsArchivio archive;
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // Writes to /dev/full fail for lack of space; Save to it fails too and leaves the device in
  // place.
  EXPECT_FALSE(archive.WriteFile(full, ""));
  std::fclose(full);
  EXPECT_FALSE(archive.Save("/dev/full", ""));
  EXPECT_TRUE(Exists("/dev/full"));
}

TEST_F(ArchiveSave, FailedWriteLeavesTheOldFile) {
  Write("test.zrb", std::string(100, 'x'));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    zorbbase::StartUp();  // which ignores SIGXFSZ, so the write fails instead
    const rlimit limit{200, 200};
    // The size limit stops the write before the archive file is complete.
    setrlimit(RLIMIT_FSIZE, &limit);
    clsArchivio archive;
    // Exit status 0 means Save reported failure, which is what the parent expects.
    _exit(archive.Save("test.zrb", "") ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The old 100 bytes survive, and no backup or other file is left beside them.
  EXPECT_EQ(Read("test.zrb"), std::string(100, 'x'));
  EXPECT_EQ(Listing(), "test.zrb");
}

}  // namespace
}  // namespace kelvora
