// FILE text resolution for the GEDCOM import. The candidate order follows
// where a file is most likely to be: the name as written (decoded or not),
// then its last component beside the GEDCOM file. Each candidate is tested
// with stat, which follows links, so the type and size checked are those of
// the file a link leads to; the stored name is the canonical path of that
// file, the one that was checked.
#include "qvl/migrate/media_paths.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "qvl/core/unicode.hpp"
#include "qvl/core/hex_digit.hpp"
#include "qvl/store/media/media_import.hpp"
#include "qvl/store/media/media_path.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;

std::string slashed(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The path of a candidate text: absolute POSIX texts as they are, others
// below the base folder.
fs::path joined(std::string_view text, const fs::path& base_folder) {
  if (text.starts_with('/')) return fs::path(std::string(text));
  return base_folder / slashed(text);
}

// The last component of a text split at "/" or "\", when it is not empty
// and not the whole text.
std::optional<std::string> last_component(std::string_view text) {
  std::size_t cut = text.find_last_of("/\\");
  if (cut == std::string_view::npos || cut + 1 == text.size()) return std::nullopt;
  return std::string(text.substr(cut + 1));
}

bool is_within(const fs::path& file, const fs::path& folder) {
  auto [f, _] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return f == folder.end();
}

// Why a found file (its canonical path) may not be linked, or nothing. The
// folders checked for a hidden one are those the FILE text chose: below the
// base folder for a file inside it, all of them for a file outside.
std::optional<std::string> link_refusal(const fs::path& file, const fs::path& folder, bool inside) {
  const fs::path chosen = inside ? file.lexically_relative(folder) : file.relative_path();
  for (auto part = chosen.begin(); part != chosen.end() && std::next(part) != chosen.end(); ++part)
    if (part->string().starts_with('.')) return std::string("in a hidden folder");
  const std::string extension = core::to_lower(store::media_path_extension(file).value_or(""));
  if (std::ranges::find(store::media_extensions, extension) == store::media_extensions.end())
    return fmt::format("unsupported file type '.{}'", extension);
  return std::nullopt;
}

// The checks one candidate path passes or fails.
enum class Probe { Absent, Accepted, Refused };

Probe probe(const fs::path& path, std::string& refusal) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return Probe::Absent;
  if (!S_ISREG(st.st_mode)) {
    refusal = "not a regular file";
    return Probe::Refused;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > store::media_size_limit) {
    refusal = fmt::format("file is {} MiB; limit is {} MiB", size / 1'048'576, store::media_size_limit / 1'048'576);
    return Probe::Refused;
  }
  return Probe::Accepted;
}

std::string absolute_path_text(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  return error ? path.string() : absolute.string();
}

}  // namespace

std::string percent_decode_or_keep(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = core::hex_digit_value(text[i + 1]);
      int low = core::hex_digit_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  // A NUL would cut the path short at the system call.
  if (!core::is_valid_utf8(out) || out.find('\0') != std::string::npos) return std::string(text);
  return out;
}

bool is_windows_path_text(std::string_view text) {
  return (text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':') || text.starts_with("\\\\");
}

std::vector<fs::path> media_path_candidates(const std::vector<std::string>& texts, const fs::path& base_folder) {
  std::vector<fs::path> paths;
  for (const std::string& text : texts)
    if (!is_windows_path_text(text)) paths.push_back(joined(text, base_folder));
  return paths;
}

ResolvedMediaPath resolve_media_path(std::string_view text, const fs::path& base_folder, OutsideMedia outside) {
  ResolvedMediaPath out;
  if ((text.find("://") != std::string_view::npos && !text.starts_with("file://")) || text.starts_with("mailto:")) {
    out.kind = ResolvedMediaPath::Kind::Link;
    out.file_name = std::string(text);
    return out;
  }
  const bool file_url = text.starts_with("file://");
  std::string path_text;
  if (file_url) {
    std::string_view rest = text.substr(7);
    if (rest.starts_with("localhost")) rest.remove_prefix(9);
    if (rest.size() >= 4 && rest[0] == '/' && rest[2] == ':') rest.remove_prefix(1);
    path_text = percent_decode_or_keep(rest);
  } else {
    path_text = std::string(text);
  }
  std::vector<std::string> texts = {path_text};
  if (path_text.find('%') != std::string::npos) texts.push_back(percent_decode_or_keep(path_text));

  std::vector<fs::path> candidates = media_path_candidates(texts, base_folder);
  for (const std::string& candidate : texts)
    if (auto last = last_component(candidate)) candidates.push_back(base_folder / *last);

  std::error_code folder_error;
  const fs::path folder = fs::canonical(base_folder.empty() ? fs::path(".") : base_folder, folder_error);
  bool outside_seen = false;
  for (const fs::path& candidate : candidates) {
    std::string refusal;
    Probe result = probe(candidate, refusal);
    if (result == Probe::Absent) continue;
    if (result == Probe::Accepted) {
      std::error_code error;
      fs::path file = fs::canonical(candidate, error);
      if (error) continue;
      const bool inside = !folder_error && is_within(file, folder);
      if (auto refused = link_refusal(file, folder, inside)) {
        refusal = std::move(*refused);
      } else if (!inside && outside == OutsideMedia::Refused) {
        outside_seen = true;
        continue;
      } else {
        out.kind = ResolvedMediaPath::Kind::Found;
        out.file_name = file.string();
        out.outside_folder = !inside;
        return out;
      }
    }
    if (out.refusal.empty()) out.refusal = std::move(refusal);
  }
  // A file the user's agreement would link outweighs a refused one: the
  // preview counts it, and the import reports it as not followed.
  if (outside_seen) {
    out.kind = ResolvedMediaPath::Kind::Outside;
    out.refusal = "outside the GEDCOM file's folder";
    out.outside_folder = true;
    return out;
  }
  if (!out.refusal.empty()) {
    out.kind = ResolvedMediaPath::Kind::Refused;
    return out;
  }

  out.kind = ResolvedMediaPath::Kind::Missing;
  if (file_url || is_windows_path_text(path_text)) {
    out.file_name = std::string(text);
    return out;
  }
  const std::string& chosen = texts.size() == 2 && path_text.find('\\') != std::string::npos ? texts[1] : texts[0];
  out.file_name = absolute_path_text(joined(chosen, base_folder));
  return out;
}

}  // namespace qvl::migrate
