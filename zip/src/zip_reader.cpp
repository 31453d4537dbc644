// The ZIP reader: the directory pass that tests every length and offset of
// an untrusted archive against the file before using it, and entry streaming
// through one 64 KiB chunk buffer with raw inflate from zlib. Nothing the
// archive declares can make the reader allocate more than the file holds or
// expand data beyond 1,032 times its compressed size.
#include "qvl/zip/zip_reader.hpp"

#include "byte_order.hpp"

#include "qvl/core/unicode.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace qvl::zip {

namespace {

using namespace detail;

constexpr std::uint64_t classic_limit = 0xFFFFFFFF;
constexpr std::uint16_t classic_count_limit = 0xFFFF;
// The end record plus a comment of the largest length, and one byte more.
constexpr std::uint64_t max_tail_size = end_record_size + 65536;
// The highest ratio of output to input that deflate can reach.
constexpr std::uint64_t max_deflate_ratio = 1032;

// Whether a + b overflows 64 bits; otherwise `sum` receives it.
bool add_overflows(std::uint64_t a, std::uint64_t b, std::uint64_t& sum) { return __builtin_add_overflow(a, b, &sum); }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum;
  return add_overflows(a, b, sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

std::string decode_name(std::span<const std::uint8_t> bytes) {
  return core::repair_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

ZipError too_large_for_memory(const std::string& name) {
  return ZipError::too_large(fmt::format("{} is too large to load into memory", name));
}

// Hands out the values of a ZIP64 extra block to the classic fields that
// hold 0xFFFFFFFF, in the fixed order uncompressed size, compressed size,
// local header offset. Fails with the "missing" or "incomplete" message.
[[nodiscard]] std::expected<void, ZipError> apply_zip64_extra(std::span<const std::uint8_t> extra, ZipEntry& entry) {
  std::span<const std::uint8_t> block;
  bool found = false;
  std::size_t at = 0;
  while (extra.size() - at >= 4) {
    const std::uint16_t id = get_u16(extra, at);
    const std::size_t data_size = get_u16(extra, at + 2);
    if (data_size > extra.size() - at - 4) break;
    if (id == zip64_extra_id) {
      block = extra.subspan(at + 4, data_size);
      found = true;
      break;
    }
    at += 4 + data_size;
  }
  if (!found) return std::unexpected(ZipError::corrupt(fmt::format("ZIP64 sizes missing for {}", entry.name)));

  std::size_t next = 0;
  const std::size_t values = block.size() / 8;
  for (std::uint64_t* field : {&entry.uncompressed_size, &entry.compressed_size, &entry.local_header_offset}) {
    if (*field != classic_limit) continue;
    if (next == values)
      return std::unexpected(ZipError::corrupt(fmt::format("ZIP64 sizes incomplete for {}", entry.name)));
    *field = get_u64(block, next * 8);
    ++next;
  }
  return {};
}

// The bytes of one entry's stored data, [pos, end) in the file. A failed or
// empty read before `end` sets `failure`, which the owner inspects.
class EntryDataReader {
 public:
  EntryDataReader(const File& file, std::uint64_t start, std::uint64_t end) : file_(file), pos_(start), end_(end) {}

  // Up to out.size() bytes; 0 at the end of the data or on failure.
  std::size_t read(std::span<std::uint8_t> out) {
    if (pos_ >= end_ || failure_) return 0;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), end_ - pos_));
    for (;;) {
      auto n = file_.read_at(pos_, out.first(want));
      if (!n) {
        if (n.error() == std::errc::interrupted) continue;
        failure_ = n.error();
        return 0;
      }
      if (*n == 0) {
        failure_ = unexpected_end_of_file();
        return 0;
      }
      pos_ += *n;
      return *n;
    }
  }

  const std::error_code& failure() const { return failure_; }

 private:
  const File& file_;         // the archive file
  std::uint64_t pos_;        // next byte to read
  std::uint64_t end_;        // one past the entry's last stored byte
  std::error_code failure_;  // set once a read failed
};

