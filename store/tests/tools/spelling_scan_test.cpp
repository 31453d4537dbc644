/*
 * Checks how the texts to be spell checked are gathered from a tree and how each is given a
 * sentence saying where it was found. A scan takes a set of areas, reads the texts of each area,
 * leaves out blank ones and masks markup, then describes the record that holds the text. That
 * description can follow a link, from a fact to its person or couple, and falls back to fixed
 * wording when a record or its name is missing. The small helpers behind the sentences, for years,
 * record descriptions and names of areas and fields, are tested on their own at the end.
 */
#include "qvl/store/tools/spelling_scan.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "history/workspace_fixture.hpp"

namespace qvl::store::tools {
namespace {

using test_support::WorkspaceTree;

// One tree with a text of every kind the scan gathers, and the records the
// location sentences name (some of them missing on purpose).
class SpellingScan : public WorkspaceTree {
 protected:
  // Blank values are seeded in several forms because they are not treated alike. A fact
  // description of three spaces is left out but one holding a tab is kept, while a citation detail
  // with only a newline and a caption with only a no-break space yield no text. The record notes
  // get no explicit ids and are expected as 1 to 6 in the order of insertion.
  void SetUp() override {
    exec(R"sql(
      INSERT INTO person(id, guid, display_name) VALUES
        (1, 'g1', 'Ann Lee'), (2, 'g2', 'Bob Ray'), (3, 'g3', '  '), (4, 'g4', 'Cy Doe');
      INSERT INTO relationship(id, person1_id, person2_id) VALUES (1, 1, 2), (2, 3, 4), (3, NULL, NULL);
      INSERT INTO fact(id, target_kind, target_id, tag, date_text, description) VALUES
        (1, 'person', 1, 'BIRT', '12 MAR 1850/51', 'Born in the vilage'),
        (2, 'person', 1, 'DEAT', '1920', NULL),
        (3, 'person', 2, 'DEAT', 'AFT 1920', NULL),
        (4, 'person', 2, 'OCCU', NULL, 'Farmmer'),
        (5, 'person', 4, 'OCCU', NULL, '   '),
        (6, 'person', 4, 'RESI', NULL, char(9)),
        (7, 'relationship', 1, 'MARR', NULL, 'wed in snow'),
        (8, 'person', 3, '_XYZ', NULL, 'odd');
      INSERT INTO note(id, target_kind, target_id, category, text, format) VALUES
        (1, 'person', 1, ' Research ', 'Look for **wil** papers', 'markup'),
        (2, 'person', 2, 'family', 'Sister of Ann', 'plain'),
        (3, 'fact', 1, '', 'At home', 'plain'),
        (4, 'relationship', 2, '', 'Maried late', 'plain'),
        (5, 'fact', 999, '', 'Lost', 'plain'),
        (6, 'person', 4, '', '   ', 'plain');
      INSERT INTO repository(id, name) VALUES (1, 'Archive');
      INSERT INTO master_source(id, title) VALUES (1, 'Census'), (2, 'Bible');
      INSERT INTO citation(id, master_source_id, page_number, comment) VALUES
        (1, 1, 'p. 12 recieved', 'Seen at the archve'), (2, 2, NULL, NULL), (3, 2, char(10), '  ');
      INSERT INTO media_item(id, file_name, caption, description, guid) VALUES
        (1, 'a.jpg', ' ', 'Portrait of Ann', 'm1'),
        (2, 'b.jpg', 'Famly photo', NULL, 'm2'),
        (3, 'c.jpg', char(160), '', 'm3');
      INSERT INTO record_note(target_kind, target_id, text, format) VALUES
        ('master_source', 1, 'Source remark', 'plain'),
        ('citation', 1, 'Citation __remark__', 'markup'),
        ('repository', 1, 'Open Mondays', 'plain'),
        ('media_item', 1, 'Faded', 'plain'),
        ('repository', 99, 'Gone', 'plain'),
        ('master_source', 2, '   ', 'plain');
      INSERT INTO task(id, target_kind, target_id, text) VALUES
        (1, NULL, NULL, 'Find the wil'),
        (2, 'place', 5, 'Visit'),
        (3, 'repository', 77, 'Write'),
        (4, 'fact', 1, 'Check birth'),
        (5, 'master_source', 1, 'Copy'),
        (6, 'master_source', 55, 'Copy again'),
        (7, 'citation', 1, 'Recheck'),
        (8, 'media_item', 1, 'Scan'),
        (9, 'relationship', 3, 'Ask'),
        (10, 'person', 2, 'Call');
    )sql");
  }

