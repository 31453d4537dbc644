// A person's spouse list and its stored order, and the person tooltip: which
// couples are listed, which marriage stands for a couple, when a new order
// is refused, and that an order changing nothing records no step.
#include "qvl/store/families/spouse_order.hpp"

#include <gtest/gtest.h>

#include "history/history_fixture.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/people/person_tooltip.hpp"

namespace qvl::store {
namespace {

using test_support::dump_tree;
using test_support::error_text;
using test_support::exec;
using test_support::newest_step;
using test_support::ok;

class SpouseOrderTest : public test_support::PersonTree {
 protected:
  // Anna's couples in creation order: with Bert, with Carl, with Dora
  // (whose name is blank), alone.
  void SetUp() override {
    anna = person("Anna", "Berg");
    bert = person("Bert", "Ek");
    carl = person("Carl", "Falk");
    dora = person("Dora");
    exec(doc(), "UPDATE person SET display_name = '  ' WHERE id = " + std::to_string(dora));
    with_bert = family(anna, bert);
    with_carl = family(carl, anna);  // Anna, the lower id, in the first slot
    with_dora = family(anna, dora);
    alone = family(anna, std::nullopt);
  }

  std::int64_t marriage(std::int64_t couple, std::optional<std::string> date, bool preferred,
                        std::optional<std::string> place = std::nullopt) {
    FactInput input;
    input.owner = {core::TargetKind::Relationship, couple};
    input.tag = "MARR";
    input.date_text = std::move(date);
    input.place = std::move(place);
    input.preferred = preferred;
    return ok(insert_fact(doc(), input));
  }

  std::vector<std::int64_t> listed() {
    std::vector<std::int64_t> ids;
    for (const SpouseOrderEntry& entry : ok(spouse_order_list(doc(), anna))) ids.push_back(entry.relationship_id);
    return ids;
  }

  std::int64_t anna = 0, bert = 0, carl = 0, dora = 0, with_bert = 0, with_carl = 0, alone = 0, with_dora = 0;
};

TEST_F(SpouseOrderTest, ListsCouplesWithASecondPartnerInThePersonsOrder) {
  marriage(with_bert, "1920", false, "Oslo");
  marriage(with_bert, "1910", false);
  marriage(with_bert, std::nullopt, false);  // undated: only when none is dated
  marriage(with_carl, "1950", true, "Bergen");
  marriage(with_carl, "1940", false);
  marriage(with_dora, "  ", false);
  exec(doc(), "UPDATE place SET name = '' WHERE name = 'Bergen'");
  std::vector<SpouseOrderEntry> entries = ok(spouse_order_list(doc(), anna));
  json::Writer writer;
  writer.value(entries);
  EXPECT_EQ(writer.text(),
            "[{\"relationship_id\":" + std::to_string(with_bert) + ",\"spouse_id\":" + std::to_string(bert) +
                ",\"name\":\"Bert Ek\",\"marriage_date\":\"1910\",\"marriage_place\":null,\"marriage_sort\":\"" +
                scalar("SELECT date_sort1 FROM fact WHERE date_text = '1910'") +
                "\"},"
                "{\"relationship_id\":" +
                std::to_string(with_carl) + ",\"spouse_id\":" + std::to_string(carl) +
                ",\"name\":\"Carl Falk\",\"marriage_date\":\"1950\",\"marriage_place\":\"\",\"marriage_sort\":\"" +
                scalar("SELECT date_sort1 FROM fact WHERE date_text = '1950'") +
                "\"},"
                "{\"relationship_id\":" +
                std::to_string(with_dora) + ",\"spouse_id\":" + std::to_string(dora) +
                ",\"name\":\"[No Spouse Entered]\",\"marriage_date\":null,\"marriage_place\":null,"
                "\"marriage_sort\":null}]");
}

TEST_F(SpouseOrderTest, StoringAnOrderRecordsAStepOnlyWhenPlacesChange) {
  // Creation gave the places 1..4 already: the same order changes nothing.
  EXPECT_EQ(ok(set_spouse_order_edit(doc(), anna, {with_bert, with_carl, with_dora})), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), "0");
  // All places still 0, as an import may leave them: the same order writes.
  exec(doc(), "UPDATE relationship SET order1 = 0, order2 = 0");
  std::string before = dump_tree(doc());
  // Every couple moves, the unlisted one without a second partner too.
  EXPECT_EQ(ok(set_spouse_order_edit(doc(), anna, {with_dora, with_bert, with_carl})), 4);
  EXPECT_EQ(newest_step(doc()), "workspace|Set spouse order");
  EXPECT_EQ(listed(), (std::vector<std::int64_t>{with_dora, with_bert, with_carl}));
  // The couple without a second partner follows the listed ones.
  EXPECT_EQ(scalar("SELECT order1 FROM relationship WHERE id = " + std::to_string(alone)), "4");
  EXPECT_EQ(scalar("SELECT order1 FROM relationship WHERE id = " + std::to_string(with_carl)), "3");
  ok(undo_step(doc()));
  // Undo restores the listed couples; the unlisted one keeps its new place.
  exec(doc(), "UPDATE relationship SET order1 = 0 WHERE id = " + std::to_string(alone));
  EXPECT_EQ(dump_tree(doc()), before);
}

TEST_F(SpouseOrderTest, AnOrderThatIsNotTheShownListIsRefused) {
  const std::vector<std::int64_t> requests[] = {
      {with_bert, with_bert, with_dora},         // one id twice, one missing
      {with_bert, with_carl},                    // one missing
      {with_bert, with_carl, with_dora, alone},  // a couple not in the list
      {with_bert, with_carl, with_dora, with_dora},
  };
  std::string before = dump_tree(doc());
  for (const auto& ids : requests)
    EXPECT_EQ(error_text(set_spouse_order_edit(doc(), anna, ids)),
              "The spouse list has changed. Close Set Spouse Order and open it again.");
  EXPECT_EQ(dump_tree(doc()), before);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), "0");
}

TEST_F(SpouseOrderTest, TooltipShowsBirthDeathAndTheFirstSpouseInOrder) {
  fact(anna, "BIRT", "1900", true, "Oslo");
  fact(anna, "DEAT", " ", true, "  ");
  marriage(with_carl, "1920", true, "Bergen");
  marriage(with_bert, "1930", true);
  ok(set_spouse_order_edit(doc(), anna, {with_carl, with_bert, with_dora}));
  PersonTooltip tip = ok(person_tooltip_info(doc(), anna));
  json::Writer writer;
  writer.value(tip);
  EXPECT_EQ(writer.text(),
            "{\"name\":\"Anna Berg\",\"birth_date\":\"1900\",\"birth_place\":\"Oslo\",\"marriage_date\":\"1920\","
            "\"marriage_place\":\"Bergen\",\"spouse\":\"Carl Falk\",\"death_date\":null,\"death_place\":null}");
  // Alone in its only couple: no spouse and no marriage.
  std::int64_t solo = person("Solo");
  family(solo, std::nullopt);
  EXPECT_EQ(ok(person_tooltip_info(doc(), solo)), (PersonTooltip{"Solo", {}, {}, {}, {}, {}, {}, {}}));
  EXPECT_EQ(error_text(person_tooltip_info(doc(), 999)), "person not found");
}

}  // namespace
}  // namespace qvl::store
