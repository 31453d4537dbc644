// The writer's exact records (the reader ignores local-header sizes, so only
// byte comparisons catch a slip there), its ZIP64 decisions, the dead state
// after a failure, and round trips through the reader.
#include "zip_test_support.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

using namespace qvl::zip;
using namespace qvl::zip::testing;

// Turns a spaced hex dump into bytes, two digits at a time, so "504b 0506" gives 0x50, 0x4b, 0x05,
// 0x06. Spaces may stand only between whole pairs, because each pair is taken blindly from the
// current position. ZIP integers are little-endian, so the strings below spell them low byte
// first: "1400" is 20.
Bytes hex(std::string_view text) {
  Bytes out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One run of write_with_hint. The outcomes hold one string per piece plus a last one for the
// finish, and the bytes stay empty when the finish fails.
struct Written {
  Bytes bytes;
  std::vector<std::string> outcomes;  // per add_zip_entry, then the finish
};

// Adds each piece with the given size hint (the data's length when 0) and
// finishes, recording every outcome.
Written write_with_hint(const std::vector<Piece>& pieces, std::uint64_t hint = 0) {
  Written w;
  auto writer = new_zip_writer(BufferedOutput(anonymous_file()));
  EXPECT_TRUE(writer);
  // Goes on after a failed entry, so the outcomes also show what a failed writer answers to later
  // calls.
  for (const Piece& p : pieces)
    w.outcomes.push_back(
        outcome(add_zip_entry(*writer, p.name, p.compress, memory_source(p.data), hint ? hint : p.data.size())));
  auto out = finish_zip_archive(std::move(*writer));
  w.outcomes.push_back(outcome(out));
  if (out) {
    // The output is buffered, so it must be flushed before the file's bytes are read back.
    EXPECT_TRUE(out->flush());
    w.bytes = file_bytes(out->file());
  }
  return w;
}

TEST(ZipWriterLayout, EmptyArchiveIsTheEndRecordAlone) {
  // With no entries there are no local or central records, which leaves the 22-byte end record
  // with its counts, size and offset all zero.
  EXPECT_EQ(build_archive({}), hex("504b0506 0000 0000 0000 0000 00000000 00000000 0000"));
}

TEST(ZipWriterLayout, StoredEntryRecordsByteForByte) {
  // The 30-byte local header. The sizes and the checksum are already in it, ahead of the data, and
  // both sizes are 5 because a stored entry is copied unchanged.
  const Bytes local = hex("504b0304 1400 0000 0000 0000 2158 86a61036 05000000 05000000 0500 0000");
  const Bytes central =
      hex("504b0102 1400 1400 0000 0000 0000 2158 86a61036 05000000 05000000 0500 0000 0000 0000 0000 00000000 "
          "00000000");
  // The central directory is 46 + 5 name bytes = 51 (0x33) long and starts after 30 + 5 name + 5
  // data bytes = 40 (0x28).
  const Bytes end = hex("504b0506 0000 0000 0100 0100 33000000 28000000 0000");
  EXPECT_EQ(build_archive({{"a.txt", to_bytes("hello"), false}}),
            concat({local, to_bytes("a.txt"), to_bytes("hello"), central, to_bytes("a.txt"), end}));
}

TEST(ZipWriterLayout, MarksNonAsciiNamesAndDeflatedEntriesInBothHeaders) {
  const Bytes b = build_archive({{"caf\xC3\xA9.txt", to_bytes("x"), true}, {"plain", to_bytes("y"), true}});
  auto archive = open_bytes(b);
  ASSERT_TRUE(archive);
  const std::size_t second_local = archive->entries[1].local_header_offset;
  // A central record is 46 fixed bytes plus the name, and the first name takes 9 bytes in UTF-8,
  // since its accented letter needs two. The second record therefore starts 55 bytes after the
  // first.
  const std::size_t c1 = central_at(b);
  const std::size_t c2 = c1 + 46 + 9;
  // Bit 11 (0x0800) declares the name to be UTF-8. The flags sit at offset 6 in a local header but
  // at 8 in a central one, which has an extra version field in front. For the same reason the
  // method below moves from 8 to 10.
  EXPECT_EQ(get16(b, 6), 0x0800);
  EXPECT_EQ(get16(b, c1 + 8), 0x0800);
  EXPECT_EQ(get16(b, second_local + 6), 0);
  EXPECT_EQ(get16(b, c2 + 8), 0);
  for (std::size_t at : {std::size_t{8}, second_local + 8, c1 + 10, c2 + 10}) EXPECT_EQ(get16(b, at), 8) << at;
}

TEST(ZipWriterLayout, LargeSizeHintStartsTheEntryAsZip64) {
  // The hint alone selects the form here: five bytes are written, but the hint sits exactly on the
  // threshold, which already counts as large.
  const Written early = write_with_hint({{"a.txt", to_bytes("hello"), false}}, early_zip64_threshold);
  ASSERT_EQ(early.outcomes.back(), "ok");
  // Both 32-bit sizes hold the marker 0xffffffff, which sends readers to the ZIP64 extra field.
  // The last length, 0x14, is that field's 20 bytes: 4 of header and two 8-byte sizes.
  const Bytes local = hex("504b0304 2d00 0000 0000 0000 2158 86a61036 ffffffff ffffffff 0500 1400");
  const Bytes zip64_extra = hex("0100 1000 0500000000000000 0500000000000000");
  // The entry stayed small, so its central record is classic.
  const Bytes central =
      hex("504b0102 1400 1400 0000 0000 0000 2158 86a61036 05000000 05000000 0500 0000 0000 0000 0000 00000000 "
          "00000000");
  // The extra field moves the central directory 20 bytes further on, from 40 to 60 (0x3c), while
  // its size stays 51.
  const Bytes end = hex("504b0506 0000 0000 0100 0100 33000000 3c000000 0000");
  EXPECT_EQ(early.bytes,
            concat({local, to_bytes("a.txt"), zip64_extra, to_bytes("hello"), central, to_bytes("a.txt"), end}));
  auto archive = open_bytes(early.bytes);
  ASSERT_TRUE(archive);
  EXPECT_EQ(read_all(*archive), std::vector<Bytes>{to_bytes("hello")});

  // One below the threshold must give the same bytes as an ordinary archive, which pins the
  // boundary from the other side.
  const Written classic = write_with_hint({{"a.txt", to_bytes("hello"), false}}, early_zip64_threshold - 1);
  EXPECT_EQ(classic.bytes, build_archive({{"a.txt", to_bytes("hello"), false}}));
}

TEST(ZipWriterLayout, ManyEntriesGetTheZip64EndRecords) {
  // The two counts straddle the limit. 65535 would fit in 16 bits, but 0xFFFF is the marker for
  // "see the ZIP64 record", so 65534 is the largest count a classic end record can state.
  for (std::size_t count : {std::size_t{65534}, std::size_t{65535}}) {
    std::vector<Piece> pieces(count);
    for (std::size_t i = 0; i < count; ++i) pieces[i] = {std::to_string(i), {}, false};
    const Bytes b = build_archive(pieces);
    const std::size_t end = end_record_at(b);
    EXPECT_EQ(get16(b, end + 10), std::min<std::size_t>(count, 0xFFFF));
    // The ZIP64 locator, when present, is the 20 bytes just before the end record. Without it,
    // this offset falls 31 bytes into the last 51-byte central record, where the fields are zero,
    // so the signature cannot match by accident.
    const bool zip64 = get32(b, end - 20) == 0x07064b50;
    EXPECT_EQ(zip64, count == 65535);
    if (zip64) {
      // The ZIP64 end record is 56 bytes long and directly precedes the locator.
      const std::size_t record = end - 20 - 56;
      EXPECT_EQ(get64(b, end - 12), record) << "the locator points at the ZIP64 end record";
      EXPECT_EQ(get32(b, record), 0x06064b50u);
      // The record's own size field leaves out the signature and itself, 12 bytes together: 56 -
      // 12 = 44.
      EXPECT_EQ(get64(b, record + 4), 44u);
      EXPECT_EQ(get64(b, record + 24), count);
      EXPECT_EQ(get64(b, record + 32), count);
      // Central directory size plus its offset must end exactly where this record begins, so
      // nothing lies between them.
      EXPECT_EQ(get64(b, record + 40) + get64(b, record + 48), record);
    }
    auto archive = open_bytes(b);
    ASSERT_TRUE(archive) << outcome(archive);
    ASSERT_EQ(archive->entries.size(), count);
    EXPECT_EQ(archive->entries.back().name, std::to_string(count - 1));
  }
}

TEST(ZipWriterFailure, NameLengthLimitAndTheDeadWriter) {
  // The name length is a 16-bit field, so 65535 bytes is the last length that fits.
  const std::string longest(65535, 'n');
  const Written ok = write_with_hint({{longest, to_bytes("x"), true}});
  EXPECT_EQ(ok.outcomes, (std::vector<std::string>{"ok", "ok"}));

  const std::string too_long(65536, 'n');
  // The second entry is valid by itself and fails only because the first one did. Only the first
  // call names the real cause; later calls and the finish give a general error.
  const Written dead = write_with_hint({{too_long, to_bytes("x"), true}, {"next", to_bytes("y"), true}});
  EXPECT_EQ(dead.outcomes,
            (std::vector<std::string>{"too large for a ZIP archive: the name of " + too_long + " is too long",
                                      "corrupt archive: an earlier entry could not be written",
                                      "corrupt archive: an entry could not be written"}));
}

TEST(ZipWriterFailure, RetriesInterruptedReadsAndDiesOnOtherErrors) {
  auto writer = new_zip_writer(BufferedOutput(anonymous_file()));
  ASSERT_TRUE(writer);
  int calls = 0;
  const Bytes data = compressible(100000);
  auto inner = memory_source(data);
  // Fails the first read before touching the inner source, so a retry loses no data and the full
  // size must still arrive.
  auto interrupted_once = [&](std::span<std::uint8_t> out) -> std::expected<std::size_t, std::error_code> {
    if (calls++ == 0) return std::unexpected(std::make_error_code(std::errc::interrupted));
    return inner(out);
  };
  auto added = add_zip_entry(*writer, "a", true, interrupted_once, data.size());
  ASSERT_TRUE(added) << outcome(added);
  EXPECT_EQ(added->uncompressed_size, data.size());

  auto failing = [](std::span<std::uint8_t>) -> std::expected<std::size_t, std::error_code> {
    return std::unexpected(std::make_error_code(std::errc::io_error));
  };
  EXPECT_EQ(outcome(add_zip_entry(*writer, "b", true, failing, 10)), "io: Input/output error");
  EXPECT_EQ(writer->entries.size(), 1u) << "the failed entry is not listed";
  EXPECT_EQ(outcome(add_zip_entry(*writer, "c", true, memory_source(data), 10)),
            "corrupt archive: an earlier entry could not be written");
}

TEST(ZipWriterFailure, AnOutputThatCannotBeWrittenFailsWithIo) {
  TempDir dir;
  write_file(dir / "read-only.zip", {});
  auto file = File::open_read(dir / "read-only.zip");
  ASSERT_TRUE(file);
  auto writer = new_zip_writer(BufferedOutput(std::move(*file)));
  ASSERT_TRUE(writer);
  // The descriptor is open for reading only, so the first real write fails. The error has to come
  // from the add itself, even for one byte, and not wait in the buffer until the finish.
  EXPECT_EQ(outcome(add_zip_entry(*writer, "a", false, memory_source(to_bytes("x")), 1)), "io: Bad file descriptor");
  EXPECT_TRUE(writer->failed);
}

TEST(ZipWriterFailure, AnEntryNotStartedAsZip64MayNotReachFourGibibytes) {
  // 0xFFFFFFFF stored bytes into /dev/null: the size check comes before the
  // header would be patched, so no real file is needed.
  File null_out(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  auto writer = new_zip_writer(BufferedOutput(std::move(null_out)));
  ASSERT_TRUE(writer);
  // One byte short of 4 GiB is already too much, because 0xFFFFFFFF in a 32-bit size field is the
  // ZIP64 marker. The hint of 1000 made the entry start in the classic form, which has no room for
  // larger sizes.
  std::uint64_t left = 0xFFFFFFFF;
  // Only counts bytes and leaves the buffer as it is, since the contents don't matter here. Once
  // nothing is left it returns 0, which ends the input.
  auto zeros = [&left](std::span<std::uint8_t> out) -> std::expected<std::size_t, std::error_code> {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), left));
    left -= n;
    return n;
  };
  EXPECT_EQ(outcome(add_zip_entry(*writer, "huge.db", false, zeros, 1000)),
            "too large for a ZIP archive: huge.db grew to 4 GiB or more while it was being added");
  EXPECT_TRUE(writer->failed);
  EXPECT_TRUE(writer->entries.empty());
}