// Raw inflate over an EntryDataReader. Each read yields up to a chunk of
// output; the end of the deflate stream ends the data even when stored bytes
// remain in the range.
class Inflater {
 public:
  explicit Inflater(EntryDataReader& input) : input_(input), in_(chunk_size) {}
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }

  // Fails only when zlib cannot set up its state (no memory).
  bool start() {
    ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
    return ready_;
  }

  bool out_of_memory() const { return out_of_memory_; }

  // Output bytes (0 at the end of the stream), or the decompressor's
  // complaint about the data. An input failure returns 0 with the reader's
  // flag set; so does exhausted memory, with out_of_memory() set.
  std::expected<std::size_t, std::string_view> read(std::span<std::uint8_t> out) {
    if (finished_) return 0;
    stream_.next_out = out.data();
    stream_.avail_out = static_cast<uInt>(out.size());
    while (stream_.avail_out > 0) {
      if (stream_.avail_in == 0 && !input_done_) {
        const std::size_t n = input_.read(in_);
        if (input_.failure()) return 0;
        if (n == 0) {
          input_done_ = true;
        } else {
          stream_.next_in = in_.data();
          stream_.avail_in = static_cast<uInt>(n);
        }
      }
      const uInt before_out = stream_.avail_out;
      const uInt before_in = stream_.avail_in;
      const int rc = inflate(&stream_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        finished_ = true;
        break;
      }
      if (rc == Z_MEM_ERROR) {
        out_of_memory_ = true;
        return 0;
      }
      if (rc != Z_OK && rc != Z_BUF_ERROR) return std::unexpected(std::string_view("corrupt deflate stream"));
      const bool progress = stream_.avail_out != before_out || stream_.avail_in != before_in;
      if (!progress && input_done_ && stream_.avail_in == 0) {
        // The stored range ended inside the stream: hand out what came before,
        // and complain on the next read.
        if (stream_.avail_out != out.size()) break;
        return std::unexpected(std::string_view("incomplete deflate stream"));
      }
    }
    return out.size() - stream_.avail_out;
  }

 private:
  EntryDataReader& input_;        // compressed bytes of the entry
  std::vector<std::uint8_t> in_;  // input buffer, one chunk
  z_stream stream_{};             // zlib state
  bool ready_ = false;            // inflateInit2 succeeded
  bool input_done_ = false;       // the reader reported the end of the range
  bool finished_ = false;         // the deflate stream ended
  bool out_of_memory_ = false;    // zlib could not allocate its window
};

// Delivers each chunk to the sink after the size and CRC-32 bookkeeping.
struct ChunkCounter {
  const ZipEntry& entry;    // the entry being read
  const EntrySink& sink;    // the caller's receiver
  std::uint64_t total = 0;  // bytes taken so far
  std::uint32_t crc = 0;    // CRC-32 of those bytes

  [[nodiscard]] std::expected<void, ZipError> take(std::span<const std::uint8_t> chunk) {
    total += chunk.size();
    if (total > entry.uncompressed_size) return std::unexpected(ZipError::size_mismatch(entry.name));
    crc = static_cast<std::uint32_t>(::crc32(crc, chunk.data(), static_cast<uInt>(chunk.size())));
    return sink(chunk);
  }
};

}  // namespace

std::expected<ZipArchive, ZipError> open_zip_archive(const std::filesystem::path& path) {
  auto file = File::open_read(path);
  if (!file) return std::unexpected(ZipError::io_error(file.error()));
  return open_zip_archive_file(std::move(*file));
}

std::expected<ZipArchive, ZipError> open_zip_archive_file(File file) {
  auto size = file.size();
  if (!size) return std::unexpected(ZipError::io_error(size.error()));
  return read_central_directory(std::move(file), *size);
}

