// Where trees live on disk. Each tree has a folder of its own, named like
// its file, with "media", "backups" and "exports" beside the file; new
// trees go into the tree folder: the user preference
// "general.defaultTreeFolder", else "Quorvel Trees" in the user profile.
// Also the file-name rules of tree files and the write test that every
// command runs before it writes a new file into a folder.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace qvl::json {
class Writer;
}

namespace qvl::app {

struct AppState;

//! The tree folder and where it came from.
struct DefaultTreeFolder {
  std::filesystem::path folder;  //!< not created here
  bool from_preference = false;  //!< true: the user's preference; false: the built-in default

  bool operator==(const DefaultTreeFolder&) const = default;
};

//! The folders and suggested file names that belong to an open tree.
struct DocumentPaths {
  std::string folder;   //!< the folder of the tree file ("." when it has none)
  std::string media;    //!< its "media" subfolder
  std::string backup;   //!< "backups/{stem}-{ms}.qvlb" in it
  std::string export_;  //!< "exports/{stem}-{ms}.ged" in it
};

//! Writes {"folder","media","backup","export"}.
void write_json(json::Writer& writer, const DocumentPaths& paths);

//! The preference "general.defaultTreeFolder" when it is a text that is not
//! blank (trimmed of white space), else the profile joined with "Quorvel
//! Trees", else Documents joined with "Quorvel". Fails with "state
//! poisoned" (app-data lock) or "The Documents folder cannot be found."
//! when the system names neither folder. Holds the app-data lock only while
//! it reads the preference.
[[nodiscard]] std::expected<DefaultTreeFolder, std::string> default_tree_folder(AppState& state);

//! A path for a new tree named `name` that names nothing yet: the name made
//! safe (`sanitize_file_name`, trimmed of white space and outer dots;
//! "Untitled Tree" when nothing is left), then "{name} (2)", "(3)"… until
//! no entry of that name is in `folder`; the answer is
//! folder/{candidate}/{candidate}.qvl. Creates nothing.
std::filesystem::path unique_tree_path(const std::filesystem::path& folder, std::string_view name);

//! The folders of the tree file at `tree`, absolute (a relative `tree` is
//! read from the working folder), with backup and export names made of its
//! stem and the present local date and time ("Smith-2026-12-28-143005.ged").
//! Touches no disk.
DocumentPaths document_folders(const std::filesystem::path& tree);

//! Control characters (below 32, 127 to 159) and < > : " / \ | ? * become
//! underscores; every other character stays.
std::string sanitize_file_name(std::string_view name);

//! Whether the path's last part has the extension "qvl" or "vtlo" in any
//! ASCII letter case (a name whose only dot is its first character, and
//! "..", have no extension).
bool is_tree_file_name(const std::filesystem::path& path);

//! Who may read the folders made for a new file: the user alone (for
//! trees and backups, private whatever the umask), or whom the umask lets
//! (for exports the user shares).
enum class NewFolders { Private, AsUmask };

//! The write test before a new file is written at `target`: creates its
//! folder with the missing ancestors ("Cannot create {}: {}"), then
//! creates and deletes a new file ".quorvel-write-test-{uuid}" there
//! ("Cannot save in {}: {}"). A target without a folder passes. A failed
//! delete is passed over; a folder created here stays.
[[nodiscard]] std::expected<void, std::string> ensure_folder_writable(const std::filesystem::path& target,
                                                                      NewFolders made = NewFolders::Private);

}  // namespace qvl::app
