// The reader against damaged and hostile archives. Most cases start from a
// one-entry archive (stored "hello" as "a.txt": local header at 0, central
// record at 40, end record at 91) and patch single fields, so each case
// shows one test of the directory pass or of entry streaming.
#include "zip_test_support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace {

using namespace qvl::zip;
using namespace qvl::zip::testing;

// The writer emits a 30-byte local header, the 5-byte name and 5 data bytes, so the central record
// starts at 30 + 5 + 5 = 40.
constexpr std::size_t central = 40;  // central record of the base archive
// The central record is 46 fixed bytes plus the 5-byte name: 40 + 51 = 91.
constexpr std::size_t end_rec = 91;  // end record of the base archive
constexpr std::size_t data_at = 35;  // "hello" in the base archive

// The size check guards the three offsets above: 91 plus a 22-byte end record gives 113. If the
// writer laid out this archive differently, the patches in the cases below would hit other fields.
Bytes base_archive() {
  Bytes b = build_archive({{"a.txt", to_bytes("hello"), false}});
  EXPECT_EQ(b.size(), 113u);
  return b;
}

// The 20-byte ZIP64 locator pointing at `z`, inserted before the end record.
Bytes with_locator(Bytes b, std::uint64_t z) {
  // Starts zeroed, so the disk number at offset 4 stays 0; only the signature, the offset of the
  // ZIP64 end record and the disk count of 1 are set.
  Bytes locator(20);
  put32(locator, 0, 0x07064b50);
  put64(locator, 8, z);
  put32(locator, 16, 1);
  // The insertion comes after the central directory, so the directory offset in the end record
  // stays right. In the base archive the locator lands at 91 and the end record moves to 111.
  const auto at = static_cast<std::ptrdiff_t>(end_record_at(b));
  b.insert(b.begin() + at, locator.begin(), locator.end());
  return b;
}

// `make` builds the archive only when the loop reaches the case, and `expected` is the whole
// message, so a refusal for another reason fails the case too.
struct OpenCase {
  const char* what;
  std::function<Bytes()> make;
  std::string expected;
};

