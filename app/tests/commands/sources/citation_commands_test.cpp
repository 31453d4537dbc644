// The citation list, edit and clipboard commands on a scratch tree: the
// list rows member by member, the links and their certainties, the extra,
// copy and paste within one tree, and the refusals that change nothing.
#include "qvl/app/commands/sources/citation_clipboard_commands.hpp"
#include "qvl/app/commands/sources/citation_edit_commands.hpp"
#include "qvl/app/commands/sources/citation_list_commands.hpp"

#include <functional>

#include "commands/command_test.hpp"
#include "commands/sources/source_records.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/schema/metadata.hpp"
#include "qvl/store/schema/setting.hpp"
#include "qvl/store/sources/templates/citation_clipboard_json.hpp"

namespace qvl::app::commands {
namespace {

using core::TargetKind;
using store::LinkTarget;
using testing::add_citation;
using testing::add_source;
using testing::cite;
using testing::CommandTest;
using testing::error_of;

// Tests start from one source, "Register", and two people to link citations to. The commands run
// against the shared state, and their effects are read back through the list commands, the
// recorded events or a snapshot of the tables.
class CitationCommandsTest : public CommandTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since the next lines already write into the open tree.
    CommandTest::SetUp();
    source = add_source(doc(), "Register");
    ann = add_person("Ann", "Smith");
    bob = add_person("Bob", "Smith");
  }

  // The two overloads let ids() take either kind of list: a list item wraps its citation, while a
  // stored citation carries the id itself.
  static std::int64_t item_id(const CitationListItem& item) { return item.citation.id; }
  static std::int64_t item_id(const store::Citation& citation) { return citation.id; }

  // The ids of a citation list.
  template <class List>
  static std::vector<std::int64_t> ids(const List& list) {
    // The order of the list is kept, so comparing ids also checks the sorting.
    std::vector<std::int64_t> out;
    for (const auto& item : list) out.push_back(item_id(item));
    return out;
  }

  std::string tree_id() {
    // A failed read gives an empty string instead of stopping the test here.
    return with_tree([](store::TreeDocument& doc) { return store::read_tree_id(doc).value_or(""); });
  }

  std::int64_t source = 0;
  std::int64_t ann = 0;
  std::int64_t bob = 0;
};

TEST_F(CitationCommandsTest, ListsShowCountsCertaintiesAndExtras) {
  store::CitationInput input = cite(source, "p. 4", "note");
  // The target makes create_citation link the new citation to Ann in the same call, with certainty
  // 2.
  input.target = LinkTarget{TargetKind::Person, ann};
  input.certainty = 2;
  auto linked = create_citation(input, state, app);
  ASSERT_TRUE(linked) << linked.error();
  // The certainty 9 is out of range and is stored as 3, as Bob's list and the usage show below.
  ASSERT_TRUE(link_citation(*linked, {TargetKind::Person, bob}, 9, state, app));
  auto unlinked = create_citation(cite(source), state, app);
  ASSERT_TRUE(unlinked) << unlinked.error();
  // There were three writes, a create, a link and another create, and one event is expected for
  // each. Reading them here also empties the record for the check at the end.
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>{changed()[0], changed()[0], changed()[0]}));

  auto of_source = source_citations(source, state);
  ASSERT_TRUE(of_source) << of_source.error();
  EXPECT_EQ(ids(*of_source), (std::vector<std::int64_t>{*linked, *unlinked}));
  // Certainty belongs to a link, not to the citation. This one has two links, with 2 and 3, so its
  // row in the source's list carries a link_count of 2 and a null certainty; the lists of a single
  // target fill it in.
  EXPECT_EQ(json::encode_compact(of_source->at(0)),
            "{\"guidance\":null,\"id\":" + std::to_string(*linked) + ",\"master_source_id\":" + std::to_string(source) +
                R"(,"master_source_title":"Register","page_number":"p. 4","comment":"note","footnote":null,)"
                R"("abbreviated":null,"include_comment":false,"template_id":null,"field_values":{},)"
                R"("web_address":null,"include_web":false,"reference_note":null,"link_count":2,"certainty":null,)"
                R"("media_count":0})");

  auto of_bob = target_citations({TargetKind::Person, bob}, state);
  ASSERT_TRUE(of_bob) << of_bob.error();
  ASSERT_EQ(ids(*of_bob), std::vector<std::int64_t>{*linked});
  EXPECT_EQ(of_bob->at(0).certainty, 3);
  EXPECT_EQ(target_citations({TargetKind::Person, ann}, state).value().at(0).certainty, 2);
  // The linked citation must not appear here, although both belong to the same source.
  EXPECT_EQ(ids(unlinked_citations(state).value()), std::vector<std::int64_t>{*unlinked});
  EXPECT_EQ(ids(citations_for({TargetKind::Person, ann}, state).value()), std::vector<std::int64_t>{*linked});
  // No fact 42 was made; a target without citations gives an empty list, not an error.
  EXPECT_TRUE(citations_for({TargetKind::Fact, 42}, state).value().empty());

  auto usage = citation_usage(*linked, state);
  ASSERT_TRUE(usage) << usage.error();
  // Usage has one entry per link, Ann's before Bob's. For a person, the fact's name, date and
  // place are null.
  EXPECT_EQ(json::encode_compact(*usage),
            "[{\"kind\":\"person\",\"id\":" + std::to_string(ann) + ",\"person_id\":" + std::to_string(ann) +
                R"(,"person_name":"Ann Smith","fact_name":null,"certainty":2,"fact_date":null,"fact_place":null,)"
                R"("person_sort_name":"Smith, Ann"},{"kind":"person","id":)" +
                std::to_string(bob) + ",\"person_id\":" + std::to_string(bob) +
                R"(,"person_name":"Bob Smith","fact_name":null,"certainty":3,"fact_date":null,"fact_place":null,)"
                R"("person_sort_name":"Smith, Bob"}])");
  // Since the last check there were only reads, and reads announce nothing.
  EXPECT_TRUE(events().empty());
}

