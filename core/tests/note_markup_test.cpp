// Note markup: the plain and masked texts of the grammar's tricky cases, the
// node structure with positions, and a comparison of the linear parser with
// a direct transcription of the grammar on many generated lines.
#include "qvl/core/note_markup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "qvl/core/unicode.hpp"

namespace qvl::core {
namespace {

// Markup is read for the exact format name alone. A capital letter, a trailing blank or an empty
// name counts as another format, and then both texts come back as typed, markers and backslashes
// included.
TEST(NoteMarkup, OtherFormatsAreUnchanged) {
  for (std::string_view format : {"plain", "Markup", "", "markup "}) {
    EXPECT_EQ(note_plain_text("**a** \\* - x", format), "**a** \\* - x");
    EXPECT_EQ(note_masked_text("**a** \\* - x", format), "**a** \\* - x");
  }
}

TEST(NoteMarkup, PlainAndMaskedTexts) {
  // The plain text drops delimiters and escaping backslashes but keeps list markers; the masked
  // text puts one blank in place of each removed character and of each list marker character, so
  // it stays as long as the source and positions match. "12. *item*" shows both: plain "12. item",
  // and masked five blanks (three for "12.", the typed one, one for the asterisk), "item" and one
  // more blank.
  const struct {
    std::string_view text, plain, masked;
  } cases[] = {
      {"**bold** and *it* and __u__", "bold and it and u", "  bold   and  it  and   u  "},
      {"_x_", "_x_", "_x_"},
      {"** x**", "** x**", "** x**"},
      {"*x *", "*x *", "*x *"},
      {"*a**b*", "a**b", " a**b "},
      {"***x***", "x", "   x   "},
      {"**a***", "a*", "  a*  "},
      {"a\\*b", "a*b", "a *b"},
      {"a\\b", "a\\b", "a\\b"},
      {"a\\\\b", "a\\b", "a \\b"},
      {"\\**x**", "**x**", " **x**"},  // the escaped asterisk opens nothing, the rest has no partner
      {"- item", "- item", "  item"},
      {"-", "-", "-"},
      {" - item", " - item", " - item"},
      {"3. item", "3. item", "   item"},
      {"12. *item*", "12. item", "     item "},
      {"12.item", "12.item", "12.item"},
      {"**", "**", "**"},
      {"*", "*", "*"},
      {"trailing\\", "trailing\\", "trailing\\"},
      {"__**b**__", "b", "    b    "},
      {"*a __b__ c*", "a b c", " a   b   c "},
      {"**ä**ö", "äö", "  ä  ö"},
      {"x**y**\r\nz", "xy\r\nz", "x  y  \r\nz"},
      {"**a\n**b", "**a\n**b", "**a\n**b"},  // markup never spans lines
      {"a\n", "a\n", "a\n"},
      {"\r\n*i*\r", "\r\ni\r", "\r\n i \r"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(note_plain_text(c.text, "markup"), c.plain) << c.text;
    EXPECT_EQ(note_masked_text(c.text, "markup"), c.masked) << c.text;
  }
}

TEST(NoteMarkup, NodesCarryCharacterPositions) {
  // Positions count characters, not bytes: é is 0, the opening pair 2 and 3, b 4, the backslash 5,
  // its asterisk 6, the closing pair 7 and 8, and the italic span runs from 10 to 12.
  const std::u32string line = U"é **b\\*** *i*";
  const std::vector<MarkupNode> nodes = parse_note_inline(line, 0, line.size());
  // The two spans split the line into text, bold, text, italic. ASSERT ends the test on a wrong
  // count, so the indexing below stays in range.
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0].kind, MarkupNode::Kind::Text);
  EXPECT_EQ(nodes[0].text, U"é ");
  EXPECT_EQ(nodes[1].kind, MarkupNode::Kind::Span);
  EXPECT_EQ(nodes[1].style, MarkupStyle::Bold);
  EXPECT_EQ(nodes[1].open, 2u);
  // The asterisk at 6 belongs to the escape and cannot close, so the closing pair starts at 7.
  EXPECT_EQ(nodes[1].close, 7u);
  EXPECT_EQ(nodes[1].delimiter_length, 2u);
  ASSERT_EQ(nodes[1].children.size(), 1u);
  EXPECT_EQ(nodes[1].children[0].text, U"b*");
  // An escape is recorded as the backslash's position in the whole line, 5, and not as an index
  // into the node's text, where the asterisk stands at 1.
  EXPECT_EQ(nodes[1].children[0].escapes, std::vector<std::size_t>{5});
  EXPECT_EQ(nodes[2].text, U" ");
  EXPECT_EQ(nodes[3].style, MarkupStyle::Italic);
  EXPECT_EQ(nodes[3].open, 10u);
  EXPECT_EQ(nodes[3].close, 12u);
}

TEST(FindClosingDelimiter, FollowsTheClosingRules) {
  // A delimiter needs a non-blank character after its opening and before its closing, and both
  // ends use the same character. In a run of four, as in "**a****", the last pair closes, at 5.
  // The escaped backslash in the tenth row ends before 5, so the pair there is free to close.
  const struct {
    std::u32string_view line;
    std::size_t open, length;
    std::optional<std::size_t> close;
  } cases[] = {
      {U"**a**", 0, 2, 3},
      {U"** a**", 0, 2, std::nullopt},
      {U"**a **", 0, 2, std::nullopt},
      {U"**a****", 0, 2, 5},
      {U"*a*", 0, 1, 2},
      {U"*a**b*", 0, 1, 5},
      {U"*a\\*", 0, 1, std::nullopt},
      {U"**", 0, 2, std::nullopt},
      {U"*", 0, 1, std::nullopt},
      {U"**a\\\\**", 0, 2, 5},
      {U"__a__", 0, 2, 3},
      {U"**a__", 0, 2, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_closing_delimiter(c.line, c.open, c.line.size(), c.length), c.close) << to_utf8(c.line);
  }
}

// Trimming takes tabs and no-break spaces as well as blanks. What remains must be the whole word,
// so a longer word or a blank inside it does not match.
TEST(IsResearchTarget, MatchesTheTrimmedWordInAnyAsciiCase) {
  EXPECT_TRUE(is_research_target(" Research "));
  EXPECT_TRUE(is_research_target("RESEARCH"));
  EXPECT_TRUE(is_research_target("\tresearch\u00A0"));
  EXPECT_FALSE(is_research_target("researcher"));
  EXPECT_FALSE(is_research_target(""));
  EXPECT_FALSE(is_research_target("re search"));
}

// The grammar transcribed step by step, closing searches scanning to the end
// of the range every time: the reference for the linear parser.
namespace reference {

bool white(char32_t c) { return is_white_space(c); }
// A backslash before any other character is ordinary text and stays in the output, as in "a\b".
bool escapable(char32_t c) { return c == U'*' || c == U'_' || c == U'\\'; }

// Returns where the closing delimiter for the n characters at p starts, looking no further than e,
// or nothing. The caller makes sure that a delimiter of that length stands at p.
std::optional<std::size_t> find_closing(std::u32string_view s, std::size_t p, std::size_t e, std::size_t n) {
  const char32_t ch = s[p];
  if (!(p + n < e) || white(s[p + n])) return std::nullopt;
  // The search starts one past the first content character, so a span is never empty and s[d - 1]
  // is always content. For "**a**" it starts at 3, which is also the answer.
  std::size_t d = p + n + 1;
  while (d + n <= e) {
    // An escape is passed over as a pair, so its second character cannot close the span: "*a\*"
    // finds no partner.
    if (s[d] == U'\\' && d + 1 < e && escapable(s[d + 1])) {
      d += 2;
      continue;
    }
    bool all = true;
    for (std::size_t k = 0; k < n; ++k) all = all && s[d + k] == ch;
    // A delimiter after a blank does not close, which leaves "*x *" as text.
    if (all && !white(s[d - 1])) {
      // The two lengths treat runs differently. A single asterisk next to another one is refused,
      // so "*a**b*" passes 2 and 3 and closes at 5. A double delimiter slides to the end of its
      // run, so "**a****" matches at 3 first and closes at 5.
      if (n == 1) {
        if (!((d + 1 < e && s[d + 1] == U'*') || s[d - 1] == U'*')) return d;
      } else {
        while (d + 2 < e && s[d + 2] == ch) ++d;
        return d;
      }
    }
    ++d;
  }
  return std::nullopt;
}

// Takes the whole line with a range instead of a cut-out piece, so positions in nested nodes still
// refer to the line.
std::vector<MarkupNode> parse(std::u32string_view s, std::size_t start, std::size_t end) {
  std::vector<MarkupNode> out;
  // Collects characters until a span or the end of the range flushes them as one node. Its kind is
  // never set, so the comparison relies on a new node being a text node.
  MarkupNode pending;
  std::size_t p = start;
  while (p < end) {
    if (s[p] == U'\\' && p + 1 < end && escapable(s[p + 1])) {
      pending.text.push_back(s[p + 1]);
      pending.escapes.push_back(p);
      p += 2;
      continue;
    }
    std::optional<std::size_t> c;
    std::size_t n = 0;
    MarkupStyle style{};
    // The double delimiter is tried first. Without a partner an asterisk may still open an italic
    // span, while an underscore has no single form, so "_x_" stays text.
    if (p + 1 < end && (s[p] == U'*' || s[p] == U'_') && s[p + 1] == s[p]) {
      c = find_closing(s, p, end, 2);
      n = 2;
      style = s[p] == U'*' ? MarkupStyle::Bold : MarkupStyle::Underline;
    }
    if (!c && s[p] == U'*') {
      c = find_closing(s, p, end, 1);
      n = 1;
      style = MarkupStyle::Italic;
    }
    if (c) {
      // The exchange leaves a new node behind, so neither text nor escape positions leak into the
      // text after the span.
      if (!pending.text.empty()) out.push_back(std::exchange(pending, MarkupNode{}));
      MarkupNode span;
      span.kind = MarkupNode::Kind::Span;
      span.style = style;
      span.open = p;
      span.close = *c;
      span.delimiter_length = n;
      // The content range leaves out both delimiters and is therefore shorter each time, which
      // ends the recursion. The depth stays small because the generated lines are short.
      span.children = parse(s, p + n, *c);
      out.push_back(std::move(span));
      p = *c + n;
      continue;
    }
    // An opening without a partner becomes text one character at a time, so the second character
    // of a failed pair gets its own try in the next round.
    pending.text.push_back(s[p]);
    ++p;
  }
  if (!pending.text.empty()) out.push_back(std::move(pending));
  return out;
}

}  // namespace reference

// A failing ASSERT returns from this helper only; the loops that call it go on with the next line.
void expect_same_parse(std::u32string_view line, std::mt19937& random) {
  ASSERT_EQ(parse_note_inline(line, 0, line.size()), reference::parse(line, 0, line.size())) << to_utf8(line);
  // Sub-ranges as well: spans are parsed over their content's range.
  if (line.size() > 2) {
    // The start lies in the first half and the end beyond it, so the range is never empty. For 10
    // characters the start is 0 to 4 and the end 6 to 10.
    const std::size_t start = random() % (line.size() / 2), end = line.size() - random() % (line.size() / 2);
    ASSERT_EQ(parse_note_inline(line, start, end), reference::parse(line, start, end)) << to_utf8(line);
  }
}

TEST(ParseNoteInline, AgreesWithTheGrammarOnGeneratedLines) {
  // The seed is fixed and the draws use a remainder instead of a standard distribution, whose
  // results differ between libraries, so a failing line comes up again on the next run.
  std::mt19937 random(20261216);
  // Characters that matter to the grammar, so unmatched, adjacent and
  // escaped delimiters occur often.
  const std::u32string alphabet = U"***__\\\\ ab\u00A0";
  for (int round = 0; round < 20000; ++round) {
    std::u32string line(random() % 32, U' ');
    for (char32_t& c : line) c = alphabet[random() % alphabet.size()];
    expect_same_parse(line, random);
  }
  // Pieces that open spans after a blank, which closing searches pass over,
  // followed by runs of delimiters: deep nesting.
  const std::u32string_view pieces[] = {U"__a ", U"**b ", U"*c ", U" *", U"\\", U"\\*", U"_", U"*", U"__", U"**", U"x"};
  for (int round = 0; round < 5000; ++round) {
    std::u32string line;
    for (int n = random() % 16; n > 0; --n) line += pieces[random() % std::size(pieces)];
    expect_same_parse(line, random);
  }
}

TEST(ParseNoteInline, DeepNestingNeedsNoRecursion) {
  // "__a __a … __a" and a run of underscores: each opening closes at the end
  // of the run, so every span holds the next one.
  constexpr int depth = 20000;
  std::string line = "__a";
  for (int i = 1; i < depth; ++i) line += " __a";
  // Each of the openings needs two underscores to close, hence twice the depth.
  line += std::string(2 * depth, '_');
  std::string plain = "a";
  for (int i = 1; i < depth; ++i) plain += " a";
  EXPECT_EQ(note_plain_text(line, "markup"), plain);
  std::string masked = line;
  // Each underscore in this line is part of a delimiter, so the expected mask is the line with all
  // of them blanked.
  std::replace(masked.begin(), masked.end(), '_', ' ');
  EXPECT_EQ(note_masked_text(line, "markup"), masked);

  // The closing run covers 11 to 16. The outer span takes its last pair at 15, which ends the
  // middle span's range there, so that one closes at 13 and the innermost at 11.
  const std::u32string small = U"__a __a __a______";
  const std::vector<MarkupNode> nodes = parse_note_inline(small, 0, small.size());
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].close, 15u);
  // The children are the text "a " and the nested span, which is why the checks go on with index
  // 1.
  ASSERT_EQ(nodes[0].children.size(), 2u);
  EXPECT_EQ(nodes[0].children[1].close, 13u);
  ASSERT_EQ(nodes[0].children[1].children.size(), 2u);
  EXPECT_EQ(nodes[0].children[1].children[1].close, 11u);
}

TEST(ParseNoteInline, LongLinesOfUnmatchedDelimitersStayText) {
  std::string line;
  // Later delimiters follow a blank and so close nothing. With 140,000 characters, a parser that
  // searched to the end of the line for each opening would take quadratic time.
  for (int i = 0; i < 20000; ++i) line += "**a *b ";
  EXPECT_EQ(note_plain_text(line, "markup"), line);
  EXPECT_EQ(note_masked_text(line, "markup"), line);
}

}  // namespace
}  // namespace qvl::core
