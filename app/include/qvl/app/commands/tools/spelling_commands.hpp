// The spelling commands: the checker's languages, suggestions for one word,
// adding a word to the user's dictionary, the scan of a tree's texts and
// the correction of one checked word. An absent language is the checker's
// default; positions count UTF-16 units.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/store/tools/spell_checker.hpp"
#include "qvl/store/tools/spelling_scan.hpp"

namespace qvl::app::commands {

//! Whether there is a checker, its languages and the default one.
store::tools::SpellingStatus spell_languages();

//! Replacements for the units [start, end) of `text`; empty whenever none
//! can be had.
std::vector<std::string> spell_suggestions(std::string text, std::uint64_t start, std::uint64_t end,
                                           std::optional<std::string> language);

//! Adds the word to the user's dictionary of the language.
[[nodiscard]] std::expected<void, std::string> spell_learn(std::string word, std::optional<std::string> language);

//! The misspellings in the chosen areas' texts, checked after the tree is
//! let go; refused before the tree is touched when there is no checker.
[[nodiscard]] std::expected<std::vector<store::tools::SpellHit>, std::string> spell_check_scan(
    std::vector<store::tools::SpellArea> areas, std::optional<std::string> language, AppState& state);

//! Replaces one checked word in its field as one step and announces it;
//! answers the field's new text as a scan would check it.
[[nodiscard]] std::expected<std::string, std::string> spell_check_change(store::tools::SpellField field,
                                                                         std::int64_t id, std::uint64_t start,
                                                                         std::uint64_t end, std::string word,
                                                                         std::string replacement, AppState& state,
                                                                         const AppHandle& app);

}  // namespace qvl::app::commands
