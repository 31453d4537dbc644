// The fact-type tools: tags of new custom types, the save and delete rules
// with their messages, the listing, and one undoable step per change.
#include "qvl/store/tools/fact_type_tools.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "history/workspace_fixture.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/facts/custom_fact_type.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::error_of;

class FactTypeToolsTest : public store::test_support::WorkspaceTree {
 protected:
  // Passing no tag asks for a new type, so the return value is the tag the save generated. A
  // refused save is a non-fatal failure that prints its error and yields an empty string, and the
  // calling test runs on.
  std::string add(const std::string& name, const std::string& fact_class,
                  std::optional<std::string> sentence = std::nullopt) {
    auto tag = save_fact_type_row(doc(), std::nullopt, {name, fact_class, std::move(sentence)});
    EXPECT_TRUE(tag.has_value()) << error_of(tag);
    return tag.value_or("");
  }
  // Writes the fact row directly, not through the tools under test. The target id is 1 in each
  // call because the tests depend on how many facts carry a tag, not on who owns them.
  void use(const std::string& tag, const std::string& target_kind = "person") {
    exec("INSERT INTO fact(target_kind, target_id, tag) VALUES ('" + target_kind + "', 1, '" + tag + "')");
  }
  std::string row(const std::string& tag) {
    return text(
        "SELECT COALESCE((SELECT name || '|' || class || '|' || COALESCE(category,'-') || '|' || "
        "COALESCE(sentence_format,'-') || '|' || custom FROM fact_type WHERE tag='" +
        tag + "'),'<none>')");
  }
};

TEST_F(FactTypeToolsTest, AddsCustomTypesWithGeneratedTagsAsUndoableSteps) {
  const std::string before = state({"fact_type"});
  // The stored name and sentence lose their outer spaces. The tag is an underscore plus the name's
  // ASCII letters in upper case, cut to twelve: "Occupation (seasonal)" gives OCCUPATIONSEASONAL,
  // then OCCUPATIONSE.
  EXPECT_EQ(add("  Occupation (seasonal) ", "person_attribute", "  [person] worked seasonally. "), "_OCCUPATIONSE");
  EXPECT_EQ(row("_OCCUPATIONSE"), "Occupation (seasonal)|person_attribute|Custom|[person] worked seasonally.|1");
  EXPECT_EQ(last_step(), "workspace|Add fact Occupation (seasonal)");
  // Taken after the first of three additions, so it is the state that two undos must reach from
  // the end and that one redo must restore from the start.
  const std::string after = state({"fact_type"});

  // The same tag base gets a counter; a base without ASCII letters or
  // digits is "FACT"; a blank sentence is stored as NULL.
  EXPECT_EQ(add("Occupation-Seasonal work", "person_event"), "_OCCUPATIONSE1");
  EXPECT_EQ(add("\u042D\u043A\u0437\u0430\u043C\u0435\u043D", "relationship_event", "   "), "_FACT");
  EXPECT_EQ(row("_FACT"), "\u042D\u043A\u0437\u0430\u043C\u0435\u043D|relationship_event|Custom|-|1");

  // The first two undos take back _FACT and _OCCUPATIONSE1, leaving the first type in place; the
  // third removes that one too. This only works out if each addition recorded exactly one step.
  undo();
  undo();
  EXPECT_EQ(state({"fact_type"}), after);
  undo();
  EXPECT_EQ(state({"fact_type"}), before);
  redo();
  EXPECT_EQ(state({"fact_type"}), after);
}

