// The process's spell checker for the spelling commands: Hunspell with the
// system's dictionaries, the user's added words kept in the app-data folder.
// It is made on first use and lives as long as the process, because a
// loaded dictionary is worth keeping; the spelling commands take no state,
// so they reach it here.
#pragma once

#include "qvl/store/tools/spell_checker.hpp"

namespace qvl::app::commands {

//! The service the spelling commands use.
store::tools::SpellService& spelling_service();

//! Puts `service` in place of the system's checker until the guard ends,
//! for programs that script the checker (tests, benchmarks).
class ScopedSpellingService {
 public:
  explicit ScopedSpellingService(store::tools::SpellService& service);
  ~ScopedSpellingService();
  ScopedSpellingService(const ScopedSpellingService&) = delete;
  ScopedSpellingService& operator=(const ScopedSpellingService&) = delete;

 private:
  store::tools::SpellService* previous_;  //!< what was in place before
};

}  // namespace qvl::app::commands