// Each patch leaves the fields tested earlier intact, so the message shows which test stopped the
// archive.
TEST(ZipReaderDirectory, RefusesDamagedDirectoriesWithTheirMessages) {
  const OpenCase cases[] = {
      {"21 bytes", [] { return Bytes(21); }, "not a ZIP archive (missing end-of-central-directory)"},
      {"22 bytes without signature", [] { return Bytes(22); }, "not a ZIP archive (missing end-of-central-directory)"},
      {"last byte cut off",
       [] {
         Bytes b = base_archive();
         // The signature is still there, but only 21 bytes follow from its start, too few for a
         // whole end record.
         b.pop_back();
         return b;
       },
       "not a ZIP archive (missing end-of-central-directory)"},
      {"end record more than 65,558 bytes from the end",
       [] {
         Bytes b = base_archive();
         // The file grows to 65,650 bytes with the record still at 91, which is 65,559 bytes from
         // the end: one more than 22 + 65,536.
         b.resize(b.size() + 65537);
         return b;
       },
       "not a ZIP archive (missing end-of-central-directory)"},
      {"count 0xFFFF without locator",
       [] {
         Bytes b = base_archive();
         // 0xFFFF in the entry count means that the true count is in a ZIP64 end record, which can
         // be found only through a locator.
         put16(b, end_rec + 10, 0xFFFF);
         return b;
       },
       "corrupt archive: too many entries or too large without a ZIP64 end record"},
      {"offset 0xFFFFFFFF without locator",
       [] {
         Bytes b = base_archive();
         put32(b, end_rec + 16, 0xFFFFFFFF);
         return b;
       },
       "corrupt archive: too many entries or too large without a ZIP64 end record"},
      {"locator pointing past itself", [] { return with_locator(base_archive(), 1000); },
       "corrupt archive: ZIP64 end record out of range"},
      {"locator offset overflowing", [] { return with_locator(base_archive(), ~0ULL - 10); },
       "corrupt archive: ZIP64 end record out of range"},
      {"locator pointing at a local header", [] { return with_locator(base_archive(), 0); },
       "corrupt archive: ZIP64 end record missing"},
      {"directory running into the end record",
       [] {
         Bytes b = base_archive();
         // Offset 41 plus the unchanged directory size of 51 ends at 92, one byte inside the end
         // record at 91.
         put32(b, end_rec + 16, 41);
         return b;
       },
       "corrupt archive: central directory out of range"},
      {"count larger than the directory can hold",
       [] {
         Bytes b = base_archive();
         // Two records need at least 2 * 46 = 92 bytes, but the directory has 51.
         put16(b, end_rec + 10, 2);
         return b;
       },
       "corrupt archive: central directory too short for its entry count"},
      {"second record without signature",
       [] {
         // Two real entries are needed here: their 102-byte directory passes the count test, so
         // the walk reaches the second record, 51 bytes after the first.
         Bytes b = build_archive({{"a.txt", to_bytes("hello"), false}, {"b.txt", to_bytes("world"), false}});
         put32(b, central_at(b) + 51, 0x12345678);
         return b;
       },
       "corrupt archive: central directory entry 1 missing"},
      {"name running past the directory",
       [] {
         Bytes b = base_archive();
         // The fixed part and a 6-byte name need 52 bytes of a 51-byte directory. The name cannot
         // be read, so the message carries none.
         put16(b, central + 28, 6);
         return b;
       },
       "corrupt archive: truncated entry name"},
      {"extra field running past the directory",
       [] {
         Bytes b = base_archive();
         // The name still ends exactly at the directory's end, so it is known and appears in the
         // message; the one extra byte is what no longer fits.
         put16(b, central + 30, 1);
         return b;
       },
       "corrupt archive: truncated central directory entry for a.txt"},
      {"ZIP64 marker without ZIP64 field",
       [] {
         Bytes b = base_archive();
         // The marker in the compressed size asks for a ZIP64 block, but this record has no extra
         // data at all.
         put32(b, central + 20, 0xFFFFFFFF);
         return b;
       },
       "corrupt archive: ZIP64 sizes missing for a.txt"},
      {"entry claiming more than the file holds",
       [] {
         Bytes b = base_archive();
         // 84 bytes alone would fit in the 113-byte file, but with the 30 bytes of a local header
         // they make 114. Both sizes are patched so that they stay equal, as a stored entry needs.
         put32(b, central + 20, 84);
         put32(b, central + 24, 84);
         return b;
       },
       "corrupt archive: entries up to a.txt claim more data than the archive holds"},
      {"comment holding an end signature of its own",
       [] {
         // The fake record is the last signature in the file and its empty comment ends exactly at
         // the file's end. Its count of 1 fits its directory size of 46, so only the offset of
         // 100,000 is wrong. The expected message shows that the reader takes this record and not
         // the real one before it.
         Bytes b = base_archive();
         Bytes fake(22);
         put32(fake, 0, 0x06054b50);
         put16(fake, 10, 1);
         put32(fake, 12, 46);
         put32(fake, 16, 100000);
         put16(b, end_rec + 20, 22);
         b.insert(b.end(), fake.begin(), fake.end());
         return b;
       },
       "corrupt archive: central directory out of range"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(open_bytes(c.make())), c.expected) << c.what;
}

// A named path that is not a regular file is refused at once: a FIFO no
// one writes to would otherwise hold the opening thread for good, and a
// device would be read as an archive.
TEST(ZipReaderDirectory, OpensOnlyARegularFileAndNeverWaitsOnAnother) {
  // Opening a FIFO for reading normally blocks until a writer appears, and this one has none.
  TempDir dir;
  const auto fifo = dir / "pipe.zip";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.zip");
  const struct {
    std::filesystem::path path;
    const char* expected;
  } cases[] = {
      {fifo, "io: not a regular file"},
      {"/dev/zero", "io: not a regular file"},
      {dir / "folder.zip", "io: Is a directory"},
  };
  for (const auto& c : cases) {
    // The open runs on its own thread so that the wait can be limited. The lambda refers to `c`,
    // which is fine because `get()` below finishes the thread within the same loop pass.
    auto opened = std::async(std::launch::async, [&] { return open_zip_archive(c.path); });
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << c.path << " held the opening thread";
      // A writer lets the waiting open go, so the test can end.
      ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    }
    auto archive = opened.get();
    ASSERT_FALSE(archive.has_value()) << c.path;
    EXPECT_EQ(fmt_zip_error(archive.error()), c.expected) << c.path;
  }
}

