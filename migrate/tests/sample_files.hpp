// The public sample GEDCOM files that the exchange tests read, every one of
// them, in one order.
#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

namespace qvl::migrate::testing {

//! Every `.ged` file of the sample folders, sorted by path.
inline std::vector<std::filesystem::path> sample_gedcom_files() {
  std::vector<std::filesystem::path> out;
  for (const char* folder : {"gedcom555", "gedcom70", "other", "torture55"})
    for (auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QVL_FIXTURES_DIR) / "gedcom" / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".ged" || ext == ".GED") out.push_back(entry.path());
    }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace qvl::migrate::testing
