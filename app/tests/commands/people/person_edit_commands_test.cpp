// The person edit commands on a scratch tree: what they create and record,
// the Add Person checks that come before the tree, the delete guard, and
// that every refused or failed call leaves the tree as it was and sends no
// event while every success sends one.
#include "qvl/app/commands/people/person_edit_commands.hpp"

#include <gtest/gtest.h>

#include "commands/command_test.hpp"
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/people/privatize.hpp"

namespace qvl::app::commands {
namespace {

using testing::error_of;
using testing::main_tree_changed;
using testing::TreeContents;

// Runs the person edits on a scratch tree and checks each outcome from three sides: the stored
// person, the newest history step and the events sent. A refused call goes through expect_refused,
// which compares the tree with a snapshot taken beforehand. Reading events() empties the record,
// so a test has to read the events of a successful call before it expects a refusal.
class PersonEditTest : public testing::CommandTest {
 protected:
  // The leading 1 is a condition that is always true, so the ordering and the limit can follow it
  // in the same argument. The result is kind and label joined by "|", or an empty string when the
  // history is empty or cannot be read.
  std::string newest_step() {
    auto rows = store::rows_as_json(doc(), "op_history", "1 ORDER BY seq DESC LIMIT 1", {});
    if (!rows || rows->empty()) return "";
    return (*rows)[0]["kind"].get<std::string>() + "|" + (*rows)[0]["label"].get<std::string>();
  }
  // Expects the call to have failed with `text` without changing the tree
  // or sending anything.
  template <class T>
  void expect_refused(const TreeContents& before, const std::expected<T, std::string>& result,
                      const std::string& text) {
    // The call has already run when this function starts, so the caller must take the snapshot in
    // an earlier statement.
    EXPECT_EQ(error_of(result), text);
    EXPECT_EQ(contents(), before);
    // Fails too when events of an earlier successful call are still unread.
    EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
  }
  std::vector<host::RecordedEvent> one_change() { return {main_tree_changed}; }
};

// A suffix typed after the slashed surname is the name's suffix; a blank
// one leaves the name without.
TEST_F(PersonEditTest, CreatePersonKeepsTheTypedSuffix) {
  // Covers a suffix with spaces around it, a blank one and none: the first is stored trimmed, the
  // other two as no suffix.
  for (const auto& [typed, stored] :
       std::initializer_list<std::pair<std::optional<std::string>, std::optional<std::string>>>{
           {" Jr. ", "Jr."}, {"  ", std::nullopt}, {std::nullopt, std::nullopt}}) {
    // The text arguments go by position: given name, surname, sex, birth date and place, death
    // date and place, note, suffix. Most are optional strings, so the compiler does not notice two
    // that are swapped.
    auto id = create_person("Jean", "Dupont", "M", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                            typed, state, app);
    ASSERT_TRUE(id.has_value()) << id.error();
    auto detail = store::load_person(doc(), *id);
    ASSERT_TRUE(detail.has_value());
    ASSERT_EQ(detail->names.size(), 1u);
    EXPECT_EQ(detail->names[0].suffix, stored);
    EXPECT_EQ(detail->names[0].surname, "Dupont");
  }
  EXPECT_EQ(newest_step(), "create_person|Add person");
}

TEST_F(PersonEditTest, CreatePersonWritesNameFactsAndNoteAsOneStep) {
  // The input is untidy on purpose: spaces around the given name, an empty surname and a
  // lower-case sex letter.
  auto id = create_person("  Anna ", "", "f", "1900", "Oslo, Norway", std::nullopt, std::nullopt, "A note",
                          std::nullopt, state, app);
  ASSERT_TRUE(id.has_value()) << id.error();
  EXPECT_EQ(events(), one_change());
  EXPECT_EQ(newest_step(), "create_person|Add person");
  // Name, fact and note are written by one call and must form a single step, so that they stand in
  // the history as one edit.
  EXPECT_EQ(steps(), 1);
  auto detail = store::load_person(doc(), *id);
  ASSERT_TRUE(detail.has_value());
  ASSERT_EQ(detail->names.size(), 1u);
  EXPECT_EQ(detail->names[0].given, "Anna");
  // An empty surname is stored as absent and not as an empty string.
  EXPECT_EQ(detail->names[0].surname, std::nullopt);
  EXPECT_EQ(detail->sex, core::Sex::Female);
  // Birth date and place share one BIRT fact, and without death details no second fact is created.
  ASSERT_EQ(detail->facts.size(), 1u);
  EXPECT_EQ(detail->facts[0].tag, "BIRT");
  EXPECT_EQ(detail->notes.size(), 1u);
}

TEST_F(PersonEditTest, CreatePersonChecksItsInputBeforeTheTree) {
  struct Case {
    const char* given;
    const char* surname;
    std::optional<std::string> birth, death;
    const char* error;  // "" when the input is good
  };
  // A space and a tab count as blank names. Death in the same year as birth is accepted, so just
  // an earlier death is refused.
  const Case cases[] = {
      {" ", "\t", std::nullopt, std::nullopt, "Enter at least a given name or a surname"},
      {"Ann", "", "1900", "1850", "death date (1850) cannot be earlier than the birth date (1900)"},
      {"Ann", "", "1900", "1900", ""},
  };
  for (const auto& c : cases) {
    const auto before = contents();
    {
      // A window without a tree hears of bad input first.
      WindowScope scope("tree-1");
      expect_refused(before,
                     create_person(c.given, c.surname, "U", c.birth, std::nullopt, c.death, std::nullopt, std::nullopt,
                                   std::nullopt, state, app),
                     *c.error ? c.error : "no tree is open");
    }
    // Repeats the bad rows in the window that has the tree. The good row is left out because it
    // would succeed and add a person.
    if (*c.error)
      expect_refused(before,
                     create_person(c.given, c.surname, "U", c.birth, std::nullopt, c.death, std::nullopt, std::nullopt,
                                   std::nullopt, state, app),
                     c.error);
  }
}

TEST_F(PersonEditTest, SexLettersAndTheQuickAdd) {
  struct Case {
    const char* letter;
    core::Sex sex;
  };
  // Case and surrounding spaces do not matter: "u" and "U" give the same sex, and " m " is read as
  // M.
  const Case cases[] = {{"u", core::Sex::Unknown},
                        {"U", core::Sex::Unknown},
                        {" m ", core::Sex::Male},
                        {"F", core::Sex::Female},
                        {"o", core::Sex::Other}};
  for (const auto& c : cases) {
    auto id = create_person_quick("Kim", "", c.letter, state, app);
    ASSERT_TRUE(id.has_value()) << id.error();
    EXPECT_EQ(store::load_person(doc(), *id)->sex, c.sex) << c.letter;
    EXPECT_EQ(events(), one_change());
  }
  // The quick add accepts a blank name and stores a person with no name at all, where
  // create_person refuses the same input.
  auto nameless = create_person_quick(" ", "", "U", state, app);
  ASSERT_TRUE(nameless.has_value()) << nameless.error();
  EXPECT_TRUE(store::load_person(doc(), *nameless)->names.empty());
  EXPECT_EQ(newest_step(), "create_person|Add person");
  EXPECT_EQ(events(), one_change());
  // A letter the sex list does not offer is refused, in both adds.
  const auto before = contents();
  // An empty letter is not taken as unknown, and "Male" is not shortened to M: the trimmed text
  // has to be one of the four letters.
  for (const char* letter : {"x", "", "Male", "?"}) {
    expect_refused(before, create_person_quick("Kim", "", letter, state, app), "Sex must be one of: U, M, F, O.");
    expect_refused(before,
                   create_person("Kim", "", letter, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt, state, app),
                   "Sex must be one of: U, M, F, O.");
  }
}

TEST_F(PersonEditTest, SavePersonAddsWithoutAnIdAndEditsWithOne) {
  store::PersonInput input;
  input.names.push_back(core::new_person_name("Eva", "Lund"));
  auto added = save_person(std::nullopt, input, state, app);
  ASSERT_TRUE(added.has_value()) << added.error();
  EXPECT_EQ(newest_step(), "create_person|Add person");
  input.sex = core::Sex::Female;
  input.is_private = true;
  // Editing answers with the id it was given, so a caller can treat adding and editing alike.
  EXPECT_EQ(save_person(*added, input, state, app), *added);
  EXPECT_EQ(newest_step(), "update_person|Edit person");
  EXPECT_TRUE(store::load_person(doc(), *added)->is_private);
  // Neither save has had its events read yet, so both announcements are found here, one for each
  // call.
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>{main_tree_changed, main_tree_changed}));
  const auto before = contents();
  // An id beyond the one person added: it must be refused and not create a person.
  expect_refused(before, save_person(*added + 100, input, state, app), "person not found");
}

