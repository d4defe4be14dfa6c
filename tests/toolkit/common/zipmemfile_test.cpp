// The "ZIP!" envelope. Every enveloped payload is checked with zlib's own
// uncompress, independently of the code under test.
#include "toolkit/common/zipmemfile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "tests/toolkit/common/settings_test_support.h"

namespace {

using Bytes = std::vector<BYTE>;

// Round trip through a fresh file: Write leaves the position at the end, so the detach takes all
// the contents. The block it hands out belongs to the caller; it is copied into the result and
// then released with free, the counterpart of the malloc used further down.
Bytes Detach(const Bytes& contents) {
  CTKZipMemFile file;
  file.Write(contents.data(), static_cast<UINT>(contents.size()));
  BYTE* out = nullptr;
  DWORD length = 0;
  file.DetachCompressedBuffer(out, length);
  Bytes result(out, out + length);
  std::free(out);
  return result;
}

// What a new file attached to `stored` reads; `ok` gets the attach result.
Bytes Attach(Bytes stored, BOOL* ok = nullptr) {
  CTKZipMemFile file;
  // FALSE keeps the block with the caller: `stored` is a vector that releases its own memory, so
  // the file must not free it.
  BOOL attached = file.AttachCompressedBuffer(stored.data(), static_cast<DWORD>(stored.size()), FALSE);
  if (ok) *ok = attached;
  Bytes back(static_cast<std::size_t>(file.GetLength()));
  if (!back.empty()) {
    // A failed attach leaves length 0, so the read is skipped and the result is empty, which the
    // corruption test relies on.
    EXPECT_EQ(back.size(), file.Read(back.data(), static_cast<UINT>(back.size())));
  }
  return back;
}

// std::mt19937 yields the same sequence for a seed on every platform, so whether these bytes
// shrink does not vary between runs.
Bytes Random(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (BYTE& x : b) x = static_cast<BYTE>(gen());
  return b;
}

// The bytes of a literal, embedded zeros included.
template <std::size_t N>
Bytes Text(const char (&s)[N]) {
  // N counts the literal's terminating zero, so N - 1 drops it: "ZIP!" gives 4 bytes. Going by the
  // array size rather than by strlen keeps the zeros inside a length field.
  return Bytes(s, s + N - 1);
}

// Independent check: the envelope's header, and zlib's uncompress of its
// stream gives the contents.
void ExpectEnvelopeOf(const Bytes& stored, const Bytes& contents) {
  // Guards the fixed offsets below: signature at 0 to 3, length at 4 to 7, stream from 8. A failed
  // ASSERT leaves this helper, not the calling test.
  ASSERT_GE(stored.size(), 12u);
  EXPECT_EQ(Text("ZIP!"), Bytes(stored.begin(), stored.begin() + 4));
  // Little-endian: 300 is stored as 2C 01 00 00. The top byte is widened to DWORD first, because
  // shifting it as an int could reach the sign bit.
  DWORD length = stored[4] | stored[5] << 8 | stored[6] << 16 | static_cast<DWORD>(stored[7]) << 24;
  EXPECT_EQ(contents.size(), length);
  // The 16 spare bytes let a stream that inflates to slightly more than the contents still
  // succeed, so the comparison below reports the difference. They also give empty contents a real
  // buffer.
  Bytes inflated(contents.size() + 16);
  uLongf outLength = static_cast<uLongf>(inflated.size());
  ASSERT_EQ(Z_OK, uncompress(inflated.data(), &outLength, stored.data() + 8, static_cast<uLong>(stored.size() - 8)));
  inflated.resize(outLength);
  EXPECT_EQ(contents, inflated);
}

TEST(ZipMemFile, DetachEnvelopesOnlyWhatShrinksAndAttachGivesTheContentsBack) {
  struct Case {
    const char* name;
    Bytes contents;
    bool enveloped;
  } cases[] = {
      {"19 repetitive bytes", Bytes(19, 'a'), false},
      {"20 repetitive bytes", Bytes(20, 'a'), true},
      {"1000 random bytes", Random(1000, 7), false},
      {"a large repetitive state", Bytes(100000, 0x42), true},
      // Plain contents that look like an envelope would be misread on the
      // way back; they always travel enveloped.
      {"12 bytes beginning ZIP!", Text("ZIP!\x05\x00\x00\x00zzzz"), true},
      {"1000 random bytes behind ZIP!",
       [] {
         // The same size as the plain random case, but the first four bytes now match the
         // signature, so it has to be enveloped although random bytes save nothing.
         Bytes b = Random(1000, 9);
         std::memcpy(b.data(), "ZIP!", 4);
         return b;
       }(),
       true},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes stored = Detach(c.contents);
    if (c.enveloped) {
      ExpectEnvelopeOf(stored, c.contents);
    } else {
      EXPECT_EQ(c.contents, stored);
    }
    BOOL ok = FALSE;
    // Both forms must come back unchanged and report TRUE, the plain ones and the empty one
    // included.
    EXPECT_EQ(c.contents, Attach(stored, &ok));
    EXPECT_TRUE(ok);
  }
  // Short bytes that begin with the signature are contents, not an envelope.
  Bytes eleven = Text("ZIP!abcdefg");
  // One byte short of the twelve that the check above demands of an envelope.
  EXPECT_EQ(eleven, Attach(eleven));
}

TEST(ZipMemFile, DetachTakesWhatWasWrittenUpToThePosition) {
  CTKZipMemFile file;
  Bytes all(64, 'x');
  file.Write(all.data(), 64);
  // Write left the position at 64; moving it back to 10 cuts the detached contents to 10 bytes. So
  // few bytes stay plain, so the length is the bare count.
  file.Seek(10, CFile::begin);
  BYTE* out = nullptr;
  DWORD length = 0;
  file.DetachCompressedBuffer(out, length);
  EXPECT_EQ(10u, length);
  std::free(out);
  EXPECT_EQ(0u, file.GetLength()) << "the file is left empty";
}

TEST(ZipMemFile, CorruptEnvelopesFailAndLeaveAnEmptyFile) {
  Bytes good = Detach(Bytes(300, 'q'));
  // The contents are all 'q', so a leading 'Z' proves that an envelope was made. Without one, the
  // edits below would merely alter plain contents.
  ASSERT_EQ('Z', good[0]);
  // Rewrites the length field and leaves the stream alone: the true 300 is 2C 01 00 00, and 299
  // becomes 2B 01 00 00.
  auto withLength = [&](DWORD length) {
    Bytes b = good;
    b[4] = static_cast<BYTE>(length), b[5] = static_cast<BYTE>(length >> 8);
    b[6] = static_cast<BYTE>(length >> 16), b[7] = static_cast<BYTE>(length >> 24);
    return b;
  };
  Bytes flipped = good;
  flipped[good.size() / 2] ^= 0x55;
  // A zlib stream ends in a four-byte Adler-32 checksum. Dropping three bytes leaves the
  // compressed data whole but the checksum unfinished, so the end of the stream must be checked
  // too.
  Bytes truncated(good.begin(), good.end() - 3);
  Bytes trailing = good;
  trailing.push_back(0);
  Bytes garbage = Text("ZIP!\x10\x00\x00\x00not a zlib stream");
  struct Case {
    const char* name;
    Bytes stored;
  } cases[] = {
      {"stream damaged in the middle", flipped},
      {"stream cut short", truncated},
      {"bytes after the stream", trailing},
      {"no zlib stream at all", garbage},
      {"length smaller than the contents", withLength(299)},
      {"length larger than the contents", withLength(301)},
      {"length of 4 GiB", withLength(0xFFFFFFFFu)},
      {"length beyond what the stream can hold", withLength(200000000)},
  };
  for (const Case& c : cases) {
    BOOL ok = TRUE;
    Bytes back = Attach(c.stored, &ok);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_TRUE(back.empty()) << c.name;
  }
  // An owned block is freed on failure too (the leak checker would see it).
  BYTE* owned = static_cast<BYTE*>(std::malloc(garbage.size()));
  std::memcpy(owned, garbage.data(), garbage.size());
  CTKZipMemFile file;
  EXPECT_FALSE(file.AttachCompressedBuffer(owned, static_cast<DWORD>(garbage.size()), TRUE));
}

TEST(ZipMemFile, AnArchiveTravelsThroughTheEnvelopeAndAFile) {
  tk_settings_test::TempHome home;
  CTKZipMemFile out;
  {
    CArchive ar(&out, CArchive::store, 4096);
    for (int i = 0; i < 200; ++i) ar << i % 5 << CString(u"Control");
    // Close flushes what the archive still buffers into the file; the detach below would otherwise
    // miss the tail.
    ar.Close();
  }
  BYTE* bytes = nullptr;
  DWORD length = 0;
  out.DetachCompressedBuffer(bytes, length);
  ASSERT_EQ(0, std::memcmp(bytes, "ZIP!", 4));
  CString path = home.File("state.bin");
  // Built with an explicit length because the envelope may contain zero bytes, at which a plain C
  // string would end.
  tk_settings_test::WriteFileText(path, std::string(reinterpret_cast<char*>(bytes), length));

  auto readAll = [](CTKZipMemFile& file) {
    CArchive ar(&file, CArchive::load, 4096);
    for (int i = 0; i < 200; ++i) {
      int n = -1;
      CString s;
      ar >> n >> s;
      if (n != i % 5 || s != u"Control") return false;
    }
    return true;
  };
  CTKZipMemFile fromBytes(bytes, length);
  EXPECT_TRUE(readAll(fromBytes));
  // Freed after the archive has been read, so the block outlives every use that fromBytes could
  // make of it.
  std::free(bytes);

  CTKZipMemFile fromFile;
  ASSERT_TRUE(fromFile.OpenCompressedFile(path));
  EXPECT_TRUE(readAll(fromFile));
  CTKZipMemFile missing;
  EXPECT_FALSE(missing.OpenCompressedFile(home.File("absent.bin")));

  // A file larger than any contents is refused before it is read (sparse,
  // so the test writes nothing).
  const std::string huge = home.path() + "/huge.bin";
  // The first size is one byte past the limit. The second is 8 GiB, whose low 32 bits are all
  // zero: cut to a DWORD it would pass for an empty file.
  for (const std::uintmax_t size : {std::uintmax_t{CTKZipMemFile::kMaxContents} + 1, std::uintmax_t{1} << 33}) {
    { std::ofstream(huge, std::ios::binary); }
    // resize_file needs an existing file, and the braces above close the stream before the size is
    // changed.
    std::filesystem::resize_file(huge, size);
    CTKZipMemFile tooLarge;
    EXPECT_FALSE(tooLarge.OpenCompressedFile(CString(huge.c_str()))) << size;
    EXPECT_EQ(tooLarge.GetLength(), 0u);
  }
}

}  // namespace
