// clsString files, streams, counted strings, variable-length integers, paths.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/string.h"
#include "tests/base/text_support.h"

using namespace zorbbase;

namespace {

using zorbbase::testsupport::Bytes;
using zorbbase::testsupport::FileWith;
using zorbbase::testsupport::Written;

// Slurp reads back through the loader under test.
class TempDir : public zorbbase::testsupport::TempDirTest {
 protected:
  // Reads back through LoadFromFile and returns every byte, zeros included.
  static std::string Slurp(const std::string& path) {
    clsString s;
    s.LoadFromFile(clsString(path.c_str()));
    return Bytes(s);
  }
};

TEST(VarInt, EncodingTableAndRoundTrip) {
  struct Case {
    uint32_t value;
    std::string bytes;
  };
  // Each byte holds seven bits, lowest group first, with the high bit set while more follow: 300
  // is 2 × 128 + 44, giving 44 | 0x80 = 0xAC and then 0x02; 0xFFFFFFFF needs a fifth byte for its
  // top four bits.
  const Case cases[] = {{0, std::string("\x00", 1)}, {127, "\x7F"},          {128, "\x80\x01"},
                        {300, "\xAC\x02"},           {16384, "\x80\x80\x01"}, {268435455, "\xFF\xFF\xFF\x7F"},
                        {0xFFFFFFFFu, "\xFF\xFF\xFF\xFF\x0F"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Written([&](FILE* f) { EXPECT_EQ(WriteVarInt(f, c.value), static_cast<int>(c.bytes.size())); }),
              c.bytes);
    // A null file writes nothing but still returns the encoded size.
    EXPECT_EQ(WriteVarInt(nullptr, c.value), static_cast<int>(c.bytes.size()));
    FILE* in = FileWith(c.bytes);
    EXPECT_EQ(ReadVarInt(in), c.value);
    fclose(in);
  }
}

TEST(VarInt, TruncatedOrOverlongInput) {
  FILE* cut = FileWith("\x80");
  EXPECT_EQ(ReadVarInt(cut), 0u);  // ends inside the number
  fclose(cut);
  // Seven bytes encode 1, with zero-valued groups running on to a final 0x00.
  FILE* overlong = FileWith(std::string("\x81\x80\x80\x80\x80\x80\x00", 7));
  EXPECT_EQ(ReadVarInt(overlong), 1u);  // groups past 32 bits are dropped
  EXPECT_EQ(fgetc(overlong), EOF);      // but consumed
  fclose(overlong);
  // A null stream reads as 0.
  EXPECT_EQ(ReadVarInt(nullptr), 0u);
}

TEST(CountedString, WriteForms) {
  const clsString big(std::string(300, 'q').c_str());
  // 300 bytes take the two-byte length 0xAC 0x02, so 302 is returned, with or without a file.
  EXPECT_EQ(Written([&](FILE* f) { EXPECT_EQ(big.WriteToFile(f, true), 302); }),
            "\xAC\x02" + std::string(300, 'q'));
  EXPECT_EQ(big.WriteToFile(nullptr, true), 302);
  // An empty string still writes its one-byte zero length.
  EXPECT_EQ(Written([](FILE* f) { EXPECT_EQ(clsString().WriteToFile(f, true), 1); }), std::string("\0", 1));
  EXPECT_EQ(clsString().WriteToFile(nullptr, true), 1);
  const clsString zeroed("ab\0cd", 5);
  // Without a length the bytes go out as they are, and empty text writes nothing.
  EXPECT_EQ(Written([&](FILE* f) { EXPECT_EQ(zeroed.WriteToFile(f, false), 5); }), std::string("ab\0cd", 5));
  EXPECT_EQ(Written([](FILE* f) { EXPECT_EQ(clsString().WriteToFile(f, false), 0); }), "");
}

TEST(CountedString, RoundTripKeepsEveryByte) {
  // 70000 exceeds the 16383 that two seven-bit groups hold, so its length takes three bytes.
  const clsString values[] = {clsString(), clsString("x"), clsString("a\0b\xff", 4),
                              clsString(std::string(70000, 'z').c_str())};
  FILE* f = tmpfile();
  for (const clsString& v : values) ASSERT_GT(v.WriteToFile(f, true), 0);
  rewind(f);
  for (const clsString& v : values) {
    // Starting from "stale" shows that each read replaces the text rather than adding to it.
    clsString back("stale");
    ASSERT_TRUE(back.ReadCounted(f));
    EXPECT_EQ(Bytes(back), Bytes(v));
  }
  clsString atEnd("stale");
  EXPECT_TRUE(atEnd.ReadCounted(f));  // a clean end of stream reads empty
  EXPECT_EQ(atEnd.GetLength(), 0);
  fclose(f);
}

TEST(CountedString, LengthLimit) {
  // The fourth group holds 5, that is 5 × 2^21 = 10485760, exactly the body that follows, which is
  // accepted.
  std::string atLimit = "\x80\x80\x80\x05" + std::string(10485760, 'L');
  FILE* ok = FileWith(atLimit);
  clsString s;
  EXPECT_TRUE(s.ReadCounted(ok));
  EXPECT_EQ(s.GetLength(), 10485760);
  fclose(ok);

  // One more, 10485761, throws a C string and leaves the target unchanged.
  FILE* over = FileWith("\x81\x80\x80\x05zzzz");
  clsString kept("kept");
  try {
    kept.ReadCounted(over);
    ADD_FAILURE() << "no exception";
  } catch (const char* text) {
    EXPECT_STREQ(text, "clsString: length overflow!");
  }
  EXPECT_EQ(Bytes(kept), "kept");
  fclose(over);

  // An 8 in the fifth group is 8 × 2^28 = 2^31, beyond int; it is refused with false and an
  // emptied string instead of a throw.
  FILE* negative = FileWith("\x80\x80\x80\x80\x08");
  EXPECT_FALSE(kept.ReadCounted(negative));
  EXPECT_EQ(kept.GetLength(), 0);
  fclose(negative);
}

TEST(CountedString, TruncatedInputFails) {
  clsString s;
  FILE* cutLength = FileWith("\x80");
  EXPECT_FALSE(s.ReadCounted(cutLength));
  fclose(cutLength);
  // A body of 5 with only "ab" present fails, yet the length is still set to 5.
  FILE* cutBody = FileWith("\x05" "ab");
  EXPECT_FALSE(s.ReadCounted(cutBody));
  EXPECT_EQ(Bytes(s), std::string("ab\0\0\0", 5));  // missing bytes read as zeros
  fclose(cutBody);
}

TEST(RawStream, ReadFromFileAndReadIntLE) {
  FILE* f = FileWith("abcdef");
  clsString s;
  EXPECT_TRUE(s.ReadFromFile(f, 4));
  EXPECT_EQ(Bytes(s), "abcd");
  // A negative count fails and frees the buffer, while a count of 0 succeeds.
  EXPECT_FALSE(s.ReadFromFile(f, -1));
  EXPECT_EQ(s.data, nullptr);
  EXPECT_TRUE(s.ReadFromFile(f, 0));
  EXPECT_FALSE(s.ReadFromFile(f, 5));  // only two bytes left
  EXPECT_EQ(s.GetLength(), 5);
  fclose(f);

  struct Case {
    std::string bytes;
    int count;
    int32_t want;
  };
  // ReadIntLE reads count bytes lowest first and sign-extends from the last one: 0x00 0xFF makes
  // 0xFF00, which is -256, and 0x80 0xFF makes -128; counts of 5 and 0 give 0.
  const Case cases[] = {{"\xFF\xFF", 2, -1},          {std::string("\x00\xFF", 2), 2, -256},
                        {"\xFF\x7F", 2, 32767},       {"\x80\xFF", 2, -128},
                        {std::string("\x01\x00\x00\x00", 4), 4, 1}, {"\xFF", 1, -1},
                        {"\x7F", 1, 127},             {"abcde", 5, 0},
                        {"ab", 0, 0}};
  for (const Case& c : cases) {
    FILE* in = FileWith(c.bytes);
    EXPECT_EQ(ReadIntLE(in, c.count), c.want);
    fclose(in);
  }
}

TEST_F(TempDir, SaveReplacesOrAppendsAndLoadReadsBack) {
  const std::string path = Path("text.bin");
  const clsString name(path.c_str());
  // True replaces the file, and false appends to it.
  EXPECT_TRUE(clsString("first").SaveToFile(name, true));
  EXPECT_TRUE(clsString(" second").SaveToFile(name, false));
  EXPECT_EQ(Slurp(path), "first second");
  EXPECT_TRUE(clsString("a\0b", 3).SaveToFile(name, true));  // zero bytes included
  clsString loaded;
  EXPECT_EQ(loaded.LoadFromFile(name), 3);
  EXPECT_EQ(Bytes(loaded), std::string("a\0b", 3));
  EXPECT_FALSE(clsString().SaveToFile(name, true));  // empty text truncates, reports false
  EXPECT_EQ(Slurp(path), "");
  // A whole-file save is a safe replace: a file with no write bit for
  // anyone is refused and kept, even for root.
  ASSERT_TRUE(clsString("kept").SaveToFile(name, true));
  // 0444 clears every write bit; the refused replace leaves errno at EACCES.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(clsString("lost").SaveToFile(name, true));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(Slurp(path), "kept");
}

TEST_F(TempDir, LoadFailuresLeaveTheStringEmpty) {
  clsString s("stale");
  // Each failed load returns 0 and leaves length 0, though the string began as "stale".
  EXPECT_EQ(s.LoadFromFile(clsString((dir + "/missing").c_str())), 0);
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.LoadFromFile(clsString(dir.c_str())), 0);  // a directory is no file
  const std::string fifo = dir + "/pipe.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(s.LoadFromFile(clsString(fifo.c_str())), 0);  // refused, not waited on
  EXPECT_EQ(s.LoadFromFile(clsString()), 0);
  // Saving under a directory chain that does not exist reports false.
  EXPECT_FALSE(clsString("x").SaveToFile(clsString((dir + "/no/such/dir/f").c_str()), true));
}

