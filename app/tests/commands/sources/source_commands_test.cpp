// The master source, repository and kept-publication commands on a scratch
// tree: what they answer, what they announce, and that a refused call
// changes nothing and announces nothing.
#include "qvl/app/commands/sources/publication_commands.hpp"
#include "qvl/app/commands/sources/repository_commands.hpp"
#include "qvl/app/commands/sources/source_commands.hpp"

#include <functional>

#include "commands/command_test.hpp"
#include "commands/sources/source_records.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/schema/setting.hpp"

namespace qvl::app::commands {
namespace {

using testing::add_citation;
using testing::add_source;
using testing::cite;
using testing::CommandTest;
using testing::error_of;
using testing::titled;

// Drives the commands as plain functions and checks three things after a call: the answer as
// compact JSON or error text, the events sent, and, for refusals, the stored contents. The fixture
// supplies one open tree through state and app. Reading events() also empties the record, so a
// check sees only what was sent since the previous read, and a stray read in between would hide an
// announcement. Records are mostly arranged with the commands themselves, and straight through the
// store where a test needs citations or settings.
store::Repository repository(std::string name) {
  store::Repository r;
  r.name = std::move(name);
  return r;
}

TEST_F(CommandTest, SourcesAreSavedListedAndAnnounced) {
  auto empty = list_master_sources(state);
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(json::encode_compact(*empty), "[]");

  auto created = create_master_source(titled("Parish register"), state, app);
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(events(), changed());
  // Saving under an existing id must hand back that same id; value_or(0) turns a failure into a
  // mismatch instead of a crash.
  store::MasterSourceInput renamed = titled("Baptisms");
  auto saved = save_source(*created, renamed, state, app);
  ASSERT_EQ(saved.value_or(0), *created);
  EXPECT_EQ(events(), changed());
  auto added = save_source(std::nullopt, titled("census"), state, app);
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(events(), changed());

  auto listed = list_master_sources(state);
  ASSERT_TRUE(listed) << listed.error();
  // Unset columns are written as null and source_type as 0, so no member is ever left out of these
  // objects. The first entry carries the title of the second save, which shows that the row was
  // updated in place and not added again.
  EXPECT_EQ(json::encode_compact(*listed),
            "[{\"id\":" + std::to_string(*created) +
                R"(,"title":"Baptisms","author":null,"publisher_name":null,"publisher_location":null,)"
                R"("publish_date":null,"repository_id":null,"call_number":null,"comments":null,"source_type":0,)"
                R"("template_data":null},{"id":)" +
                std::to_string(*added) +
                R"(,"title":"census","author":null,"publisher_name":null,"publisher_location":null,)"
                R"("publish_date":null,"repository_id":null,"call_number":null,"comments":null,"source_type":0,)"
                R"("template_data":null}])");
  // Nothing has been sent since the save of the census source, so listing is shown to be silent.
  EXPECT_TRUE(events().empty());

  // The first id is the source that goes away and the second the one that stays: only *created is
  // deleted afterwards, yet the list ends up empty.
  ASSERT_TRUE(replace_source(*added, *created, state, app)) << "replace";
  EXPECT_EQ(events(), changed());
  ASSERT_TRUE(delete_source(*created, state, app)) << "delete";
  EXPECT_EQ(events(), changed());
  EXPECT_EQ(json::encode_compact(list_master_sources(state).value()), "[]");
}

TEST_F(CommandTest, RepositoriesAreSavedByTheArgumentIdNotTheInputs) {
  auto added = save_repository(std::nullopt, repository("County archive"), state, app);
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(events(), changed());
  // The input carries an id of its own that differs from the argument. The returned id and the
  // single listed row prove that the argument decides which row is written.
  store::Repository renamed = repository("State archive");
  renamed.id = 999;  // not used
  renamed.email = "desk@archive.example";
  EXPECT_EQ(save_repository(*added, renamed, state, app).value_or(0), *added);
  EXPECT_EQ(events(), changed());
  auto listed = list_repositories(state);
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(json::encode_compact(*listed), "[{\"id\":" + std::to_string(*added) +
                                               R"(,"name":"State archive","contact":null,"address":null,)"
                                               R"("phone":null,"email":"desk@archive.example"}])");
  auto other = save_repository(std::nullopt, repository("Library"), state, app);
  ASSERT_TRUE(other);
  ASSERT_TRUE(replace_repository(*other, *added, state, app));
  ASSERT_TRUE(delete_repository(*added, state, app));
  // The events were not read since the rename, so the save, the replacement and the deletion have
  // piled up here, one event for each.
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>{changed()[0], changed()[0], changed()[0]}));
  EXPECT_EQ(json::encode_compact(list_repositories(state).value()), "[]");
}

