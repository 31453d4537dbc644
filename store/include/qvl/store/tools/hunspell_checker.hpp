// The system spell checker on Linux: Hunspell with the dictionaries the
// system's hunspell-* packages install (<folder>/<lang>.aff and .dic), word
// boundaries from ICU's word break rules, errors in UTF-16 units.
//
// A language's dictionary is loaded on first use and kept for the life of
// the service, because loading one takes far longer than checking a text.
// Hunspell keeps added words in memory only, so the words the user adds are
// also written to a word list per language in the app-data folder and added
// again whenever that language is loaded.
//
// Thread safety: the map of loaded languages is guarded by the service's
// mutex, each language's Hunspell object by that language's own mutex, so
// a checker may be used from any thread while the service lives.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/tools/spell_checker.hpp"

namespace qvl::store::tools {

//! Where the service finds dictionaries and keeps the user's words.
struct HunspellOptions {
  std::vector<std::filesystem::path> dictionary_folders;  //!< searched in order; the first pair of a name wins
  std::filesystem::path words_folder;                     //!< holds "<tag>.txt", one added word per line
  std::optional<std::string> user_locale;                 //!< the user's language tag, when set
};

//! The folder the system's dictionaries are installed in.
inline constexpr std::string_view system_dictionary_folder = "/usr/share/hunspell";

//! The language tag of the process's locale: LC_ALL, else LC_MESSAGES,
//! else LANG, without codeset (".UTF-8") or modifier ("@euro"), "_" as
//! "-"; nothing when unset, empty, "C" or "POSIX".
std::optional<std::string> locale_language_tag();

//! The language tag of a locale name as locale_language_tag reads it.
std::optional<std::string> language_tag_of_locale(std::string_view locale);

//! The options of the running program: the system's dictionary folder, the
//! word lists in "<app_data>/spelling", the process's locale.
HunspellOptions system_hunspell_options(const std::filesystem::path& app_data_folder);

class HunspellService final : public SpellService {
 public:
  explicit HunspellService(HunspellOptions options);
  ~HunspellService() override;
  HunspellService(const HunspellService&) = delete;
  HunspellService& operator=(const HunspellService&) = delete;

  //! True when some folder holds at least one dictionary pair.
  bool available() override;
  //! The dictionary names as tags ("en_US" as "en-US"), ascending.
  std::vector<std::string> supported_languages() override;
  //! Whether a dictionary pair of that tag exists (or is loaded).
  bool is_supported(std::string_view tag) override;
  //! The options' user locale.
  std::optional<std::string> user_locale() override;
  //! The loaded checker of the tag, loading it on first use; null when no
  //! dictionary of that tag exists or it cannot be loaded.
  SpellChecker* create_checker(std::string_view tag) override;

 private:
  class Language;

  // The installed dictionaries: tag to the path of the pair without its
  // extension, the first folder's pair winning.
  std::map<std::string, std::filesystem::path, std::less<>> installed() const;

  HunspellOptions options_;                                                  //!< fixed after construction
  std::mutex mutex_;                                                         //!< guards languages_
  std::map<std::string, std::unique_ptr<Language>, std::less<>> languages_;  //!< loaded, by tag
};

}  // namespace qvl::store::tools
