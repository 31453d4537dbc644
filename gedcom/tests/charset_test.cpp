// Decoding GEDCOM bytes: which decoder the byte-order mark, the UTF-16 sniff,
// valid UTF-8 and the CHAR declaration choose, and the one warning each gives.
#include "qvl/gedcom/charset.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qvl::gedcom {
namespace {

// A short body is wrapped in a minimal file, decoded, and checked for both the text it becomes and
// the warning it gives. The table covers 8-bit bytes under different declarations, each row
// allowing at most one warning. UTF-16 text, byte-order marks and a declaration outside the header
// do not fit that shape, so later tests build their bytes by hand. The last tests call the ANSEL
// converter and the label lookup directly.
std::string file_with(std::string_view charset, std::string_view body) {
  std::string s = "0 HEAD\n";
  if (!charset.empty()) s += "1 CHAR " + std::string(charset) + "\n";
  s += "0 @I1@ INDI\n1 NAME ";
  s += body;
  s += "\n0 TRLR\n";
  return s;
}

struct DecodeCase {
  // Becomes part of the generated test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  // Empty leaves the whole CHAR line out of the file.
  std::string charset;
  std::string body;
  std::string expected_body;  // what NAME reads as
  std::string warning;        // empty for none
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, ChoosesDecoderAndWarning) {
  const DecodeCase& c = GetParam();
  DecodedGedcom d = decode_gedcom_bytes(file_with(c.charset, c.body));
  // The line feed at the end pins the end of the value: a stray character after the expected body
  // makes the search fail.
  EXPECT_NE(d.text.find("1 NAME " + c.expected_body + "\n"), std::string::npos) << d.text;
  if (c.warning.empty()) {
    // The streamed part runs only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(d.warnings.empty()) << d.warnings.front();
  } else {
    ASSERT_EQ(d.warnings.size(), 1u);
    EXPECT_EQ(d.warnings[0], c.warning);
  }
}

// Only the spelling with a space is unknown: "IBMPC" is read as code page 850. The row declares
// "ibm pc", and the message shows it in upper case.
const std::string not_known_ibm_pc =
    "This file declares the character set IBM PC, which Quorvel does not know. It was read as "
    "Windows-1252 (ANSI); check names with accented letters.";

// ANSEL writes an accent before its letter and Unicode after it, so E2 and e become C3 A9. With
// two accents, E8 E2 a, the first joins the letter (C3 A4) and the second stays a combining mark
// (CC 81). Some literals are split because a hex escape would swallow a following a, b or e as
// another digit. In the ANSI row 0x80 is the euro sign, while 0x81 passes through as U+0081
// without a warning.
INSTANTIATE_TEST_SUITE_P(
    Charsets, DecodeTest,
    ::testing::Values(
        DecodeCase{"ascii_declared_ansel", "ANSEL", "Plain", "Plain", ""},
        DecodeCase{"ascii_declared_ibmpc", "IBMPC", "Plain", "Plain", ""},
        DecodeCase{"valid_utf8", "UTF-8", "Jos\xC3\xA9", "Jos\xC3\xA9", ""},
        DecodeCase{"stray_byte_utf8", "UTF-8", "Jos\xE9", "Jos\xEF\xBF\xBD",
                   "This file says it is UTF-8 but holds bytes that are not; those characters show as \xEF\xBF\xBD."},
        DecodeCase{"ansel_precomposes", "ANSEL",
                   "Jos\xE2"
                   "e",
                   "Jos\xC3\xA9", ""},
        DecodeCase{"ansel_two_marks", "ANSEL",
                   "\xE8\xE2"
                   "a",
                   "\xC3\xA4\xCC\x81", ""},
        DecodeCase{"ansel_unassigned", "ANSEL",
                   "A\xAF"
                   "b\xE2"
                   "e",
                   "A\xEF\xBF\xBD"
                   "b\xC3\xA9",
                   "Some characters in this file are not part of ANSEL and show as \xEF\xBF\xBD."},
        DecodeCase{"ansel_but_1252", "ANSEL", "Jos\xE9 1 M\xF6 x", "Jos\xC3\xA9 1 M\xC3\xB6 x",
                   "This file says it uses the ANSEL character set, but its accented letters are not ANSEL. "
                   "It was read as Windows-1252 (ANSI); check names with accented letters."},
        DecodeCase{"ibm_pc", "IBMPC", "M\x81ller", "M\xC3\xBCller",
                   "This file uses the IBM PC character set, which differs between countries. It was read as "
                   "code page 850 (Western Europe); check names with accented letters."},
        DecodeCase{"cp437_read_as_850", "CP437", "\x9B", "\xC3\xB8",
                   "This file uses the IBM PC character set, which differs between countries. It was read as "
                   "code page 850 (Western Europe); check names with accented letters."},
        DecodeCase{"ansi", "ANSI", "Jos\xE9 \x80 \x81", "Jos\xC3\xA9 \xE2\x82\xAC \xC2\x81", ""},
        DecodeCase{"no_declaration", "", "Jos\xE9", "Jos\xC3\xA9",
                   "This file does not say which character set its accented letters use. It was read as "
                   "Windows-1252 (ANSI); check names with accented letters."},
        DecodeCase{"lower_case_ibm_pc_unknown", "ibm pc", "Jos\xE9", "Jos\xC3\xA9", not_known_ibm_pc},
        DecodeCase{"windows_space_1250", "windows 1250", "\x8A", "\xC5\xA0", ""},
        DecodeCase{"windows1250_retry", "WINDOWS1250", "\x8A", "\xC5\xA0", ""},
        DecodeCase{"mac_roman", "MACINTOSH", "\x8A", "\xC3\xA4", ""},
        DecodeCase{
            "shift_jis_malformed", "SHIFT_JIS", "\x82\xA0\x82", "\xE3\x81\x82\xEF\xBF\xBD",
            "Some characters in this file are not valid in its character set (SHIFT_JIS) and show as \xEF\xBF\xBD."},
        DecodeCase{"utf16_label_in_8bit_file", "UTF-16", "Jos\xE9", "Jos\xC3\xA9",
                   "This file declares the character set UTF-16, which Quorvel does not know. It was read as "
                   "Windows-1252 (ANSI); check names with accented letters."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeTest, ByteOrderMarksAndSniffing) {
  // A UTF-8 mark wins over any declaration and hides invalid bytes' warning.
  auto d = decode_gedcom_bytes("\xEF\xBB\xBF" + file_with("ANSEL", "\xE9"));
  EXPECT_TRUE(d.warnings.empty());
  // The mark must not stay in the text, where it would stand before the level number of the first
  // line.
  EXPECT_EQ(d.text.substr(0, 6), "0 HEAD");

  // Works for ASCII only: the added zero byte goes first in big-endian order and last in
  // little-endian, so '0' becomes 00 30 or 30 00.
  auto utf16 = [](std::string_view ascii, bool be) {
    std::string s;
    for (char c : ascii) {
      if (be) s += '\0';
      s += c;
      if (!be) s += '\0';
    }
    return s;
  };
  const std::string text = "0 HEAD\n0 TRLR\n";
  // These two have no mark, so the byte order has to be found from the text itself.
  EXPECT_EQ(decode_gedcom_bytes(utf16(text, true)).text, text);
  EXPECT_EQ(decode_gedcom_bytes(utf16(text, false)).text, text);
  EXPECT_EQ(decode_gedcom_bytes("\xFE\xFF" + utf16(text, true)).text, text);
  EXPECT_EQ(decode_gedcom_bytes("\xFF\xFE" + utf16(text, false) + "x").text, text);  // odd byte lost

  // A blank first line hides UTF-16: the 8-bit rules see NUL bytes.
  EXPECT_NE(decode_gedcom_bytes(utf16("\n" + text, false)).text, "\n" + text);

  // A lone surrogate is damaged.
  auto damaged = decode_gedcom_bytes(utf16("0 HEAD", false) + std::string("\x00\xD8", 2));
  // The explicit length above keeps the zero byte that would otherwise end the literal. The two
  // bytes are the little-endian unit D800, half of a pair whose other half never comes.
  ASSERT_EQ(damaged.warnings.size(), 1u);
  EXPECT_EQ(damaged.warnings[0], "Some UTF-16 characters in this file are damaged and show as \xEF\xBF\xBD.");
}

TEST(DecodeTest, DeclarationOnlyInFirstRecord) {
  // This CHAR line stands under INDI, so it counts for nothing and the file reads as one without a
  // declaration.
  std::string bytes = "0 HEAD\n0 @I1@ INDI\n1 CHAR ANSI\n1 NAME Jos\xE9\n";
  auto d = decode_gedcom_bytes(bytes);
  ASSERT_EQ(d.warnings.size(), 1u);
  EXPECT_NE(d.warnings[0].find("does not say which character set"), std::string::npos);
}

// The accent finds no letter on its line. Taking the line feed for its letter would move it to the
// start of the next line, before b.
TEST(DecodeTest, AnselMarkBeforeLineFeedEndsTheLine) { EXPECT_EQ(ansel_to_unicode("x\xE2\nb"), "x\xCC\x81\nb"); }

TEST(DecodeTest, LabelLookup) {
  // Outer spaces and letter case do not matter to the lookup.
  EXPECT_EQ(encoding_for_gedcom_charset(" Latin2 ")->name, "ISO-8859-2");
  EXPECT_EQ(encoding_for_gedcom_charset("mac roman")->name, "macintosh");
  EXPECT_EQ(encoding_for_gedcom_charset("koi8-r")->name, "KOI8-R");
  // UTF-8 gives no result, just as an unknown name does, so an empty result alone does not mean an
  // unknown character set.
  EXPECT_FALSE(encoding_for_gedcom_charset("utf-8"));
  EXPECT_FALSE(encoding_for_gedcom_charset("klingon"));
}

}  // namespace
}  // namespace qvl::gedcom
