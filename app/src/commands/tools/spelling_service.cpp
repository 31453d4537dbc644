// The process's spell checker: the Hunspell service, or a scripted one put
// in its place.
#include "qvl/app/commands/tools/spelling_service.hpp"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/store/tools/hunspell_checker.hpp"

namespace qvl::app::commands {

namespace {

std::atomic<store::tools::SpellService*> scripted{nullptr};

// Without a home folder the added words go to the temporary folder rather
// than to a relative path that depends on where the program was started.
std::filesystem::path words_home() {
  if (auto folder = app_data::default_app_data_folder()) return *folder;
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  return (error ? std::filesystem::path("/tmp") : temp) / "org.quorvel.app";
}

// The folder of the learned words is made private, as the app-data
// folder around it is, before the service may write into it.
store::tools::HunspellService make_system_service() {
  store::tools::HunspellOptions options = store::tools::system_hunspell_options(words_home());
  (void)app_data::create_private_folders(options.words_folder);
  return store::tools::HunspellService(std::move(options));
}

store::tools::SpellService& system_service() {
  static store::tools::HunspellService service = make_system_service();
  return service;
}

}  // namespace

store::tools::SpellService& spelling_service() {
  if (store::tools::SpellService* service = scripted.load()) return *service;
  return system_service();
}

ScopedSpellingService::ScopedSpellingService(store::tools::SpellService& service)
    : previous_(scripted.exchange(&service)) {}

ScopedSpellingService::~ScopedSpellingService() { scripted.store(previous_); }

}  // namespace qvl::app::commands
