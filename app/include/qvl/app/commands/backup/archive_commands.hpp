// Listing a ZIP archive before it is chosen as a migration source. It
// touches no tree and takes no lock, so it works in a window without one.
#pragma once

#include <expected>
#include <string>

#include "qvl/app/backup/archive_info.hpp"

namespace qvl::app::commands {

//! The directory of the archive at `path`; fails with "cannot read {path}:
//! {reason}" or the ZIP reader's text.
[[nodiscard]] std::expected<backup::ArchiveInfo, std::string> archive_info(std::string path);

}  // namespace qvl::app::commands