  // A failed scan is recorded as a test failure and gives an empty list, so the caller's
  // comparison fails as well instead of reading a missing value.
  std::vector<SpellText> scan(std::vector<SpellArea> areas) {
    auto texts = collect_spell_check_texts(doc(), areas);
    EXPECT_TRUE(texts.has_value()) << (texts ? "" : texts.error().text());
    return texts ? *texts : std::vector<SpellText>{};
  }
};

using F = SpellField;

// The years come from the person's birth and death facts, even when those have no description to
// check, as with fact 2. Bob Ray has only a death 'AFT 1920', so the left side stays empty; Cy Doe
// has neither fact and gets no brackets. A tag without a known name, _XYZ, is shown as it is.
// Facts of a couple carry no person id.
TEST_F(SpellingScan, FactsNameTheFactTypeAndTheOwnerWithYears) {
  const std::vector<SpellText> expected = {
      {F::FactDescription, 1, "Born in the vilage", "Found in the Birth description field for Ann Lee (1850 - 1920)",
       1},
      {F::FactDescription, 4, "Farmmer", "Found in the Occupation description field for Bob Ray ( - Aft. 1920)", 2},
      {F::FactDescription, 6, "\t", "Found in the Residence description field for Cy Doe", 4},
      {F::FactDescription, 7, "wed in snow",
       "Found in the Marriage description field for the relationship of Ann Lee and Bob Ray", std::nullopt},
      {F::FactDescription, 8, "odd", "Found in the _XYZ description field for an unnamed person", 3},
  };
  EXPECT_EQ(scan({SpellArea::Facts}), expected);
}

// Notes come first, then record notes, each by id. The category ' Research ' is trimmed and used
// in the label, while 'family' and an empty category lead to the general wording for the kind of
// record. Relationship 2 has one partner with a blank name, so only Cy Doe is mentioned. Note 5
// points at a fact that does not exist and is still gathered, since its text can be checked all
// the same.
TEST_F(SpellingScan, NotesAreMaskedAndLabelledByTheirRecord) {
  const std::vector<SpellText> expected = {
      {F::Note, 1, "Look for   wil   papers", "Found in the Research note for Ann Lee", 1},
      {F::Note, 2, "Sister of Ann", "Found in the Person note for Bob Ray", 2},
      {F::Note, 3, "At home", "Found in the Birth fact note for Ann Lee", 1},
      {F::Note, 4, "Maried late", "Found in the Relationship note for the relationship of Cy Doe", std::nullopt},
      {F::Note, 5, "Lost", "Found in the unknown fact note for an unknown record", std::nullopt},
      {F::RecordNote, 1, "Source remark", "Found in the Source note for Census", std::nullopt},
      {F::RecordNote, 2, "Citation   remark  ", "Found in the Source Citation note for Census", std::nullopt},
      {F::RecordNote, 3, "Open Mondays", "Found in the Repository note for Archive", std::nullopt},
      {F::RecordNote, 4, "Faded", "Found in the Media note for a.jpg", std::nullopt},
      {F::RecordNote, 5, "Gone", "Found in the Repository note for an unnamed repository", std::nullopt},
  };
  // Blank texts are missing from the result: note 6 and the sixth record note hold only spaces.
  const auto texts = scan({SpellArea::Notes});
  EXPECT_EQ(texts, expected);
  // The masked texts keep the stored texts' lengths and positions.
  EXPECT_EQ(texts.at(0).text.size(), std::string("Look for **wil** papers").size());
}

TEST_F(SpellingScan, MediaTasksAndCitations) {
  // An item is named by its caption, or by its file name when the caption is blank, as for item 1.
  // Item 3 has neither a caption nor a description to check and adds nothing.
  const std::vector<SpellText> media = {
      {F::MediaDescription, 1, "Portrait of Ann", "Found in the media description field for a.jpg", std::nullopt},
      {F::MediaCaption, 2, "Famly photo", "Found in the media caption field for Famly photo", std::nullopt},
  };
  EXPECT_EQ(scan({SpellArea::Media}), media);

  // Only a target that leads to a person carries a person id: task 10 names Bob Ray directly, and
  // task 4 reaches Ann Lee through her birth fact. Tasks 2, 3 and 6 point at records that do not
  // exist and get wording for their kind. Relationship 3 has no partners, so task 9 reads "a
  // relationship".
  const std::vector<SpellText> tasks = {
      {F::Task, 1, "Find the wil", "Found in the task description field for the tree", std::nullopt},
      {F::Task, 2, "Visit", "Found in the task description field for an unnamed place", std::nullopt},
      {F::Task, 3, "Write", "Found in the task description field for the repository (unnamed)", std::nullopt},
      {F::Task, 4, "Check birth", "Found in the task description field for Ann Lee", 1},
      {F::Task, 5, "Copy", "Found in the task description field for the source Census", std::nullopt},
      {F::Task, 6, "Copy again", "Found in the task description field for the source (untitled)", std::nullopt},
      {F::Task, 7, "Recheck", "Found in the task description field for a citation of Census", std::nullopt},
      {F::Task, 8, "Scan", "Found in the task description field for a.jpg", std::nullopt},
      {F::Task, 9, "Ask", "Found in the task description field for a relationship", std::nullopt},
      {F::Task, 10, "Call", "Found in the task description field for Bob Ray", 2},
  };
  EXPECT_EQ(scan({SpellArea::Tasks}), tasks);

  // One citation can give two texts, the detail before the text. Citations 2 and 3 have only NULL
  // or blank values and give none.
  const std::vector<SpellText> sources = {
      {F::CitationDetail, 1, "p. 12 recieved", "Found in the citation detail field for Census", std::nullopt},
      {F::CitationText, 1, "Seen at the archve", "Found in the citation text field for Census", std::nullopt},
  };
  EXPECT_EQ(scan({SpellArea::Sources}), sources);
}

// Facts were asked for last and twice, yet they come first and once: five fact texts, then the two
// of citation 1, seven in all.
TEST_F(SpellingScan, AreasAreVisitedOnceInTheirOwnOrder) {
  const auto texts = scan({SpellArea::Sources, SpellArea::Facts, SpellArea::Facts});
  // Fatal, because the lines below index into the result.
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[0].field, F::FactDescription);
  EXPECT_EQ(texts[4].field, F::FactDescription);
  EXPECT_EQ(texts[5].field, F::CitationDetail);
  EXPECT_EQ(texts[6].field, F::CitationText);
  EXPECT_TRUE(scan({}).empty());
}

// SQLite keeps a blob as a blob even in a text column, so reading the caption as text fails. The
// facts are readable, but their texts are not returned as a partial result.
TEST_F(SpellingScan, AnUnreadableListRowFailsTheWholeScan) {
  exec("UPDATE media_item SET caption = X'00' WHERE id = 2");
  const SpellArea areas[] = {SpellArea::Facts, SpellArea::Media};
  auto texts = collect_spell_check_texts(doc(), areas);
  ASSERT_FALSE(texts.has_value());
  EXPECT_TRUE(texts.error().is_sql());
  EXPECT_NE(texts.error().text().find("Invalid column type Blob at index: 1"), std::string::npos)
      << texts.error().text();
}

// A person keeps its id in the answer even when the row is gone, as for 404. For a fact the answer
// is that of its owner, so fact 4 gives Bob Ray with id 2. Kinds are compared exactly: "Person"
// with a capital is unknown.
TEST_F(SpellingScan, RecordDescriptionsFallBackWhenTheRecordIsGone) {
  struct Case {
    std::string kind;
    std::int64_t id;
    SpellOwner owner;
  };
  const Case cases[] = {
      {"person", 1, {"Ann Lee", 1}},
      {"person", 3, {"an unnamed person", 3}},
      {"person", 404, {"an unnamed person", 404}},
      {"place", 1, {"an unnamed place", std::nullopt}},
      {"master_source", 2, {"the source Bible", std::nullopt}},
      {"citation", 404, {"a citation of an untitled source", std::nullopt}},
      {"repository", 1, {"the repository Archive", std::nullopt}},
      {"media_item", 2, {"Famly photo", std::nullopt}},
      {"media_item", 404, {"an untitled media item", std::nullopt}},
      {"relationship", 1, {"the relationship of Ann Lee and Bob Ray", std::nullopt}},
      {"fact", 4, {"Bob Ray", 2}},
      {"fact", 7, {"the relationship of Ann Lee and Bob Ray", std::nullopt}},
      {"fact", 404, {"an unknown record", std::nullopt}},
      {"Person", 1, {"an unknown record", std::nullopt}},
      {"", 0, {"an unknown record", std::nullopt}},
  };
  for (const Case& c : cases) EXPECT_EQ(spell_record_description(doc(), c.kind, c.id), c.owner) << c.kind << c.id;

  // An owner that is again a fact is not followed.
  exec("PRAGMA ignore_check_constraints = ON; UPDATE fact SET target_kind = 'fact', target_id = 1 WHERE id = 8");
  // Fact 8 now points at fact 1, which belongs to Ann Lee, yet her name is not given. Stopping
  // after one link also means that facts pointing at each other cannot cause an endless loop.
  EXPECT_EQ(spell_record_description(doc(), "fact", 8), (SpellOwner{"an unknown record", std::nullopt}));
}

// A year has three or four digits: "850" counts, while "85", "99" and "12345" do not. Of 1850/51
// the first year is taken. Keywords are read in either case. A range is written only when both
// years are found, so "BET 1850" gives a plain 1850, but "BEF" keeps its prefix even without a
// year, leaving "Bef. " with its trailing space.
TEST(SpellingYears, YearTextOfADate) {
  struct Case {
    std::string date, year;
  };
  const Case cases[] = {
      {"12 MAR 1850/51", "1850"},
      {"ABT 85", ""},
      {"1850", "1850"},
      {" 850 ", "850"},
      {"bet 1850 and 1860", "Bet. 1850-1860"},
      {"BET 1 JAN 1850 AND 1860", "Bet. 1850-1860"},
      {"BET 1850", "1850"},
      {"BEF 3 MAR 99", "Bef. "},
      {"bef 1900", "Bef. 1900"},
      {"AFT 1920", "Aft. 1920"},
      {"FROM 1850 TO 12345", "1850"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(date_year_text(c.date), c.year) << c.date;
}

// Turning each value into its word and back proves that the words are distinct and that both
// directions agree.
TEST(SpellingNames, AreasAndFieldsTravelAsTheirWords) {
  // The casts rely on the enumerators being numbered from 0 without gaps. The bounds here and in
  // the next loop are written out, so an area or field added later is covered only once they are
  // raised.
  for (int i = 0; i < 5; ++i) {
    const auto area = static_cast<SpellArea>(i);
    EXPECT_EQ(parse_spell_area(spell_area_name(area)), area);
  }
  for (int i = 0; i < 8; ++i) {
    const auto field = static_cast<SpellField>(i);
    EXPECT_EQ(parse_spell_field(spell_field_name(field)), field);
  }
  EXPECT_EQ(spell_field_name(SpellField::CitationDetail), "citation_detail");
  // The word of a field and its column are different things: citation_detail is stored in
  // page_number. That is also why "comment", a column name, does not parse as a field below.
  EXPECT_EQ(spell_field_column(SpellField::CitationDetail).column, "page_number");
  EXPECT_EQ(parse_spell_area("Facts"), std::nullopt);
  EXPECT_EQ(parse_spell_field("comment"), std::nullopt);
}

}  // namespace
}  // namespace qvl::store::tools
