// The write test run before a new file is made in a folder (a new tree, a
// copy, an export, a backup): it creates the folder when missing and proves
// that a file can be made there, so the command fails with a clear text
// before any work is done.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace qvl::app {

//! Creates the folder of `file` (and its missing parents), then creates and
//! removes ".quorvel-write-test-" and a new UUID there. A path without a
//! folder passes. Fails with "Cannot create {folder}: {reason}" or "Cannot
//! save in {folder}: {reason}"; a created folder stays either way, and a
//! test file that cannot be removed is left without failing.
[[nodiscard]] std::expected<void, std::string> ensure_folder_writable(const std::filesystem::path& file);

}  // namespace qvl::app