TEST(ZipReaderDirectory, FindsTheEndRecordAtEitherEndOfTheSearchedTail) {
  // The empty archive: the end record alone.
  Bytes empty(22);
  // All other fields stay zero: no entries, and a directory of size 0 at offset 0.
  put32(empty, 0, 0x06054b50);
  auto opened = open_bytes(empty);
  ASSERT_TRUE(opened) << outcome(opened);
  EXPECT_TRUE(opened->entries.empty());
  EXPECT_EQ(opened->archive_size, 22u);

  // 65,536 trailing bytes put the record exactly at the first searched position.
  Bytes padded = base_archive();
  // The record at 91 is now 65,649 - 91 = 65,558 bytes from the end. Its comment length still says
  // 0, so trailing bytes that no comment accounts for are accepted as well.
  padded.resize(padded.size() + 65536);
  opened = open_bytes(padded);
  ASSERT_TRUE(opened) << outcome(opened);
  EXPECT_EQ(read_all(*opened), std::vector<Bytes>{to_bytes("hello")});
}

// One stored entry "a.txt" whose three classic fields are all 0xFFFFFFFF. Its
// central extra data holds an unrelated block first, then the ZIP64 block
// with `values` (uncompressed size, compressed size, local header offset).
Bytes zip64_fields_archive(const std::vector<std::uint64_t>& values) {
  // The patches to the central record come before the insertion at its end, so the fixed offsets
  // hold. For {5, 5, 0} the extra data is 9 + 4 + 24 = 37 bytes and the directory grows from 51 to
  // 88.
  Bytes b = base_archive();
  Bytes extra(9);
  put16(extra, 0, 0x5455);  // an extended-timestamp block to be skipped
  put16(extra, 2, 5);
  extra.resize(extra.size() + 4);
  // Offset 9 is where the first block ends: a 4-byte block header and 5 bytes of content. Id 1
  // marks the ZIP64 block, whose length follows.
  put16(extra, 9, 1);
  put16(extra, 11, static_cast<std::uint16_t>(8 * values.size()));
  for (std::uint64_t v : values) {
    extra.resize(extra.size() + 8);
    put64(extra, extra.size() - 8, v);
  }
  put32(b, central + 20, 0xFFFFFFFF);
  put32(b, central + 24, 0xFFFFFFFF);
  put32(b, central + 42, 0xFFFFFFFF);
  put16(b, central + 30, static_cast<std::uint16_t>(extra.size()));
  // 40 + 46 + 5 = 91, right after the name, where the record's extra data belongs.
  b.insert(b.begin() + central + 46 + 5, extra.begin(), extra.end());
  // The end record has moved, so its position is computed again. The directory's offset of 40 has
  // not changed, only its size has.
  put32(b, end_record_at(b) + 12, static_cast<std::uint32_t>(51 + extra.size()));
  return b;
}

// The ZIP64 block holds bare values without labels, so each marked field takes the next one.
// Reading "hello" back needs all three to land in the right field.
TEST(ZipReaderDirectory, HandsOutZip64ValuesToTheMarkedFieldsInOrder) {
  auto complete = open_bytes(zip64_fields_archive({5, 5, 0}));
  ASSERT_TRUE(complete) << outcome(complete);
  EXPECT_EQ(read_all(*complete), std::vector<Bytes>{to_bytes("hello")});

  // Sixteen bytes cover both sizes but leave the offset without a value.
  EXPECT_EQ(outcome(open_bytes(zip64_fields_archive({5, 5}))), "corrupt archive: ZIP64 sizes incomplete for a.txt");
}

// Entries are addressed by index, so two with the same name stay separate and give their own data.
// The byte 0xFF is never valid in UTF-8 and comes out as U+FFFD, the three bytes EF BF BD.
TEST(ZipReaderDirectory, KeepsDuplicatesAndRepairsInvalidNames) {
  Bytes b = build_archive({{"same", to_bytes("first"), true},
                           {"same", to_bytes("second"), false},
                           {std::string("bad\xff"
                                        "name"),
                            to_bytes("x"), false}});
  auto archive = open_bytes(b);
  ASSERT_TRUE(archive) << outcome(archive);
  ASSERT_EQ(archive->entries.size(), 3u);
  EXPECT_EQ(archive->entries[0].name, "same");
  EXPECT_EQ(archive->entries[1].name, "same");
  EXPECT_EQ(archive->entries[2].name, "bad\xEF\xBF\xBDname");
  EXPECT_EQ(read_all(*archive), (std::vector<Bytes>{to_bytes("first"), to_bytes("second"), to_bytes("x")}));
}

