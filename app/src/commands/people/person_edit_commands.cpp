// The person edit commands: the choice between adding and editing, the Add
// Person checks before the tree is taken, the quick add's name rule and
// the usage guard of a plain delete.
#include "qvl/app/commands/people/person_edit_commands.hpp"

#include <fmt/format.h>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/core/person_name.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/people/new_person_input.hpp"
#include "qvl/store/people/person_edits.hpp"
#include "qvl/store/tools/person_usage.hpp"

namespace qvl::app::commands {

// Adds, changes and deletes persons of the open tree. What can be checked from the input alone is
// settled first, and then one store edit runs through edit_open_tree, so bad input fails without
// the tree being taken. The usage guard of delete_person needs the database and therefore runs
// inside the edit, before anything is removed. The adding commands answer the id from the store,
// and save_person answers the given id when it changes an existing person.
std::expected<std::int64_t, std::string> save_person(std::optional<std::int64_t> id, store::PersonInput input,
                                                     AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) -> std::expected<std::int64_t, store::StoreError> {
    if (!id) return store::add_person_edit(doc, input);
    QVL_CHECK(store::update_person_edit(doc, *id, input));
    return *id;
  });
}

std::expected<std::int64_t, std::string> create_person(
    std::string given, std::string surname, std::string sex, std::optional<std::string> birth_date,
    std::optional<std::string> birth_place, std::optional<std::string> death_date,
    std::optional<std::string> death_place, std::optional<std::string> note, std::optional<std::string> suffix,
    AppState& state, const AppHandle& app) {
  // The nine texts are matched by position, and most are of the same type, so a swapped birth and
  // death pair would compile unnoticed. The built request owns the moved texts and outlives the
  // edit that refers to it.
  QVL_TRY(request, store::build_new_person({std::move(given), std::move(surname), std::move(sex), std::move(birth_date),
                                            std::move(birth_place), std::move(death_date), std::move(death_place),
                                            std::move(note), std::move(suffix)}));
  return edit_open_tree(state, app,
                        [&](store::TreeDocument& doc) { return store::create_person_standalone(doc, request); });
}

std::expected<std::int64_t, std::string> create_person_quick(std::string given, std::string surname, std::string sex,
                                                             AppState& state, const AppHandle& app) {
  // A sex the check refuses ends the call here, and the checked value is the one stored below.
  QVL_TRY(checked, store::checked_sex(sex));
  store::PersonInput input;
  // Trimming serves the test alone; the name is built from the texts as typed. With "Ann" and "" a
  // name is added, with "  " and "" the person is saved without any name.
  if (!core::trim_white_space(given).empty() || !core::trim_white_space(surname).empty())
    input.names.push_back(core::new_person_name(given, surname));
  input.sex = checked;
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) { return store::add_person_edit(doc, input); });
}

std::expected<void, std::string> delete_person(std::int64_t id, AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) -> std::expected<void, store::StoreError> {
    // The count is taken in the same operation as the delete, so it describes the document the
    // delete will work on.
    QVL_TRY(usage, store::tools::person_usage_counts(doc, id));
    // Research tasks and web links are left out: they go with the person
    // without being worth a confirmation.
    const std::int64_t linked =
        usage.facts + usage.notes + usage.citations + usage.media + usage.parents + usage.spouse_links + usage.children;
    // A count equal to the maximum still deletes. Two facts, one note and one parent add up to 4,
    // which is refused if the maximum is below 4.
    if (linked > max_unconfirmed_person_links)
      return std::unexpected(store::StoreError::message(
          fmt::format("person has {} linked records (facts/notes/citations/links); delete will remove them all — "
                      "confirm in the UI first",
                      linked)));
    return store::delete_person_edit(doc, id);
  });
}

// Runs the same store edit as delete_person but skips the count, so the caller must have obtained
// the confirmation beforehand.
std::expected<void, std::string> force_delete_person(std::int64_t id, AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) { return store::delete_person_edit(doc, id); });
}

}  // namespace qvl::app::commands
