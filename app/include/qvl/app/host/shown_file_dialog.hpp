// What a file dialog shows a person, made from the program's request: the
// request names its filters by file category ("gedcom") and may leave the
// title and the start folder to the dialog; the desktop's dialogs (GTK's
// and zenity's) show readable words instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/host/dialogs.hpp"

namespace qvl::app::host {

//! Which of the three file dialogs.
enum class FileDialogKind : std::uint8_t { Open, Save, Folder };

//! The filter name that lets every file through.
inline constexpr std::string_view all_files_filter_name = "All files";

//! A file dialog as shown.
struct ShownFileDialog {
  std::string title;                     //!< never empty
  std::vector<FileFilter> filters;       //!< readable names; the last, "All files", has no extensions
  std::optional<std::string> folder;     //!< where it starts
  std::optional<std::string> file_name;  //!< the suggested name (save only), without a folder
};

//! The request as shown: its own title, else one from the kind and the
//! first filter's category ("Open Tree", "Save GEDCOM File", "Choose
//! Folder"); each filter under its readable name ("GEDCOM files"), then
//! "All files"; a suggested name that is a path gives the start folder (the
//! nearest folder of it that exists, when the request names none) and the
//! name.
ShownFileDialog shown_file_dialog(const FileDialogRequest& request, FileDialogKind kind);

}  // namespace qvl::app::host
