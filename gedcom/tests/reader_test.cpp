// Reading the document model: names, notes and their positions, pedigree
// words, partners, citations, media, source extensions, shared notes and the
// lines kept because the model has no place for them.
#include "qvl/gedcom/reader.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace qvl::gedcom {
namespace {

// Reads the records both ways, from a parsed file kept and from one given
// up, which must agree.
GedcomDocument read(std::string_view records) {
  // The records go between a fixed 5.5.1 header and the trailer, so a caller must end its last
  // line with a newline or the trailer would join that line.
  std::string text = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n";
  text += records;
  text += "0 TRLR\n";
  auto parsed = parse_gedcom_nodes(text);
  EXPECT_TRUE(parsed.has_value());
  // The ASSERT macros need a void function, so a failed parse returns an empty document; the at()
  // calls in the tests then throw instead of reading past the end.
  if (!parsed) return {};
  // The reading that keeps the parsed file has to come first, because the next one moves from it
  // and leaves nothing to read.
  GedcomDocument doc = read_gedcom_document(*parsed);
  EXPECT_EQ(read_gedcom_document(std::move(*parsed)), doc);
  return doc;
}

// Text before the first slash is the given name, text up to the next slash the surname, and the
// rest the suffix.
TEST(ReaderTest, NameRule) {
  struct Case {
    std::string line;
    std::optional<std::string> given, surname, suffix;
  };
  // The given name and suffix lose the blanks beside the slashes, while the surname keeps its own,
  // as in " Smith ". With no slash the whole line is the given name, and a surname whose slash is
  // never closed runs to the end of the line.
  for (const Case& c : {Case{"John /Smith/ Jr.", "John", "Smith", "Jr."}, Case{"John / Smith /", "John", " Smith ", {}},
                        Case{"/Smith/", {}, "Smith", {}}, Case{"John Smith", "John Smith", {}, {}},
                        Case{"John /Smith", "John", "Smith", {}}}) {
    SCOPED_TRACE(c.line);
    auto doc = read("0 @I1@ INDI\n1 NAME " + c.line + "\n");
    const auto& n = doc.individuals.at(0).names.at(0);
    EXPECT_EQ(n.given, c.given);
    EXPECT_EQ(n.surname, c.surname);
    EXPECT_EQ(n.suffix, c.suffix);
    EXPECT_TRUE(n.preferred);
  }
  // GIVN lists given names separated by commas; without commas it wins as written.
  for (const auto& [givn, given] : std::initializer_list<std::pair<std::string, std::optional<std::string>>>{
           {"Louis, XIII", "Louis XIII"},
           {"Anne ,Marie,  Louise", "Anne Marie Louise"},
           {"Jean,", "Jean"},
           {",", "Louis XIII"},
           {"Jean Paul", "Jean Paul"}}) {
    // Commas and the blanks around them shrink to one blank: "Anne ,Marie,  Louise" gives "Anne
    // Marie Louise". A list of nothing but a comma names nobody, so the given name falls back to
    // "Louis XIII" from the NAME line.
    SCOPED_TRACE(givn);
    auto doc = read("0 @I1@ INDI\n1 NAME Louis XIII /Capet/\n2 GIVN " + givn + "\n");
    EXPECT_EQ(doc.individuals.at(0).names.at(0).given, given);
    EXPECT_EQ(doc.individuals.at(0).names.at(0).surname, "Capet");
  }
  auto doc = read("0 @I1@ INDI\n1 NAME John /Smith/\n2 GIVN Johann\n2 TYPE birth\n1 NAME Jack\n");
  const auto& p = doc.individuals.at(0);
  EXPECT_EQ(p.names[0].given, "Johann");
  // A NAME after the first gets this kind when it has no TYPE of its own, and it is not preferred.
  EXPECT_EQ(p.names[1].kind, core::NameKind::Alternate);
  EXPECT_FALSE(p.names[1].preferred);
  // The TYPE of a name has no field in the model, so it is kept as a child of an entry that
  // repeats the NAME tag.
  ASSERT_EQ(p.extras.nested_unknown.size(), 1u);
  EXPECT_EQ(p.extras.nested_unknown[0].tag, "NAME");
  EXPECT_EQ(p.extras.nested_unknown[0].children.at(0).tag, "TYPE");
}

TEST(ReaderTest, PersonNotesSpouseOrdersAndCustomFacts) {
  auto doc = read(
      "0 @N1@ NOTE Shared one\n1 _QVL_PRIVATE Y\n0 @N2@ NOTE Shared two\n"
      "0 @I1@ INDI\n1 NOTE @N1@\n1 NOTE @VOID@\n1 NOTE Text\n1 NOTE @N2@\n2 _QVL_PRIVATE N\n"
      "1 FAMS @F1@\n2 _QVL_SPOUSE_ORDER 2\n1 FAMS @F2@\n2 _QVL_SPOUSE_ORDER  +3 \n1 FAMS @F3@\n2 _QVL_SPOUSE_ORDER 0\n"
      "1 SEX f\n1 _HOBBY Chess\n1 EVEN\n1 BIRT\n1 _UID abc\n1 CHAN\n2 DATE 1 JAN 2000\n");
  const auto& p = doc.individuals.at(0);
  EXPECT_EQ(p.note_refs, (std::vector<std::string>{"N1", "N2"}));
  // Positions count NOTE lines of both kinds, and the skipped @VOID@ still takes one: N1 is 0,
  // @VOID@ 1, "Text" 2 and N2 3. Together with note_positions they give back the original order.
  EXPECT_EQ(p.extras.note_ref_positions, (std::vector<unsigned>{0, 3}));
  // N1 is private through the mark on its own record, as the line pointing at it has none.
  EXPECT_EQ(p.note_refs_private, (std::vector<bool>{true, false}));
  EXPECT_EQ(p.notes, (std::vector<std::string>{"Text"}));
  EXPECT_EQ(p.extras.note_positions, (std::vector<unsigned>{2}));
  // One entry for each FAMS line, in order. A plus sign and surrounding blanks are accepted, so "
  // +3 " gives 3, while 0 is not a valid order and gives no value.
  EXPECT_EQ(p.spouse_orders, (std::vector<std::optional<std::uint32_t>>{2, 3, std::nullopt}));
  EXPECT_EQ(p.sex, core::Sex::Female);
  // Custom facts are listed as pairs of tag and text, and an EVEN without text gives an empty
  // string. BIRT is an event of its own kind and stays out.
  EXPECT_EQ(p.custom_facts_json, R"([["_HOBBY","Chess"],["EVEN",""]])");
  // The two custom facts are events as well, so _HOBBY, EVEN and BIRT make three.
  ASSERT_EQ(p.events.size(), 3u);
  ASSERT_EQ(p.extras.unknown.size(), 1u);  // _UID kept, CHAN dropped
  EXPECT_EQ(p.extras.unknown[0].tag, "_UID");
  EXPECT_TRUE(doc.warnings.empty());

  // Without any order the list stays empty instead of holding a blank entry for F1, and without
  // custom facts there is no JSON at all, not an empty array.
  auto none = read("0 @I1@ INDI\n1 FAMS @F1@\n1 BIRT\n1 OCCU x\n");
  EXPECT_TRUE(none.individuals[0].spouse_orders.empty());
  EXPECT_FALSE(none.individuals[0].custom_facts_json);
}

TEST(ReaderTest, FamiliesPartnersAndRelations) {
  auto doc = read(
      "0 @F1@ FAM\n1 HUSB @I1@\n1 HUSB @I2@\n"
      "0 @F2@ FAM\n1 WIFE @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n2 _FREL Natural\n2 _MREL Adopted\n"
      "1 CHIL @I4@\n2 _FREL Stepfather\n1 CHIL @VOID@\n1 REFN 77\n1 MARR\n2 DATE 12 MAR 1901\n3 PHRASE spring\n"
      "1 NCHI 2\n");
  EXPECT_EQ(doc.families[0].husband, "I1");
  // A second HUSB takes the free place of the wife; two WIFE lines fill both places in the same
  // way below, so neither partner of such a couple is lost.
  EXPECT_EQ(doc.families[0].wife, "I2");
  const auto& f = doc.families[1];
  EXPECT_EQ(f.husband, "I1");
  EXPECT_EQ(f.wife, "I2");
  EXPECT_EQ(f.children, (std::vector<std::string>{"I3", "I4"}));
  // The relation words are mapped to the model's own, here "Natural" to "birth". "Stepfather" has
  // no counterpart, so that relation stays empty and the line is kept with the second child.
  EXPECT_EQ(f.child_relations[0], (GChildRelation{"birth", "adopted"}));
  EXPECT_EQ(f.child_relations[1], (GChildRelation{}));
  ASSERT_EQ(f.events.size(), 2u);
  EXPECT_EQ(f.events[0].tag, "REFNU");
  // An exact date and its PHRASE are folded into one text in the 5.5.1 form of an interpreted
  // date.
  EXPECT_EQ(f.events[1].date, "INT 12 MAR 1901 (spring)");
  ASSERT_EQ(f.extras.unknown.size(), 1u);
  EXPECT_EQ(f.extras.unknown[0].tag, "NCHI");
  ASSERT_EQ(f.extras.nested_unknown.size(), 1u);
  // Occurrences count from zero among lines of the same tag, so 1 is the CHIL line of I4.
  EXPECT_EQ(f.extras.nested_unknown[0].occurrence, 1u);
  EXPECT_EQ(f.extras.nested_unknown[0].children.at(0).value, "Stepfather");
}

TEST(ReaderTest, DatePhrasesAndPedigrees) {
  auto doc = read(
      "0 @I1@ INDI\n1 BIRT\n2 DATE ABT 1900\n3 PHRASE guess\n1 DEAT\n2 DATE\n3 PHRASE during the war\n"
      "1 FAMC @F1@\n2 PEDI OTHER\n3 PHRASE raised by aunt\n1 FAMC @F2@\n2 PEDI birth\n3 PHRASE odd\n");
  const auto& p = doc.individuals.at(0);
  // A date with a qualifier cannot be folded into the INT form, so the date stays as it is and its
  // PHRASE is kept as a nested line.
  EXPECT_EQ(p.events[0].date, "ABT 1900");
  ASSERT_EQ(p.events[0].extras.nested_unknown.size(), 1u);
  EXPECT_EQ(p.events[0].extras.nested_unknown[0].children.at(0).tag, "PHRASE");
  EXPECT_EQ(p.events[1].date, "(during the war)");
  // With PEDI OTHER the phrase says what the pedigree is and replaces the word. With a known word
  // such as birth the word stands, and the phrase is kept under the second FAMC.
  EXPECT_EQ(p.child_of[0].pedigree, "raised by aunt");
  EXPECT_EQ(p.child_of[1].pedigree, "birth");
  ASSERT_EQ(p.extras.nested_unknown.size(), 1u);
  EXPECT_EQ(p.extras.nested_unknown[0].tag, "FAMC");
  EXPECT_EQ(p.extras.nested_unknown[0].occurrence, 1u);
}

TEST(ReaderTest, CitationsMediaAndSourceExtensions) {
  auto doc = read(
      "0 @S1@ SOUR\n1 ABBR Short\n1 REPO\n2 CALN 12\n1 REPO @R1@\n"
      "1 _QVL_TEMPLATE {\"id\":\"a\"}\n1 _QVL_TEMPLATE {\"id\":\"b\"}\n"
      "1 _QVL_FIELDS {\"a\":\"x\",\"b\":2,\"c\":null,\"d\":[1]}\n1 _QVL_INCLUDE_TEXT\n1 _WWW https://x.example\n"
      "0 @M8@ OBJE\n1 FORM jpg\n1 FILE a.jpg\n1 NOTE private remark\n2 _QVL_PRIVATE Y\n1 NOTE caption\n"
      "0 @I1@ INDI\n1 SOUR @S1@\n2 PAGE 4\n2 QUAY 7\n2 DATA\n3 WWW https://d.example\n3 TEXT quoted\n"
      "2 EVEN BIRT\n1 SOUR Parish register\n2 CONT page 4\n2 QUAY -1\n1 SOUR @VOID@\n1 OBJE @M8@\n1 OBJE @VOID@\n");
  const auto& s = doc.sources.at(0);
  // Without a TITL the abbreviation serves as the title, yet the ABBR line is also kept so that it
  // is not lost on export.
  EXPECT_EQ(s.title, "Short");
  // The first REPO names no repository but still gives its call number. The second, which does
  // point at one, is kept as an unknown line.
  EXPECT_FALSE(s.repository);
  EXPECT_EQ(s.call_number, "12");
  // The first of two templates counts, and the second does not appear among the unknown lines
  // either.
  EXPECT_EQ(s.extras.citing.get().source_template, "{\"id\":\"a\"}");
  // Strings lose their JSON quotes, other values keep their JSON text, and a null field is left
  // out.
  EXPECT_EQ(s.extras.citing.get().template_values,
            (std::map<std::string, std::string>{{"a", "x"}, {"b", "2"}, {"d", "[1]"}}));
  EXPECT_FALSE(s.extras.citing.get().include_comment);
  ASSERT_EQ(s.extras.web_links.size(), 1u);
  EXPECT_EQ(s.extras.web_links[0].title, "");
  ASSERT_EQ(s.extras.unknown.size(), 2u);  // ABBR, second REPO
  EXPECT_EQ(s.extras.unknown[1].value, "@R1@");

  const auto& m = doc.media.at(0);
  EXPECT_EQ(m.id, "M8");
  // The record's FORM stands before its FILE line and still gives that file its format.
  EXPECT_EQ(m.files.at(0).format, "jpg");
  // The private note becomes the record note, which leaves the next note to be the description.
  EXPECT_EQ(m.extras.record_note, "private remark");
  EXPECT_TRUE(m.extras.note_private);
  EXPECT_EQ(m.description, "caption");

  const auto& c = doc.individuals.at(0).citations;
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].source_xref, "S1");
  // A quality above the scale is brought down to 3, so 7 reads as 3; the negative one further down
  // gives no quality.
  EXPECT_EQ(c[0].quality, 3u);
  EXPECT_EQ(c[0].extras.citing.get().web_address, "https://d.example");
  EXPECT_EQ(c[0].data_text, "quoted");
  ASSERT_EQ(c[0].extras.unknown.size(), 1u);
  EXPECT_EQ(c[0].extras.unknown[0].tag, "EVEN");
  EXPECT_EQ(c[1].text, "Parish register\npage 4");
  EXPECT_FALSE(c[1].quality);
  // A citation of @VOID@ still counts as a citation, with neither source nor text, whereas the
  // OBJE line with @VOID@ adds no media.
  EXPECT_FALSE(c[2].source_xref);
  EXPECT_FALSE(c[2].text);
  ASSERT_EQ(doc.individuals[0].media.size(), 1u);
  EXPECT_EQ(doc.individuals[0].media[0].id, "M8");
  // A link carries the identifier alone; the files stay with the media record in doc.media.
  EXPECT_TRUE(doc.individuals[0].media[0].files.empty());
}