TEST(ZipWriterRoundTrip, ReadsBackEveryEntryByteIdentical) {
  // Covers empty, compressible and incompressible data in both methods. The accented name is split
  // into two literals because a hex escape takes every hex digit after it, and the "d" that
  // follows would be read as part of the byte.
  const std::vector<Piece> pieces = {
      {"empty-stored", {}, false},
      {"empty-deflated", {}, true},
      {"tree.db", compressible(300000), true},
      {"media/photo.jpg", incompressible(200000, 7), true},
      {"media/scan.tif", incompressible(70000, 8), false},
      {"media/Fr\xC3\xA9"
       "d\xC3\xA9ric.txt",
       to_bytes("accented name"), true},
      {"manifest.json", to_bytes("{\"format\":\"quorvel-backup\"}"), true},
  };
  auto writer = new_zip_writer(BufferedOutput(anonymous_file()));
  ASSERT_TRUE(writer);
  std::vector<AddedEntry> added;
  for (const Piece& p : pieces) {
    auto a = add_zip_entry(*writer, p.name, p.compress, memory_source(p.data), p.data.size());
    ASSERT_TRUE(a) << outcome(a);
    added.push_back(*a);
  }
  auto out = finish_zip_archive(std::move(*writer));
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->flush());
  const Bytes bytes = file_bytes(out->file());

  auto archive = open_bytes(bytes);
  ASSERT_TRUE(archive) << outcome(archive);
  ASSERT_EQ(archive->entries.size(), pieces.size());
  const std::vector<Bytes> contents = read_all(*archive);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const ZipEntry& e = archive->entries[i];
    EXPECT_EQ(e.name, pieces[i].name);
    // The method follows the request alone: empty or incompressible data asked to be deflated is
    // still marked 8, not switched to stored.
    EXPECT_EQ(e.method, pieces[i].compress ? 8 : 0);
    EXPECT_EQ(e.uncompressed_size, added[i].uncompressed_size);
    EXPECT_EQ(e.compressed_size, added[i].compressed_size);
    EXPECT_EQ(e.crc32, added[i].crc32);
    EXPECT_EQ(contents[i], pieces[i].data) << e.name;
  }
  EXPECT_LT(added[2].compressed_size, added[2].uncompressed_size / 2) << "text deflates";

  // The same entries give the same bytes again.
  EXPECT_EQ(build_archive(pieces), bytes);
}

