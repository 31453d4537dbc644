// The file categories and the tree dialog's requests.
#include "qvl/app/commands/system/dialog_requests.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>
#include <utility>
#include <vector>

#include "qvl/app/shell/known_folders.hpp"
#include "qvl/app/shell/tree_folders.hpp"
#include "qvl/core/unicode.hpp"

namespace qvl::app::commands {

namespace {

namespace fs = std::filesystem;

// Builds dialog requests as plain data and then shows them, so filters, suggested name and start
// folder are settled before the host's dialog service is involved. file_category_dialog looks a
// category up in a fixed table; tree_file_dialog does the like for trees and can also carry a
// start folder, which tree_dialog_start_folder works out beforehand. Both pass a suggested tree
// name through with_current_tree_extension when saving. show_dialog takes the finished request and
// turns the host's answer into a path, no path, or an error text.
struct FileCategory {
  std::string_view name;
  std::vector<std::string> open_extensions;
  std::vector<std::string> save_extensions;
};

const std::vector<std::string> media_extensions = {"jpg",  "jpeg", "png", "gif", "bmp", "webp", "tif",
                                                   "tiff", "heic", "jp2", "pdf", "txt", "doc",  "docx",
                                                   "rtf",  "md",   "mp3", "mp4", "wav", "ogg"};

const std::array<FileCategory, 9>& file_categories() {
  // Built on the first call and kept. The tree and backup rows open two extensions but save one,
  // so a save never offers vtlo or vtlob.
  static const std::array<FileCategory, 9> categories{{
      {"pdf", {"pdf"}, {"pdf"}},
      {"csv", {"csv"}, {"csv"}},
      {"png", {"png"}, {"png"}},
      {"chart", {"svg"}, {"svg"}},
      {"gedcom", {"ged", "gedcom"}, {"ged", "gedcom"}},
      {"migration", {"ged", "gedcom", "ftm", "ftmb"}, {"ged", "gedcom", "ftm", "ftmb"}},
      {"media", media_extensions, media_extensions},
      {"tree", {"qvl", "vtlo"}, {"qvl"}},
      {"backup", {"qvlb", "vtlob"}, {"qvlb"}},
  }};
  return categories;
}

// The same two lists as the "tree" row of file_categories, held separately: a change to one does
// not reach the other.
std::vector<std::string> tree_extensions(bool save) {
  return save ? std::vector<std::string>{"qvl"} : std::vector<std::string>{"qvl", "vtlo"};
}

// Texts of different length compare unequal. The characters are taken as unsigned because
// std::tolower is undefined for negative values.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The error_code form makes a missing or unreadable path answer false instead of throwing.
bool is_folder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

DialogKind file_dialog_kind(bool save) { return save ? DialogKind::Save : DialogKind::Open; }

}  // namespace

std::expected<DialogAsk, std::string> file_category_dialog(std::string_view kind, bool save,
                                                           const std::optional<std::string>& default_name) {
  const auto& categories = file_categories();
  const auto* category = std::ranges::find(categories, kind, &FileCategory::name);
  // The match is exact, so "PDF" is as unknown as a misspelt kind.
  if (category == categories.end()) return std::unexpected(std::string("Unknown file category"));
  DialogAsk ask{file_dialog_kind(save), {}};
  ask.request.filters.push_back(
      {std::string(category->name), save ? category->save_extensions : category->open_extensions});
  // A suggested name is dropped when opening. Only the tree category has its extension adjusted; a
  // backup name, for one, is passed on as given.
  if (save && default_name)
    ask.request.file_name = category->name == "tree" ? with_current_tree_extension(*default_name) : *default_name;
  return ask;
}

// "Smith.2020" becomes "Smith.2020.qvl", since an unknown ending counts as part of the name.
// "Tree.QVL" stays as it is, and an empty or all-space name gets no extension. The dot is sought
// after the last slash, so a dot in a folder name is not mistaken for an extension.
std::string with_current_tree_extension(std::string_view name) {
  const auto slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const auto dot = last.rfind('.');
  if (dot != std::string_view::npos && dot != 0 && last != "..") {
    const std::string_view extension = last.substr(dot + 1);
    // Cutting just the extension leaves the dot in place: "Family.VTLO" is cut to "Family." and
    // becomes "Family.qvl".
    if (equals_ignoring_ascii_case(extension, "vtlo"))
      return std::string(name.substr(0, name.size() - extension.size())) + "qvl";
    if (equals_ignoring_ascii_case(extension, "qvl")) return std::string(name);
  }
  const bool blank = std::ranges::all_of(name, [](unsigned char c) { return std::isspace(c) != 0; });
  return blank ? std::string(name) : std::string(name) + ".qvl";
}

// The fallback for a tree folder that does not exist. A save starts in its parent, if that exists;
// an open starts in the first of the two named folders found under the documents folder.
std::optional<fs::path> dialog_start_folder(DialogKind kind, const fs::path& tree_folder,
                                            const std::optional<fs::path>& documents) {
  if (kind == DialogKind::Save) {
    const fs::path parent = tree_folder.parent_path();
    return !parent.empty() && is_folder(parent) ? std::optional(parent) : std::nullopt;
  }
  if (!documents) return std::nullopt;
  for (const char* older : {"Quorvel", "Vantrelo"}) {
    if (is_folder(*documents / older)) return *documents / older;
  }
  return std::nullopt;
}

std::optional<fs::path> tree_dialog_start_folder(DialogKind kind, AppState& state) {
  auto tree_folder = default_tree_folder(state);
  if (!tree_folder) return std::nullopt;
  if (is_folder(tree_folder->folder)) return tree_folder->folder;
  // A preferred folder that is missing gives no start folder at all, rather than one the user did
  // not choose.
  if (tree_folder->from_preference) return std::nullopt;
  return dialog_start_folder(kind, tree_folder->folder, documents_folder());
}

DialogAsk tree_file_dialog(bool save, const std::optional<std::string>& default_name,
                           const std::optional<fs::path>& start) {
  DialogAsk ask{file_dialog_kind(save), {}};
  ask.request.filters.push_back({"Quorvel tree", tree_extensions(save)});
  if (start) ask.request.folder = start->string();
  if (save && default_name) ask.request.file_name = with_current_tree_extension(*default_name);
  return ask;
}

std::expected<std::optional<std::string>, std::string> show_dialog(host::DialogService& dialogs, const DialogAsk& ask) {
  host::PathAnswer answer;
  switch (ask.kind) {
    case DialogKind::Open: answer = dialogs.open_file(ask.request); break;
    case DialogKind::Save: answer = dialogs.save_file(ask.request); break;
    case DialogKind::Folder: answer = dialogs.choose_folder(ask.request); break;
  }
  if (!answer) return std::unexpected(std::move(answer.error()));
  // Success without a path is kept apart from failure: the caller gets an empty optional, not an
  // error.
  if (!*answer) return std::nullopt;
  return core::repair_utf8(**answer);
}

}  // namespace qvl::app::commands