std::expected<ZipArchive, ZipError> read_central_directory(File file, std::uint64_t archive_size) {
  if (archive_size < end_record_size) return std::unexpected(ZipError::not_zip());

  const std::uint64_t tail_size = std::min(archive_size, max_tail_size);
  const std::uint64_t tail_start = archive_size - tail_size;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(tail_size));
  if (auto r = file.read_exact_at(tail_start, tail); !r) return std::unexpected(ZipError::io_error(r.error()));

  // The match nearest the end wins, even when a comment holds the signature.
  std::size_t found = tail.size();
  for (std::size_t pos = tail.size() - end_record_size + 1; pos-- > 0;) {
    if (get_u32(tail, pos) == end_record_signature) {
      found = pos;
      break;
    }
  }
  if (found == tail.size()) return std::unexpected(ZipError::not_zip());

  std::uint64_t count = get_u16(tail, found + 10);
  std::uint64_t dir_size = get_u32(tail, found + 12);
  std::uint64_t dir_offset = get_u32(tail, found + 16);
  std::uint64_t end_offset = tail_start + found;
  tail = {};

  bool zip64 = false;
  if (end_offset >= zip64_locator_size) {
    std::vector<std::uint8_t> locator(zip64_locator_size);
    const std::uint64_t locator_offset = end_offset - zip64_locator_size;
    if (auto r = file.read_exact_at(locator_offset, locator); !r) return std::unexpected(ZipError::io_error(r.error()));
    if (get_u32(locator, 0) == zip64_locator_signature) {
      zip64 = true;
      const std::uint64_t z = get_u64(locator, 8);
      std::uint64_t z_end;
      if (add_overflows(z, zip64_end_record_size, z_end) || z_end > locator_offset)
        return std::unexpected(ZipError::corrupt("ZIP64 end record out of range"));
      std::vector<std::uint8_t> record(zip64_end_record_size);
      if (auto r = file.read_exact_at(z, record); !r) return std::unexpected(ZipError::io_error(r.error()));
      if (get_u32(record, 0) != zip64_end_record_signature)
        return std::unexpected(ZipError::corrupt("ZIP64 end record missing"));
      count = get_u64(record, 32);
      dir_size = get_u64(record, 40);
      dir_offset = get_u64(record, 48);
      end_offset = z;
    }
  }
  if (!zip64 && (count == classic_count_limit || dir_size == classic_limit || dir_offset == classic_limit))
    return std::unexpected(ZipError::corrupt("too many entries or too large without a ZIP64 end record"));

  std::uint64_t dir_end;
  if (add_overflows(dir_offset, dir_size, dir_end) || dir_end > end_offset)
    return std::unexpected(ZipError::corrupt("central directory out of range"));
  if (count > dir_size / central_header_size)
    return std::unexpected(ZipError::corrupt("central directory too short for its entry count"));

  // Both sizes are bounded by the file's length now, but the file may still
  // be larger than memory.
  std::vector<std::uint8_t> dir;
  ZipArchive archive;
  try {
    dir.resize(static_cast<std::size_t>(dir_size));
    archive.entries.reserve(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return std::unexpected(ZipError::too_large("the archive's list of entries does not fit in memory"));
  } catch (const std::length_error&) {
    return std::unexpected(ZipError::too_large("the archive's list of entries does not fit in memory"));
  }
  if (auto r = file.read_exact_at(dir_offset, dir); !r) return std::unexpected(ZipError::io_error(r.error()));

  const std::span<const std::uint8_t> d(dir);
  std::size_t pos = 0;
  std::uint64_t claimed = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (d.size() - pos < central_header_size || get_u32(d, pos) != central_header_signature)
      return std::unexpected(ZipError::corrupt(fmt::format("central directory entry {} missing", i)));
    ZipEntry entry;
    entry.method = get_u16(d, pos + 10);
    entry.crc32 = get_u32(d, pos + 16);
    entry.compressed_size = get_u32(d, pos + 20);
    entry.uncompressed_size = get_u32(d, pos + 24);
    const std::size_t name_len = get_u16(d, pos + 28);
    const std::size_t extra_len = get_u16(d, pos + 30);
    const std::size_t comment_len = get_u16(d, pos + 32);
    entry.local_header_offset = get_u32(d, pos + 42);

    const std::size_t name_at = pos + central_header_size;
    if (name_len > d.size() - name_at) return std::unexpected(ZipError::corrupt("truncated entry name"));
    entry.name = decode_name(d.subspan(name_at, name_len));
    const std::size_t extra_at = name_at + name_len;
    if (extra_len + comment_len > d.size() - extra_at)
      return std::unexpected(ZipError::corrupt(fmt::format("truncated central directory entry for {}", entry.name)));

    if (entry.uncompressed_size == classic_limit || entry.compressed_size == classic_limit ||
        entry.local_header_offset == classic_limit) {
      if (auto r = apply_zip64_extra(d.subspan(extra_at, extra_len), entry); !r) return std::unexpected(r.error());
    }

    // Every entry needs at least a local header and its data somewhere in the
    // file, which bounds what all entries together may declare.
    claimed = saturating_add(claimed, saturating_add(local_header_size, entry.compressed_size));
    if (claimed > archive_size)
      return std::unexpected(
          ZipError::corrupt(fmt::format("entries up to {} claim more data than the archive holds", entry.name)));

    archive.entries.push_back(std::move(entry));
    pos = extra_at + extra_len + comment_len;
  }

  archive.file = std::move(file);
  archive.archive_size = archive_size;
  return archive;
}