TEST_F(FactTypeToolsTest, RefusesSavesThatBreakTheRules) {
  // One person fact uses this type, which is what the last case needs for its "1 fact(s)" message.
  // The second type stays unused, so its case can fail on the name alone.
  const std::string custom = add("Harvest", "person_event");
  use(custom);
  const std::string unused = add("Voyage", "person_event");
  // "person_lds" is a built-in class that users may not give.
  exec("INSERT INTO fact_type(tag, name, class, custom) VALUES ('_LDSX', 'Temple rite', 'person_lds', 0)");
  // An empty tag makes the case an addition; a given tag makes it an edit of that type.
  struct Case {
    std::optional<std::string> tag;
    FactTypeInput input;
    std::string message;
  };
  // A name holding just a space and a no-break space counts as blank. Class names are compared
  // with case, so "Person_event" is unknown, while type names are compared without it, and the
  // message quotes the trimmed input. The "_LDSX" case keeps its stored name and class and is
  // still refused, so the class check also applies to edits of built-in types.
  const Case cases[] = {
      {std::nullopt, {" \u00A0", "person_event", {}}, "Enter a fact name"},
      {std::nullopt, {"Dig", "Person_event", {}}, "Unknown fact type \u201cPerson_event\u201d"},
      {std::nullopt, {" birth ", "person_event", {}}, "A fact named \u201cbirth\u201d already exists"},
      {unused, {"HARVEST", "person_event", {}}, "A fact named \u201cHARVEST\u201d already exists"},
      {"_GONE", {"Gone", "person_event", {}}, "That fact type no longer exists"},
      {"BIRT", {"Born", "person_event", {}}, "Built-in facts keep their name and type; only the sentence can change"},
      {"BIRT",
       {"Birth", "person_attribute", {}},
       "Built-in facts keep their name and type; only the sentence can change"},
      {"_LDSX", {"Temple rite", "person_lds", "x"}, "Unknown fact type \u201cperson_lds\u201d"},
      {custom,
       {"Harvest", "relationship_event", {}},
       "Harvest is used by 1 fact(s); it cannot change between individual and shared facts"},
  };
  // Read after the set-up has made its own steps, so the comparison below covers the refused saves
  // alone.
  const std::int64_t steps = undo_depth();
  // A save that wrongly succeeds fails here as well, because error_of then gives "<no error>" and
  // not the expected message.
  for (const Case& c : cases) EXPECT_EQ(error_of(save_fact_type_row(doc(), c.tag, c.input)), c.message);
  EXPECT_EQ(undo_depth(), steps);
}

TEST_F(FactTypeToolsTest, EditsWithinTheRulesAndRecordsOnlyRealChanges) {
  const std::string custom = add("Harvest", "person_event");
  use(custom);
  const std::string unused = add("Voyage", "person_event");
  // Taken once both types and the fact exist, so the three undos at the end have just the three
  // edits to take back.
  const std::string before = state({"fact_type"});

  // A built-in type may change its sentence only.
  EXPECT_EQ(save_fact_type_row(doc(), "BIRT", {"Birth", "person_event", "[person] arrived."}), "BIRT");
  // The category and the custom flag keep their built-in values; the edit touches the sentence
  // alone.
  EXPECT_EQ(row("BIRT"), "Birth|person_event|vital|[person] arrived.|0");
  EXPECT_EQ(last_step(), "workspace|Edit fact Birth");
  // A used type stays in its family; an unused one may move; keeping its
  // own name (in another case) passes the uniqueness check.
  EXPECT_EQ(save_fact_type_row(doc(), custom, {"harvest", "person_attribute", {}}), custom);
  EXPECT_EQ(save_fact_type_row(doc(), unused, {"Voyage", "relationship_attribute", {}}), unused);
  EXPECT_EQ(row(custom), "harvest|person_attribute|Custom|-|1");
  EXPECT_EQ(row(unused), "Voyage|relationship_attribute|Custom|-|1");
  EXPECT_EQ(last_step(), "workspace|Edit fact Voyage");

  // Saving what is stored succeeds without a step.
  const std::int64_t steps = undo_depth();
  // The input is normalized before it is compared with the row: " Voyage " is trimmed and the
  // blank sentence becomes NULL, so nothing differs from what is stored.
  EXPECT_EQ(save_fact_type_row(doc(), unused, {" Voyage ", "relationship_attribute", " "}), unused);
  EXPECT_EQ(undo_depth(), steps);

  // One undo each for Voyage, harvest and Birth. Had the unchanged save above recorded a step, the
  // third undo would stop short and Birth would keep its new sentence.
  undo();
  undo();
  undo();
  EXPECT_EQ(state({"fact_type"}), before);
}

