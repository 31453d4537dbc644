/*
 * Checks the optional extra lists of a report: sources, media, notes, changes and fact types, each
 * built only when its part name is asked for. The fixture fills one small workspace with ordinary
 * rows and with awkward ones, such as blank texts and links to records that do not exist. Most
 * tests pass part names through supplement_json and compare the whole JSON text, which fixes the
 * order, the null values and the labels at once. The bibliography text is also tested alone,
 * without a store.
 */
#include "qvl/store/tools/report_supplement.hpp"

#include <gtest/gtest.h>

#include "history/workspace_fixture.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store::tools {
namespace {

using test_support::WorkspaceTree;

// The rows are inserted anew before each test, so a test may damage some of them without touching
// the next one.
class ReportSupplementTest : public WorkspaceTree {
 protected:
  void SetUp() override {
    // Foreign keys off for the rows that point at records that are gone.
    exec(R"sql(
      PRAGMA foreign_keys = OFF;
      PRAGMA ignore_check_constraints = ON;
      INSERT INTO person(id, guid, display_name) VALUES (1, 'g1', 'Ann Lee'), (2, 'g2', 'Bob Ray');
      INSERT INTO relationship(id, person1_id, person2_id) VALUES (1, 1, 2);
      INSERT INTO fact(id, target_kind, target_id, tag, date_text) VALUES (1, 'person', 1, 'BIRT', '1850');
      INSERT INTO repository(id, name) VALUES (1, 'Archive');
      INSERT INTO master_source(id, title, author, publisher_name, publish_date, call_number, comments, repository_id)
        VALUES (1, 'Census 1851', 'Smith.', NULL, NULL, NULL, 'not used', 1),
               (2, 'bible', NULL, '  ', '1900', 'X1', NULL, 2),
               (3, '  ', ' ', NULL, '', NULL, NULL, NULL);
      INSERT INTO citation(id, master_source_id, page_number) VALUES (1, 1, 'p. 4'), (2, 1, NULL), (3, 2, '  ');
      INSERT INTO citation_link(id, citation_id, target_kind, target_id, certainty) VALUES
        (1, 1, 'person', 1, 2), (2, 2, 'fact', 1, 0), (3, 1, 'relationship', 1, 1);
      INSERT INTO media_item(id, file_name, caption, description, date_text, private, guid) VALUES
        (1, 'a.jpg', 'Portrait', NULL, '1900', 1, 'm1'), (2, 'b.jpg', '  ', 'Desc', NULL, 0, 'm2');
      INSERT INTO media_link(media_item_id, target_kind, target_id, link_order, private) VALUES
        (1, 'person', 1, 1, 1), (1, 'fact', 1, 0, 0);
      INSERT INTO note(id, target_kind, target_id, category, text, private, format) VALUES
        (1, 'person', 2, 'family', '**Bold** story', 1, 'markup'),
        (2, 'fact', 1, '', NULL, 0, 'plain'),
        (3, 'person', 1, 'x', 'plain text', 0, 'plain'),
        (4, 'bogus', 1, '', 'dropped', 0, 'plain');
      INSERT INTO record_note(id, target_kind, target_id, text, private, format) VALUES
        (1, 'media_item', 2, 'x', 0, 'plain'),
        (2, 'repository', 1, 'Repo note', 1, 'plain'),
        (3, 'citation', 3, 'Cit note', 0, 'plain'),
        (4, 'citation', 1, 'C1 note', 0, 'plain'),
        (5, 'master_source', 9, 'gone', 0, 'plain'),
        (6, 'master_source', 1, 'Source note', 0, 'plain'),
        (7, 'media_item', 1, '__u__ m', 0, 'markup'),
        (8, 'repository', 2, '   ', 0, 'plain');
      INSERT INTO change_log(id, ts, entity, entity_id, action, detail) VALUES
        (1, '2024-01-01 10:00:00', 'edit', 1, 'workspace', 'Add source'),
        (2, '2024-01-01 10:01:00', 'person', 1, 'update', 'x'),
        (3, '2024-01-01 10:02:00', 'edit', 42, 'undo', NULL);
      PRAGMA ignore_check_constraints = OFF;
      PRAGMA foreign_keys = ON;
    )sql");
  }

