// Fuzz target for the ZIP reader: any bytes as an archive file. Opens the
// directory, then streams every entry into a sink that only counts, and runs
// the name rule over every name. Inputs are small, and the reader's own
// bounds (claimed data within the file, deflate at most 1,032 to 1) keep each
// run short; a crash, a sanitizer report or a hang is the finding.
#include "qvl/zip/zip_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvl::zip;
  File file(::memfd_create("zip-fuzz", MFD_CLOEXEC));
  if (!file.is_open()) return 0;
  if (!file.write_all({data, size})) return 0;

  auto archive = open_zip_archive_file(std::move(file));
  if (!archive) {
    (void)fmt_zip_error(archive.error());
    return 0;
  }
  for (std::size_t i = 0; i < archive->entries.size(); ++i) {
    (void)is_safe_entry_name(archive->entries[i].name);
    std::uint64_t seen = 0;
    auto copied =
        copy_zip_entry(*archive, i, [&](std::span<const std::uint8_t> chunk) -> std::expected<void, ZipError> {
          seen += chunk.size();
          return {};
        });
    if (copied && *copied != seen) __builtin_trap();
    if (!copied) (void)fmt_zip_error(copied.error());
  }
  return 0;
}
