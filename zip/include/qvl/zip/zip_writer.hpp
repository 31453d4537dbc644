// The ZIP writer behind backup archives. Each entry streams from a source
// into the output, deflated (raw, level 6, in blocks of 1 MiB compressed on
// helper threads and joined into one stream) or stored, while its CRC-32 and
// sizes are counted; the local header is then patched in place, so no data
// descriptors are written and the output must be seekable. ZIP64 records
// appear only where a value does not fit its classic field. Every entry gets
// time 0 and date 0x5821 (1 January 2024), so the same entries with the same
// data give byte-identical archives, whatever the number of cores. Only the
// central directory (about 46 bytes plus the name per entry) stays in
// memory, and while an entry is deflated two blocks per helper at most.
//
// A writer is used by one thread, and nobody else may write the output file
// while it lives. After one failed entry it is dead: later entries and
// finishing fail, and the caller discards the partial output.
#pragma once

#include "qvl/zip/file.hpp"
#include "qvl/zip/zip_error.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qvl::zip {

//! Fills the buffer with the next bytes of an entry: the count (0 at the end
//! of the data) or the system error. An `interrupted` error is retried.
using EntrySource = std::function<std::expected<std::size_t, std::error_code>(std::span<std::uint8_t>)>;

//! One entry as it went into the archive; kept for the central directory.
struct WrittenEntry {
  std::string name;                       //!< name bytes, written unchanged
  std::uint64_t uncompressed_size = 0;    //!< bytes read from the source
  std::uint64_t compressed_size = 0;      //!< bytes written as entry data
  std::uint32_t crc32 = 0;                //!< CRC-32 of the source bytes
  std::uint64_t local_header_offset = 0;  //!< relative to the writer's base offset
  std::uint16_t flags = 0;                //!< 0x0800 when the name has a byte of 0x80 or above
  std::uint16_t method = 0;               //!< 8 deflate, 0 stored
};

//! What add_zip_entry reports of the entry it added.
struct AddedEntry {
  std::uint64_t uncompressed_size = 0;  //!< bytes read from the source
  std::uint64_t compressed_size = 0;    //!< bytes written as entry data
  std::uint32_t crc32 = 0;              //!< CRC-32 of the source bytes
};

//! A size hint at or above this starts the entry as ZIP64 in its local
//! header (3.5 GiB, well below 4 GiB so that deflate's worst-case growth fits).
inline constexpr std::uint64_t early_zip64_threshold = 0xE0000000;

//! An archive being written.
struct ZipWriter {
  BufferedOutput output;              //!< where the archive goes
  std::uint64_t base_offset = 0;      //!< file position of the archive's first byte
  std::uint64_t write_offset = 0;     //!< bytes written since base_offset
  std::vector<WrittenEntry> entries;  //!< in the order added
  bool failed = false;                //!< an entry failed; the writer is dead
};

//! Starts an archive at the output's current file position (after flushing
//! its buffer). Fails with `Io` when the position cannot be learnt.
[[nodiscard]] std::expected<ZipWriter, ZipError> new_zip_writer(BufferedOutput output);

//! Appends one entry whose data is read from `source` until it reports 0
//! bytes, deflated when `compress` is set, else stored. `size_hint` is the
//! expected length; one of early_zip64_threshold or more makes the entry
//! ZIP64 from its local header on. Any name bytes and duplicate names are accepted. Fails with `Corrupt`
//! after an earlier failure, `TooLarge` for a name over 65,535 bytes or an
//! entry not started as ZIP64 that reached 4 GiB, and `Io` for a failed read,
//! write or reposition; each of these but the first kills the writer. A
//! failed entry is not listed, though its bytes may stand in the output.
[[nodiscard]] std::expected<AddedEntry, ZipError> add_zip_entry(ZipWriter& writer, std::string_view name, bool compress,
                                                                const EntrySource& source, std::uint64_t size_hint);

//! Appends the central directory and the end records and gives the output
//! back; the caller then flushes it and forces the file to disk. Fails with
//! `Corrupt` when an entry had failed (the output is then dropped and its
//! file closed) and `Io` when a write fails.
[[nodiscard]] std::expected<BufferedOutput, ZipError> finish_zip_archive(ZipWriter&& writer);

}  // namespace qvl::zip