TEST(ReaderTest, KeptLinesKeepTheirOrderAndTheirPlace) {
  auto doc = read(
      "0 @I1@ INDI\n1 _UID u1\n1 NAME A /B/\n2 TYPE aka\n2 GIVN Al\n2 GIVN Other\n1 ALIA @I2@\n"
      "1 SEX M\n1 SEX F\n1 NAME C\n2 _X one\n3 _Y deep\n1 RESN locked\n1 FAMS @F1@\n"
      "1 FAMS @F2@\n2 _QVL_SPOUSE_ORDER 4\n2 _Z kept\n1 FAMS @F3@\n1 _dcause Smith\n1 _DCAUSE fever\n"
      "1 EVEN Won\n2 TYPE Prize\n2 TYPE Second\n2 _QVL_REFERENCE_NOTE ref\n2 _Q q\n2 DATE 1900\n3 _D d\n"
      "1 CHAN\n2 DATE 1 JAN 2000\n1 _UID u2\n");
  const auto& p = doc.individuals.at(0);
  // The unknown lines keep file order even with known lines between them. The second SEX and the
  // CHAN are not among them.
  ASSERT_EQ(p.extras.unknown.size(), 4u);
  EXPECT_EQ(p.extras.unknown[0].value, "u1");
  EXPECT_EQ(p.extras.unknown[1].tag, "ALIA");
  EXPECT_EQ(p.extras.unknown[2].tag, "RESN");
  EXPECT_EQ(p.extras.unknown[3].value, "u2");
  ASSERT_EQ(p.extras.nested_unknown.size(), 3u);
  EXPECT_EQ(p.extras.nested_unknown[0].tag, "NAME");
  EXPECT_EQ(p.extras.nested_unknown[0].occurrence, 0u);
  EXPECT_EQ(p.extras.nested_unknown[0].children.at(0).tag, "TYPE");
  // The entry for the second NAME holds _X with its own child _Y, so deeper levels survive.
  EXPECT_EQ(p.extras.nested_unknown[1].occurrence, 1u);
  EXPECT_EQ(p.extras.nested_unknown[1].children.at(0).children.at(0).tag, "_Y");
  EXPECT_EQ(p.extras.nested_unknown[2].tag, "FAMS");
  // FAMS lines are counted apart from other tags, so F2 is occurrence 1. Its spouse order was read
  // into the model, which leaves _Z as the line to keep.
  EXPECT_EQ(p.extras.nested_unknown[2].occurrence, 1u);
  EXPECT_EQ(p.extras.nested_unknown[2].value, "@F2@");
  EXPECT_EQ(p.names.at(0).given, "Al");
  EXPECT_EQ(p.sex, core::Sex::Male);
  EXPECT_EQ(p.spouse_of, (std::vector<std::string>{"F1", "F2", "F3"}));
  // As soon as one FAMS has an order, the others get empty entries, which keeps the list in step
  // with spouse_of.
  EXPECT_EQ(p.spouse_orders, (std::vector<std::optional<std::uint32_t>>{std::nullopt, 4, std::nullopt}));
  // Tags are compared with their case: _dcause is a custom fact, while _DCAUSE becomes an event
  // without entering this list.
  EXPECT_EQ(p.custom_facts_json, R"([["_dcause","Smith"],["EVEN","Won"]])");
  ASSERT_EQ(p.events.size(), 3u);
  const GEvent& won = p.events[2];
  EXPECT_EQ(won.event_type, "Prize");
  EXPECT_EQ(won.extras.citing.get().reference_note, "ref");
  ASSERT_EQ(won.extras.unknown.size(), 1u);  // a second TYPE is neither read nor kept
  EXPECT_EQ(won.extras.unknown[0].tag, "_Q");
  ASSERT_EQ(won.extras.nested_unknown.size(), 1u);
  EXPECT_EQ(won.extras.nested_unknown[0].tag, "DATE");
  EXPECT_EQ(won.extras.nested_unknown[0].children.at(0).tag, "_D");

  auto fam = read(
      "0 @F1@ FAM\n1 WIFE @I1@\n1 HUSB @I2@\n1 HUSB @I3@\n1 _SEPR\n2 _S s\n1 NCHI 2\n"
      "1 CHIL @I4@\n2 _FREL birth\n2 _C c\n1 MARR\n2 PLAC Here\n3 _P p\n");
  const auto& f = fam.families.at(0);
  // The tag decides the place here, whatever the order of the lines. With both places filled, I3
  // does not displace I2.
  EXPECT_EQ(f.husband, "I2");
  EXPECT_EQ(f.wife, "I1");
  ASSERT_EQ(f.events.size(), 2u);
  EXPECT_EQ(f.events[0].tag, "_SEPR");
  EXPECT_EQ(f.events[0].extras.unknown.at(0).tag, "_S");
  EXPECT_EQ(f.events[1].extras.nested_unknown.at(0).tag, "PLAC");
  ASSERT_EQ(f.extras.unknown.size(), 1u);
  EXPECT_EQ(f.extras.unknown[0].tag, "NCHI");
  ASSERT_EQ(f.extras.nested_unknown.size(), 1u);
  EXPECT_EQ(f.extras.nested_unknown[0].tag, "CHIL");
  EXPECT_EQ(f.extras.nested_unknown[0].children.at(0).tag, "_C");
}

