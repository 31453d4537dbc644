// The fact command bodies. The input checks are here because they are the
// commands' own: the store's fact edits take the texts as given, while a
// fact typed by the user is stored in the date and place rules' forms.
#include "qvl/app/commands/facts/fact_commands.hpp"

#include <algorithm>
#include <utility>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/filters/value_suggestions.hpp"
#include "qvl/store/people/new_person_input.hpp"

namespace qvl::app::commands {

namespace {

// The fewest and most completions a caller may ask for, and the default.
constexpr std::int64_t fewest_completions = 1;
constexpr std::int64_t most_completions = 50;
constexpr std::int64_t default_completions = 12;

// The input with its date text in display form (absent when blank) and its
// place in normal form. The date is checked first, so an input with both
// wrong reports its date.
std::expected<store::FactInput, std::string> parse_fact_input(store::FactInput input) {
  if (input.date_text) {
    QVL_TRY(date, core::normalize_date_input(*input.date_text));
    input.date_text = std::move(date);
  }
  QVL_TRY(place, store::parse_optional_place(input.place));
  input.place = std::move(place);
  return input;
}

// The input of an edit that keeps the fact's stored date: the place is
// checked, the date text is the one stored, exactly as it is. The fact must
// be one of the input owner's, so an input naming another owner cannot
// borrow a foreign fact's date.
std::expected<store::FactInput, store::StoreError> with_stored_date(store::TreeDocument& doc, std::int64_t id,
                                                                    store::FactInput input) {
  QVL_TRY_AS(place, store::parse_optional_place(input.place), store::StoreError::message);
  input.place = std::move(place);
  QVL_TRY(facts, store::facts_of_target(doc, input.owner));
  auto fact = std::find_if(facts.begin(), facts.end(), [id](const store::FactView& f) { return f.id == id; });
  if (fact == facts.end()) return std::unexpected(store::StoreError::message("fact not found"));
  input.date_text = std::move(fact->date_raw);
  return input;
}

// The input an edit of fact `id` stores, checked while the tree is held.
std::expected<store::FactInput, store::StoreError> checked_edit_input(store::TreeDocument& doc,
                                                                      std::optional<std::int64_t> id,
                                                                      store::FactInput input, bool keep_date) {
  if (id && keep_date) return with_stored_date(doc, *id, std::move(input));
  QVL_TRY_AS(checked, parse_fact_input(std::move(input)), store::StoreError::message);
  return checked;
}

}  // namespace

std::expected<std::int64_t, std::string> add_fact(store::FactInput input, AppState& state, const AppHandle& app) {
  QVL_TRY(checked, parse_fact_input(std::move(input)));
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) { return store::add_fact_edit(doc, checked); });
}

std::expected<void, std::string> update_fact(std::int64_t id, store::FactInput input, std::optional<bool> preserve_date,
                                             AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) -> std::expected<void, store::StoreError> {
    QVL_TRY(checked, checked_edit_input(doc, id, std::move(input), preserve_date.value_or(false)));
    return store::update_fact_edit(doc, id, checked);
  });
}

std::expected<void, std::string> delete_fact(std::int64_t id, AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [id](store::TreeDocument& doc) { return store::delete_fact_edit(doc, id); });
}

std::expected<void, std::string> set_preferred_fact(std::int64_t id, AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [id](store::TreeDocument& doc) { return store::prefer_fact_edit(doc, id); });
}

std::expected<store::DeathFactResult, std::string> save_death_fact(std::optional<std::int64_t> id,
                                                                   store::FactInput input,
                                                                   std::optional<bool> preserve_date, AppState& state,
                                                                   const AppHandle& app) {
  return edit_open_tree(
      state, app, [&](store::TreeDocument& doc) -> std::expected<store::DeathFactResult, store::StoreError> {
        QVL_TRY(checked, checked_edit_input(doc, id, std::move(input), preserve_date.value_or(false)));
        return store::save_death_fact_edit(doc, id, checked);
      });
}

std::expected<std::vector<store::Note>, std::string> fact_notes(std::int64_t fact_id, AppState& state) {
  return read_open_tree(state, [fact_id](store::TreeDocument& doc) {
    return store::notes_of_target(doc, core::TargetKind::Fact, fact_id);
  });
}

std::expected<std::vector<std::string>, std::string> fastfield_values(std::string field, std::string prefix,
                                                                      std::optional<std::string> tag,
                                                                      std::optional<std::int64_t> limit,
                                                                      AppState& state) {
  const std::int64_t rows = std::clamp(limit.value_or(default_completions), fewest_completions, most_completions);
  return read_open_tree(
      state, [&](store::TreeDocument& doc) { return store::fastfield_suggestions(doc, field, prefix, tag, rows); });
}

core::DateCheck date_check(std::string text, std::optional<bool> month_first,
                           std::optional<std::int32_t> double_cutoff) {
  return core::check_date_input(text, core::DateCheckOptions{month_first.value_or(false), double_cutoff});
}

}  // namespace qvl::app::commands