TEST_F(CommandTest, RefusedCallsChangeAndAnnounceNothing) {
  const std::int64_t source = add_source(doc(), "Register");
  // The number of citations appears in the refusal text of the first case below, so the two must
  // be changed together.
  for (int i = 0; i < 3; ++i) add_citation(doc(), cite(source));
  auto repository_id = save_repository(std::nullopt, repository("Archive"), state, app);
  ASSERT_TRUE(repository_id);
  // This source exists to hold on to the repository, which makes the deletion of the repository a
  // refusal.
  store::MasterSourceInput held = titled("Held");
  held.repository_id = *repository_id;
  auto held_source = create_master_source(held, state, app);
  ASSERT_TRUE(held_source);
  // Drops the announcements of the two saves above; without this the first case would find them
  // and fail its check for silence.
  events();

  // The call is stored as a function so that it runs inside the loop, after the contents have been
  // recorded, and not while the table is being built. The lambdas capture the local ids by
  // reference, which works because those ids outlive the table.
  struct Case {
    const char* what;
    std::function<std::string()> call;
    std::string error;
  };
  // Ids such as source + 50 or 77 are meant to belong to no row. The last case relies on the two
  // tables numbering apart: there are two sources but one repository, so the id of held_source
  // must not also be the id of a repository.
  const std::vector<Case> cases = {
      {"source with citations", [&] { return error_of(delete_source(source, state, app)); },
       "Source has 3 citations. Remove those citations first."},
      {"replace by itself", [&] { return error_of(replace_source(source, source, state, app)); },
       "Choose a different source"},
      {"replace by a repository's id",
       [&] { return error_of(replace_source(source, *repository_id + 100, state, app)); },
       "Replacement source no longer exists"},
      {"blank title", [&] { return error_of(save_source(std::nullopt, titled(" \t"), state, app)); },
       "Source title is required"},
      {"unknown source", [&] { return error_of(save_source(source + 50, titled("T"), state, app)); },
       "Source no longer exists"},
      {"blank repository name", [&] { return error_of(save_repository(std::nullopt, repository(""), state, app)); },
       "Repository name is required"},
      {"unknown repository", [&] { return error_of(save_repository(77, repository("A"), state, app)); },
       "Repository no longer exists"},
      {"repository in use", [&] { return error_of(delete_repository(*repository_id, state, app)); },
       "Repository is used by a source; detach it there first"},
      {"repository by itself", [&] { return error_of(replace_repository(*repository_id, *repository_id, state, app)); },
       "Choose a different repository"},
      {"repository replaced by a source's id",
       [&] { return error_of(replace_repository(*repository_id, *held_source, state, app)); },
       "Replacement repository no longer exists"},
  };
  // Recorded once for all the cases, so a change left behind by one refusal also shows in every
  // later comparison.
  const auto before = contents();
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(), c.error) << c.what;
    EXPECT_TRUE(events().empty()) << c.what;
    EXPECT_EQ(contents(), before) << c.what;
  }
}

TEST_F(CommandTest, EveryCommandNeedsTheWindowsTree) {
  // From here to the end of the test the calls come from a window that shows no tree, although the
  // fixture's own tree stays open in another.
  WindowScope other("tree-3");
  // Ids 1 and 2 need not exist. The missing tree has to be reported before any lookup, or the
  // answers would be about missing records instead.
  const std::vector<std::string> errors = {
      error_of(list_master_sources(state)),
      error_of(save_source(std::nullopt, titled("T"), state, app)),
      error_of(create_master_source(titled("T"), state, app)),
      error_of(delete_source(1, state, app)),
      error_of(replace_source(1, 2, state, app)),
      error_of(list_repositories(state)),
      error_of(save_repository(std::nullopt, repository("A"), state, app)),
      error_of(delete_repository(1, state, app)),
      error_of(replace_repository(1, 2, state, app)),
      error_of(imported_publications(state)),
  };
  for (const auto& error : errors) EXPECT_EQ(error, "no tree is open");
  EXPECT_TRUE(events().empty());
}

TEST_F(CommandTest, KeptPublicationsAreListedByOrdinal) {
  EXPECT_EQ(json::encode_compact(imported_publications(state).value()), "[]");
  // The settings are written through the store and not by a command, which is why the check for
  // silence at the end still holds.
  with_tree([](store::TreeDocument& doc) {
    // Ordinal 10 is stored before 2 and also sorts before it as text, so the expected order 2, 10
    // can only come from comparing numbers. The name loses its outer blanks, and the numeric type
    // 7 is answered as the text "7".
    EXPECT_TRUE(store::upsert_setting(doc, "ftm:raw:Publication:10", R"({"Name":" Wall chart ","Type":7})"));
    // Only the length of Xml is reported, without trailing blanks: "ab  " counts as 2. Font is not
    // one of the known columns, so its name alone goes to other_columns and its value is not
    // shown.
    EXPECT_TRUE(store::upsert_setting(doc, "ftm:raw:Publication:2", R"({"Category":"Books","Xml":"ab  ","Font":"x"})"));
    // The last part of this key is no number, so the entry is left out of the list without making
    // the whole call fail.
    EXPECT_TRUE(store::upsert_setting(doc, "ftm:raw:Publication:x", R"({"Name":"skipped"})"));
  });
  auto listed = imported_publications(state);
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(json::encode_compact(*listed),
            R"([{"ordinal":2,"category":"Books","type":null,"name":null,"xml_length":2,"other_columns":["Font"]},)"
            R"({"ordinal":10,"category":null,"type":"7","name":"Wall chart","xml_length":0,"other_columns":[]}])");
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace qvl::app::commands
