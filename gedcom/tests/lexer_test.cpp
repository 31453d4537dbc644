// The lexer: line grammar, repairs with their messages, "@@" handling by
// file origin, and the forest it builds from damaged level numbers.
#include "qvl/gedcom/lexer.hpp"

#include "qvl/gedcom/charset.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvl::gedcom {
namespace {

// Short texts, many of them damaged, are lexed and then compared as a header, a list of record
// trees and a list of messages. Most tests go through lex(), which reports a refused text as a
// failure and hands back an empty result, and then look at the first record after the header.
// Rules for a single line are tested on the field parser. One test compares lexing raw bytes with
// lexing their decoded copy. The raw flag, off by default, keeps values exactly as written.
ParsedGedcom lex(std::string_view text, bool raw = false) {
  auto parsed = lex_gedcom_lines(text, raw);
  EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().message);
  return parsed ? *parsed : ParsedGedcom{};
}

// The reference points into p, so a temporary may be passed only when the result is used within
// the same expression. A text that gave no record makes at() throw and the test fail.
const Node& first_record(const ParsedGedcom& p) { return p.records.at(0); }

TEST(LexerTest, LineGrammar) {
  struct Case {
    std::string_view line;
    bool parses;
    std::uint64_t level;
    std::string_view tag;
  };
  // A plus sign and leading zeros are accepted, so "007" is level 7. A line without a tag is
  // refused, and so is the long row of nines, which does not fit in 64 bits and must not wrap
  // round to some small level. Refused rows have a level and tag only as filler; they are not
  // compared.
  for (const Case& c : {Case{"0 @I1@ INDI", true, 0, "INDI"}, Case{"+1 NAME x", true, 1, "NAME"},
                        Case{"007 NAME x", true, 7, "NAME"}, Case{"0 @I1@", false, 0, ""}, Case{"1", false, 0, ""},
                        Case{"1a NAME", false, 0, ""}, Case{"-1 NAME", false, 0, ""}, Case{"1 NA.ME x", false, 0, ""},
                        Case{"99999999999999999999 NAME", false, 0, ""}}) {
    SCOPED_TRACE(c.line);
    auto f = parse_gedcom_line_fields(c.line, false);
    ASSERT_EQ(f.has_value(), c.parses);
    if (!f) continue;
    EXPECT_EQ(f->level, c.level);
    EXPECT_EQ(f->tag, c.tag);
  }
  // One space parts the tag from the value and the second belongs to the value. With true the
  // outer spaces stay; with false they are trimmed.
  auto f = parse_gedcom_line_fields("1 NOTE  two spaces ", true);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->value, " two spaces ");
  EXPECT_EQ(parse_gedcom_line_fields("1 NOTE  two spaces ", false)->value, "two spaces");
}

TEST(LexerTest, TagsAreUpperCasedExceptExtensions) {
  // Only _VTLO_TEMPLATE has its prefix exchanged, becoming _QVL_TEMPLATE; a tag that is nothing
  // but the prefix stays as it is.
  auto p = lex("0 HEAD\n0 @I1@ INDI\n1 Name x\n1 _Prim Y\n1 _VTLO_TEMPLATE {}\n1 _VTLO_ z\n0 TRLR\n");
  const Node& r = first_record(p);
  ASSERT_EQ(r.children.size(), 4u);
  EXPECT_EQ(r.xref, "@I1@");
  EXPECT_EQ(r.children[0].tag, "NAME");
  EXPECT_EQ(r.children[1].tag, "_Prim");
  EXPECT_EQ(r.children[2].tag, "_QVL_TEMPLATE");
  EXPECT_EQ(r.children[3].tag, "_VTLO_");
  // Changing the case or prefix of a tag is not a repair and gives no message.
  EXPECT_TRUE(p.problems.empty());
}