// A whole-file read that fails says why, and its report names the file.
TEST_F(TempDir, ReadFailuresGiveTheSystemError) {
  const std::string fifo = dir + "/pipe.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Each path must give exactly this errno: a directory gives EISDIR, a fifo EINVAL rather than a
  // wait, and an empty name ENOENT.
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {dir + "/missing", ENOENT}, {dir, EISDIR}, {fifo, EINVAL}, {"", ENOENT},
      {"/proc/self/mem", EIO},  // a regular file whose read fails
  };
  for (const auto& c : cases) {
    clsString s("stale");
    int error = 0;
    EXPECT_FALSE(s.ReadWholeFile(clsString(c.path.c_str()), error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    // Even a failed read clears the old text.
    EXPECT_EQ(s.GetLength(), 0) << c.path;
  }
  ASSERT_TRUE(clsString("abc").SaveToFile(clsString(Path("f").c_str()), true));
  clsString s;
  int error = -1;
  EXPECT_TRUE(s.ReadWholeFile(clsString(Path("f").c_str()), error));
  // Success resets error to 0 from its starting value of -1.
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Bytes(s), "abc");
  // The report puts the code and its system message after "# error ", then the name.
  EXPECT_EQ(Bytes(zorbbase::FileErrorText(ENOENT, clsString("a b.txt"))),
            "# error 2: No such file or directory: a b.txt");
}

