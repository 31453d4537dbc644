// Folders private to the user, whatever the umask: the program's own
// folders (app data, automatic backups) and the media folders beside a
// tree, whose files are as private as the tree file itself.
#pragma once

#include <filesystem>
#include <system_error>

namespace qvl::core {

//! Creates `folder` and every missing folder above it with mode 0700;
//! folders that exist are left as they are. The system error, or none.
[[nodiscard]] std::error_code create_private_folders(const std::filesystem::path& folder);

}  // namespace qvl::core