// The TYPE of an event whose line takes only "Y" is its description when
// the line has none of its own; elsewhere TYPE stays what it was.
TEST(ReaderTest, TheTypeOfAnEventWithoutTextIsItsDescription) {
  struct Case {
    std::string lines;
    std::optional<std::string> value, event_type;
    std::size_t kept;
  };
  // The first TYPE becomes the description only if the event has no text on its line or in TEXT;
  // otherwise it is kept, as is a further TYPE. OCCU takes text on its line, so its TYPE is kept
  // and no value is made up, while EVEN reads TYPE as the kind of event.
  const Case cases[] = {
      {"1 BIRT\n2 TYPE at Shibden Fold\n", "at Shibden Fold", {}, 0},
      {"1 MARR\n2 DATE 1825\n2 TYPE by banns\n", "by banns", {}, 0},
      {"1 BIRT\n2 TYPE at home\n2 TYPE stillborn\n", "at home", {}, 1},
      {"1 BIRT at home\n2 TYPE stillborn\n", "at home", {}, 1},
      {"1 BIRT\n2 TEXT at home\n2 TYPE stillborn\n", "at home", {}, 1},
      {"1 OCCU\n2 TYPE Weaver\n", {}, {}, 1},
      {"1 EVEN\n2 TYPE Prize\n", {}, "Prize", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    auto doc = read("0 @I1@ INDI\n" + c.lines);
    const GEvent& event = doc.individuals.at(0).events.at(0);
    EXPECT_EQ(event.value, c.value);
    EXPECT_EQ(event.event_type, c.event_type);
    EXPECT_EQ(event.extras.unknown.size(), c.kept);
  }
}

TEST(ReaderTest, NodeValueViewReadsAsNodeValueText) {
  // The notes cover an escaped at sign on the first line and on a CONT line, a joined value, no
  // value, a value made of an empty CONT alone, and "@@" with nothing after it.
  auto parsed = parse_gedcom_nodes(
      "0 HEAD\n0 @N1@ NOTE @@one\n0 @N2@ NOTE two\n1 CONT @@three\n1 CONC four\n0 @N3@ NOTE\n"
      "0 @N4@ NOTE\n1 CONT\n0 @N5@ NOTE @@\n0 TRLR\n");
  ASSERT_TRUE(parsed.has_value());
  for (const Node& record : parsed->records) {
    // The identifier is dereferenced unchecked, so a record added to this text needs one.
    SCOPED_TRACE(*record.xref);
    std::string joined;
    // A view cannot tell a missing value from an empty one, so the missing text is compared as
    // empty.
    EXPECT_EQ(node_value_view(record, joined), node_value_text(record).value_or(""));
  }
}

TEST(ReaderTest, SharedNotesAndKeptRecords) {
  auto doc = read(
      "0 @N1@ NOTE Private story\n1 _QVL_PRIVATE Y\n0 @N2@ NOTE Lonely\n0 @N3@ NOTE Also lonely\n"
      "0 @N4@ NOTE Pinned\n0 @F1@ FAM\n1 NOTE @N1@\n1 NOTE @N4@\n1 _MEMO @N4@\n0 @U1@ SUBM\n1 NAME x\n0 @P1@ _PLAC\n1 "
      "NAME y\n"
      "0 @R1@ REPO\n1 NAME Archive\n1 NOTE Open Mondays\n1 NOTE Closed in August\n"
      "0 _QVL_CITATION\n1 SOUR @S1@\n1 SOUR @S2@\n1 SOUR @S3@\n");
  // Pointers to shared notes are resolved to their text here, and the privacy of N1's record comes
  // along as the flag for that text.
  EXPECT_EQ(doc.families.at(0).notes, (std::vector<std::string>{"Private story", "Pinned"}));
  EXPECT_EQ(doc.families[0].notes_private, (std::vector<bool>{true, false}));
  EXPECT_EQ(doc.notes.size(), 4u);
  EXPECT_EQ(doc.unknown_record_tags, (std::vector<std::string>{"_PLAC"}));
  // The two lonely notes, the note a kept line points at (it is inlined
  // under the NOTE line too) and _PLAC.
  ASSERT_EQ(doc.unknown_records.size(), 4u);
  // Kept records stay in file order: N2, N3, N4, then _PLAC.
  EXPECT_EQ(doc.unknown_records[2].xref, "@N4@");
  EXPECT_EQ(doc.repositories.at(0).extras.record_note, "Open Mondays\n\nClosed in August");
  // One _QVL_CITATION record gives a citation for each of its three SOUR lines.
  EXPECT_EQ(doc.citations.size(), 3u);
  // N4 is kept like the lonely notes but is attached to the family, so the warning counts two.
  ASSERT_EQ(doc.warnings.size(), 1u);
  EXPECT_EQ(doc.warnings[0],
            "2 shared notes are not attached to any person, family or source. They are kept and written back on "
            "export, but not shown.");
}

}  // namespace
}  // namespace qvl::gedcom
