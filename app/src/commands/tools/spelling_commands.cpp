// The spelling commands over the store's spelling rules and the process's
// spell checker.
#include "qvl/app/commands/tools/spelling_commands.hpp"

#include <limits>
#include <utility>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/app/commands/tools/spelling_service.hpp"
#include "qvl/store/tools/spelling_correction.hpp"

namespace qvl::app::commands {

namespace {

constexpr std::uint64_t max_position = std::numeric_limits<std::uint32_t>::max();

std::optional<std::string_view> language_view(const std::optional<std::string>& language) {
  if (!language) return std::nullopt;
  return std::string_view(*language);
}

}  // namespace

store::tools::SpellingStatus spell_languages() { return store::tools::spelling_status(spelling_service()); }

std::vector<std::string> spell_suggestions(std::string text, std::uint64_t start, std::uint64_t end,
                                           std::optional<std::string> language) {
  // Positions past 2^32 lie beyond any text the checker is given.
  if (start > max_position || end > max_position) return {};
  return store::tools::spelling_suggestions(spelling_service(), text, static_cast<std::uint32_t>(start),
                                            static_cast<std::uint32_t>(end), language_view(language));
}

std::expected<void, std::string> spell_learn(std::string word, std::optional<std::string> language) {
  return store::tools::add_spelling_word(spelling_service(), word, language_view(language));
}

std::expected<std::vector<store::tools::SpellHit>, std::string> spell_check_scan(
    std::vector<store::tools::SpellArea> areas, std::optional<std::string> language, AppState& state) {
  store::tools::SpellService& service = spelling_service();
  if (!store::tools::spell_checker_available(service))
    return std::unexpected(std::string(store::tools::spell_checker_unavailable_text));
  // The texts are copied out under the lock; the slow checking runs after
  // the tree is let go, so other commands on it need not wait.
  auto texts = read_open_tree(
      state, [&](store::TreeDocument& doc) { return store::tools::collect_spell_check_texts(doc, areas); });
  if (!texts) return std::unexpected(std::move(texts.error()));
  return store::tools::spelling_hits(service, *texts, language_view(language));
}

std::expected<std::string, std::string> spell_check_change(store::tools::SpellField field, std::int64_t id,
                                                           std::uint64_t start, std::uint64_t end, std::string word,
                                                           std::string replacement, AppState& state,
                                                           const AppHandle& app) {
  auto text = read_open_tree(state, [&](store::TreeDocument& doc) -> std::expected<std::string, std::string> {
    // A position past 2^32 lies beyond any stored text: the text is not as
    // it was checked.
    if (start > max_position || end > max_position)
      return std::unexpected(std::string(store::tools::stale_spelling_text));
    auto changed = store::tools::apply_spelling_change(doc, field, id, static_cast<std::uint32_t>(start),
                                                       static_cast<std::uint32_t>(end), word, replacement);
    if (!changed) return std::unexpected(store_error_to_string(changed.error()));
    return std::move(*changed);
  });
  if (text) emit_tree_changed(app);
  return text;
}

}  // namespace qvl::app::commands
