// Classifying stored media file names and resolving them on disk.
//
// The tree's own "media" folder may be a symbolic link: people keep their
// pictures on another disk and link the folder there. That one link is
// followed when the folder is opened; below it the walk opens one component
// at a time with O_NOFOLLOW, so a link planted anywhere inside the folder
// (or swapped in between a check and the use) cannot lead out of it.
#include "qvl/store/media/media_path.hpp"

#include <memory>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "qvl/core/file_descriptor.hpp"
#include "qvl/core/unicode.hpp"

namespace qvl::store {
namespace {

std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Windows refuses these names whatever their extension; keeping them out
// keeps a tree openable there.
bool is_reserved_device_name(std::string_view part) {
  std::string_view stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper = core::ascii_to_upper(stem);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" || upper == "CONOUT$")
    return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         std::isdigit(static_cast<unsigned char>(upper[3]));
}

bool is_portable(std::string_view name) {
  constexpr std::string_view prefix = "media/";
  if (!name.starts_with(prefix)) return false;
  if (name.find(':') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  for (std::string_view part : split(name.substr(prefix.size()), '/')) {
    if (part.empty() || part == "." || part == "..") return false;
    if (part.back() == ' ' || part.back() == '.') return false;
    if (is_reserved_device_name(part)) return false;
  }
  return true;
}

bool is_absolute_media(std::string_view name) {
  if (!name.starts_with('/')) return false;
  std::vector<std::string_view> parts = split(name.substr(1), '/');
  for (std::string_view part : parts)
    if (is_reserved_device_name(part)) return false;
  std::string_view last = parts.back();
  std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(last.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view known : media_extensions)
    if (ext == known) return true;
  return false;
}

std::optional<std::filesystem::path> resolve_portable(const std::filesystem::path& folder, std::string_view name) {
  std::vector<std::string_view> parts = split(name, '/');
  const std::filesystem::path media_folder = folder / std::string(parts.front());
  core::FileDescriptor dir(::open(media_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return std::nullopt;
  int current = dir.get();
  std::vector<std::unique_ptr<core::FileDescriptor>> opened;
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
    std::string part(parts[i]);
    auto next = std::make_unique<core::FileDescriptor>(
        ::openat(current, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next->get() < 0) return std::nullopt;
    current = next->get();
    opened.push_back(std::move(next));
  }
  struct stat st {};
  std::string last(parts.back());
  if (::fstatat(current, last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return folder / std::filesystem::path(std::string(name));
}

}  // namespace

MediaNameClass classify_media_name(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return MediaNameClass::Other;
  if (is_portable(name)) return MediaNameClass::Portable;
  if (is_absolute_media(name)) return MediaNameClass::Absolute;
  return MediaNameClass::Other;
}

std::optional<std::filesystem::path> media_file_path(const std::filesystem::path& folder, std::string_view name,
                                                     bool allow_absolute) {
  switch (classify_media_name(name)) {
    case MediaNameClass::Portable: return resolve_portable(folder, name);
    case MediaNameClass::Absolute: {
      if (!allow_absolute) return std::nullopt;
      struct stat st {};
      std::string path(name);
      if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
      if (!S_ISREG(st.st_mode)) return std::nullopt;
      return std::filesystem::path(path);
    }
    case MediaNameClass::Other: break;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> media_file_size(const std::filesystem::path& folder, std::string_view name) {
  const auto path = media_file_path(folder, name, true);
  if (!path) return std::nullopt;
  struct stat st {};
  if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace qvl::store
