// Writing GEDCOM: exact headers of both versions, the CONT/CONC and "@@"
// rules of the value writer, dates per version, records with their version
// differences, the 7.0 schema of the extension tags written, and the second
// pass on the logged lines giving what reading the text back gives.
#include "qvl/gedcom/dates.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/line_writer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/gedcom/writer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <fstream>
#include <sstream>

namespace qvl::gedcom {
namespace {

// The submitter is left empty, and the writer then names it after the product. body() searches for
// exactly those lines, so tests that use it must not set a submitter.
GedcomHeaderInfo header(bool gedcom7) {
  GedcomHeaderInfo h;
  h.product_name = "Quorvel";
  h.product_version = "0.5.0";
  h.gedcom7 = gedcom7;
  return h;
}

// The lines between the submitter record and the trailer.
std::string body(const std::string& text) {
  // The submitter is @U1@ only while no record of the document has that identifier; a document
  // with its own @U1@ moves the submitter to @U2@, and this search would fail.
  std::size_t start = text.find("0 @U1@ SUBM\n1 NAME Quorvel\n");
  EXPECT_NE(start, std::string::npos);
  start += std::string_view("0 @U1@ SUBM\n1 NAME Quorvel\n").size();
  // The result ends before the trailer, which must therefore be the last line of the text.
  return text.substr(start, text.size() - start - std::string_view("0 TRLR\n").size());
}

TEST(WriterTest, EmptyDocumentHeaders) {
  // A 7.0 header has neither the FORM nor the CHAR line that 5.5.1 asks for, as 7.0 is always
  // UTF-8.
  EXPECT_EQ(write_gedcom({}, header(true)).text,
            "0 HEAD\n1 SOUR QUORVEL\n2 NAME Quorvel\n2 VERS 0.5.0\n1 GEDC\n2 VERS 7.0\n1 SUBM @U1@\n"
            "0 @U1@ SUBM\n1 NAME Quorvel\n0 TRLR\n");
  EXPECT_EQ(write_gedcom({}, header(false)).text,
            "0 HEAD\n1 SOUR QUORVEL\n2 NAME Quorvel\n2 VERS 0.5.0\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n"
            "1 CHAR UTF-8\n1 SUBM @U1@\n0 @U1@ SUBM\n1 NAME Quorvel\n0 TRLR\n");
}

TEST(WriterTest, SystemIdentifierAndSubmitter) {
  GedcomHeaderInfo h = header(false);
  // The system identifier is made from the product name: capitals throughout, and a run of blanks
  // and tabs becomes one hyphen, giving MY-TREE. The NAME line keeps the name as entered.
  h.product_name = "my  \tTree";
  // Name, address and phone are trimmed, and blank address lines go: the address of three lines
  // becomes ADDR with a single CONT. An empty field writes no line at all.
  h.submitter = {"  Ann  ", " 12 High St \r\n\r\n  Springfield", " 555 ", ""};
  GedcomDocument doc;
  Node kept;
  kept.xref = "@U1@";
  kept.tag = "_PLAC";
  // The kept record already holds @U1@, so the submitter and the header's pointer to it must both
  // move on to @U2@.
  doc.unknown_records.push_back(kept);
  const std::string text = write_gedcom(doc, h).text;
  EXPECT_NE(text.find("1 SOUR MY-TREE\n2 NAME my  \tTree\n"), std::string::npos) << text;
  EXPECT_NE(text.find("1 SUBM @U2@\n"), std::string::npos);
  EXPECT_NE(text.find("0 @U2@ SUBM\n1 NAME Ann\n1 ADDR 12 High St\n2 CONT Springfield\n1 PHON 555\n0 @U1@ _PLAC\n"),
            std::string::npos)
      << text;
  // A name of blanks alone leaves nothing to build an identifier from, so the default is used.
  h.product_name = " \t";
  EXPECT_NE(write_gedcom({}, h).text.find("1 SOUR QUORVEL\n"), std::string::npos);
}

TEST(LineWriterTest, ContConcAndAtSigns) {
  struct Case {
    const char* name;
    bool gedcom7;
    std::string value;
    bool verbatim;
    std::string expected;
  };
  // In 5.5.1 a value is cut after at most 200 characters, so 450 make pieces of 200, 200 and 50.
  // 7.0 has no CONC and writes the value on one line.
  const std::string s450(450, 'x');
  // A cut at 200 would leave the blank at index 199 at the end of a line, where a reader may strip
  // it. The cut moves back to 198, so the first piece ends in "a" and the CONC line starts with
  // "b".
  std::string s250 = std::string(198, 'a') + "bc" + std::string(50, 'd');
  s250[199] = ' ';  // characters 198, 199 are 'b' and ' '
  // With blanks everywhere no better cut exists, so the first line takes 200 of them and the last
  // one follows on a CONC line.
  const std::string spaces(201, ' ');
  std::string two_byte;
  // The limit counts characters, not bytes: 200 letters of two bytes are 400 bytes and still fit
  // one line.
  for (int i = 0; i < 200; ++i) two_byte += "\xC3\xA9";
  // A leading at sign is doubled on the first line and on CONT lines alike, but not inside a line.
  // The verbatim flag turns the doubling off, for values already in their file form.
  for (const Case& c : {
           Case{"empty", false, "", false, "1 NOTE\n"},
           Case{"line_breaks", false, "Line one\r\nLine two\rLine three", false,
                "1 NOTE Line one\n2 CONT Line two\n2 CONT Line three\n"},
           Case{"trailing_break", false, "a\n", false, "1 NOTE a\n2 CONT\n"},
           Case{"leading_at", false, "@home", false, "1 NOTE @@home\n"},
           Case{"inner_at", false, "a @ b", false, "1 NOTE a @ b\n"},
           Case{"cont_at", false, "a\n@x", false, "1 NOTE a\n2 CONT @@x\n"},
           Case{"verbatim_at", false, "@home\n@x", true, "1 NOTE @home\n2 CONT @x\n"},
           Case{"conc_451", false, s450, false,
                "1 NOTE " + s450.substr(0, 200) + "\n2 CONC " + s450.substr(200, 200) + "\n2 CONC " + s450.substr(400) +
                    "\n"},
           Case{"seven_no_conc", true, s450, false, "1 NOTE " + s450 + "\n"},
           Case{"cut_avoids_space", false, s250, false,
                "1 NOTE " + s250.substr(0, 198) + "\n2 CONC " + s250.substr(198) + "\n"},
           Case{"all_spaces", false, spaces, false, "1 NOTE " + spaces.substr(0, 200) + "\n2 CONC  \n"},
           Case{"two_byte_200", false, two_byte, false, "1 NOTE " + two_byte + "\n"},
       }) {
    SCOPED_TRACE(c.name);
    GedcomLineWriter w{{}, c.gedcom7};
    split_cont_conc(w, 1, "NOTE", c.value, c.verbatim);
    EXPECT_EQ(w.text, c.expected);
  }
  GedcomLineWriter w{{}, false};
  // One letter more goes to a CONC line whole; a cut between its two bytes would leave invalid
  // UTF-8 on both lines.
  split_cont_conc(w, 1, "NOTE", two_byte + "\xC3\xA9", false);
  EXPECT_EQ(w.text, "1 NOTE " + two_byte + "\n2 CONC \xC3\xA9\n");
  GedcomLineWriter plain{{}, false};
  // A plain value is never divided, not even at 300 characters in 5.5.1, which suits file paths.
  write_plain_value(plain, 1, "FILE", std::string(300, 'p'));
  EXPECT_EQ(plain.text, "1 FILE " + std::string(300, 'p') + "\n");
}

TEST(LineWriterTest, KeptNodesByVersion) {
  // The value starts with an at sign but does not end with one, so it is text and gets escaped;
  // @I3@ below has the form of a pointer and is left alone.
  Node custom{1, std::nullopt, "_CUSTOM", "@abc", {}};
  // The CONC text begins with a blank that belongs to the value. 5.5.1 therefore has two blanks
  // after the tag, and 7.0 joins the pieces as "First part second part".
  Node note{1, std::nullopt, "NOTE", "First part", {Node{2, std::nullopt, "CONC", " second part", {}}}};
  // The line under CONT shows where children of a continuation go. 7.0 treats CONT as part of the
  // value, so _X becomes a child of the NOTE at level 2; 5.5.1 leaves it at level 3.
  Node cont{1, std::nullopt, "NOTE", "a", {Node{2, std::nullopt, "CONT", "b", {Node{3, std::nullopt, "_X", "y", {}}}}}};
  for (bool v7 : {false, true}) {
    GedcomLineWriter w{{}, v7};
    write_kept_node(w, 1, custom);
    write_kept_node(w, 1, Node{1, std::nullopt, "DATE", "@#DJULIAN@ 1750", {}});
    write_kept_node(w, 1, Node{1, std::nullopt, "_REF", "@I3@", {}});
    write_kept_node(w, 1, note);
    write_kept_node(w, 1, cont);
    // A kept date is a date of the version written; 7.0 adds the text as
    // entered where its date says less.
    write_kept_node(w, 1, Node{1, std::nullopt, "DATE", "12 Feb 1750/51", {}});
    EXPECT_EQ(w.text, v7 ? "1 _CUSTOM @@abc\n1 DATE JULIAN 1750\n1 _REF @I3@\n1 NOTE First part second part\n"
                           "1 NOTE a\n2 CONT b\n2 _X y\n1 DATE 12 FEB 1751\n2 PHRASE 12 Feb 1750/51\n"
                         : "1 _CUSTOM @@abc\n1 DATE @#DJULIAN@ 1750\n1 _REF @I3@\n1 NOTE First part\n2 CONC  second "
                           "part\n1 NOTE a\n2 CONT b\n3 _X y\n1 DATE 12 Feb 1750/51\n");
  }
}

TEST(DateWriterTest, DateLinesByVersion) {
  struct Case {
    std::string date;
    std::string v551;
    std::string v70;
  };
  // Calendar names and escapes are changed into the form of the version written. A phrase in
  // brackets stays in the text for 5.5.1 and becomes a PHRASE line in 7.0, where the INT before it
  // goes too. A double year gives its second year, carried over a century if need be: 1799/00
  // becomes 1800.
  for (const Case& c : {
           Case{"12 January 1850", "2 DATE 12 JAN 1850\n", "2 DATE 12 JAN 1850\n"},
           Case{"1850 in London", "2 DATE 1850 in London\n", "2 DATE\n3 PHRASE 1850 in London\n"},
           Case{"@#DJULIAN@   12 MAR 1750", "2 DATE @#DJULIAN@ 12 MAR 1750\n", "2 DATE JULIAN 12 MAR 1750\n"},
           Case{"JULIAN 12 MAR 1750", "2 DATE @#DJULIAN@ 12 MAR 1750\n", "2 DATE JULIAN 12 MAR 1750\n"},
           Case{"FRENCH_R 1 VEND 12", "2 DATE @#DFRENCH R@ 1 VEND 12\n", "2 DATE FRENCH_R 1 VEND 12\n"},
           Case{"INT 1850 (from a letter)", "2 DATE INT 1850 (from a letter)\n",
                "2 DATE 1850\n3 PHRASE from a letter\n"},
           Case{"(about the time of the war)", "2 DATE (about the time of the war)\n",
                "2 DATE\n3 PHRASE about the time of the war\n"},
           Case{"ABT 1850 (family tradition)", "2 DATE ABT 1850 (family tradition)\n",
                "2 DATE ABT 1850\n3 PHRASE family tradition\n"},
           Case{"", "2 DATE\n", "2 DATE\n"},
           // 7.0 has no double years, no qualified ranges, no dates without
           // a year and no free text on the DATE line: the nearest 7.0 date
           // goes there and the text as entered beside it.
           Case{"21 JAN 1652/53", "2 DATE 21 JAN 1652/53\n", "2 DATE 21 JAN 1653\n3 PHRASE 21 JAN 1652/53\n"},
           Case{"1750/1751", "2 DATE 1750/51\n", "2 DATE 1751\n3 PHRASE 1750/1751\n"},
           Case{"1799/00", "2 DATE 1799/00\n", "2 DATE 1800\n3 PHRASE 1799/00\n"},
           Case{"SUBMITTED", "2 DATE SUBMITTED\n", "2 DATE\n3 PHRASE SUBMITTED\n"},
           Case{"Deceased", "2 DATE Deceased\n", "2 DATE\n3 PHRASE Deceased\n"},
           Case{"12 JAN 1850 at home", "2 DATE 12 JAN 1850 at home\n", "2 DATE\n3 PHRASE 12 JAN 1850 at home\n"},
           Case{"Dec 20", "2 DATE 20 DEC\n", "2 DATE\n3 PHRASE Dec 20\n"},
           Case{"ABT BET 1850 AND 1860", "2 DATE ABT BET 1850 AND 1860\n",
                "2 DATE BET 1850 AND 1860\n3 PHRASE ABT BET 1850 AND 1860\n"},
           Case{"INT 1850", "2 DATE INT 1850\n", "2 DATE 1850\n3 PHRASE INT 1850\n"},
           Case{"JULIAN 12 Feb 1750/51", "2 DATE @#DJULIAN@ 12 Feb 1750/51\n",
                "2 DATE JULIAN 12 FEB 1751\n3 PHRASE JULIAN 12 Feb 1750/51\n"},
           Case{"@#DJULIAN@ 12 mar 1750", "2 DATE @#DJULIAN@ 12 mar 1750\n", "2 DATE JULIAN 12 MAR 1750\n"},
           Case{"@#DHEBREW@ 1 tsh 5770", "2 DATE @#DHEBREW@ 1 tsh 5770\n", "2 DATE HEBREW 1 TSH 5770\n"},
           Case{"JULIAN sometime", "2 DATE @#DJULIAN@ sometime\n", "2 DATE\n3 PHRASE JULIAN sometime\n"},
           // A 7.0 date of an extension calendar stays as written.
           Case{"_CAL2 23 _MON2 88 _EP2", "2 DATE _CAL2 23 _MON2 88 _EP2\n", "2 DATE _CAL2 23 _MON2 88 _EP2\n"},
           Case{"12 Feb 1750/51 (old style)", "2 DATE 12 Feb 1750/51 (old style)\n",
                "2 DATE 12 FEB 1751\n3 PHRASE 12 Feb 1750/51 (old style)\n"},
           Case{"1850 in London (guess)", "2 DATE 1850 in London (guess)\n",
                "2 DATE\n3 PHRASE 1850 in London (guess)\n"},
       }) {
    SCOPED_TRACE(c.date);
    GedcomLineWriter w551{{}, false}, w70{{}, true};
    write_date_lines(w551, c.date);
    write_date_lines(w70, c.date);
    EXPECT_EQ(w551.text, c.v551);
    EXPECT_EQ(w70.text, c.v70);
    // A DATE and PHRASE that read back as one date text write the same lines again.
    auto parsed = parse_gedcom_nodes("0 @I1@ INDI\n1 BIRT\n" + w70.text);
    ASSERT_TRUE(parsed.has_value());
    // The path goes from the person to the birth and from there to its DATE line, the first and
    // only child of BIRT.
    const Node& date_line = parsed->records.at(0).children.at(0).children.at(0);
    // A qualified date with a phrase, such as ABT 1850 with "family tradition", does not fold into
    // one text, so there is no single text to write again.
    if (first_child(date_line, "PHRASE") && !date_with_phrase(date_line)) continue;
    // A DATE without a phrase falls back to its own value, and an empty one to an empty text.
    std::string read = date_with_phrase(date_line).value_or(node_value_text(date_line).value_or(""));
    GedcomLineWriter again{{}, true};
    write_date_lines(again, read);
    EXPECT_EQ(again.text, w70.text) << read;
  }
  // A clean date is one that the parser takes whole: a calendar escape, a phrase or trailing words
  // give no result, not a partial date.
  EXPECT_FALSE(clean_gedcom_date("@#DJULIAN@ 1750"));
  EXPECT_FALSE(clean_gedcom_date("INT 1850 (letter)"));
  EXPECT_FALSE(clean_gedcom_date("1850 in London"));
  ASSERT_TRUE(clean_gedcom_date("12 Jan 1850"));
  EXPECT_EQ(core::format_date(*clean_gedcom_date("12 Jan 1850"), core::gedcom_months), "12 JAN 1850");
  // The match key drops the phrase and ignores case. INT goes as well when a full date follows, as
  // in the next check, but stays before a bare year.
  EXPECT_EQ(date_match_key("int 1850 (letter)"), "INT 1850");
  EXPECT_EQ(date_match_key("INT 12 Jan 1850 (as stated)"), "12 JAN 1850");
  // A missing date has an empty key and not an error, so keys can be compared without a check.
  EXPECT_EQ(date_match_key(std::nullopt), "");
}

// A text leaves as a date only when the date says everything the text
// says: no number dropped, moved or changed, no word dropped. Anything else
// is written as it stands (5.5.1) or beside an empty DATE (7.0).
TEST(DateWriterTest, ADateKeepsEveryNumberInOrder) {
  struct Case {
    std::string date;
    std::string v551;  // the DATE value; empty: the text as it stands
    std::string v70;   // the DATE value; empty: an empty DATE with the text as PHRASE
  };
  // A slash is a double year only if the second year follows the first: 1652/53 is one, 1652/49
  // and 935/950 are not. A month of 13 makes 1850-13-45 no date at all, and the numbers of twenty
  // digits are far too long for a year. Such texts pass through unchanged. In the second half,
  // 4/12/20 is read with the day first, and 45 after a month cannot be a day, so it becomes the
  // year 0045.
  for (const Case& c : {
           // Each of these lost or moved a number or a word.
           Case{"30 Apr 782 - 783", "", ""},
           Case{"1210 \u2013 31 March or 3 May 1295", "", ""},
           Case{"18 to 26 BC", "", ""},
           Case{"935/950", "", ""},
           Case{"aft. 499 ?522", "", ""},
           Case{"by abt. 1424 BC", "", ""},
           Case{"7 Feb 1425-1426", "", ""},
           Case{"1195\u20131226 or 1233", "", ""},
           Case{"abt 1850-1860", "", ""},
           Case{"1850-13-45", "", ""},
           Case{"bef. ?", "", ""},
           Case{"1850 12345678901234567890", "", ""},
           Case{"1 JAN 1234567890123456789", "", ""},
           Case{"1652/49", "", ""},
           Case{"21 jan 1652/49", "", ""},
           // These say the same date in another form and still convert.
           Case{"12 January 1850", "12 JAN 1850", "12 JAN 1850"},
           Case{"about 1850", "ABT 1850", "ABT 1850"},
           Case{"1850-1860", "BET 1850 AND 1860", "BET 1850 AND 1860"},
           Case{"bet 1850-1860", "BET 1850 AND 1860", "BET 1850 AND 1860"},
           Case{"1850 \u2013 1860", "BET 1850 AND 1860", "BET 1850 AND 1860"},
           Case{"25.12.1850", "25 DEC 1850", "25 DEC 1850"},
           Case{"1850-03-15", "15 MAR 1850", "15 MAR 1850"},
           Case{"4/12/20", "4 DEC 2020", "4 DEC 2020"},
           Case{"05 Sept. 1850", "5 SEP 1850", "5 SEP 1850"},
           Case{"Dec 45", "DEC 0045", "DEC 0045"},
           Case{"44 B.C.", "44 B.C.", "44 BCE"},
           Case{"-0044-03-15", "15 MAR 44 B.C.", "15 MAR 44 BCE"},
           Case{"from 1850 to 1860", "FROM 1850 TO 1860", "FROM 1850 TO 1860"},
       }) {
    SCOPED_TRACE(c.date);
    // An empty expected value stands for the input itself, so the table does not have to repeat
    // it.
    EXPECT_EQ(gedcom_date_text(c.date, false), c.v551.empty() ? c.date : c.v551);
    GedcomLineWriter w70{{}, true};
    write_date_lines(w70, c.date);
    // For 7.0 the lines are compared and not just the value, because a text that is no date goes
    // on a PHRASE line one level below the DATE.
    EXPECT_EQ(w70.text, c.v70.empty() ? "2 DATE\n3 PHRASE " + c.date + "\n" : "2 DATE " + c.v70 + "\n");
  }
}

TEST(WriterTest, RecordsDifferByVersion) {
  GedcomDocument doc;
  GIndividual p;
  p.xref = "I1";
  core::PersonName name;
  // With a surname alone, the NAME line has just the part between the slashes, and no GIVN is
  // written.
  name.surname = "Smith";
  p.names.push_back(name);
  p.sex = core::Sex::Other;
  // The pedigree word is trimmed and matched without regard to case: " Birth " is written as birth
  // in 5.5.1 and BIRTH in 7.0. "Unknown" is no such word, so 5.5.1 writes it as it is and 7.0
  // writes OTHER with the word as PHRASE.
  p.child_of.push_back({"F1", " Birth "});
  p.child_of.push_back({"F1", "Unknown"});
  doc.individuals.push_back(p);
  GFamily f;
  f.xref = "F1";
  f.children = {"I1"};
  // The relation to the father goes out as _FREL in 5.5.1 alone; the 7.0 text has the CHIL line
  // without it. The missing relation to the mother writes nothing.
  f.child_relations.push_back({"adopted", std::nullopt});
  GEvent refn;
  // REFNU is the model's tag for the REFN line, the reverse of what the reader does.
  refn.tag = "REFNU";
  refn.value = "R-7";
  f.events.push_back(refn);
  doc.families.push_back(f);
  GSource s;
  s.xref = "S1";
  // The call number needs a REPO line above it although no repository is known. 5.5.1 allows an
  // empty one, while 7.0 demands a pointer and gets @VOID@.
  s.call_number = "Box 4";
  doc.sources.push_back(s);
  GMediaObject m;
  m.id = "M1";
  // A missing format is taken from the file's extension in any case, so photo.JPG is jpeg, and
  // scan.TIF falls to octet-stream. 7.0 writes the formats as media types, and the kind of medium
  // moves from TYPE to MEDI in capitals.
  m.files.push_back({"scan.TIF", std::nullopt, std::nullopt, std::nullopt});
  m.files.push_back({"photo.JPG", std::nullopt, std::nullopt, "photo"});
  m.files.push_back({"x.gif", "gif", std::nullopt, std::nullopt});
  doc.media.push_back(m);

  // The expected order is part of the check: sources, media, persons, then families, whatever
  // order the document was filled in.
  EXPECT_EQ(body(write_gedcom(doc, header(false)).text),
            "0 @S1@ SOUR\n1 REPO\n2 CALN Box 4\n"
            "0 @M1@ OBJE\n1 FILE scan.TIF\n2 FORM octet-stream\n1 FILE photo.JPG\n2 FORM jpeg\n3 TYPE photo\n"
            "1 FILE x.gif\n2 FORM gif\n"
            "0 @I1@ INDI\n1 NAME /Smith/\n2 SURN Smith\n1 SEX X\n1 FAMC @F1@\n2 PEDI birth\n1 FAMC @F1@\n"
            "2 PEDI Unknown\n"
            "0 @F1@ FAM\n1 CHIL @I1@\n2 _FREL Adopted\n1 REFN R-7\n");
  EXPECT_EQ(body(write_gedcom(doc, header(true)).text),
            "0 @S1@ SOUR\n1 REPO @VOID@\n2 CALN Box 4\n"
            "0 @M1@ OBJE\n1 FILE scan.TIF\n2 FORM application/octet-stream\n1 FILE photo.JPG\n2 FORM image/jpeg\n"
            "3 MEDI PHOTO\n1 FILE x.gif\n2 FORM image/gif\n"
            "0 @I1@ INDI\n1 NAME /Smith/\n2 SURN Smith\n1 SEX X\n1 FAMC @F1@\n2 PEDI BIRTH\n1 FAMC @F1@\n"
            "2 PEDI OTHER\n3 PHRASE Unknown\n"
            "0 @F1@ FAM\n1 CHIL @I1@\n1 REFN R-7\n");
}

TEST(WriterTest, NotesLinkAndDanglingPointersGo) {
  GedcomDocument doc;
  doc.notes.push_back({"N1", "Family story"});
  GIndividual p;
  p.xref = "I1";
  // The first note has the same text as the shared note N1, so it is written as a pointer. The
  // second matches no shared note, so it stays inline, with its at sign escaped and its privacy
  // mark below.
  p.notes = {"Family story", "@home"};
  p.notes_private = {false, true};
  // No family F9 is in the document, so its FAMS line is dropped; a pointer without a target would
  // make the file invalid.
  p.spouse_of = {"F9"};
  doc.individuals.push_back(p);
  // 7.0 has a tag of its own, SNOTE, for shared notes and for pointers to them; 5.5.1 uses NOTE
  // for both.
  EXPECT_EQ(body(write_gedcom(doc, header(true)).text),
            "0 @N1@ SNOTE Family story\n0 @I1@ INDI\n1 SNOTE @N1@\n1 NOTE @@home\n2 _QVL_PRIVATE Y\n");
  EXPECT_EQ(body(write_gedcom(doc, header(false)).text),
            "0 @N1@ NOTE Family story\n0 @I1@ INDI\n1 NOTE @N1@\n1 NOTE @@home\n2 _QVL_PRIVATE Y\n");
}

// Events whose line holds "Y" or nothing in both versions carry their
// description on TYPE; attributes, generic facts and "Y" keep theirs on
// the line. An event with nothing said about it is "Y" in 7.0, which has
// no empty structures.
TEST(WriterTest, AnEventLineHoldsNoDescription) {
  struct Case {
    std::string tag;
    std::optional<std::string> value, event_type;
    std::string lines;
    // Left unset where both versions write the same lines.
    std::optional<std::string> lines70 = {};
  };
  // "@home" is escaped on the TYPE line just as it would be on the event's own. "Y" is no
  // description but the statement that the event took place, so it stays on the line. _SEPR is an
  // extension without the rule of the standard events and keeps its text.
  const Case cases[] = {
      {"BIRT", "at Shibden Fold", {}, "1 BIRT\n2 TYPE at Shibden Fold\n"},
      {"BAPM", "by immersion", {}, "1 BAPM\n2 TYPE by immersion\n"},
      {"DEAT", "@home", {}, "1 DEAT\n2 TYPE @@home\n"},
      {"DEAT", "Y", {}, "1 DEAT Y\n"},
      {"OCCU", "Weaver", {}, "1 OCCU Weaver\n"},
      {"EVEN", "Won", "Prize", "1 EVEN Won\n2 TYPE Prize\n"},
      {"_SEPR", "by consent", {}, "1 _SEPR by consent\n"},
      {"BIRT", "", {}, "1 BIRT\n", "1 BIRT Y\n"},
  };
  for (bool gedcom7 : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.tag + " " + c.value.value_or("") + (gedcom7 ? " 7.0" : " 5.5.1"));
      GEvent event;
      event.tag = c.tag;
      event.value = c.value;
      event.event_type = c.event_type;
      GIndividual p;
      p.xref = "I1";
      p.events.push_back(event);
      GedcomDocument doc;
      doc.individuals.push_back(p);
      EXPECT_EQ(body(write_gedcom(doc, header(gedcom7)).text),
                "0 @I1@ INDI\n" + (gedcom7 ? c.lines70.value_or(c.lines) : c.lines));
    }
  }
}

