// Showing a file or folder in the desktop's file manager, for a recent tree
// or the backups folder. The path comes from the page, so only an absolute
// path of something that exists is handed on, and only to the host, which
// selects it in the file manager or opens its folder: never the item itself,
// never through a shell.
#pragma once

#include <expected>
#include <string>

#include "qvl/app/commands/frame.hpp"

namespace qvl::app::commands {

//! Shows `path` in the file manager without waiting for it. Fails with "{}
//! could not be found." for a relative path or one where nothing exists,
//! and with "Cannot show {}: {}" and the host's text when the file manager
//! cannot be started.
[[nodiscard]] std::expected<void, std::string> reveal_path(std::string path, const AppHandle& app);

}  // namespace qvl::app::commands
