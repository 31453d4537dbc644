// Reading the user's known folders from the environment and the user-dirs
// file.
#include "qvl/app/shell/known_folders.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace qvl::app {
namespace fs = std::filesystem;

namespace {

// Finding the documents folder is a chain: HOME gives the home folder, XDG_CONFIG_HOME or
// `.config` under home gives the config folder, and user-dirs.dirs in it is read whole and
// searched for one key. A relative environment value counts as unset. Without a home, a readable
// file or a usable line the answer is nullopt, not a guessed folder.
std::optional<fs::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !fs::path(value).is_absolute()) return std::nullopt;
  return fs::path(value);
}

// The quoted value after `="`, backslashes removed; none without both quotes.
std::optional<std::string> quoted_value(std::string_view rest) {
  if (rest.empty() || rest.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    // An escaped quote does not end the value: `"a\"b"` gives `a"b`.
    if (rest[i] == '\\' && i + 1 < rest.size()) {
      out.push_back(rest[++i]);
    } else if (rest[i] == '"') {
      return out;
    } else {
      out.push_back(rest[i]);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> user_profile_folder() { return absolute_env("HOME"); }

std::optional<fs::path> documents_folder() {
  auto home = user_profile_folder();
  if (!home) return std::nullopt;
  fs::path config = absolute_env("XDG_CONFIG_HOME").value_or(*home / ".config");
  std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return read_user_dir(text.str(), "XDG_DOCUMENTS_DIR", *home);
}

std::optional<fs::path> read_user_dir(std::string_view text, std::string_view key, const fs::path& home) {
  std::optional<fs::path> found;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline empties the text; npos + 1 would wrap to 0 and loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // The `=` must follow the key directly, so a longer name that begins with it does not match.
    if (!line.starts_with(key) || line.substr(key.size(), 1) != "=") continue;
    auto value = quoted_value(line.substr(key.size() + 1));
    if (!value) continue;
    std::string_view v = *value;
    // Home itself counts as no folder and also cancels an earlier line; otherwise the last usable
    // line wins.
    if (v == "$HOME" || v == "$HOME/") {
      found.reset();
    } else if (v.starts_with("$HOME/")) {
      found = home / v.substr(6);
    } else if (v.starts_with('/')) {
      found = fs::path(v);
    }
  }
  return found;
}

}  // namespace qvl::app