// What reading entry 0 of the patched archive gives, and the bytes the sink
// received before the outcome.
struct ReadResult {
  std::string outcome;
  std::uint64_t delivered = 0;
};

// The "open: " prefix keeps a refusal by the directory pass apart from one while streaming, so a
// case below cannot pass because its archive failed to open.
ReadResult read_first(const Bytes& b) {
  auto archive = open_bytes(b);
  if (!archive) return {"open: " + fmt_zip_error(archive.error())};
  ReadResult r;
  auto copied = copy_zip_entry(*archive, 0, [&](std::span<const std::uint8_t> chunk) -> std::expected<void, ZipError> {
    // Counted before the result is known, so bytes delivered ahead of a late failure show up as
    // well.
    r.delivered += chunk.size();
    return {};
  });
  r.outcome = outcome(copied);
  return r;
}

// A deflated entry "a.txt" of `size` compressible bytes; its data starts at 35.
Bytes deflated_archive(std::size_t size) { return build_archive({{"a.txt", compressible(size), true}}); }

TEST(ZipReaderStreaming, RefusesBadEntriesBeforeOrWhileReading) {
  struct Case {
    const char* what;
    std::function<Bytes()> make;
    std::string expected;
    // Left false where the fault shows only after some data: a CRC or a total size is known for
    // certain at the end of the entry, when chunks may already have gone out.
    bool no_data = false;  // the sink must receive nothing
  };
  const Case cases[] = {
      {"header offset past the file",
       [] {
         Bytes b = base_archive();
         // 90 is inside the 113-byte file, but a 30-byte header starting there would end at 120.
         put32(b, central + 42, 90);
         return b;
       },
       "corrupt archive: local header missing for a.txt", true},
      {"header offset at no local header",
       [] {
         Bytes b = base_archive();
         // Here 30 bytes do fit, so it is the signature test that refuses the entry.
         put32(b, central + 42, 1);
         return b;
       },
       "corrupt archive: local header missing for a.txt", true},
      {"local extra pushing the data past the file",
       [] {
         Bytes b = base_archive();
         // Patches the extra length in the local header. The data start is derived from that
         // header's own lengths: 30 + 5 + 80 = 115, past the end at 113.
         put16(b, 28, 80);
         return b;
       },
       "corrupt archive: truncated data for a.txt", true},
      {"stored sizes that differ",
       [] {
         Bytes b = base_archive();
         put32(b, central + 24, 4);
         return b;
       },
       "size mismatch for entry a.txt", true},
      {"unknown method",
       [] {
         Bytes b = base_archive();
         // Only the central record is changed; the local header still says stored. The message
         // shows that the central value decides.
         put16(b, central + 10, 12);
         return b;
       },
       "unsupported compression method 12 for entry a.txt", true},
      {"flipped stored byte",
       [] {
         Bytes b = base_archive();
         // Replaces the second "l" of "hello" and leaves the sizes alone, so only the checksum can
         // tell. The computed value also shows that the message pads to eight digits.
         b[data_at + 3] = 29;
         return b;
       },
       "CRC mismatch for entry a.txt: expected 0x3610a686, got 0x0034ee31"},
      {"deflate claiming 1,033 bytes per byte, checked before the bad header offset",
       [] {
         Bytes b = deflated_archive(1000);
         const std::size_t c = central_at(b);
         // Deflate can expand at most 1,032 to 1: a match of 258 bytes takes at least 2 bits. The
         // header offset is broken too, and getting the size message proves that the ratio is
         // tested first.
         put32(b, c + 24, get32(b, c + 20) * 1033);
         put32(b, c + 42, 7);
         return b;
       },
       "size mismatch for entry a.txt", true},
      {"deflate claiming exactly 1,032 bytes per byte passes to the header test",
       [] {
         Bytes b = deflated_archive(1000);
         const std::size_t c = central_at(b);
         // The same broken offset with a ratio that is just allowed: now the header message
         // appears, so the limit itself is not refused.
         put32(b, c + 24, get32(b, c + 20) * 1032);
         put32(b, c + 42, 7);
         return b;
       },
       "corrupt archive: local header missing for a.txt", true},
      {"malformed deflate data",
       [] {
         Bytes b = deflated_archive(1000);
         // The low three bits of the first 0xFF announce a final block of the reserved type 3, so
         // inflating fails at once, before any output.
         std::fill_n(b.begin() + 35, 4, 0xFF);
         return b;
       },
       "corrupt archive: damaged data for a.txt: corrupt deflate stream", true},
      {"deflate range ending inside the stream",
       [] {
         Bytes b = deflated_archive(300000);
         const std::size_t c = central_at(b);
         // Halving the compressed size in the central record cuts the input off before the final
         // block ends. Output from the first half may already have reached the sink.
         put32(b, c + 20, get32(b, c + 20) / 2);
         return b;
       },
       "corrupt archive: damaged data for a.txt: incomplete deflate stream"},
      {"more data than declared",
       [] {
         Bytes b = deflated_archive(200000);
         // The stream itself is intact and yields 200,000 bytes; only the declared size is
         // lowered. The next case declares one byte too many instead.
         put32(b, central_at(b) + 24, 100000);
         return b;
       },
       "size mismatch for entry a.txt"},
      {"less data than declared",
       [] {
         Bytes b = deflated_archive(200000);
         put32(b, central_at(b) + 24, 200001);
         return b;
       },
       "size mismatch for entry a.txt"},
  };
  for (const auto& c : cases) {
    const ReadResult r = read_first(c.make());
    EXPECT_EQ(r.outcome, c.expected) << c.what;
    if (c.no_data) {
      EXPECT_EQ(r.delivered, 0u) << c.what;
    }
  }
}