TEST(LexerTest, LineEndsAndByteOrderMark) {
  const std::string lf = "0 HEAD\n0 @N1@ NOTE a\n1 CONT b\n0 TRLR\n";
  auto expected = lex(lf);
  std::string cr = lf, crlf;
  for (char& c : cr)
    if (c == '\n') c = '\r';
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(lex(cr).records, expected.records);
  EXPECT_EQ(lex(crlf).records, expected.records);
  EXPECT_EQ(lex("\xEF\xBB\xBF" + lf).records, expected.records);
  // 'a' CR CR LF: the empty second line counts in line numbers.
  auto p = lex("0 HEAD\r\r\n1 NA.ME x\n0 TRLR\n");
  ASSERT_EQ(p.problems.size(), 1u);
  EXPECT_EQ(p.problems[0], "Line 3 is not a valid GEDCOM line and was skipped.");
}

TEST(LexerTest, MixedLineEndsInOneFile) {
  // LF, CR LF and lone CR in one text split as each would alone; the CR CR LF
  // pair leaves one empty line, which still counts.
  auto mixed = lex("0 HEAD\r\n0 @N1@ NOTE a \r1 CONC b\n1 CONT c\r\r\n1 NA.ME\r0 TRLR");
  auto lf = lex("0 HEAD\n0 @N1@ NOTE a \n1 CONC b\n1 CONT c\n\n1 NA.ME\n0 TRLR\n");
  EXPECT_EQ(mixed.records, lf.records);
  EXPECT_EQ(mixed.problems, lf.problems);
  ASSERT_EQ(mixed.problems.size(), 1u);
  EXPECT_EQ(mixed.problems[0], "Line 6 is not a valid GEDCOM line and was skipped.");
  // CONC joins without adding a space, so the one after "a" has to survive the lexer; CONT adds a
  // line break.
  EXPECT_EQ(node_value_text(first_record(mixed)), "a b\nc");
}

TEST(LexerTest, TrailingWhiteSpaceLooksAheadForConc) {
  struct Case {
    std::string_view text;
    std::string_view value;  // the NOTE's own value
  };
  // White space at the end is kept only if the next line that is not blank is a CONC, because "abc
  // " and "d" must join to "abc d". Before anything else, or at the end of the text, it is
  // trimmed, no-break space included. The last row shows that a value of white space alone is
  // dropped even before a CONC.
  for (const Case& c : {
           Case{"0 @N1@ NOTE abc \n1 CONC d\n", "abc "},
           Case{"0 @N1@ NOTE abc \n\n \n1 CONC d\n", "abc "},     // blank lines are passed over
           Case{"0 @N1@ NOTE abc \r\n\r\n1 conc d\r\n", "abc "},  // CONC as written in any case
           Case{"0 @N1@ NOTE abc\t\n1 CONC d\n", "abc\t"},
           Case{"0 @N1@ NOTE abc \xC2\xA0\n1 CONC d\n", "abc \xC2\xA0"},  // a no-break space too
           Case{"0 @N1@ NOTE abc \n1 CONT d\n", "abc"},
           Case{"0 @N1@ NOTE abc \n1 _CONC d\n", "abc"},
           Case{"0 @N1@ NOTE abc \nCONC d\n", "abc"},  // prose, not a CONC line
           Case{"0 @N1@ NOTE abc \xC2\xA0\n", "abc"},
           Case{"0 @N1@ NOTE abc ", "abc"},  // the last line of the text
           Case{"0 @N1@ NOTE  \n1 CONC d\n", ""},
       }) {
    SCOPED_TRACE(c.text);
    auto p = lex("0 HEAD\n" + std::string(c.text));
    const Node& note = first_record(p);
    // An empty expectation means that the node has no value at all, not an empty string.
    if (c.value.empty())
      EXPECT_FALSE(note.value.has_value());
    else
      EXPECT_EQ(note.value, c.value);
  }
}