TEST_F(CitationCommandsTest, ExtrasAreSavedKeptAndRemoved) {
  // Without an id the save creates a citation and returns its id; with an id, as further down, it
  // changes the existing one.
  auto id = save_citation(std::nullopt, cite(source), std::nullopt, std::nullopt, std::nullopt, state, app);
  ASSERT_TRUE(id) << id.error();
  EXPECT_EQ(events(), changed());
  core::CitationExtra extra;
  extra.guidance = core::CitationGuidance{"image", "Archive site", "2024-02-01", "Reg. 4"};
  // The spaces around the address are trimmed on saving, so it is listed without them.
  extra.web_address = " https://example.org/4 ";
  ASSERT_TRUE(save_citation_extra(*id, extra, state, app));
  EXPECT_EQ(events(), changed());
  auto listed = source_citations(source, state).value().at(0);
  EXPECT_EQ(listed.guidance, extra.guidance);
  EXPECT_EQ(listed.web_address, "https://example.org/4");

  // Saving again without an extra keeps it; an extra that holds nothing removes it.
  ASSERT_TRUE(save_citation(*id, cite(source, "p. 9"), std::nullopt, std::nullopt, std::nullopt, state, app));
  // The page changed to "p. 9", but the guidance from the earlier call is still there.
  EXPECT_EQ(source_citations(source, state).value().at(0).guidance, extra.guidance);
  core::CitationExtra blank;
  // An address of blanks trims to nothing, so this extra is empty. Passing it differs from passing
  // none: it clears what is stored.
  blank.web_address = "  ";
  ASSERT_TRUE(save_citation(*id, cite(source), std::nullopt, std::nullopt, blank, state, app));
  // The row itself must be gone, not just emptied. A failed query counts as -1, so it cannot pass
  // for the expected 0.
  const std::string extra_rows = with_tree([&](store::TreeDocument& doc) {
    return std::to_string(
        store::query_integer(doc, "SELECT COUNT(*) FROM setting WHERE name LIKE 'citation-extra:%'", {}).value_or(-1));
  });
  EXPECT_EQ(extra_rows, "0");
  // Two saves ran since the events were last read; the change to the extra inside the second adds
  // no event of its own.
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>{changed()[0], changed()[0]}));
}