// A size limit refuses a larger file whole, whatever size it tells; without
// following links a link is refused even when it ends in a readable file.
TEST_F(TempDir, WholeFileReadsKeepToTheirLimit) {
  ASSERT_TRUE(clsString("0123456789").SaveToFile(clsString(Path("ten").c_str()), true));
  ASSERT_EQ(symlink(Path("ten").c_str(), Path("link").c_str()), 0);
  // A limit equal to the 10-byte size passes, while 9 or 0 gives EFBIG, so 0 does not mean
  // unlimited; the link reads through only when links are followed, and gives ELOOP otherwise.
  const struct {
    const char* name;
    int64_t limit;
    bool followLinks;
    int error;
  } cases[] = {
      {"ten", 10, true, 0},     {"ten", 9, true, EFBIG}, {"ten", 0, true, EFBIG},
      {"link", 10, true, 0},    {"link", 10, false, ELOOP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
    clsString s("stale");
    int error = -1;
    // The call returns true exactly when no error is expected, and a failure leaves no stale text.
    EXPECT_EQ(s.ReadWholeFile(clsString(Path(c.name).c_str()), error, c.limit, c.followLinks), c.error == 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(Bytes(s), c.error == 0 ? "0123456789" : "");
  }
  // /proc files tell no size: the limit still holds as they are read.
  clsString s;
  int error = 0;
  // 16 bytes cannot hold the maps listing, so the read fails with EFBIG; 1 << 20, that is 1048576
  // bytes, can hold it.
  EXPECT_FALSE(s.ReadWholeFile(clsString("/proc/self/maps"), error, 16));
  EXPECT_EQ(error, EFBIG);
  EXPECT_TRUE(s.ReadWholeFile(clsString("/proc/self/maps"), error, 1 << 20));
  EXPECT_GT(s.GetLength(), 16);
}

TEST_F(TempDir, BackslashesInPathsAreSeparators) {
  const std::string path = Path("win.txt");
  // Saved through the backslash form, the file appears under the slash form.
  const std::string windowsForm = dir + "\\win.txt";
  EXPECT_TRUE(clsString("data").SaveToFile(clsString(windowsForm.c_str()), true));
  EXPECT_EQ(Slurp(path), "data");
}

TEST(DeviceFull, WriteFailuresAreReported) {
  // /dev/full opens but fails every write, so the save reports false.
  EXPECT_FALSE(clsString("payload").SaveToFile(clsString("/dev/full"), true));
  FILE* full = fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // Unbuffered, each write reaches the device at once, so the failure shows as -1 from the call
  // itself rather than at fclose.
  setvbuf(full, nullptr, _IONBF, 0);
  EXPECT_EQ(clsString("payload").WriteToFile(full, true), -1);
  EXPECT_EQ(clsString("payload").WriteToFile(full, false), -1);
  EXPECT_EQ(WriteVarInt(full, 7), -1);
  fclose(full);
}

TEST(Paths, LinuxFormTable) {
  struct Case {
    const char* text;
    const char* want;
  };
  // CombinePath turns backslashes into slashes, drops a trailing separator, keeps an absolute name
  // as it is, returns the directory alone for an empty name and does not double the slash after
  // "/".
  auto prepend = [](const char* dir, const char* name) {
    return Bytes(CombinePath(clsString(dir), clsString(name)));
  };
  EXPECT_EQ(prepend("/games/", "book.tbk"), "/games/book.tbk");
  EXPECT_EQ(prepend("games", "book.tbk"), "games/book.tbk");
  EXPECT_EQ(prepend("C:\\games\\", "sub\\book.tbk"), "C:/games/sub/book.tbk");
  EXPECT_EQ(prepend("", "a\\b\\"), "a/b");
  EXPECT_EQ(prepend("/games", ""), "/games");
  EXPECT_EQ(prepend("/games", "/abs/book.tbk"), "/abs/book.tbk");  // absolute stays absolute
  EXPECT_EQ(prepend("/", "etc"), "/etc");
  EXPECT_EQ(prepend("", "/"), "/");

  // GetDirectory drops the last name and its separator, keeps a lone root "/", and gives empty
  // text for a bare name.
  const Case dirs[] = {{"a/b/c.txt", "a/b"}, {"a\\b\\c.txt", "a/b"}, {"c.txt", ""}, {"/c.txt", "/"}, {"", ""}};
  for (const Case& c : dirs) EXPECT_EQ(Bytes(clsString(c.text).GetDirectory()), c.want) << c.text;

  // GetFileName takes what follows the last separator of either kind, and gives empty text when
  // the path ends in one.
  const Case names[] = {{"a/b/c.txt", "c.txt"}, {"a\\b\\c.txt", "c.txt"}, {"book.tbk", "book.tbk"},
                        {"dir/", ""},            {"", ""}};
  for (const Case& c : names) EXPECT_EQ(Bytes(clsString(c.text).GetFileName()), c.want) << c.text;

  struct ExtCase {
    const char* text;
    const char* ext;
    const char* want;
  };
  // SetExtension looks for a dot only in the last name, after either separator, so "old.dir" keeps
  // its dot; a leading dot on the extension is not doubled, and an empty extension removes the old
  // one along with its dot.
  const ExtCase exts[] = {{"games/opening", "tbk", "games/opening.tbk"},
                          {"book.pgn", "tbk", "book.tbk"},
                          {"book.pgn", ".tbk", "book.tbk"},
                          {"book.pgn", "", "book"},
                          {"old.dir/book", "tbk", "old.dir/book.tbk"},
                          {"old.dir\\book", "tbk", "old.dir\\book.tbk"},
                          {"./games/book", "tbk", "./games/book.tbk"},
                          {"", "tbk", ".tbk"}};
  for (const ExtCase& c : exts) {
    clsString s(c.text);
    EXPECT_EQ(Bytes(s.SetExtension(clsString(c.ext))), c.want) << c.text;
  }
}

}  // namespace
