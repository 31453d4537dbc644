// Fuzz target for the backup manifest reader: any bytes as the text of an
// archive's "manifest.json", which comes from outside with every backup a
// user restores or lists. Whatever reads must write back to a text that
// reads as the same manifest, and every refusal must name its position.
#include "qvl/app/backup/manifest.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvl::app::backup;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto manifest = read_backup_manifest(text);
  if (!manifest) {
    if (manifest.error().find(" at line ") == std::string::npos) std::abort();
    return 0;
  }
  auto again = read_backup_manifest(write_backup_manifest(*manifest));
  if (!again || *again != *manifest) std::abort();
  return 0;
}