std::expected<std::uint64_t, ZipError> copy_zip_entry(ZipArchive& archive, std::size_t index, const EntrySink& sink) {
  if (index >= archive.entries.size()) return std::unexpected(ZipError::corrupt("entry index out of range"));
  const ZipEntry& entry = archive.entries[index];

  if (entry.method == method_stored) {
    if (entry.compressed_size != entry.uncompressed_size) return std::unexpected(ZipError::size_mismatch(entry.name));
  } else if (entry.method == method_deflate) {
    std::uint64_t most;
    if (!__builtin_mul_overflow(entry.compressed_size, max_deflate_ratio, &most) && entry.uncompressed_size > most)
      return std::unexpected(ZipError::size_mismatch(entry.name));
  } else {
    return std::unexpected(ZipError::unsupported_method(entry.method, entry.name));
  }

  std::uint64_t header_end;
  if (add_overflows(entry.local_header_offset, local_header_size, header_end) || header_end > archive.archive_size)
    return std::unexpected(ZipError::corrupt(fmt::format("local header missing for {}", entry.name)));
  std::vector<std::uint8_t> header(local_header_size);
  if (auto r = archive.file.read_exact_at(entry.local_header_offset, header); !r)
    return std::unexpected(ZipError::io_error(r.error()));
  if (get_u32(header, 0) != local_header_signature)
    return std::unexpected(ZipError::corrupt(fmt::format("local header missing for {}", entry.name)));

  // Only the local header's own name and extra lengths matter: sizes and
  // CRC-32 come from the directory, so entries with data descriptors read.
  const std::uint64_t data_start = header_end + get_u16(header, 26) + get_u16(header, 28);
  std::uint64_t data_end;
  if (add_overflows(data_start, entry.compressed_size, data_end) || data_end > archive.archive_size)
    return std::unexpected(ZipError::corrupt(fmt::format("truncated data for {}", entry.name)));

  EntryDataReader input(archive.file, data_start, data_end);
  ChunkCounter counter{entry, sink};
  std::vector<std::uint8_t> chunk(chunk_size);

  if (entry.method == method_stored) {
    for (;;) {
      const std::size_t n = input.read(chunk);
      if (input.failure()) return std::unexpected(ZipError::io_error(input.failure()));
      if (n == 0) break;
      if (auto r = counter.take(std::span(chunk).first(n)); !r) return std::unexpected(r.error());
    }
  } else {
    const ZipError no_memory = ZipError::io_error(std::make_error_code(std::errc::not_enough_memory));
    Inflater inflater(input);
    if (!inflater.start()) return std::unexpected(no_memory);
    for (;;) {
      auto n = inflater.read(chunk);
      if (input.failure()) return std::unexpected(ZipError::io_error(input.failure()));
      if (inflater.out_of_memory()) return std::unexpected(no_memory);
      if (!n) return std::unexpected(ZipError::corrupt(fmt::format("damaged data for {}: {}", entry.name, n.error())));
      if (*n == 0) break;
      if (auto r = counter.take(std::span(chunk).first(*n)); !r) return std::unexpected(r.error());
    }
  }

  if (counter.total != entry.uncompressed_size) return std::unexpected(ZipError::size_mismatch(entry.name));
  if (counter.crc != entry.crc32) return std::unexpected(ZipError::crc_mismatch(entry.crc32, counter.crc, entry.name));
  return counter.total;
}

std::expected<std::vector<std::uint8_t>, ZipError> read_zip_entry_bytes(ZipArchive& archive, std::size_t index) {
  if (index >= archive.entries.size()) return std::unexpected(ZipError::corrupt("entry index out of range"));
  const ZipEntry& entry = archive.entries[index];
  if (entry.uncompressed_size > max_entry_bytes_in_memory) return std::unexpected(too_large_for_memory(entry.name));

  std::vector<std::uint8_t> bytes;
  auto copied =
      copy_zip_entry(archive, index, [&](std::span<const std::uint8_t> chunk) -> std::expected<void, ZipError> {
        try {
          bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        } catch (const std::bad_alloc&) {
          return std::unexpected(too_large_for_memory(entry.name));
        } catch (const std::length_error&) {
          return std::unexpected(too_large_for_memory(entry.name));
        }
        return {};
      });
  if (!copied) return std::unexpected(copied.error());
  return bytes;
}

std::expected<std::filesystem::path, ZipError> extract_zip_entry(ZipArchive& archive, std::size_t index,
                                                                 const std::filesystem::path& folder) {
  if (index >= archive.entries.size()) return std::unexpected(ZipError::corrupt("entry index out of range"));
  const std::string& name = archive.entries[index].name;
  if (!is_safe_entry_name(name)) return std::unexpected(ZipError::unsafe_name(name));

  std::string relative = name;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const std::filesystem::path target = folder / relative;

  if (target.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return std::unexpected(ZipError::io_error(ec));
  }
  auto out = File::create(target);
  if (!out) return std::unexpected(ZipError::io_error(out.error()));

  auto copied =
      copy_zip_entry(archive, index, [&](std::span<const std::uint8_t> chunk) -> std::expected<void, ZipError> {
        if (auto r = out->write_all(chunk); !r) return std::unexpected(ZipError::io_error(r.error()));
        return {};
      });
  std::expected<void, ZipError> finished;
  if (!copied) {
    finished = std::unexpected(copied.error());
  } else if (auto synced = out->sync(); !synced) {
    finished = std::unexpected(ZipError::io_error(synced.error()));
  }
  // A close that fails may have lost written data, so it counts as a failure.
  if (auto closed = out->close(); !closed && finished) finished = std::unexpected(ZipError::io_error(closed.error()));
  if (!finished) {
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    return std::unexpected(finished.error());
  }
  return target;
}

bool is_safe_entry_name(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  if (name.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find_first_of("/\\", start);
    const std::string_view part =
        name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace qvl::zip