TEST(ZipWriterRoundTrip, OffsetsAreRelativeToWhereTheArchiveStarts) {
  const std::vector<Piece> pieces = {{"a", compressible(5000), true}, {"b", to_bytes("bee"), false}};
  File file = anonymous_file(Bytes(100, 0xAA));
  // The writer takes its base from the file position, so the file must stand behind the 100 filler
  // bytes before it is handed over.
  ASSERT_TRUE(file.seek(100));
  auto writer = new_zip_writer(BufferedOutput(std::move(file)));
  ASSERT_TRUE(writer);
  EXPECT_EQ(writer->base_offset, 100u);
  for (const Piece& p : pieces) ASSERT_TRUE(add_zip_entry(*writer, p.name, p.compress, memory_source(p.data), 0));
  auto out = finish_zip_archive(std::move(*writer));
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->flush());
  const Bytes all = file_bytes(out->file());
  EXPECT_EQ(Bytes(all.begin(), all.begin() + 100), Bytes(100, 0xAA));
  // Equality with an archive built at position 0 proves that the stored offsets leave out the
  // base: the first entry's is 0, not 100. It also shows that a hint of 0 for 5000 bytes changes
  // nothing in the output.
  EXPECT_EQ(Bytes(all.begin() + 100, all.end()), build_archive(pieces));
}