// An event with nothing said about it becomes "Y" in 7.0 wherever 7.0
// has a place for it, and the rest of its record comes out as when the
// record is read back and written in 7.0's forms: with other lines that
// need a form, continued notes, escaped values and kept lines.
TEST(WriterTest, AnEmptyEventIsYWhateverItsRecordHolds) {
  auto event = [](std::string tag, std::optional<std::string> date = {}) {
    GEvent e;
    e.tag = std::move(tag);
    e.date = std::move(date);
    return e;
  };
  // Persons are written before families, so the cases with family events begin with these lines.
  const std::string person = "0 @I1@ INDI\n1 FAMS @F1@\n";
  struct Case {
    std::string name;
    std::vector<GEvent> family_events;
    std::vector<std::string> family_notes;
    std::vector<Node> family_kept;
    std::vector<GEvent> person_events;
    std::string body;
  };
  // "Y" goes to standard events that 7.0 allows in that record. An empty EVEN cannot take it and
  // has no TYPE to explain it, so it goes. MARR is no event of a person in 7.0; it becomes the
  // extension _MARR and stays without "Y". The kept RIN line turns into EXID with a TYPE that
  // names its origin.
  const Case cases[] = {
      {"undated marriage", {event("MARR")}, {}, {}, {}, person + "0 @F1@ FAM\n1 HUSB @I1@\n1 MARR Y\n"},
      {"two empty events and a dated one",
       {event("ENGA"), event("MARR"), event("DIV", "1850")},
       {},
       {},
       {},
       person + "0 @F1@ FAM\n1 HUSB @I1@\n1 ENGA Y\n1 MARR Y\n1 DIV\n2 DATE 1850\n"},
      {"continued and escaped notes",
       {event("MARR")},
       {"first line\nsecond line", "@home"},
       {},
       {},
       person + "0 @F1@ FAM\n1 HUSB @I1@\n1 MARR Y\n1 NOTE first line\n2 CONT second line\n1 NOTE @@home\n"},
      // Read back, a byte that is no UTF-8 becomes the replacement character.
      {"a note that is no UTF-8",
       {event("MARR")},
       {"caf\xe9"},
       {},
       {},
       person + "0 @F1@ FAM\n1 HUSB @I1@\n1 MARR Y\n1 NOTE caf\uFFFD\n"},
      {"an empty line that goes",
       {event("MARR"), event("EVEN")},
       {},
       {},
       {},
       person + "0 @F1@ FAM\n1 HUSB @I1@\n1 MARR Y\n"},
      {"kept lines, one with no place in 7.0",
       {event("MARR")},
       {},
       {Node{1, std::nullopt, "_MINE", "kept", {}}, Node{1, std::nullopt, "RIN", "77", {}}},
       {},
       person + "0 @F1@ FAM\n1 HUSB @I1@\n1 MARR Y\n1 _MINE kept\n1 EXID 77\n2 TYPE https://gedcom.io/terms/v7/RIN\n"},
      {"a person's empty events",
       {},
       {},
       {},
       {event("BIRT"), event("MARR"), event("DEAT", "ABT 1900")},
       "0 @I1@ INDI\n1 BIRT Y\n1 _MARR\n1 DEAT\n2 DATE ABT 1900\n1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GedcomDocument doc;
    GIndividual p;
    p.xref = "I1";
    // Person and family name each other, so both pointers have a target and survive; otherwise the
    // expected lines would lack FAMS and HUSB.
    p.spouse_of = {"F1"};
    p.events = c.person_events;
    doc.individuals.push_back(p);
    GFamily f;
    f.xref = "F1";
    f.husband = "I1";
    f.events = c.family_events;
    f.notes = c.family_notes;
    f.extras.unknown = c.family_kept;
    doc.families.push_back(f);
    EXPECT_EQ(body(write_gedcom(doc, header(true)).text), c.body);
  }
}

TEST(WriterTest, SchemaDeclaresEveryOwnTagWritten) {
  GedcomDocument doc;
  GIndividual p;
  p.xref = "I1";
  p.notes = {"secret"};
  // Each entry here makes the writer use one of its own tags: a private note gives _QVL_PRIVATE,
  // an order of spouses _QVL_SPOUSE_ORDER, and the title of a web link _QVL_TITLE.
  p.notes_private = {true};
  p.spouse_of = {"F1"};
  p.spouse_orders = {2};
  p.extras.web_links.push_back({"Parish site", "https://example.org"});
  doc.individuals.push_back(p);
  GFamily f;
  f.xref = "F1";
  GEvent marr;
  marr.tag = "MARR";
  marr.extras.unknown.push_back(Node{1, std::nullopt, "_WWW", "https://example.org/m", {}});
  marr.extras.unknown.push_back(Node{1, std::nullopt, "_HOBBY", "x", {}});
  f.events.push_back(marr);
  doc.families.push_back(f);

  GedcomWriteOutput out = write_gedcom(doc, header(true));
  // The schema closes the header, with its tags in alphabetical order. Since tags are declared
  // only if they occur in the records, it depends on text that is written after it.
  EXPECT_NE(out.text.find("1 SUBM @U1@\n1 SCHMA\n"
                          "2 TAG _QVL_PRIVATE https://quorvel.org/gedcom/ext/_QVL_PRIVATE\n"
                          "2 TAG _QVL_SPOUSE_ORDER https://quorvel.org/gedcom/ext/_QVL_SPOUSE_ORDER\n"
                          "2 TAG _QVL_TITLE https://quorvel.org/gedcom/ext/_QVL_TITLE\n0 @U1@ SUBM\n"),
            std::string::npos)
      << out.text;
  // _WWW under a family event is outside its allowed contexts.
  EXPECT_EQ(out.undeclared_tags, (std::vector<std::string>{"_HOBBY", "_WWW"}));
  EXPECT_TRUE(out.warnings.empty());

  // 5.5.1 has no schema, so there is nothing to declare and nothing to report as undeclared.
  GedcomWriteOutput v551 = write_gedcom(doc, header(false));
  EXPECT_EQ(v551.text.find("SCHMA"), std::string::npos);
  EXPECT_TRUE(v551.undeclared_tags.empty());
}

// Kept lines go back under the freshly written structure they were read
// under: dates matched by their keys, names by row identity, a missing
// empty DATA line recreated.
TEST(WriterTest, KeptNestedLinesReturnToTheirPlace) {
  // Builds a kept entry with a single _X line below it; the text of that line shows in the output
  // which entries found their place.
  auto entry = [](std::optional<std::int64_t> identity, std::string tag, unsigned occurrence,
                  std::optional<std::string> value, std::string kept) {
    NestedUnknown n;
    n.identity = identity;
    n.tag = std::move(tag);
    n.occurrence = occurrence;
    n.value = std::move(value);
    n.children.push_back(Node{1, std::nullopt, "_X", std::move(kept), {}});
    return n;
  };
  GEvent birt;
  birt.tag = "BIRT";
  birt.date = "12 January 1850";
  // The kept date is written differently from the event's, but both reduce to the key 12 JAN 1850,
  // so the line returns under the DATE.
  birt.extras.nested_unknown.push_back(entry(std::nullopt, "DATE", 0, "INT 12 Jan 1850 (by letter)", "10:00"));
  GCitationRecord cite;
  cite.source_xref = "S1";
  // The citation has no data of its own, so it would write no DATA line; one is made to hold the
  // kept line. PAGE is different: the citation has no page any more, and the line that belonged to
  // "p. 4" goes with it.
  cite.extras.nested_unknown.push_back(entry(std::nullopt, "DATA", 0, std::nullopt, "data"));
  cite.extras.nested_unknown.push_back(entry(std::nullopt, "PAGE", 0, "p. 4", "dropped"));
  birt.citations.push_back(cite);

  GIndividual p;
  p.xref = "I1";
  core::PersonName first, second;
  first.id = 17;
  first.given = "Ann";
  second.id = 42;
  second.given = "Anna";
  p.names = {first, second};
  // The identity outweighs the occurrence: 0 would be Ann, yet the line goes under Anna, whose id
  // is 42. This holds even if names were reordered since the import.
  p.extras.nested_unknown.push_back(entry(42, "NAME", 0, std::nullopt, "second"));
  // No name has the id 99, so its row is gone and the line goes too.
  p.extras.nested_unknown.push_back(entry(99, "NAME", 1, std::nullopt, "gone"));
  // Without an identity a NAME entry is not matched by occurrence, although there is a name at 0;
  // a guess could put the line under the wrong name.
  p.extras.nested_unknown.push_back(entry(std::nullopt, "NAME", 0, std::nullopt, "no identity"));
  p.events.push_back(birt);
  GedcomDocument doc;
  doc.individuals.push_back(p);
  // The citation needs this source to exist, or its pointer would be dropped along with the lines
  // below it.
  GSource s;
  s.xref = "S1";
  doc.sources.push_back(s);

  // The _X nodes were made at level 1 and come out at 2, 3 and 4: the level follows from the place
  // a line is written to and not from the node.
  EXPECT_EQ(body(write_gedcom(doc, header(false)).text),
            "0 @S1@ SOUR\n0 @I1@ INDI\n1 NAME Ann\n2 GIVN Ann\n1 NAME Anna\n2 GIVN Anna\n2 _X second\n"
            "1 BIRT\n2 DATE 12 JAN 1850\n3 _X 10:00\n2 SOUR @S1@\n3 DATA\n4 _X data\n");
}

TEST(WriterTest, KeptSchemaLines) {
  GedcomDocument doc;
  Node schma{1, std::nullopt, "SCHMA", std::nullopt, {}};
  // The lines cover a tag defined twice, a line without a URI, another definition of one of the
  // writer's own tags, a tag that occurs nowhere, and one that occurs as a value.
  for (const char* v : {"_HOBBY https://a.example/hobby", "_HOBBY https://b.example/hobby", "_BAD",
                        "_QVL_PRIVATE https://other.example/p", "_UNUSED https://a.example/u", "_TYPEWORD x:y"})
    schma.children.push_back(Node{2, std::nullopt, "TAG", std::string(v), {}});
  doc.header_extensions.push_back(schma);
  GIndividual p;
  p.xref = "I1";
  p.notes = {"n"};
  p.notes_private = {true};
  p.extras.unknown.push_back(Node{1, std::nullopt, "_HOBBY", "chess", {}});
  GEvent even;
  even.tag = "EVEN";
  // The tag appears here as the text of a TYPE line and not as a line's tag. That counts as use,
  // so its schema line is written back.
  even.event_type = "_TYPEWORD";
  p.events.push_back(even);
  doc.individuals.push_back(p);

  GedcomWriteOutput out = write_gedcom(doc, header(true));
  // _UNUSED occurs nowhere in the records, so its line is left out without a warning. The imported
  // definition of _QVL_PRIVATE stands in place of the writer's own, since a tag may be declared
  // once.
  EXPECT_NE(out.text.find("1 SCHMA\n2 TAG _HOBBY https://a.example/hobby\n2 TAG _QVL_PRIVATE https://other.example/p\n"
                          "2 TAG _TYPEWORD x:y\n0 @U1@"),
            std::string::npos)
      << out.text;
  // The warnings come in the order in which the problems are met, which the checks by index rely
  // on.
  ASSERT_EQ(out.warnings.size(), 3u);
  EXPECT_EQ(out.warnings[0],
            "GEDCOM 7.0: the imported data defines _HOBBY twice, as https://a.example/hobby and as "
            "https://b.example/hobby. A file can define a tag once; the first definition was kept.");
  EXPECT_EQ(out.warnings[1],
            "GEDCOM 7.0: the schema line \"TAG _BAD\" kept from an imported file is not a tag followed by a URI and "
            "was left out.");
  EXPECT_EQ(out.warnings[2],
            "GEDCOM 7.0: the imported data defines _QVL_PRIVATE as https://other.example/p, which is not Quorvel's "
            "definition of that tag (https://quorvel.org/gedcom/ext/_QVL_PRIVATE). The imported definition was kept "
            "and Quorvel's was not declared, so anything Quorvel itself wrote under _QVL_PRIVATE is described by the "
            "imported definition.");
}

// The second pass works on the lines of the first as logged unless a line
// would read back otherwise; then it reads the text back. A kept record
// whose identifier holds a tab is such a line, and the lexer skips it, so a
// document written with it must come out exactly as without it: the notes
// linked, the dangling pointers pruned, the same schema, warnings and
// undeclared tags, the same "@@" and CONC/CONT lines.
void expect_same_as_read_back(const GedcomDocument& doc, const std::string& name) {
  GedcomDocument unreadable = doc;
  // The extra record has to be the last of the unknown records, so that nothing else in the two
  // documents differs. Its line does not survive the reading back, so it needs no removal before
  // the comparison.
  unreadable.unknown_records.push_back(Node{0, "@T\tT@", "_TAB", "x", {}});
  for (bool gedcom7 : {false, true}) {
    SCOPED_TRACE(name + (gedcom7 ? " (7.0)" : " (5.5.1)"));
    GedcomHeaderInfo h = header(gedcom7);
    // The submitter adds cases of its own to each document: an address of two lines, an empty
    // phone and a value with a leading at sign.
    h.submitter = {"Ann", "1 Road\nTown", "", "@ann"};
    const GedcomWriteOutput logged = write_gedcom(doc, h);
    const GedcomWriteOutput read_back = write_gedcom(unreadable, h);
    EXPECT_EQ(logged.text, read_back.text);
    EXPECT_EQ(logged.undeclared_tags, read_back.undeclared_tags);
    EXPECT_EQ(logged.warnings, read_back.warnings);
  }
}

TEST(WriterPassTest, EveryFixtureAsIfReadBack) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(QVL_FIXTURES_DIR) / "gedcom")) {
    const std::string ext = e.path().extension().string();
    if (ext == ".ged" || ext == ".GED") files.push_back(e.path());
  }
  // A directory iterator gives no fixed order; sorting makes the files run in the same order
  // everywhere, so failures can be compared between machines.
  std::sort(files.begin(), files.end());
  // Guards against a wrong or empty folder, with which the loop below would check nothing and
  // still pass.
  ASSERT_GE(files.size(), 20u);
  for (const fs::path& path : files) {
    // Binary mode hands the bytes to the parser as they are, with their own line ends and
    // encoding.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto parsed = parse_gedcom_nodes(bytes.str());
    ASSERT_TRUE(parsed.has_value()) << path;
    expect_same_as_read_back(read_gedcom_document(*parsed), path.filename().string());
  }
}