TEST(ZipReaderStreaming, NeverHandsTheSinkMoreThanTheDeclaredSize) {
  Bytes b = deflated_archive(200000);
  put32(b, central_at(b) + 24, 100000);
  const ReadResult r = read_first(b);
  EXPECT_EQ(r.outcome, "size mismatch for entry a.txt");
  // An upper bound and not an exact count: the reader need not deliver the part of a chunk that
  // comes before the excess.
  EXPECT_LE(r.delivered, 100000u);
}

TEST(ZipReaderStreaming, IgnoresTheRangeLeftAfterTheDeflateStreamEnds) {
  // The declared range runs 40 bytes into the central directory.
  Bytes b = deflated_archive(5000);
  const std::size_t c = central_at(b);
  // The deflate stream marks its own end, so the 40 surplus bytes are never decoded. They exist in
  // the file, since the central directory has 51 bytes, and so the range tests pass.
  put32(b, c + 20, get32(b, c + 20) + 40);
  auto archive = open_bytes(b);
  ASSERT_TRUE(archive) << outcome(archive);
  EXPECT_EQ(read_all(*archive), std::vector<Bytes>{compressible(5000)});
}

// The sink's error must come back unchanged after a single call. Reading both entries afterwards
// shows that the aborted copy left no state behind: entry 0 starts again from its first byte.
TEST(ZipReaderStreaming, StopsAtTheFirstSinkErrorAndStaysUsable) {
  auto archive = open_bytes(build_archive({{"big", compressible(300000), true}, {"small", to_bytes("ok"), true}}));
  ASSERT_TRUE(archive);
  int calls = 0;
  auto copied = copy_zip_entry(*archive, 0, [&](std::span<const std::uint8_t>) -> std::expected<void, ZipError> {
    ++calls;
    return std::unexpected(ZipError::io_error(std::make_error_code(std::errc::no_space_on_device)));
  });
  EXPECT_EQ(outcome(copied), "io: No space left on device");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(read_all(*archive), (std::vector<Bytes>{compressible(300000), to_bytes("ok")}));
}

TEST(ZipReaderStreaming, AFileThatShrinksAfterOpeningFailsWithIo) {
  File file = anonymous_file(build_archive({{"a.bin", incompressible(200000), false}}));
  // The descriptor is noted before the file moves into the archive, which then owns it; the test
  // only shortens the file through it and must not close it.
  const int fd = file.fd();
  auto archive = open_zip_archive_file(std::move(file));
  ASSERT_TRUE(archive);
  // The directory has already been read by now, and the local header lies within the remaining
  // 1,000 bytes, so the failure comes from reading the data.
  ASSERT_EQ(::ftruncate(fd, 1000), 0);
  EXPECT_EQ(outcome(read_zip_entry_bytes(*archive, 0)), "io: unexpected end of file");
}