  // A failure is turned into text with the prefix "error: ", which cannot be mistaken for a
  // supplement, since that starts with "{".
  std::string supplement_json(std::vector<std::string> parts) {
    auto supplement = build_report_supplement(doc(), parts);
    if (!supplement) return "error: " + supplement.error();
    json::Writer writer;
    write_json(writer, *supplement);
    return writer.take();
  }
};

// Titles sort without regard to case: "bible" comes before "Census 1851", although "C" is the
// smaller byte. Links list the cited records, not the citations, so citation 3, which nothing
// uses, leaves the list of source 2 empty.
TEST_F(ReportSupplementTest, SourcesWithBibliographyRepositoryAndCitedRecords) {
  // Parts are joined with ". " and keep their own punctuation, so the author "Smith." gives
  // "Smith.. Census 1851". The blank publisher of source 2 is skipped, which leaves "bible. 1900.
  // X1". Its repository 2 does not exist and is written as null, just like no repository at all.
  EXPECT_EQ(supplement_json({"sources"}),
            R"({"sources":[)"
            R"({"id":3,"title":"  ","bibliography":"","repository":null,"links":[]},)"
            R"({"id":2,"title":"bible","bibliography":"bible. 1900. X1","repository":null,"links":[]},)"
            R"({"id":1,"title":"Census 1851","bibliography":"Smith.. Census 1851","repository":"Archive","links":[)"
            R"({"kind":"person","id":1,"citation_id":1,"private":false,"page":"p. 4"},)"
            R"({"kind":"fact","id":1,"citation_id":2,"private":false,"page":null},)"
            R"({"kind":"relationship","id":1,"citation_id":1,"private":false,"page":"p. 4"}]}]})");
}

TEST_F(ReportSupplementTest, MediaWithTheirLinks) {
  // Links follow link_order, so the fact with 0 comes before the person with 1, although it was
  // inserted second. A link carries its own private flag beside that of the media item. The blank
  // caption stays as stored here, and citation_id and page are null because a media link has
  // neither.
  EXPECT_EQ(supplement_json({"media"}),
            R"({"media":[)"
            R"({"id":1,"file_name":"a.jpg","caption":"Portrait","description":null,"date_text":"1900",)"
            R"("guid":"m1","private":true,"links":[)"
            R"({"kind":"fact","id":1,"citation_id":null,"private":false,"page":null},)"
            R"({"kind":"person","id":1,"citation_id":null,"private":true,"page":null}]},)"
            R"({"id":2,"file_name":"b.jpg","caption":"  ","description":"Desc","date_text":null,)"
            R"("guid":"m2","private":false,"links":[]}]})");
}

// Notes go by target kind and then target id, which gives the ids 2, 3, 1; the "bogus" one is
// dropped. Record notes go by source, citation, repository and media item, then by target id.
// Record note 8, which is blank, is left out, while note 5 stays with an empty label although its
// source is gone.
TEST_F(ReportSupplementTest, NotesAsPlainTextWithTheRecordNotesLabelled) {
  // Markup is stripped, so "**Bold** story" becomes "Bold story" and the format is reported as
  // plain; a NULL text becomes an empty one. A citation label is the source title plus the page,
  // and a blank page leaves just "bible". A media label is the caption, or the file name when the
  // caption is blank, as for b.jpg. The note's private flag and that of its record are kept apart.
  EXPECT_EQ(supplement_json({"notes"}),
            R"({"notes":[)"
            R"({"id":2,"target":{"kind":"fact","id":1},"category":"","text":"","private":false,"format":"plain"},)"
            R"({"id":3,"target":{"kind":"person","id":1},"category":"x","text":"plain text","private":false,)"
            R"("format":"plain"},)"
            R"({"id":1,"target":{"kind":"person","id":2},"category":"family","text":"Bold story","private":true,)"
            R"("format":"plain"}],)"
            R"("record_notes":[)"
            R"({"id":6,"target_kind":"master_source","target_id":1,"label":"Census 1851","text":"Source note",)"
            R"("private":false,"record_private":false},)"
            R"({"id":5,"target_kind":"master_source","target_id":9,"label":"","text":"gone","private":false,)"
            R"("record_private":false},)"
            R"({"id":4,"target_kind":"citation","target_id":1,"label":"Census 1851, p. 4","text":"C1 note",)"
            R"("private":false,"record_private":false},)"
            R"({"id":3,"target_kind":"citation","target_id":3,"label":"bible","text":"Cit note","private":false,)"
            R"("record_private":false},)"
            R"({"id":2,"target_kind":"repository","target_id":1,"label":"Archive","text":"Repo note","private":true,)"
            R"("record_private":false},)"
            R"({"id":7,"target_kind":"media_item","target_id":1,"label":"Portrait","text":"u m","private":false,)"
            R"("record_private":true},)"
            R"({"id":1,"target_kind":"media_item","target_id":2,"label":"b.jpg","text":"x","private":false,)"
            R"("record_private":false}]})");
}

// Of the three log rows only those with the entity "edit" appear; the update of a person is left
// out. A missing detail gives an empty label.
TEST_F(ReportSupplementTest, ChangesNewestFirst) {
  // Person 42 does not exist, so the id is null and the name is made from the number. That literal
  // needs the delimiter x, because the closing bracket and quote after "deleted" would end a plain
  // raw string.
  EXPECT_EQ(supplement_json({"changes"}),
            R"({"changes":[)"
            R"({"id":3,"timestamp":"2024-01-01 10:02:00","action":"undo","label":"","person_id":null,)"
            R"x("person_name":"Person #42 (deleted)"},)x"
            R"({"id":1,"timestamp":"2024-01-01 10:00:00","action":"workspace","label":"Add source","person_id":1,)"
            R"("person_name":"Ann Lee"}]})");
}

TEST_F(ReportSupplementTest, FactTypesLeaveOutNameAndSex) {
  exec("INSERT INTO fact_type(tag, name, class, custom) VALUES ('_MINE', 'Mine', 'custom', 1)");
  // The part is named twice and must still give a single list, which the size check below would
  // notice.
  auto supplement = build_report_supplement(doc(), std::vector<std::string>{"factTypes", "factTypes"});
  ASSERT_TRUE(supplement.has_value()) << supplement.error();
  ASSERT_TRUE(supplement->fact_types.has_value());
  const auto& types = *supplement->fact_types;
  // The expected size is counted in the store, so the test does not depend on how many built-in
  // types there are.
  EXPECT_EQ(static_cast<std::int64_t>(types.size()),
            count("SELECT COUNT(*) FROM fact_type WHERE tag NOT IN ('NAME','SEX')"));
  for (const FactTypeRow& type : types) EXPECT_TRUE(type.tag != "NAME" && type.tag != "SEX") << type.tag;
  // The type added above comes last and the lowest id comes first, so the list is in id order and
  // not by tag or name. No sentence was stored for it, hence nullopt.
  EXPECT_EQ(types.back(), (FactTypeRow{"_MINE", "Mine", "custom", std::nullopt}));
  EXPECT_EQ(text("SELECT tag FROM fact_type WHERE tag NOT IN ('NAME','SEX') ORDER BY id LIMIT 1"), types.front().tag);
  // Parts not asked for stay absent, which is different from an empty list.
  EXPECT_FALSE(supplement->sources || supplement->media || supplement->notes || supplement->record_notes ||
               supplement->changes);

  json::Writer writer;
  write_json(writer, FactTypeRow{"BIRT", "Birth", "vital", "[person] was born."});
  EXPECT_EQ(writer.text(), R"({"tag":"BIRT","name":"Birth","class":"vital","sentence_format":"[person] was born."})");
}

TEST_F(ReportSupplementTest, PartsAreMatchedExactly) {
  EXPECT_EQ(supplement_json({}), "{}");
  // Unknown names are ignored without an error, and case counts. "record_notes" is no part of its
  // own either: that list comes along with "notes".
  EXPECT_EQ(supplement_json({"Sources", "record_notes", "FACTTYPES"}), "{}");
  const std::string both = supplement_json({"changes", "media", "changes"});
  // The output has a fixed order, so media is written before changes although it was asked for
  // second.
  EXPECT_TRUE(both.starts_with(R"({"media":[)")) << both;
  EXPECT_NE(both.find(R"(],"changes":[)"), std::string::npos) << both;
}

TEST_F(ReportSupplementTest, FailuresAnswerAloneWithTheirText) {
  // The sources could still be read, but one failing part makes the whole answer an error, with no
  // partial result. The index counts from 0: id, file_name, caption.
  exec("UPDATE media_item SET caption = X'00' WHERE id = 2");
  EXPECT_EQ(supplement_json({"sources", "media"}), "error: Invalid column type Blob at index: 2, name: caption");
  // The damaged media row does no harm when media is not asked for, so only the requested parts
  // are read.
  EXPECT_EQ(supplement_json({"sources"}).substr(0, 7), R"({"sourc)");

  // A damaged source title fails with the prefix "database: ", unlike the media error above, so
  // callers see two forms of text.
  exec("UPDATE master_source SET title = X'00' WHERE id = 2");
  EXPECT_EQ(supplement_json({"sources"}), "error: database: Invalid column type Blob at index: 1, name: title");
}

TEST(ReportBibliography, JoinsTheNonBlankPartsAsStored) {
  struct Case {
    MasterSource source;
    std::string bibliography;
  };
  // The arguments are in the order in which the parts appear in the result. Each source also gets
  // a comment, "never", which must not show up in any of the texts.
  auto source = [](std::optional<std::string> author, std::string title, std::optional<std::string> publisher,
                   std::optional<std::string> location, std::optional<std::string> date,
                   std::optional<std::string> call) {
    MasterSource s;
    s.title = std::move(title);
    s.author = std::move(author);
    s.publisher_name = std::move(publisher);
    s.publisher_location = std::move(location);
    s.publish_date = std::move(date);
    s.call_number = std::move(call);
    s.comments = "never";
    return s;
  };
  // Blank parts leave no separator behind: without an author, title or publisher the text starts
  // at "London". A tab and a no-break space (the bytes C2 A0) count as blank too. Parts that are
  // not blank keep their spaces, so " A " gives " A . T".
  const Case cases[] = {
      {source("Smith.", "Title", std::nullopt, std::nullopt, std::nullopt, std::nullopt), "Smith.. Title"},
      {source(" A ", "T", "P", "L", "D", "C"), " A . T. P. L. D. C"},
      {source("\t", "\xC2\xA0", "", std::nullopt, " ", std::nullopt), ""},
      {source(std::nullopt, "", std::nullopt, "London", std::nullopt, "MS 1"), "London. MS 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(source_bibliography(c.source), c.bibliography);
}

}  // namespace
}  // namespace qvl::store::tools