// The level can stay 0 for lines of any depth, as the writer sets it from the place where the node
// is written.
Node kept(std::string tag, std::optional<std::string> value, std::vector<Node> children = {},
          std::optional<std::string> xref = std::nullopt) {
  return Node{0, std::move(xref), std::move(tag), std::move(value), std::move(children)};
}

TEST(WriterPassTest, EdgeLinesAsIfReadBack) {
  // Twelve times 31 characters make 372, more than the 200 a 5.5.1 line holds, so the text needs
  // CONC lines there and none in 7.0. It also ends in a blank, which must survive in both passes.
  const std::string long_text = [] {
    std::string t;
    for (int i = 0; i < 12; ++i) t += "a long run of words in a value ";
    return t;
  }();
  GedcomDocument doc;
  // N1 and N4 have the same text, so both ways have to choose the same record to link to. N2 must
  // be matched over several lines and an escaped at sign, and N3 over CONC lines.
  doc.notes = {{"N1", "Shared text"}, {"N2", "Two\nlines\n@at"}, {"N3", long_text}, {"N4", "Shared text"}};
  // Both ways must also agree on the schema: on the first of two definitions, on the warnings for
  // the others, and on _INVALUE, which occurs in the records just as the value of a header line.
  doc.header_extensions.push_back(
      kept("SCHMA", std::nullopt,
           {kept("TAG", "_KEEP https://example.org/keep"), kept("TAG", "_KEEP https://example.org/other"),
            kept("TAG", "bad"), kept("TAG", "_QVL_PRIVATE https://example.org/p"),
            kept("TAG", "_INVALUE https://example.org/v")}));
  // Kept lines of the header take part in the pruning as well: @I1@ has a target, @Q9@ has none.
  doc.header_extensions.push_back(kept("_HDR", "_INVALUE", {kept("_TO", "@I1@"), kept("_GONE", "@Q9@")}));
  GIndividual p;
  p.xref = "I1";
  p.notes = {"Shared text", "Two\nlines\n@at", long_text, "@lead", "other"};
  // "other" and the note with line breaks are private, so the mark below a note is tested with and
  // without a matching shared note.
  p.notes_private = {false, true, false, false, true};
  p.note_refs = {"N1", "N404"};
  p.note_refs_private = {false, false};
  // Identifiers with 404 have no record in the document; they put a dangling pointer on the
  // family, parent, citation, note, media and partner lines.
  p.spouse_of = {"F1", "F404"};
  p.child_of = {{"F404", "adopted"}};
  GEvent birt;
  birt.tag = "BIRT";
  birt.date = "ABT 1800 (a guess)";
  birt.note = "Shared text";
  GCitationRecord c;
  c.source_xref = "S404";
  c.page = "p. 1";
  birt.citations.push_back(c);
  GCitationRecord c2;
  c2.source_xref = "S1";
  c2.data_text = "@" + long_text;
  birt.citations.push_back(c2);
  // Here a pointer without a target has children that would go with it, @VOID@ is a pointer to
  // nothing by intention, and two kept notes repeat shared texts, one of them over CONT lines. The
  // rest are values that change when written and read: blanks at both ends, a lone carriage
  // return, a calendar escape, and at signs on continued lines.
  birt.extras.unknown = {kept("_KEEP", "@I404@",
                              {kept("_IN", "@F1@"), kept("_OUT", "@NONE@", {kept("_BELOW", "x")}),
                               kept("NOTE", "Shared text"), kept("_V", "@VOID@")}),
                         kept("NOTE", "Two", {kept("CONT", "lines"), kept("CONT", "@at")}),
                         kept("_LONG", long_text),
                         kept("_LONGAT", "@" + long_text, {kept("CONC", "end")}),
                         kept("_AT", "@x", {kept("CONT", "@y"), kept("CONT", "@Z@")}),
                         kept("_DATE", "@#DJULIAN@ 1750"),
                         kept("_BLANKS", "  both ends  "),
                         kept("_CR", "a\rb"),
                         kept("_AGER", "3")};
  p.events.push_back(birt);
  GMediaObject photo;
  // A file name is written as a plain value, so its at sign and the length of the next path follow
  // other rules than those of a note.
  photo.files.push_back(GMediaFile{"@photo.jpg", std::nullopt, std::nullopt, std::nullopt});
  GMediaObject scan;
  scan.files.push_back(GMediaFile{"/scans/" + long_text + ".png", "png", "Front\nBack", "photo"});
  scan.link_lines.push_back(kept("_LINK", "@S404@"));
  p.media = {photo, scan};
  p.extras.unknown.push_back(kept("_WWW", "https://example.org"));
  doc.individuals.push_back(p);
  GFamily f;
  f.xref = "F1";
  f.husband = "I1";
  f.wife = "I404";
  f.notes = {"Shared text"};
  f.notes_private = {false};
  doc.families.push_back(f);
  GSource s;
  s.xref = "S1";
  s.call_number = "C1";
  s.notes = {"Two\nlines\n@at"};
  doc.sources.push_back(s);
  // The NOTE record K1 is a kept record and not one of doc.notes, and the note inside _REC repeats
  // its text, so the two ways could differ on whether to link it. The last two records carry the
  // tag of a continuation line or one like it, which must not be joined to the record before.
  doc.unknown_records = {kept("NOTE", "Kept", {kept("CONT", "note")}, "@K1@"),
                         kept("_REC", "@I1@",
                              {kept("_TO", "@K1@"), kept("_GONE", "@Q9@"), kept("NOTE", "Kept\nnote"),
                               kept("REPO", "@VOID@", {kept("CALN", "7")}), kept("REPO", "@VOID@")},
                              "@R7@"),
                         kept("CONT", "a record of its own"),
                         kept("_CONC", "v", {kept("CONC", "c"), kept("CONT", "t")})};
  expect_same_as_read_back(doc, "edge lines");
}