TEST(LexerTest, TagsOfOtherScripts) {
  struct Case {
    std::string_view line;
    bool parses;
    std::string_view stored_tag;  // the tag as the lexer stores it
  };
  for (const Case& c : {Case{"1 \xC3\x89TAT x", true, "\xC3\x89TAT"},       // a letter
                        Case{"1 \xC3\xa9tat x", true, "\xC3\xa9TAT"},       // only ASCII letters are upper-cased
                        Case{"1 X\xD9\xA3 x", true, "X\xD9\xA3"},           // an Arabic-Indic digit
                        Case{"1 NA\xE2\x82\xACME x", false, ""},            // a currency sign
                        Case{"1 \xC3\x89.T x", false, ""},                  // an ASCII mark among letters
                        Case{"1 _\xC3\xa9tat x", true, "_\xC3\xa9tat"}}) {  // extensions stay as written
    SCOPED_TRACE(c.line);
    ASSERT_EQ(parse_gedcom_line_fields(c.line, false).has_value(), c.parses);
    // The field parser only tells whether the line is valid. The stored tag and the message come
    // from the whole lexer, so the line is also read inside a record.
    auto p = lex("0 HEAD\n0 @I1@ INDI\n" + std::string(c.line) + "\n0 TRLR\n");
    const Node& r = first_record(p);
    if (c.parses) {
      ASSERT_EQ(r.children.size(), 1u);
      EXPECT_EQ(r.children[0].tag, c.stored_tag);
      EXPECT_TRUE(p.problems.empty());
    } else {
      EXPECT_TRUE(r.children.empty());
      ASSERT_EQ(p.problems.size(), 1u);
    }
  }
}

// UTF-8 files are lexed where they lie instead of as a decoded copy; both
// must read alike, warnings included.
TEST(LexerTest, UndecodedUtf8ReadsAsItsDecodedText) {
  // Levels run up to 60 to pass the limit of 50. At each multiple of 9 a CONC follows a value with
  // a space at its end, and then comes a line without a level, so looking ahead, joining and prose
  // are also tried at depth.
  std::string deep = "0 HEAD\n0 @N1@ NOTE x\n";
  for (int level = 1; level <= 60; ++level)
    deep += std::to_string(level) + (level % 9 ? " _X y \n" : " CONC z\nloose words\n");
  deep += "3 back up\n0 TRLR\n";
  const std::vector<std::string> texts = {
      "0 HEAD\r\n1 SOUR other\r\n0 @N1@ NOTE 50@@ \r\n1 CONC each\r\n1 CONT @@x\r\n0 TRLR\r\n",
      "0 HEAD\r0 @I1@ INDI\r2 X\r\r1 birt\r3 DATE 1 JAN 1900\r2 PLAC y\r0 TRLR",
      "text before any record\n0 HEAD\n1 NA.ME\n\n0 @I1@ INDI\n1 NAME a /b/\nand then he left\n0 apples were scarce\n"
      "0 @I2@ INDI\n0 HEAD\n1 SOUR second\n0 TRLR\n1 NAME late\n",
      "0 HEAD\n1 GEDC\n2 VERS 7.0\n0 @N1@ NOTE a@@b\n1 _VTLO_TEMPLATE {}\n1 \xC3\x89TAT \xC3\xA9t\xC3\xA9 \n1 CONC x\n",
      "\n\n0 @I1@ INDI\n1 CONC x\n  \t\n1 NAME  two  spaces  \n",
      deep,
      "",
      "1 A.B\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    auto direct = parse_gedcom_nodes(text);
    const DecodedGedcom decoded = decode_gedcom_bytes(text);
    auto via_copy = lex_gedcom_lines(decoded.text, false);
    // The empty text and the lone bad line are refused, and both ways of reading must agree on
    // that too.
    ASSERT_EQ(direct.has_value(), via_copy.has_value());
    if (!direct) {
      EXPECT_EQ(direct.error().message, via_copy.error().message);
      continue;
    }
    // Reading the bytes directly lists the decoder's warnings before the lexer's messages. Lexing
    // the copy knows only the latter, so the expected list is put together in that order.
    std::vector<std::string> problems = decoded.warnings;
    problems.insert(problems.end(), via_copy->problems.begin(), via_copy->problems.end());
    EXPECT_EQ(direct->header, via_copy->header);
    EXPECT_EQ(direct->records, via_copy->records);
    EXPECT_EQ(direct->problems, problems);
    EXPECT_EQ(direct->has_trailer, via_copy->has_trailer);
    // With a byte-order mark the bytes are decoded first; the forest is the same.
    auto with_bom = parse_gedcom_nodes("\xEF\xBB\xBF" + text);
    ASSERT_TRUE(with_bom.has_value());
    EXPECT_EQ(with_bom->records, direct->records);
  }
}