// Blocks compressed apart, each primed with the bytes before it, deflate
// text about as well as one compressor over the whole entry, and the same
// data gives the same bytes again.
TEST(ZipWriterRoundTrip, EntriesOfManyBlocksDeflateAsWellAsOneStream) {
  // The extra 777 bytes keep the length off a whole number of MiB, so the text ends in an uneven
  // tail.
  const Bytes text = compressible(6 * (std::size_t{1} << 20) + 777, 11);
  const std::vector<Piece> pieces = {{"tree.db", text, true}};
  const Bytes bytes = build_archive(pieces);
  auto archive = open_bytes(bytes);
  ASSERT_TRUE(archive) << outcome(archive);
  EXPECT_EQ(read_all(*archive).at(0), text);

  z_stream stream{};
  // Negative window bits select raw deflate without the zlib header and trailer, the form ZIP
  // stores, so the two sizes compare like with like.
  ASSERT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // A buffer of deflateBound size lets a single Z_FINISH call complete the stream, which the
  // Z_STREAM_END check below relies on.
  Bytes one(deflateBound(&stream, static_cast<uLong>(text.size())));
  stream.next_in = const_cast<Bytef*>(text.data());
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = one.data();
  stream.avail_out = static_cast<uInt>(one.size());
  ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  const auto single = static_cast<double>(stream.total_out);
  deflateEnd(&stream);
  // Allows one percent over the single stream: if that took 1,000,000 bytes, the entry must stay
  // under 1,010,000.
  EXPECT_LT(static_cast<double>(archive->entries[0].compressed_size), single * 1.01);
  EXPECT_EQ(build_archive(pieces), bytes);
}

}  // namespace