// When no line changes, the second pass hands on the first pass's text
// itself; a change anywhere, first or last, makes it copy the lines instead.
TEST(WriterPassTest, UnchangedOrOneChangedLineAsIfReadBack) {
  // The pointers between persons and family all have targets and no value needs an escape, so the
  // second pass finds nothing to change unless a case adds it.
  auto family_of_two = [] {
    GedcomDocument doc;
    GIndividual a;
    a.xref = "I1";
    a.spouse_of = {"F1"};
    GIndividual b;
    b.xref = "I2";
    b.spouse_of = {"F1"};
    doc.individuals = {a, b};
    GFamily f;
    f.xref = "F1";
    f.husband = "I1";
    f.wife = "I2";
    doc.families.push_back(f);
    return doc;
  };
  struct Case {
    std::string name;
    std::function<void(GedcomDocument&)> change;
  };
  // The missing child is the last line before the trailer, and the other two changes fall on the
  // first person. They catch a copy that starts too late or stops before the final run of lines.
  const std::vector<Case> cases = {
      {"nothing changes", [](GedcomDocument&) {}},
      {"last line pruned", [](GedcomDocument& d) { d.families.back().children = {"I404"}; }},
      {"first record line escaped",
       [](GedcomDocument& d) { d.individuals.front().extras.unknown = {kept("_AT", "@lead")}; }},
      {"first record line linked", [](GedcomDocument& d) {
         d.notes = {{"N1", "Shared"}};
         d.individuals.front().notes = {"Shared"};
       }}};
  for (const Case& c : cases) {
    // Each case starts from a new document, because the change is made in place.
    GedcomDocument doc = family_of_two();
    c.change(doc);
    expect_same_as_read_back(doc, c.name);
  }
}

