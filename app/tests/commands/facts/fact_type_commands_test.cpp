// The fact-type command bodies: the two lists and their written forms, and
// the saves and deletes with the store's refusals, which announce nothing.
#include "qvl/app/commands/facts/fact_type_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "commands/command_test.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app::commands {
namespace {

using store::tools::FactTypeInput;
using testing::wire;

// Runs the fact-type list, save and delete commands against the store of a scratch tree and checks
// both their answers and what they leave in the fact_type table. Rows the commands cannot make,
// such as built-in types and facts that use a type, go in through SQL first; the command then
// runs, and its answer, the table, the recorded events or the undo label is compared. A type's tag
// is its lasting key: saving without a tag adds a type, saving with one edits it. Whether facts
// use a type decides if it can be deleted or moved between individual and shared.
class FactTypeCommands : public testing::CommandTest {
 protected:
  // The two name and sex rows that imports of some files leave behind.
  void add_name_and_sex_types() {
    // Custom is 0, so both rows count as built-in types; they are put in by SQL because the tests
    // need them whatever the new tree was seeded with.
    exec(
        "INSERT INTO fact_type(tag, name, class, custom) VALUES('NAME','name','person_attribute',0),"
        "('SEX','Sex','person_attribute',0)");
  }
};

TEST_F(FactTypeCommands, ThePickerListHasEveryTypeInKeyOrder) {
  add_name_and_sex_types();
  auto list = list_fact_types(state);
  ASSERT_TRUE(list.has_value()) << list.error();
  ASSERT_TRUE(list->is_array());
  // Two rows were just added by hand, so more than two entries shows that the tree's own types are
  // listed as well.
  ASSERT_GT(list->size(), 2U);
  std::vector<std::string> names;
  std::vector<std::string> tags;
  for (const auto& entry : *list) {
    names.push_back(entry.at("name").get<std::string>());
    tags.push_back(entry.at("tag").get<std::string>());
  }
  // The order expected is by name without regard to case, so "name" in small letters sorts beside
  // names that begin with a capital.
  auto nocase_less = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      // The cast to unsigned char is needed because tolower is undefined for negative char values,
      // which bytes outside ASCII can be.
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  };
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), nocase_less));
  // NAME and SEX have to stay in this list; the manager list in the next test leaves the same two
  // out.
  for (const char* kept : {"NAME", "SEX", "BIRT"}) EXPECT_NE(std::find(tags.begin(), tags.end(), kept), tags.end());
  const std::string birth = text("SELECT name FROM fact_type WHERE tag='BIRT'");
  const std::string written = wire(*list);
  // The entry is matched as text, which fixes the member order as class, name, tag. The birth name
  // is read from the table and written through wire, so the check does not depend on how that type
  // is named.
  EXPECT_NE(written.find(R"({"class":"person_event","name":)" + wire(birth) + R"(,"tag":"BIRT"})"), std::string::npos)
      << written;
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
}

TEST_F(FactTypeCommands, TheManagerListCountsUseAndLeavesOutNameAndSex) {
  add_name_and_sex_types();
  const std::int64_t ann = add_person("Ann", "Lee");
  // Both facts belong to the same person, so the expected usage of 2 shows that facts are counted,
  // not persons.
  exec("INSERT INTO fact(target_kind, target_id, tag) VALUES('person'," + std::to_string(ann) + ",'BIRT'),('person'," +
       std::to_string(ann) + ",'BIRT')");
  auto rows = fact_type_usage(state);
  ASSERT_TRUE(rows.has_value()) << rows.error();
  // Found by tag, as this test does not fix where a row stands in the list.
  auto birth = std::find_if(rows->begin(), rows->end(), [](const auto& r) { return r.tag == "BIRT"; });
  ASSERT_NE(birth, rows->end());
  EXPECT_EQ(birth->usage, 2);
  for (const auto& row : *rows) {
    EXPECT_NE(row.tag, "NAME");
    EXPECT_NE(row.tag, "SEX");
  }
  // Id, name, category and sentence are copied from the row itself, so this fixes the member
  // names, their order and the plain values: class, custom false and usage 2.
  EXPECT_EQ(wire(*birth), R"({"id":)" + std::to_string(birth->id) + R"(,"tag":"BIRT","name":)" + wire(birth->name) +
                              R"(,"class":"person_event","category":)" + wire(birth->category) +
                              R"(,"sentence_format":)" + wire(birth->sentence_format) +
                              R"(,"custom":false,"usage":2})");
}