TEST_F(FactTypeToolsTest, DeletesOnlyUnusedCustomTypes) {
  const std::string used = add("Harvest", "person_event");
  use(used);
  // The second fact belongs to a relationship, so the count of 2 in the refusal shows that facts
  // of both target kinds are included.
  use(used, "relationship");
  const std::string unused = add("Voyage", "person_event");
  const std::int64_t steps = undo_depth();
  EXPECT_EQ(error_of(delete_fact_type_row(doc(), "BIRT")), "Birth is a built-in fact and cannot be deleted");
  EXPECT_EQ(error_of(delete_fact_type_row(doc(), used)),
            "Harvest is used by 2 fact(s). Delete or change those facts first.");
  EXPECT_EQ(error_of(delete_fact_type_row(doc(), "_GONE")), "That fact type no longer exists");
  EXPECT_EQ(undo_depth(), steps);

  const std::string before = state({"fact_type"});
  // For a success error_of returns "<no error>", so this line asserts that the delete went
  // through.
  EXPECT_EQ(error_of(delete_fact_type_row(doc(), unused)), "<no error>");
  EXPECT_EQ(row(unused), "<none>");
  EXPECT_EQ(last_step(), "workspace|Delete fact Voyage");
  const std::string after = state({"fact_type"});
  // The snapshots cover the whole fact_type table, so undo has to bring the row back with the same
  // values, and redo has to remove it without touching the type that is still in use.
  undo();
  EXPECT_EQ(state({"fact_type"}), before);
  redo();
  EXPECT_EQ(state({"fact_type"}), after);
}

TEST_F(FactTypeToolsTest, ListsTypesByNameWithTheirUseButNeverNameOrSex) {
  exec(
      "INSERT INTO fact_type(tag, name, class, custom) VALUES ('NAME', 'Name', 'person_attribute', 0), "
      "('SEX', 'Sex', 'person_attribute', 0)");
  // The lower-case name is chosen for the sort order: compared byte by byte it would follow each
  // name that starts with a capital, but without case it comes first.
  const std::string custom = add("aardvark watching", "person_event", "[person] watched.");
  use(custom);
  use(custom);
  use("BIRT");
  auto rows = fact_type_usage_rows(doc());
  ASSERT_TRUE(rows.has_value()) << rows.error().text();
  ASSERT_FALSE(rows->empty());
  // The row id is copied from the result because the test has no other source for it; the
  // remaining values are checked in full. The last two are the custom flag and the number of facts
  // using the type.
  EXPECT_EQ(rows->front(), (FactTypeUsage{rows->front().id, custom, "aardvark watching", "person_event", "Custom",
                                          "[person] watched.", true, 2}));
  // Starts at 1 because each row is compared with the one before it; row 0 was checked above.
  // Equal names may stand next to each other.
  for (std::size_t i = 1; i < rows->size(); ++i) {
    EXPECT_NE((*rows)[i].tag, "NAME");
    EXPECT_NE((*rows)[i].tag, "SEX");
    EXPECT_LE(core::ascii_to_lower((*rows)[i - 1].name), core::ascii_to_lower((*rows)[i].name));
    if ((*rows)[i].tag == "BIRT") {
      EXPECT_EQ((*rows)[i].usage, 1);
      EXPECT_FALSE((*rows)[i].custom);
    }
  }
  // The two missing rows are NAME and SEX, inserted above. Types that no fact uses must therefore
  // still be listed.
  EXPECT_EQ(static_cast<std::int64_t>(rows->size()), count("SELECT COUNT(*) FROM fact_type") - 2);
}

TEST_F(FactTypeToolsTest, ImportLookupMatchesTheClassFamilyAndPrefersBuiltInTypes) {
  // A custom type with the same name as the built-in marriage, but in the individual family, so
  // the name alone cannot decide the lookups below.
  exec(
      "INSERT INTO fact_type(tag, name, class, category, custom) "
      "VALUES ('_MARRP', 'Marriage', 'person_event', 'Custom', 1)");
  // The name is trimmed, including the no-break space, and compared without case. The class need
  // only agree in family: a relationship class finds MARR, and a person attribute finds the person
  // event _MARRP.
  EXPECT_EQ(find_or_add_custom_fact_type(doc(), " marriage\u00A0", "relationship_attribute"), "MARR");
  EXPECT_EQ(find_or_add_custom_fact_type(doc(), "MARRIAGE", "person_attribute"), "_MARRP");
  // No type has this name, so the lookup adds one, with a tag built from the letters of the name
  // and with no sentence.
  EXPECT_EQ(find_or_add_custom_fact_type(doc(), "Sheep count", "relationship_event"), "_SHEEPCOUNT");
  EXPECT_EQ(row("_SHEEPCOUNT"), "Sheep count|relationship_event|Custom|-|1");
  EXPECT_EQ(error_of(find_or_add_custom_fact_type(doc(), "x", "other")), "Unknown fact type \u201cother\u201d");
}

}  // namespace
}  // namespace qvl::store::tools