// A file handed to a sink is the file returned, byte for byte, whichever
// way the second pass runs: runs of unchanged lines longer than a piece of
// the sink between changed ones (notes linked, a pointer pruned, "@"
// escaped, the 7.0 schema), or the text read back when a line would not
// read as written; and whether the written records waited on disk, in
// memory, or in memory because the folder given for them does not exist.
TEST(WriterSinkTest, TheSunkTextIsTheReturnedText) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folder; the removal that
  // follows clears what a run with the same id may have left.
  const fs::path folder = fs::temp_directory_path() / ("qvl-writer-sink-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  GedcomDocument doc;
  doc.notes = {{"N1", "Shared story"}};
  constexpr int persons = 20000;
  for (int i = 1; i <= persons; ++i) {
    GIndividual p;
    p.xref = "I" + std::to_string(i);
    // Persons 10 and 19,990 share the text of N1 and become links, person 20 has an escaped line
    // and person 19,995 a dangling family. The changes therefore lie near both ends, with almost
    // twenty thousand persons unchanged between them.
    p.notes = {i == 10 || i == persons - 10 ? "Shared story" : "Note of person " + std::to_string(i)};
    p.notes_private = {i % 7 == 0};
    p.spouse_of = {i == persons - 5 ? "F404" : "F1"};
    if (i == 20) p.extras.unknown = {kept("_AT", "@lead")};
    doc.individuals.push_back(std::move(p));
  }
  GFamily f;
  f.xref = "F1";
  f.husband = "I1";
  f.wife = "I2";
  doc.families.push_back(f);
  GedcomDocument unreadable = doc;
  unreadable.unknown_records.push_back(Node{0, "@T\tT@", "_TAB", "x", {}});
  // 64 << 10 is 65,536 bytes, far below the size of the text, which is checked to be over a
  // mebibyte further down, so the records outgrow it in both versions.
  const std::vector<std::pair<std::string, LineSpill>> spills = {
      {"in memory", LineSpill{}},
      {"on disk", LineSpill{folder, 64 << 10}},
      {"no such folder", LineSpill{folder / "missing", 64 << 10}}};

  for (const GedcomDocument* written : {&doc, &unreadable}) {
    for (bool gedcom7 : {false, true}) {
      // write_gedcom gives the text to compare with; it is made once for each document and version
      // and shared by the three spills.
      const GedcomWriteOutput returned = write_gedcom(*written, header(gedcom7));
      ASSERT_GT(returned.text.size(), std::size_t{1} << 20);
      for (const auto& [where, spill] : spills) {
        SCOPED_TRACE(std::string(written == &doc ? "logged" : "read back") + (gedcom7 ? " 7.0, " : " 5.5.1, ") + where);
        // The streaming writer takes its document by move, so every run needs a copy of its own.
        GedcomDocument other = *written;
        // Persons and families are taken out, since they reach the writer one at a time and must
        // not be in its document as well.
        std::vector<GIndividual> individuals = std::move(other.individuals);
        std::vector<GFamily> families = std::move(other.families);
        // A vector that was moved from holds no guaranteed content, hence the explicit clear.
        other.individuals.clear();
        other.families.clear();
        // The writer must know which pointers will have a target before it has seen the records.
        // The set answers that: F1 and the persons are in it, F404 is not and gets pruned. The
        // transparent comparison lets a string_view be looked up without a copy.
        std::set<std::string, std::less<>> streamed{"F1"};
        for (const GIndividual& p : individuals) streamed.insert(p.xref);
        // The lambda holds the set by reference, so the set has to outlive the writer; being
        // declared first, it is destroyed last.
        GedcomStreamWriter writer(
            std::move(other), header(gedcom7), [&streamed](std::string_view xref) { return streamed.contains(xref); },
            individuals.size() + families.size(), spill);
        // Persons go before families, the order in which write_gedcom puts them in the text.
        for (GIndividual& p : individuals) writer.write_individual(std::move(p));
        for (GFamily& family : families) writer.write_family(std::move(family));
        std::string sunk;
        std::size_t pieces = 0;
        const GedcomWriteOutput out = writer.finish([&](std::string_view bytes) {
          // The bytes are a view handed over for the call, so the sink copies them at once.
          sunk.append(bytes);
          ++pieces;
        });
        EXPECT_TRUE(out.failure.empty()) << out.failure;
        // With a sink the text is not returned as well, which would bring the whole file back into
        // memory.
        EXPECT_TRUE(out.text.empty());
        // Compared as a plain truth value, because EXPECT_EQ would print both texts of over a
        // mebibyte when they differ.
        EXPECT_TRUE(sunk == returned.text) << "the sunk text differs from the returned text";
        EXPECT_EQ(out.undeclared_tags, returned.undeclared_tags);
        EXPECT_EQ(out.warnings, returned.warnings);
        // Just the logged way has to deliver the file in several pieces; the read back way is held
        // to the same bytes but not to how they are divided.
        if (written == &doc) {
          EXPECT_GE(pieces, 2u);
        }
      }
    }
  }
  // Nothing parked is left behind.
  EXPECT_TRUE(fs::is_empty(folder));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace qvl::gedcom