TEST_F(FactTypeCommands, SavingAddsOrEditsAndAnnounces) {
  // No tag is given, so this adds a type. The blanks around the name must be gone from both the
  // tag and the undo label.
  auto tag = expect_announced([&] {
    return save_fact_type(std::nullopt, {" Apprenticeship ", "person_event", std::nullopt}, state, app);
  });
  ASSERT_TRUE(tag.has_value());
  // The tag is an underscore and the first twelve letters of the trimmed name in capitals:
  // "Apprenticeship" has fourteen, so the last two, "ip", are cut.
  EXPECT_EQ(*tag, "_APPRENTICESH");
  EXPECT_EQ(last_step(), "workspace|Add fact Apprenticeship");
  EXPECT_NE(wire(list_fact_types(state).value()).find(R"("tag":"_APPRENTICESH")"), std::string::npos);

  // Giving the tag edits that type. The tag must stay as it was even though the name changes,
  // since facts refer to their type by tag. The class may change here because no fact uses the
  // type and both classes are for persons.
  auto same = expect_announced([&] {
    return save_fact_type(*tag, {"Apprentice years", "person_attribute", "{name} was apprenticed"}, state, app);
  });
  EXPECT_EQ(same.value_or(""), *tag);
  EXPECT_EQ(text("SELECT name || '|' || class || '|' || sentence_format FROM fact_type WHERE tag='_APPRENTICESH'"),
            "Apprentice years|person_attribute|{name} was apprenticed");

  // This works because the type is custom and unused; the refusals below cover the types that are
  // built in, in use or absent.
  expect_announced([&] { return delete_fact_type(*tag, state, app); });
  EXPECT_EQ(text("SELECT COUNT(*) FROM fact_type WHERE tag='_APPRENTICESH'"), "0");
}

TEST_F(FactTypeCommands, RefusalsChangeNothingAndAnnounceNothing) {
  const std::string birth = text("SELECT name FROM fact_type WHERE tag='BIRT'");
  // A built-in type of a class that cannot be saved keeps its sentence.
  exec(
      "INSERT OR IGNORE INTO fact_type(tag, name, class, custom) VALUES('IDNO','Identity "
      "number','person_identifier',0)");
  // The insert above is skipped if it clashes with an existing row, so the tag is looked up by
  // class and the lowest id wins; the test needs just one type of this class.
  const std::string identifier = text("SELECT tag FROM fact_type WHERE class='person_identifier' ORDER BY id LIMIT 1");
  auto custom = save_fact_type(std::nullopt, {"Voyage", "person_event", std::nullopt}, state, app);
  ASSERT_TRUE(custom.has_value());
  const std::int64_t ann = add_person("Ann", "Lee");
  // This single fact is what makes "Voyage" a type in use, and it is the 1 in the two "used by 1
  // fact(s)" messages.
  exec("INSERT INTO fact(target_kind, target_id, tag) VALUES('person'," + std::to_string(ann) + ",'" + *custom + "')");

  struct Save {
    std::optional<std::string> tag;
    FactTypeInput input;
    std::string refusal;
  };
  // The third case types "voyage" against the saved "Voyage": names clash regardless of case, and
  // the message quotes the name as typed. The last case keeps the name and changes only the class,
  // from a person event to a relationship event, which a type in use may not do.
  const Save saves[] = {
      {std::nullopt, {"   ", "person_event", std::nullopt}, "Enter a fact name"},
      {std::nullopt, {"Ship", "person_fact", std::nullopt}, "Unknown fact type \u201cperson_fact\u201d"},
      {std::nullopt, {"voyage", "person_event", std::nullopt}, "A fact named \u201cvoyage\u201d already exists"},
      {"_NOSUCH", {"Other", "person_event", std::nullopt}, "That fact type no longer exists"},
      {"BIRT",
       {"Born", "person_event", std::nullopt},
       "Built-in facts keep their name and type; only the sentence can change"},
      {*custom,
       {"Voyage", "relationship_event", std::nullopt},
       "Voyage is used by 1 fact(s); it cannot change between individual and shared facts"},
  };
  for (const auto& s : saves) {
    SCOPED_TRACE(s.refusal);
    expect_refused([&] { return save_fact_type(s.tag, s.input, state, app); }, s.refusal);
  }
  const std::string identifier_name = text("SELECT name FROM fact_type WHERE tag='" + identifier + "'");
  // Name and class are sent exactly as stored, so only the sentence differs. That edit is refused
  // all the same, because the class itself is not one that save accepts.
  expect_refused(
      [&] {
        return save_fact_type(identifier, {identifier_name, "person_identifier", "x"}, state, app);
      },
      "Unknown fact type \u201cperson_identifier\u201d");

  struct Delete {
    std::string tag;
    std::string refusal;
  };
  // The second message begins with the name read from the table at the start, so the test holds
  // whatever the built-in birth type is called.
  const Delete deletes[] = {
      {"_NOSUCH", "That fact type no longer exists"},
      {"BIRT", birth + " is a built-in fact and cannot be deleted"},
      {*custom, "Voyage is used by 1 fact(s). Delete or change those facts first."},
  };
  for (const auto& d : deletes) {
    SCOPED_TRACE(d.refusal);
    expect_refused([&] { return delete_fact_type(d.tag, state, app); }, d.refusal);
  }

  // From here to the end of the test the commands find no open tree, so every check that needs one
  // has to come before this line.
  WindowScope no_tree("tree-1");
  expect_refused(
      [&] {
        // The input is a valid new type, so the missing tree is the only ground for refusal.
        return save_fact_type(std::nullopt, {"Ship", "person_event", std::nullopt}, state, app);
      },
      "no tree is open");
  expect_refused([&] { return list_fact_types(state); }, "no tree is open");
  expect_refused([&] { return fact_type_usage(state); }, "no tree is open");
}

}  // namespace
}  // namespace qvl::app::commands