TEST_F(CitationCommandsTest, CopiesPasteIntoTheSameTree) {
  store::CitationInput input = cite(source, "p. 7", "seen");
  input.target = LinkTarget{TargetKind::Person, ann};
  // Ann's link gets 1 and Bob's 2. The clipboard has room for one certainty, and the copy below
  // carries the 2.
  input.certainty = 1;
  const std::int64_t copied = create_citation(input, state, app).value();
  ASSERT_TRUE(link_citation(copied, {TargetKind::Person, bob}, 2, state, app));
  core::CitationExtra extra;
  extra.reference_note = "kept";
  ASSERT_TRUE(save_citation_extra(copied, extra, state, app));
  // Drops the events of the three writes above, so the check after the copy sees only what copying
  // announces.
  events();

  auto copy = copy_citation_data(copied, state);
  ASSERT_TRUE(copy) << copy.error();
  const std::string id = tree_id();
  // The copy names its tree beside the data, which lets a paste tell where it came from. The
  // template values travel as JSON text inside a string, hence "{}" in quotes.
  EXPECT_EQ(json::to_text(*copy),
            R"({"data":{"abbreviated":null,"certainty":2,"comment":"seen","extra":{"guidance":null,)"
            R"("include_web":false,"reference_note":"kept","web_address":null},"footnote":null,)"
            R"("include_comment":false,"master_source_id":)" +
                std::to_string(source) +
                R"(,"page_number":"p. 7","template_generated":null,"template_values":"{}"},"tree_id":")" + id + "\"}");
  EXPECT_TRUE(events().empty());

  // The JSON is decoded before pasting, so the test covers the whole way from the copied text back
  // to a citation.
  auto clipboard = json::read_value<store::templates::CitationClipboard>(copy->at("data"));
  ASSERT_TRUE(clipboard) << clipboard.error();
  // The certainty given here overrides the copied 2, and 5 is brought down to 3. The citation, its
  // link and its extra are written under one event.
  auto pasted = paste_citation(copied, *clipboard, id, LinkTarget{TargetKind::Person, bob}, 5, state, app);
  ASSERT_TRUE(pasted) << pasted.error();
  EXPECT_EQ(events(), changed());
  auto of_bob = target_citations({TargetKind::Person, bob}, state).value();
  ASSERT_EQ(ids(of_bob), (std::vector<std::int64_t>{copied, *pasted}));
  EXPECT_EQ(of_bob[1].certainty, 3);
  EXPECT_EQ(of_bob[1].citation.page_number, "p. 7");
  EXPECT_EQ(of_bob[1].reference_note, "kept");

  // Without data the citation is read again; without a target it stays unlinked.
  auto again = paste_citation(copied, std::nullopt, id, std::nullopt, std::nullopt, state, app);
  ASSERT_TRUE(again) << again.error();
  // The first paste is linked to Bob, so only this one is listed as unlinked.
  EXPECT_EQ(ids(unlinked_citations(state).value()), std::vector<std::int64_t>{*again});

  // Undo takes the paste back whole: the citation, its link and its extra.
  const auto before_paste = contents();
  ASSERT_TRUE(paste_citation(copied, *clipboard, id, LinkTarget{TargetKind::Person, ann}, std::nullopt, state, app));
  // One step must be enough; if the link or the extra were recorded as a step of its own, rows of
  // the paste would remain.
  with_tree([](store::TreeDocument& doc) { EXPECT_TRUE(store::undo_step(doc)); });
  // The source and citation rows only; the history and the log record the undo.
  auto citation_rows = [](const testing::TreeContents& tables) {
    testing::TreeContents kept;
    // The table "setting" has to be among them because the extra is stored there.
    for (const char* table : {"master_source", "repository", "citation", "citation_link", "setting", "source_template",
                              "source_template_field", "source_template_link", "auto_reference"})
      kept[table] = tables.at(table);
    return kept;
  };
  EXPECT_EQ(citation_rows(contents()), citation_rows(before_paste));
}