TEST(ZipReaderStreaming, RefusesIndexesOutOfRange) {
  // With one entry, index 1 is the first invalid one. All three entry points must refuse it with
  // the same text.
  auto archive = open_bytes(base_archive());
  ASSERT_TRUE(archive);
  TempDir dir;
  const std::string text = "corrupt archive: entry index out of range";
  EXPECT_EQ(outcome(copy_zip_entry(*archive, 1, [](auto) -> std::expected<void, ZipError> { return {}; })), text);
  EXPECT_EQ(outcome(read_zip_entry_bytes(*archive, 1)), text);
  EXPECT_EQ(outcome(extract_zip_entry(*archive, 1, dir.path())), text);
}

TEST(ZipReaderDamage, EveryTruncationIsRefused) {
  // The end record closes the file and has no comment, so any cut takes at least its last byte.
  // Sizes below 22 cannot hold a record at all.
  const Bytes whole = build_archive({{"tree.db", compressible(3000), true}, {"manifest.json", to_bytes("{}"), false}});
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(outcome(open_bytes(cut)), "not a ZIP archive (missing end-of-central-directory)") << size;
  }
}

TEST(ZipReaderDamage, NoSingleFlippedByteYieldsWrongDataSilently) {
  // A flipped byte may change a name or a field the reader ignores, or drop
  // entries through the count, but data that reaches the caller is intact.
  const std::vector<Bytes> data = {compressible(3000), to_bytes("stored entry")};
  const Bytes whole = build_archive({{"tree.db", data[0], true}, {"media/a.txt", data[1], false}});
  for (std::size_t at = 0; at < whole.size(); ++at) {
    Bytes damaged = whole;
    damaged[at] ^= 0x10;
    auto archive = open_bytes(damaged);
    // A refusal is a good outcome here, both on opening and on reading; only a successful read
    // with other bytes fails the test.
    if (!archive) continue;
    // Stops the test before `data[i]` below could be indexed out of range. Entries are compared by
    // position, because a flip may have changed the name.
    ASSERT_LE(archive->entries.size(), data.size()) << at;
    for (std::size_t i = 0; i < archive->entries.size(); ++i) {
      auto read = read_zip_entry_bytes(*archive, i);
      if (read) {
        EXPECT_EQ(*read, data[i]) << "byte " << at << ", entry " << i;
      }
    }
  }
}

TEST(ZipReaderMemory, LoadsAtMostOneGibibyte) {
  // A stored 1.1 MB entry relabelled as deflate with a huge uncompressed size:
  // the ratio and claim tests pass, so only the memory cap decides.
  Bytes b = build_archive({{"huge", incompressible(1100000), false}});
  // 1,100,000 * 1,032 is 1,135,200,000, above the declared 1,073,741,825, which is why the entry
  // must be this large. A smaller one would fail the ratio test first.
  const std::size_t c = central_at(b);
  put16(b, c + 10, 8);
  put32(b, c + 24, (1u << 30) + 1);
  auto archive = open_bytes(b);
  ASSERT_TRUE(archive) << outcome(archive);
  EXPECT_EQ(outcome(read_zip_entry_bytes(*archive, 0)),
            "too large for a ZIP archive: huge is too large to load into memory");

  // Exactly 1 GiB is let through to reading (where the noise fails to inflate).
  archive->entries[0].uncompressed_size = 1u << 30;
  // The size was changed in the opened archive's entry list, which the reader consults on each
  // call, so the archive need not be built again.
  auto loaded = read_zip_entry_bytes(*archive, 0);
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().kind, ZipErrorKind::TooLarge) << fmt_zip_error(loaded.error());
}

