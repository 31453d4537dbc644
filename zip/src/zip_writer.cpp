// The ZIP writer: local header, streamed data (raw deflate from zlib at level
// 6 in blocks compressed side by side, or stored), the header patched with
// the real CRC-32 and sizes, and at the end the central directory with ZIP64
// records only where a value does not fit. Data moves through one 64 KiB
// read buffer, the compressor's blocks of 1 MiB (at most two per helper
// thread held at once) and the output's 8 KiB buffer.
#include "qvl/zip/zip_writer.hpp"

#include "block_deflate.hpp"
#include "byte_order.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <utility>

namespace qvl::zip {

namespace {

using namespace detail;

// Builds an archive in three stages: new_zip_writer notes where in the file the archive starts,
// add_zip_entry is called once per entry, and finish_zip_archive consumes the writer and hands the
// output back. The ZipWriter passed between them holds the shared state. Its write_offset counts
// from the archive's start, not the file's, and supplies the header offsets; its entry list is
// what append_central_record later turns into the directory. Once its failed flag is set, both
// adding and finishing return an error.
constexpr std::uint64_t offset_limit = 0xFFFFFFFF;
constexpr std::uint64_t count_limit = 0xFFFF;
constexpr std::size_t max_name_size = 0xFFFF;
constexpr std::uint16_t dos_time = 0;
constexpr std::uint16_t dos_date = 0x5821;  // 1 January 2024
constexpr std::uint16_t version_classic = 20;
constexpr std::uint16_t version_zip64 = 45;
constexpr std::uint16_t flag_utf8_name = 0x0800;

std::span<const std::uint8_t> name_bytes(std::string_view name) {
  return {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()};
}

ZipError io(std::error_code code) { return ZipError::io_error(code); }

// Streams the source into the output and returns the counts and CRC-32.
[[nodiscard]] std::expected<AddedEntry, ZipError> copy_source(BufferedOutput& output, bool compress,
                                                              const EntrySource& source) {
  AddedEntry added;
  std::vector<std::uint8_t> chunk(chunk_size);
  BlockDeflate deflater(output, added.compressed_size);
  for (;;) {
    auto n = source(chunk);
    if (!n) {
      if (n.error() == std::errc::interrupted) continue;
      return std::unexpected(io(n.error()));
    }
    // A source must not report more bytes than the span it was handed, since first(*n) below needs
    // n within the chunk; zero means the end of the data.
    assert(*n <= chunk.size());
    if (*n == 0) break;
    const auto data = std::span<const std::uint8_t>(chunk).first(*n);
    added.crc32 = static_cast<std::uint32_t>(::crc32(added.crc32, data.data(), static_cast<uInt>(data.size())));
    added.uncompressed_size += data.size();
    if (compress) {
      if (auto r = deflater.write(data); !r) return std::unexpected(io(r.error()));
    } else {
      if (auto r = output.write(data); !r) return std::unexpected(io(r.error()));
      added.compressed_size += data.size();
    }
  }
  if (compress) {
    if (auto r = deflater.finish(); !r) return std::unexpected(io(r.error()));
  }
  return added;
}

// Runs before the CRC-32 and sizes are known, so it leaves fields of fixed width for add_zip_entry
// to fill in and no data has to move later. The caller has already checked that the name fits the
// 16-bit length.
std::vector<std::uint8_t> local_header(std::string_view name, std::uint16_t flags, std::uint16_t method,
                                       bool early_zip64) {
  std::vector<std::uint8_t> h;
  h.reserve(name.size() + 50);
  put_u32(h, local_header_signature);
  put_u16(h, early_zip64 ? version_zip64 : version_classic);
  put_u16(h, flags);
  put_u16(h, method);
  put_u16(h, dos_time);
  put_u16(h, dos_date);
  put_u32(h, 0);  // CRC-32, patched after the data
  // 0xFFFFFFFF sends readers to the ZIP64 extra field for the sizes, so it stays in place; a plain
  // 0 is overwritten after the data.
  const std::uint32_t size_field = early_zip64 ? 0xFFFFFFFF : 0;
  put_u32(h, size_field);
  put_u32(h, size_field);
  put_u16(h, static_cast<std::uint16_t>(name.size()));
  put_u16(h, early_zip64 ? 20 : 0);
  const auto bytes = name_bytes(name);
  h.insert(h.end(), bytes.begin(), bytes.end());
  if (early_zip64) {
    put_u16(h, zip64_extra_id);
    put_u16(h, 16);
    put_u64(h, 0);
    put_u64(h, 0);
  }
  return h;
}

// Goes by the final values, not by the size hint: an entry begun as ZIP64 that stayed small gets a
// classic record here.
void append_central_record(std::vector<std::uint8_t>& out, const WrittenEntry& e) {
  std::uint64_t values[3];
  std::size_t k = 0;
  // The extra field must list its values in this order, and only those whose classic field holds
  // the marker. A value of exactly 0xFFFFFFFF moves there too, because it equals the marker. With
  // just the offset at 5 GiB, k is 1 and the extra field takes 4 + 8 = 12 bytes.
  for (std::uint64_t v : {e.uncompressed_size, e.compressed_size, e.local_header_offset})
    if (v >= offset_limit) values[k++] = v;
  const std::uint16_t version = k > 0 ? version_zip64 : version_classic;
  auto classic = [](std::uint64_t v) { return static_cast<std::uint32_t>(std::min(v, offset_limit)); };

  put_u32(out, central_header_signature);
  put_u16(out, version);  // made by
  put_u16(out, version);  // needed to extract
  put_u16(out, e.flags);
  put_u16(out, e.method);
  put_u16(out, dos_time);
  put_u16(out, dos_date);
  put_u32(out, e.crc32);
  put_u32(out, classic(e.compressed_size));
  put_u32(out, classic(e.uncompressed_size));
  put_u16(out, static_cast<std::uint16_t>(e.name.size()));
  put_u16(out, static_cast<std::uint16_t>(k > 0 ? 4 + 8 * k : 0));
  put_u16(out, 0);  // comment length
  put_u16(out, 0);  // disk number start
  put_u16(out, 0);  // internal attributes
  put_u32(out, 0);  // external attributes
  put_u32(out, classic(e.local_header_offset));
  const auto bytes = name_bytes(e.name);
  out.insert(out.end(), bytes.begin(), bytes.end());
  if (k > 0) {
    put_u16(out, zip64_extra_id);
    put_u16(out, static_cast<std::uint16_t>(8 * k));
    for (std::size_t i = 0; i < k; ++i) put_u64(out, values[i]);
  }
}

}  // namespace

std::expected<ZipWriter, ZipError> new_zip_writer(BufferedOutput output) {
  // Bytes still buffered would not count in the file position, so they go out first and
  // base_offset is the true start of the archive.
  if (auto r = output.flush(); !r) return std::unexpected(io(r.error()));
  auto position = output.file().position();
  if (!position) return std::unexpected(io(position.error()));
  return ZipWriter{std::move(output), *position, 0, {}, false};
}

std::expected<AddedEntry, ZipError> add_zip_entry(ZipWriter& writer, std::string_view name, bool compress,
                                                  const EntrySource& source, std::uint64_t size_hint) {
  if (writer.failed) return std::unexpected(ZipError::corrupt("an earlier entry could not be written"));
  // A failure can leave part of a header or of the data in the output that write_offset does not
  // count, so no later entry may follow it.
  auto fail = [&](ZipError error) -> std::expected<AddedEntry, ZipError> {
    writer.failed = true;
    return std::unexpected(std::move(error));
  };

  if (name.size() > max_name_size) return fail(ZipError::too_large(fmt::format("the name of {} is too long", name)));
  const bool early_zip64 = size_hint >= early_zip64_threshold;
  const bool high_byte =
      std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  const std::uint16_t flags = high_byte ? flag_utf8_name : 0;
  const std::uint16_t method = compress ? method_deflate : method_stored;

  const std::uint64_t header_offset = writer.write_offset;
  const auto header = local_header(name, flags, method, early_zip64);
  if (auto r = writer.output.write(header); !r) return fail(io(r.error()));
  writer.write_offset += header.size();

  auto added = copy_source(writer.output, compress, source);
  if (!added) return fail(added.error());
  writer.write_offset += added->compressed_size;

  // A classic header has no room for 64-bit sizes once data follows it, so an entry that outgrew
  // its hint is rejected.
  if (!early_zip64 && (added->uncompressed_size >= offset_limit || added->compressed_size >= offset_limit))
    return fail(ZipError::too_large(fmt::format("{} grew to 4 GiB or more while it was being added", name)));

  // Patch the header in place with positioned writes, which leave the file
  // position at the end of the data where the next entry goes.
  if (auto r = writer.output.flush(); !r) return fail(io(r.error()));
  // The flush above must come first: a header still in the buffer would be written later, over the
  // patch.
  File& file = writer.output.file();
  const std::uint64_t header_at = writer.base_offset + header_offset;
  std::vector<std::uint8_t> patch;
  put_u32(patch, added->crc32);
  if (!early_zip64) {
    put_u32(patch, static_cast<std::uint32_t>(added->compressed_size));
    put_u32(patch, static_cast<std::uint32_t>(added->uncompressed_size));
  }
  // The CRC-32 sits after the 4-byte signature and five 2-byte fields: 4 + 5 * 2 = 14. The classic
  // sizes follow it directly, compressed first.
  if (auto r = file.write_all_at(header_at + 14, patch); !r) return fail(io(r.error()));
  if (early_zip64) {
    patch.clear();
    // The extra field holds the uncompressed size first, the reverse of the classic fields; the +
    // 4 below skips its id and length.
    put_u64(patch, added->uncompressed_size);
    put_u64(patch, added->compressed_size);
    if (auto r = file.write_all_at(header_at + local_header_size + name.size() + 4, patch); !r)
      return fail(io(r.error()));
  }

  writer.entries.push_back(WrittenEntry{std::string(name), added->uncompressed_size, added->compressed_size,
                                        added->crc32, header_offset, flags, method});
  return *added;
}

std::expected<BufferedOutput, ZipError> finish_zip_archive(ZipWriter&& writer) {
  ZipWriter done = std::move(writer);
  if (done.failed) return std::unexpected(ZipError::corrupt("an entry could not be written"));

  std::vector<std::uint8_t> directory;
  for (const WrittenEntry& e : done.entries) append_central_record(directory, e);
  const std::uint64_t dir_offset = done.write_offset;
  const std::uint64_t dir_size = directory.size();
  const std::uint64_t count = done.entries.size();

  std::vector<std::uint8_t> end;
  end.reserve(zip64_end_record_size + zip64_locator_size + end_record_size);
  // The limits themselves are the markers, so 65534 entries still fit the classic record while
  // 65535 call for ZIP64.
  if (count >= count_limit || dir_offset >= offset_limit || dir_size >= offset_limit) {
    put_u32(end, zip64_end_record_signature);
    // The record's size field leaves out its own 8 bytes and the 4-byte signature: 56 - 12 = 44.
    put_u64(end, zip64_end_record_size - 12);
    put_u16(end, version_zip64);
    put_u16(end, version_zip64);
    put_u32(end, 0);
    put_u32(end, 0);
    put_u64(end, count);
    put_u64(end, count);
    put_u64(end, dir_size);
    put_u64(end, dir_offset);
    put_u32(end, zip64_locator_signature);
    put_u32(end, 0);
    // The directory is written right before the ZIP64 end record, so the directory's end is where
    // that record starts.
    put_u64(end, dir_offset + dir_size);
    put_u32(end, 1);
  }
  const auto classic_count = static_cast<std::uint16_t>(std::min(count, count_limit));
  put_u32(end, end_record_signature);
  put_u16(end, 0);
  put_u16(end, 0);
  put_u16(end, classic_count);
  put_u16(end, classic_count);
  put_u32(end, static_cast<std::uint32_t>(std::min(dir_size, offset_limit)));
  put_u32(end, static_cast<std::uint32_t>(std::min(dir_offset, offset_limit)));
  put_u16(end, 0);

  if (auto r = done.output.write(directory); !r) return std::unexpected(io(r.error()));
  if (auto r = done.output.write(end); !r) return std::unexpected(io(r.error()));
  done.write_offset += directory.size() + end.size();
  // The last bytes may still be in the buffer, so the caller has to flush the output it gets back.
  return std::move(done.output);
}

}  // namespace qvl::zip
