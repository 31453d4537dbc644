// Web links: the address rule, add/edit/delete steps, link order gaps and
// the readers' refusal of a corrupt stored kind.
#include "qvl/store/attachments/web_link_edits.hpp"

#include <gtest/gtest.h>

#include "history/workspace_fixture.hpp"

namespace qvl::store {
namespace {

using core::TargetKind;
using test_support::error_of;
using test_support::WorkspaceTree;

// Checks how a typed web address is cleaned up or refused, then how links are added, edited,
// deleted and read. web_link_edit adds a link when it gets no id and edits the named one
// otherwise, and it stores the address in its normalised form. The edits run on a workspace tree,
// so each change can be undone and a refusal leaves no step. The last test shows how the reader
// treats a row that breaks the schema's rule.
TEST(WebAddress, NormalisesOrRefuses) {
  struct Case {
    const char* typed;
    const char* stored_or_error;
  };
  const Case cases[] = {
      {" \t\u2003", "Web address is required"},
      {"example.org/a b", "A web address cannot contain spaces"},
      {"https://example.org/\tx", "A web address cannot contain spaces"},
      {"example.org/\u0090x", "A web address cannot contain spaces"},
      {"  example.org/Page ", "https://example.org/Page"},
      {"FTP://Files.Example/X", "FTP://Files.Example/X"},
      {"MAILTO:Ann@Example.org", "MAILTO:Ann@Example.org"},
      {"javascript:alert(1)", "https://javascript:alert(1)"},
  };
  for (const Case& c : cases) {
    auto result = normalize_web_address(c.typed);
    // Success and failure are both turned into text, so one column can hold either outcome.
    EXPECT_EQ(result ? *result : result.error().text(), c.stored_or_error) << c.typed;
  }
}

class WebLinkEdits : public WorkspaceTree {
 protected:
  void SetUp() override { exec("INSERT INTO repository(id, name) VALUES(1, 'Archive')"); }
  const LinkTarget archive{TargetKind::Repository, 1};
};

TEST_F(WebLinkEdits, RefusalsComeBeforeTheFrameInTheirOrder) {
  // The record is missing here as well, but the blank address is reported first.
  EXPECT_EQ(error_of(web_link_edit(doc(), std::nullopt, std::nullopt, "t", " ")), "Web address is required");
  EXPECT_EQ(error_of(web_link_edit(doc(), std::nullopt, std::nullopt, "t", "example.org")),
            "Choose the record this web link belongs to");
  EXPECT_EQ(error_of(web_link_edit(doc(), std::nullopt, LinkTarget{TargetKind::Place, 5}, "t", "example.org")),
            "The selected record no longer exists in this tree");
  // The address and the record are both good, so only the unknown link id is left to refuse.
  EXPECT_EQ(error_of(web_link_edit(doc(), 9, archive, "t", "example.org")),
            "The web link no longer exists in this tree");
  EXPECT_EQ(error_of(delete_web_link_edit(doc(), 9)), "The web link no longer exists in this tree");
  EXPECT_EQ(undo_depth(), 0);
}

TEST_F(WebLinkEdits, AddEditDeleteWithStepsAndOrderGaps) {
  std::int64_t ids[3];
  for (int i = 0; i < 3; ++i) {
    auto id = web_link_edit(doc(), std::nullopt, archive, "  Catalogue  ", "example.org/" + std::to_string(i));
    ASSERT_TRUE(id.has_value()) << error_of(id);
    ids[i] = *id;
  }
  EXPECT_EQ(last_step(), "workspace|Add web link");
  // Deletes from the end, so that only the first link remains when the next one is added.
  ASSERT_TRUE(delete_web_link_edit(doc(), ids[2]).has_value());
  EXPECT_EQ(last_step(), "workspace|Delete web link");
  ASSERT_TRUE(delete_web_link_edit(doc(), ids[1]).has_value());
  auto again = web_link_edit(doc(), std::nullopt, archive, "", "example.org/again");
  ASSERT_TRUE(again.has_value());
  // The first link keeps order 1 and the new one gets 2, not 4: numbers freed at the end are used
  // again.
  EXPECT_EQ(text("SELECT group_concat(link_order, ',') FROM (SELECT link_order FROM web_link ORDER BY id)"), "1,2");

  exec("INSERT INTO master_source(id, title) VALUES(2, 'S')");
  // The target given here is an existing source, but an edit does not move the link. The check
  // below still finds it on the archive, with only title and address changed.
  ASSERT_TRUE(
      web_link_edit(doc(), ids[0], LinkTarget{TargetKind::MasterSource, 2}, " Index ", "example.org/x").has_value());
  EXPECT_EQ(last_step(), "workspace|Edit web link");
  auto edited = web_link_by_id(doc(), ids[0]);
  // The first test is for a failed read, the second for a link that was not found.
  ASSERT_TRUE(edited && *edited);
  EXPECT_EQ(**edited, (WebLink{ids[0], archive, "Index", "https://example.org/x"}));

  auto listed = web_links_of(doc(), archive);
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].title, "Index");
  EXPECT_EQ((*listed)[1].url, "https://example.org/again");

  // Reverts the edit, which is the newest step, so the trimmed title from the first add returns.
  undo();
  EXPECT_EQ((*web_link_by_id(doc(), ids[0]))->title, "Catalogue");
  redo();
  EXPECT_EQ((*web_link_by_id(doc(), ids[0]))->title, "Index");
}

TEST_F(WebLinkEdits, ReadersRefuseAStoredKindThatNamesNoKind) {
  // The schema's check would refuse "planet", so checks are turned off for this one insert and on
  // again after it.
  exec(
      "PRAGMA ignore_check_constraints=ON;"
      "INSERT INTO web_link(id, target_kind, target_id, url) VALUES(4, 'planet', 1, 'https://x.example/');"
      "PRAGMA ignore_check_constraints=OFF");
  // The row is reported as an error and not treated as missing. Index 1 counts columns from zero.
  EXPECT_EQ(error_of(web_link_by_id(doc(), 4)),
            "Conversion error from type Text at index: 1, unknown web link target planet");
  // An id that does not exist is a success with nothing in it.
  auto none = web_link_by_id(doc(), 5);
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
}

}  // namespace
}  // namespace qvl::store
