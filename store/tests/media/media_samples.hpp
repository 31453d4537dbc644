// The sample files the media tests read: public files, never changed in
// place (a test copies what it alters).
#pragma once

#include <filesystem>

namespace qvl::store::testing {

inline const std::filesystem::path media_samples = std::filesystem::path(QVL_FIXTURES_DIR) / "gedcom" / "torture55";

}  // namespace qvl::store::testing