TEST(LexerTest, ProseLinesContinueTheTextBeforeThem) {
  auto p =
      lex("0 HEAD\n0 @N1@ NOTE start\n1 CONT more\nand then he left\n2 day, then we left\n"
          "0 apples were scarce\n0 TRLR\n");
  const Node& note = first_record(p);
  // The written CONT and the three prose lines are four siblings under the note; prose does not
  // nest under the line it follows.
  ASSERT_EQ(note.children.size(), 4u);
  for (const Node& c : note.children) EXPECT_EQ(c.tag, "CONT");
  EXPECT_EQ(note.children[1].value, "and then he left");
  EXPECT_EQ(note.children[2].value, "2 day, then we left");
  // Kept whole, number included: the leading 0 does not start a new record here.
  EXPECT_EQ(note.children[3].value, "0 apples were scarce");
  EXPECT_EQ(node_value_text(note), "start\nmore\nand then he left\n2 day, then we left\n0 apples were scarce");
  ASSERT_EQ(p.problems.size(), 1u);
  EXPECT_EQ(p.problems[0],
            "3 lines have no level number and were read as continuations of the line before them (the first is "
            "line 4).");
}

TEST(LexerTest, ProseAfterARecordTaggedConc) {
  // Prose normally becomes a sibling of the continuation before it. Here the CONC is itself a
  // record with no parent to hold a sibling, so the prose has to become its child.
  auto p = lex("0 HEAD\n0 CONC x\nloose words\n0 TRLR\n");
  ASSERT_EQ(p.records.size(), 1u);
  ASSERT_EQ(p.records[0].children.size(), 1u);
  EXPECT_EQ(p.records[0].children[0].value, "loose words");
}

TEST(LexerTest, RepairsAreCountedOncePerKind) {
  auto p = lex("text before any record\n1 NAME stray\n0 HEAD\n1 NA.ME\n1 A.B\n0 TRLR\n1 NAME late\n");
  ASSERT_EQ(p.problems.size(), 2u);
  EXPECT_EQ(p.problems[0], "2 lines are not valid GEDCOM lines and were skipped (the first is line 4).");
  EXPECT_EQ(p.problems[1], "2 lines do not belong to any record and were skipped (the first is line 2).");
  // A trailer with a record after it does not count as the end of the file, though that record is
  // still read.
  auto unfinished = lex("0 HEAD\n0 TRLR\n0 @I1@ INDI\n");
  ASSERT_EQ(unfinished.problems.size(), 1u);
  EXPECT_EQ(unfinished.problems[0],
            "This file does not end with 0 TRLR, so it may be incomplete; everything in it was read.");
}