// ".." counts only as a whole component, with both slashes as separators, so "..." and "..a/b.."
// pass while "a\\.." does not. A colon is refused after a single leading letter, as in "C:x", but
// not in "ab:c.ged".
TEST(ZipEntryName, SafetyRule) {
  const struct {
    // A std::string with an explicit length, since a C string would end at the NUL and the last
    // case would test plain "a".
    std::string name;
    bool safe;
  } cases[] = {
      {"tree.db", true},
      {"media/a/b.jpg", true},
      {"a/./b", true},
      {"a//b", true},
      {"ab:c.ged", true},
      {"...", true},
      {"..a/b..", true},
      {"a\\b", true},
      {"", false},
      {"../x", false},
      {"a/../b", false},
      {"a\\..", false},
      {"..", false},
      {"/x", false},
      {"\\x", false},
      {"C:x", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_safe_entry_name(c.name), c.safe) << c.name;
}

TEST(ZipExtract, WritesSafeNamesUnderTheFolderAndRefusesTheOthers) {
  const std::vector<std::string> unsafe = {"../x", "a/../b", "a\\..", "/x", "\\x", "C:x", std::string("a\0b", 3)};
  // Pairs of entry name and resulting path: "." and empty components vanish, and a backslash
  // separates folders.
  const std::vector<std::pair<std::string, std::string>> safe = {
      {"a/./b", "a/b"}, {"a//c", "a/c"}, {"ab:c.ged", "ab:c.ged"}, {"dir\\sub\\f.txt", "dir/sub/f.txt"}};
  // The unsafe names come first, so entry i is `unsafe[i]` and the safe ones start at index
  // `unsafe.size()`.
  std::vector<Piece> pieces;
  for (const auto& name : unsafe) pieces.push_back({name, to_bytes("bad"), true});
  for (const auto& [name, path] : safe) pieces.push_back({name, to_bytes("content of " + name), true});

  TempDir root;
  const auto dest = root / "out";
  auto archive = open_bytes(build_archive(pieces));
  ASSERT_TRUE(archive);
  for (std::size_t i = 0; i < unsafe.size(); ++i)
    EXPECT_EQ(outcome(extract_zip_entry(*archive, i, dest)), "unsafe entry name: " + unsafe[i]);
  EXPECT_FALSE(std::filesystem::exists(dest)) << "nothing is created for a refused name";
  // This is where "../x" would land if it were resolved against root/out.
  EXPECT_FALSE(std::filesystem::exists(root / "x"));

  for (std::size_t i = 0; i < safe.size(); ++i) {
    auto written = extract_zip_entry(*archive, unsafe.size() + i, dest);
    ASSERT_TRUE(written) << outcome(written);
    // Compares the files themselves, not the path texts, so a returned path spelled differently
    // still passes as long as both name the same file.
    EXPECT_TRUE(std::filesystem::equivalent(*written, dest / safe[i].second));
    EXPECT_EQ(read_file(*written), to_bytes("content of " + safe[i].first));
  }
}

TEST(ZipExtract, RemovesTheFileOfAFailedEntryAndTruncatesAnExistingOne) {
  Bytes b = build_archive({{"sub/a.txt", to_bytes("hello"), false}, {"sub/b.txt", to_bytes("new"), false}});
  // 30 header bytes and the 9-byte name put the data at 39, so this changes its third byte. The
  // CRC shows the damage only after the data has been read, when a partial file may already exist.
  b[30 + 9 + 2] ^= 1;  // a data byte of sub/a.txt
  TempDir dir;
  std::filesystem::create_directories(dir / "sub");
  // 1,000 old bytes against 3 new ones: without truncation the old tail would remain after "new".
  write_file(dir / "sub/b.txt", compressible(1000));

  auto archive = open_bytes(b);
  ASSERT_TRUE(archive);
  auto failed = extract_zip_entry(*archive, 0, dir.path());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ZipErrorKind::CrcMismatch);
  EXPECT_FALSE(std::filesystem::exists(dir / "sub/a.txt"));
  // Only the failed file is removed; the folder, which existed before, stays.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));

  ASSERT_TRUE(extract_zip_entry(*archive, 1, dir.path()));
  EXPECT_EQ(read_file(dir / "sub/b.txt"), to_bytes("new"));
}

TEST(ZipOpen, ReportsFilesThatCannotBeOpenedAsIo) {
  TempDir dir;
  EXPECT_EQ(outcome(open_zip_archive(dir / "missing.zip")), "io: No such file or directory");
  // `rfind` with position 0 tests for a prefix, so the system's own wording after "io: " does not
  // matter here.
  EXPECT_EQ(outcome(open_zip_archive(dir.path())).rfind("io: ", 0), 0u) << "a folder is no archive file";
  write_file(dir / "a.zip", base_archive());
  auto archive = open_zip_archive(dir / "a.zip");
  ASSERT_TRUE(archive) << outcome(archive);
  EXPECT_EQ(read_all(*archive), std::vector<Bytes>{to_bytes("hello")});
}

}  // namespace