TEST_F(CitationCommandsTest, RefusedCallsChangeAndAnnounceNothing) {
  const std::int64_t citation = add_citation(doc(), cite(source));
  const std::string id = tree_id();
  // The data is read from a citation that exists, so the paste cases fail only for the reason they
  // name.
  auto clipboard = with_tree(
      [&](store::TreeDocument& doc) { return store::templates::read_citation_clipboard(doc, citation).value(); });
  auto from_elsewhere = clipboard;
  // Only the source id is changed, to one that does not exist; the tree id passed with it stays
  // right.
  from_elsewhere.master_source_id = source + 40;

  struct Case {
    // The call is kept as a function so that it runs inside the loop, between the snapshot and the
    // checks, not while the table is built.
    const char* what;
    std::function<std::string()> call;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"extra of a missing citation", [&] { return error_of(save_citation_extra(citation + 9, {}, state, app)); },
       "Citation no longer exists"},
      {"save with a missing target",
       [&] {
         // The citation itself is valid and only its target is missing. The save must be refused
         // whole, without leaving an unlinked citation behind.
         store::CitationInput input = cite(source);
         input.target = LinkTarget{TargetKind::Person, ann + 50};
         return error_of(save_citation(std::nullopt, input, std::nullopt, std::nullopt, std::nullopt, state, app));
       },
       "The selected record no longer exists in this tree"},
      {"save under another template",
       [&] {
         // The citation exists but its source has no template "census", so the save is turned down
         // instead of switching the template.
         return error_of(save_citation(citation, cite(source), "census", std::nullopt, std::nullopt, state, app));
       },
       "Change the template in Edit Source first"},
      {"save of a missing citation",
       [&] {
         return error_of(
             save_citation(citation + 9, cite(source), std::nullopt, std::nullopt, std::nullopt, state, app));
       },
       "Citation no longer exists"},
      {"link to a missing record",
       [&] {
         return error_of(link_citation(citation, {TargetKind::Person, ann + 50}, 1, state, app));
       },
       "The selected record no longer exists in this tree"},
      {"templated citation of an unknown template",
       [&] { return error_of(save_templated_citation(source, "nope", {}, state, app)); }, "Template not found"},
      {"paste from another tree",
       [&] { return error_of(paste_citation(citation, clipboard, "other", std::nullopt, std::nullopt, state, app)); },
       "Copy a citation from the current tree first"},
      {"paste of a deleted source",
       [&] { return error_of(paste_citation(citation, from_elsewhere, id, std::nullopt, std::nullopt, state, app)); },
       "The selected record no longer exists in this tree"},
      {"paste onto a missing record",
       [&] {
         // The data and the tree id are both right, so the paste gets as far as its target, and
         // must leave no citation when that is missing.
         return error_of(
             paste_citation(citation, clipboard, id, LinkTarget{TargetKind::Fact, 77}, std::nullopt, state, app));
       },
       "The selected record no longer exists in this tree"},
      {"paste of a missing citation without data",
       [&] { return error_of(paste_citation(citation + 9, std::nullopt, id, std::nullopt, std::nullopt, state, app)); },
       "database: Query returned no rows"},
      {"copy of a missing citation", [&] { return error_of(copy_citation_data(citation + 9, state)); },
       "database: Query returned no rows"},
  };
  // One snapshot, taken after the preparations, serves all the cases; a leftover from one would
  // also show in those after it.
  const auto before = contents();
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(), c.error) << c.what;
    EXPECT_TRUE(events().empty()) << c.what;
    EXPECT_EQ(contents(), before) << c.what;
  }
}

TEST_F(CitationCommandsTest, TreesWithoutAnIdentifierRefuseEveryPaste) {
  const std::int64_t citation = add_citation(doc(), cite(source));
  // Removing the row leaves a tree that cannot say which one it is.
  with_tree([](store::TreeDocument& doc) {
    EXPECT_TRUE(store::execute_sql(doc, "DELETE FROM qvl_metadata WHERE key='tree_id'", {}));
  });
  auto copy = copy_citation_data(citation, state);
  ASSERT_TRUE(copy) << copy.error();
  // Copying still works and puts "unknown" in place of the identifier.
  EXPECT_EQ(copy->at("tree_id"), "unknown");
  const auto before = contents();
  // The "unknown" passed in equals what the copy reported, yet the paste is refused. Two trees
  // without an identifier would both say "unknown", so a match there proves nothing.
  EXPECT_EQ(error_of(paste_citation(citation, std::nullopt, "unknown", std::nullopt, std::nullopt, state, app)),
            "Copy a citation from the current tree first");
  EXPECT_EQ(contents(), before);
  EXPECT_TRUE(events().empty());
}

TEST_F(CitationCommandsTest, DeletesOfMissingCitationsAreRefusedSilently) {
  const auto before = contents();
  // The tree holds no citations at this point, so 999 cannot exist.
  EXPECT_EQ(error_of(delete_citation(999, state, app)), "Citation no longer exists");
  EXPECT_EQ(contents(), before);
  EXPECT_TRUE(events().empty());
  // From here the calls act for a window without a tree. The ids are arbitrary, because the
  // missing tree has to be reported before they matter: even the paste with the foreign tree id
  // "x" answers "no tree is open".
  WindowScope other("tree-4");
  const std::vector<std::string> errors = {
      error_of(source_citations(1, state)),
      error_of(target_citations({TargetKind::Person, 1}, state)),
      error_of(unlinked_citations(state)),
      error_of(citations_for({TargetKind::Person, 1}, state)),
      error_of(citation_usage(1, state)),
      error_of(create_citation(cite(1), state, app)),
      error_of(delete_citation(1, state, app)),
      error_of(unlink_citation(1, {TargetKind::Person, 1}, state, app)),
      error_of(save_citation_extra(1, {}, state, app)),
      error_of(copy_citation_data(1, state)),
      error_of(paste_citation(1, std::nullopt, "x", std::nullopt, std::nullopt, state, app)),
  };
  // The calls already ran while the list was built, so the events checked after this loop cover
  // them all.
  for (const auto& error : errors) EXPECT_EQ(error, "no tree is open");
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace qvl::app::commands
