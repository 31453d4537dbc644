// The user's known folders on Linux: the profile is $HOME, the others come
// from the XDG user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs, by default
// ~/.config/user-dirs.dirs), as the desktop's own file manager names them.
// A folder the system does not name is unknown; nothing is guessed.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace qvl::app {

//! The user profile folder: $HOME when it is an absolute path.
std::optional<std::filesystem::path> user_profile_folder();

//! The Documents folder named by XDG_DOCUMENTS_DIR in the user-dirs file.
std::optional<std::filesystem::path> documents_folder();

//! The folder that `key` (such as "XDG_DOCUMENTS_DIR") names in the text of
//! a user-dirs file: a quoted "$HOME/…" or absolute path, backslash escaping
//! the next character. None when the key is missing, the value is neither
//! form, or it is the profile itself (the user turned the folder off). The
//! last line naming the key wins.
std::optional<std::filesystem::path> read_user_dir(std::string_view text, std::string_view key,
                                                   const std::filesystem::path& home);

}  // namespace qvl::app
