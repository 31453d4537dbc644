// Inspecting a backup archive before a restore. It touches no tree, so it
// works in a window that shows none.
#pragma once

#include <expected>
#include <string>

#include "qvl/app/backup/manifest.hpp"

namespace qvl::app::commands {

//! The verified manifest of the backup at `path`, or the text of the first
//! failed check.
[[nodiscard]] std::expected<backup::Manifest, std::string> backup_info(std::string path);

}  // namespace qvl::app::commands