TEST_F(PersonEditTest, DeleteIsRefusedAboveTwentyFiveLinkedRecordsAndForcedDeleteIsNot) {
  const std::int64_t anna = add_person("Anna", "Berg");
  // The recursive query counts from 1 to count and inserts one fact for each number. It yields its
  // first row regardless, so count has to be at least 1.
  auto add_facts = [&](std::int64_t owner, int count) {
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
         ") INSERT INTO fact (target_kind, target_id, tag) SELECT 'person', " + std::to_string(owner) +
         ", 'OCCU' FROM n");
  };
  add_facts(anna, 24);
  add_child(add_couple(anna, std::nullopt), add_person("Kid", "Berg"));  // a spouse link and a child: 26
  // Thirty tasks alone would pass the limit, so a total of 26 in the message shows that they are
  // left out of it.
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) INSERT INTO task "
      "(target_kind, target_id, text) SELECT 'person', " +
      std::to_string(anna) + ", 'look' FROM n");
  // Taken after the facts, the family and the tasks are in place, so that just the refused delete
  // lies between the two readings.
  const auto before = contents();
  expect_refused(before, delete_person(anna, state, app),
                 "person has 26 linked records (facts/notes/citations/links); delete will remove them all — "
                 "confirm in the UI first");
  // 25 linked records (the 30 tasks do not count) delete.
  exec("DELETE FROM fact WHERE id = (SELECT MAX(id) FROM fact)");
  ASSERT_TRUE(delete_person(anna, state, app).has_value());
  EXPECT_EQ(newest_step(), "delete_person|Delete person");
  EXPECT_EQ(events(), one_change());

  const std::int64_t bert = add_person("Bert", "Berg");
  add_facts(bert, 40);
  // Forty facts are over the limit, so the plain delete fails first and shows that the forced one
  // below is what gets past it.
  EXPECT_NE(error_of(delete_person(bert, state, app)), "");
  // Empties the record, so the check after the forced delete sees that call's event alone.
  events();
  ASSERT_TRUE(force_delete_person(bert, state, app).has_value());
  EXPECT_EQ(newest_step(), "delete_person|Delete person");
  EXPECT_EQ(events(), one_change());
  const auto after = contents();
  // Bert is gone now, and both ways of deleting report the missing person in the same words.
  expect_refused(after, delete_person(bert, state, app), "person not found");
  expect_refused(after, force_delete_person(bert, state, app), "person not found");
}

TEST_F(PersonEditTest, APrivatizedTreeRefusesEveryEdit) {
  const std::int64_t anna = add_person("Anna", "Berg");
  // Switched through the store and not by a command. The snapshot comes after it, so the switch
  // itself is part of the state that must stay unchanged.
  ASSERT_TRUE(store::switch_privatized(doc(), true).has_value());
  const auto before = contents();
  const std::string refusal = "This tree is privatized. Turn off File → Privatize File to make changes.";
  store::PersonInput input;
  expect_refused(before, save_person(anna, input, state, app), refusal);
  expect_refused(before, create_person_quick("A", "B", "U", state, app), refusal);
  // Force lifts the limit on linked records but not the lock of a privatized tree.
  expect_refused(before, force_delete_person(anna, state, app), refusal);
}

}  // namespace
}  // namespace qvl::app::commands