TEST(LexerTest, NulBytesAreLeftOutOfValuesAndReported) {
  using namespace std::string_literals;
  // The s suffix on the texts keeps their NUL bytes; a plain literal turned into a string would
  // stop at the first one.
  const struct {
    std::string text;
    std::vector<std::string> values;  // of the record's lines, in order
    std::string problem;
  } cases[] = {
      {"0 HEAD\n0 @I1@ INDI\n1 NAME Jo\0hn /Sm\0ith/\n0 TRLR\n"s,
       {"John /Smith/"},
       "Line 3 holds NUL bytes, which were left out of its value."},
      {"0 HEAD\n1 SOUR OTHER\n0 @N1@ NOTE 50@@\0 each\n1 CONT a\0\0b\n0 TRLR\n"s,
       {"a"s + "b"},
       "2 lines hold NUL bytes, which were left out of their values (the first is line 3)."},
  };
  for (const auto& c : cases) {
    auto p = lex(c.text);
    const Node& r = first_record(p);
    // Only the values of the lines below the record are compared here. The second text also has a
    // NUL in the record's own value, which is checked after the loop.
    ASSERT_EQ(r.children.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(r.children[i].value, c.values[i]);
    EXPECT_EQ(p.problems, std::vector<std::string>{c.problem});
  }
  // Two changes meet in one value: the NUL is dropped and the doubled at sign is halved.
  EXPECT_EQ(first_record(lex("0 HEAD\n1 SOUR OTHER\n0 @N1@ NOTE 50@@\0 each\n0 TRLR\n"s)).value, "50@ each");
  // Raw values stay exactly as written.
  EXPECT_EQ(first_record(lex("0 HEAD\n0 @N1@ NOTE a\0b\n0 TRLR\n"s, true)).value, "a\0b"s);
}

TEST(LexerTest, LevelJumpsNestByWrittenLevel) {
  // A line can be read at most one level below the line before it. X, written at 2 right under the
  // record, is read at 1, so Y, also written at 2, becomes its child. DATE, written at 3 under
  // BIRT, is read at 2, and PLAC at 2 is then its sibling.
  auto p = lex("0 HEAD\n0 @I1@ INDI\n2 X\n2 Y\n1 BIRT\n3 DATE x\n2 PLAC y\n0 TRLR\n");
  const Node& r = first_record(p);
  ASSERT_EQ(r.children.size(), 2u);
  EXPECT_EQ(r.children[0].tag, "X");
  EXPECT_EQ(r.children[0].level, 1u);
  ASSERT_EQ(r.children[0].children.size(), 1u);
  EXPECT_EQ(r.children[0].children[0].tag, "Y");
  EXPECT_EQ(r.children[0].children[0].level, 2u);
  const Node& birt = r.children[1];
  ASSERT_EQ(birt.children.size(), 2u);
  EXPECT_EQ(birt.children[0].level, 2u);
  EXPECT_EQ(birt.children[1].tag, "PLAC");
}

// Every line read at another level than written is named, and a file that
// stops inside a line without its end record is said to be cut off there.
TEST(LexerTest, LevelJumpsAndACutLastLineAreReported) {
  auto jumped = lex("0 HEAD\n0 @I1@ INDI\n1 BIRT\n4 DATE 1850\n3 NOTE x\n1 DEAT\n3 DATE 1900\n0 TRLR\n");
  EXPECT_EQ(
      jumped.problems,
      (std::vector<std::string>{"Line 4 is written at level 4 under a line read at level 1; it was read at level 2.",
                                "Line 7 is written at level 3 under a line read at level 1; it was read at level 2."}));

  // The missing line end marks the cut. The last line belongs to a record begun earlier, so the
  // message also names that record.
  auto in_record = lex("0 HEAD\n0 @I1@ INDI\n1 NAME John /Sm");
  EXPECT_EQ(in_record.problems,
            (std::vector<std::string>{"This file stops in the middle of line 3 (\"1 NAME John /Sm\"), with no 0 TRLR "
                                      "after it: it was cut off there. That line may be incomplete, the record @I1@ "
                                      "INDI ends with it, and whatever the file held after it was not read."}));
  // Here the cut line is itself the start of a record, so there is no earlier record to name as
  // ending with it.
  auto at_record = lex("0 HEAD\n0 @I1@ INDI\n1 NAME John /Smith/\r\n0 @F1@ FA");
  EXPECT_EQ(at_record.problems,
            (std::vector<std::string>{"This file stops in the middle of line 4 (\"0 @F1@ FA\"), with no 0 TRLR after "
                                      "it: it was cut off there. That line may be incomplete, and whatever the file "
                                      "held after it was not read."}));
  // Ending at a line end, the file may have lost whole records, or none.
  auto at_line_end = lex("0 HEAD\n0 @I1@ INDI\n1 NAME John /Smith/\n");
  EXPECT_EQ(at_line_end.problems,
            (std::vector<std::string>{
                "This file does not end with 0 TRLR, so it may be incomplete; everything in it was read."}));
  // A missing line end after the trailer is not a cut.
  EXPECT_TRUE(lex("0 HEAD\n0 @I1@ INDI\n0 TRLR").problems.empty());
}

TEST(LexerTest, ValuesTrimmedExceptBeforeConc) {
  auto p = lex("0 HEAD\n0 @N1@ NOTE abc \n1 CONC  def\n0 TRLR\n");
  const Node& n = first_record(p);
  EXPECT_EQ(n.value, "abc ");
  // The first space is the separator and the second is part of the value. A CONC keeps it, though
  // other values lose their leading spaces, so the joined text has both spaces.
  EXPECT_EQ(n.children[0].value, " def");
  EXPECT_EQ(node_value_text(n), "abc  def");
  auto raw = lex("0 HEAD\n0 @N1@ NOTE  abc \n0 TRLR\n", true);
  EXPECT_EQ(first_record(raw).value, " abc ");
}

TEST(LexerTest, AtSignsDependOnTheFilesOrigin) {
  struct Case {
    std::string header;
    std::string value;
    std::string node_value;
    std::string text;
  };
  // In a 5.5.1 file from another program the lexer halves doubled at signs inside a value but
  // leaves a leading pair, which node_value_text halves later: "@@a@@b" is stored as "@@a@b" and
  // read as "@a@b".
  const std::string other = "0 HEAD\n1 SOUR OTHER\n1 GEDC\n2 VERS 5.5.1\n";
  const std::string seven = "0 HEAD\n1 GEDC\n2 VERS 7.0\n";
  // SOUR names this program, in lower case here, and doubled at signs inside a value then stay as
  // written, as they do under version 7.0. A leading pair is still halved by node_value_text.
  const std::string own = "0 HEAD\n1 SOUR quorvel\n1 GEDC\n2 VERS 5.5.1\n";
  for (const Case& c : {Case{other, "50@@10 each", "50@10 each", "50@10 each"}, Case{other, "@@x", "@@x", "@x"},
                        Case{other, "@@a@@b", "@@a@b", "@a@b"}, Case{seven, "a@@b", "a@@b", "a@@b"},
                        Case{own, "a@@b", "a@@b", "a@@b"}, Case{own, "@@x", "@@x", "@x"}}) {
    SCOPED_TRACE(c.header + c.value);
    auto p = lex(c.header + "0 @N1@ NOTE " + c.value + "\n0 TRLR\n");
    EXPECT_EQ(first_record(p).value, c.node_value);
    EXPECT_EQ(node_value_text(first_record(p)), c.text);
  }
  // The leading pair is halved on each continued line, not just at the start of the whole text.
  auto p = lex(own + "0 @N1@ NOTE a\n1 CONT @@b\n0 TRLR\n");
  EXPECT_EQ(node_value_text(first_record(p)), "a\n@b");
}

TEST(LexerTest, HeadersAndRefusals) {
  // The first HEAD is used even though a record comes before it. The second becomes neither the
  // header nor a record, so one record is left.
  auto p = lex("0 @I1@ INDI\n0 HEAD\n1 SOUR A\n0 HEAD\n1 SOUR B\n0 TRLR\n");
  EXPECT_EQ(p.header.children.at(0).value, "A");
  ASSERT_EQ(p.records.size(), 1u);
  EXPECT_TRUE(p.has_trailer);

  auto no_head = lex("0 @I1@ INDI\n0 TRLR\n0 @I2@ INDI\n");
  EXPECT_EQ(no_head.header.tag, "HEAD");
  // The second message is about the ending, since a record follows the trailer.
  ASSERT_EQ(no_head.problems.size(), 2u);
  EXPECT_EQ(no_head.problems[0], "This file has no header (0 HEAD); its records were read all the same.");
  EXPECT_FALSE(no_head.has_trailer);

  // Blank lines, a lone trailer or a bad line give nothing to read, so the text is refused. A
  // single record without a header is enough to be accepted, as shown above.
  for (std::string_view text : {"", "\n\n", "0 TRLR\n", "1 A.B\n"}) {
    auto r = lex_gedcom_lines(text, false);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "this is not a GEDCOM file: it has no HEAD record");
  }
}

TEST(LexerTest, DeepNestingIsCappedNotRecursed) {
  std::string text = "0 HEAD\n0 @N1@ NOTE x\n";
  // A lexer that called itself once for each level could run out of stack on this text.
  for (int level = 1; level <= 200000; ++level) text += std::to_string(level) + " _X y\n";
  text += "0 TRLR\n";
  auto p = lex(text);
  unsigned depth = 0;
  // Follows the first child at each step in a loop, so the check itself does not recurse either.
  for (const Node* n = &first_record(p); !n->children.empty(); n = &n->children.front()) ++depth;
  EXPECT_EQ(depth, max_node_level);
  ASSERT_EQ(p.problems.size(), 1u);
  EXPECT_EQ(p.problems[0], "199950 lines are nested more than 50 levels deep and were skipped (the first is line 53).");
}

}  // namespace
}  // namespace qvl::gedcom
