// Decoding the bytes of a GEDCOM file into UTF-8 text. The order of the
// decisions matters: a byte-order mark beats everything, UTF-16 is sniffed
// from "0 " in either byte order, bytes that are valid UTF-8 are taken as
// UTF-8 whatever the header says (many files declare ANSEL and hold plain
// ASCII), and only then does the CHAR declaration choose a legacy decoder.
// ANSEL has our own table; every other legacy encoding goes through ICU.
#include "qvl/gedcom/charset.hpp"

#include "charset_labels.hpp"
#include "qvl/core/unicode.hpp"
#include "text.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <array>
#include <cassert>
#include <memory>

namespace qvl::gedcom {

namespace {

// Turns the raw bytes of a file into UTF-8 text plus warnings to show the user.
// decode_gedcom_bytes_unless_utf8 picks the decoder and returns nothing when the bytes can be used
// as they stand, in which case decode_gedcom_bytes copies them. Legacy bytes go through
// decode_with_icu or ansel_to_unicode, and damage becomes U+FFFD instead of an error. That damage
// is noticed in two ways: through the malformed flag the ICU callback sets, or by searching the
// finished text for U+FFFD.
constexpr char32_t replacement = 0xFFFD;

// ANSEL spacing characters for 0xA1..0xCF; 0 marks an unassigned byte.
constexpr std::array<char32_t, 0x2F> ansel_spacing = {
    0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9, 0x00B7,  // A1-A8
    0x266D, 0x00AE, 0x00B1, 0x01A0, 0x01AF, 0x02BC, 0,               // A9-AF
    0x02BB, 0x0142, 0x00F8, 0x0111, 0x00FE, 0x00E6, 0x0153, 0x02BA,  // B0-B7
    0x0131, 0x00A3, 0x00F0, 0,      0x01A1, 0x01B0, 0x25A1, 0x25A0,  // B8-BF
    0x00B0, 0x2113, 0x2117, 0x00A9, 0x266F, 0x00BF, 0x00A1, 0x00DF,  // C0-C7
    0x20AC, 0,      0,      0,      0,      0x0065, 0x006F, 0x00DF,  // C8-CF
};

// ANSEL combining marks for 0xE0..0xFE; 0 marks a byte that is no mark.
constexpr std::array<char32_t, 0x1F> ansel_marks = {
    0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307,  // E0-E7
    0x0308, 0x030C, 0x030A, 0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310,  // E8-EF
    0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333, 0x0332, 0x0326,  // F0-F7
    0x031C, 0x032E, 0xFE22, 0xFE23, 0,      0,      0x0313,          // F8-FE
};

// Gives 0 both for a byte outside the table and for an unassigned one, so callers can test the
// result as a truth value. Byte 0xA1 is index 0 and gives U+0141.
char32_t ansel_spacing_char(unsigned char b) {
  if (b >= 0xA1 && b <= 0xCF) return ansel_spacing[b - 0xA1];
  return 0;
}

// Same convention as ansel_spacing_char: 0 means the byte is no mark. Byte 0xE8 is index 8 and
// gives U+0308, the diaeresis.
char32_t ansel_mark(unsigned char b) {
  if (b >= 0xE0 && b <= 0xFE) return ansel_marks[b - 0xE0];
  return 0;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Looks for the three UTF-8 bytes of U+FFFD, so it works on decoded text, not on the raw file.
bool contains_replacement(std::string_view text) { return text.find("\xEF\xBF\xBD") != std::string_view::npos; }

// Appends U+FFFD for every malformed or unmappable sequence and records that
// it did, so the caller can warn.
void substitute_and_flag(const void* context, UConverterToUnicodeArgs* args, const char*, int32_t,
                         UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to do
  *static_cast<bool*>(const_cast<void*>(context)) = true;
  static const UChar fffd = 0xFFFD;
  *error = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &fffd, 1, 0, error);
}

// Decodes with the named ICU converter. Returns nothing when ICU cannot open
// the converter.
std::optional<std::string> decode_with_icu(std::string_view bytes, const char* converter, bool& malformed) {
  // The malformed flag is set on damage but not cleared here, so the caller must start it at
  // false.
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> cnv(ucnv_open(converter, &error), ucnv_close);
  if (U_FAILURE(error) || !cnv) return std::nullopt;
  error = U_ZERO_ERROR;
  // ICU's default callback would also substitute, but silently; this one records the damage
  // through the pointer to malformed.
  ucnv_setToUCallBack(cnv.get(), substitute_and_flag, &malformed, nullptr, nullptr, &error);
  if (U_FAILURE(error)) return std::nullopt;

  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  std::array<UChar, 8192> units;
  const char* source = bytes.data();
  const char* source_end = bytes.data() + bytes.size();
  UChar pending_high = 0;  // a lead surrogate cut off at the end of a chunk
  for (;;) {
    UChar* target = units.data();
    error = U_ZERO_ERROR;
    // The whole input is in memory, so flush is true on every round and a sequence cut off at the
    // end of the file reaches the callback. ICU advances source itself, so after a full buffer the
    // next round resumes where this one stopped.
    ucnv_toUnicode(cnv.get(), &target, units.data() + units.size(), &source, source_end, nullptr, true, &error);
    const bool more = error == U_BUFFER_OVERFLOW_ERROR;
    if (U_FAILURE(error) && !more) {
      malformed = true;
      core::append_utf8(out, replacement);
      break;
    }
    std::size_t n = static_cast<std::size_t>(target - units.data());
    for (std::size_t i = 0; i < n; ++i) {
      UChar u = units[i];
      // A surrogate pair can straddle two chunks. If 0xD83D is the last of the 8192 units, it
      // waits here until 0xDE00 opens the next chunk, and the two give U+1F600.
      if (pending_high) {
        UChar high = pending_high;
        pending_high = 0;
        if (U16_IS_TRAIL(u)) {
          core::append_utf8(out, U16_GET_SUPPLEMENTARY(high, u));
          continue;
        }
        // The waiting lead had no trail after it. It becomes U+FFFD, and the current unit is still
        // handled below as a character of its own.
        core::append_utf8(out, replacement);
      }
      if (U16_IS_LEAD(u)) {
        if (i + 1 < n) {
          if (U16_IS_TRAIL(units[i + 1])) {
            core::append_utf8(out, U16_GET_SUPPLEMENTARY(u, units[i + 1]));
            ++i;
          } else {
            // Replaces the lead alone; i stays put, so the unit after it is decoded normally on
            // the next turn.
            core::append_utf8(out, replacement);
          }
        } else {
          pending_high = u;
        }
      } else if (U16_IS_TRAIL(u)) {
        core::append_utf8(out, replacement);
      } else {
        core::append_utf8(out, u);
      }
    }
    if (!more) break;
  }
  // The text ended on a lead surrogate, which would otherwise vanish without a trace.
  if (pending_high) core::append_utf8(out, replacement);
  return out;
}

std::string decode_with_known_icu(std::string_view bytes, const char* converter) {
  bool malformed = false;
  // The malformed flag is dropped here, so a caller that wants to warn has to search the text with
  // contains_replacement. Where asserts are compiled out, a missing converter falls back to
  // repairing the bytes as UTF-8.
  auto text = decode_with_icu(bytes, converter, malformed);
  assert(text && "ICU data lacks a converter the decoder relies on");
  return text ? std::move(*text) : core::repair_utf8(bytes);
}

// Trims spaces, tabs, CR, LF and form feeds, as the CHAR search does.
std::string_view trim_line(std::string_view s) {
  auto is_trim = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
  while (!s.empty() && is_trim(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_trim(s.back())) s.remove_suffix(1);
  return s;
}

// The value of the first record's CHAR line, upper-cased; nothing when the
// first record has none.
std::optional<std::string> declared_charset(std::string_view bytes) {
  bool seen_record = false;
  std::size_t pos = 0;
  while (pos <= bytes.size()) {
    // Either CR or LF ends a line, so CRLF yields an extra empty line, which is skipped below.
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = trim_line(bytes.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty()) continue;
    if (line.size() >= 2 && line[0] == '0' && line[1] == ' ') {
      // A second level 0 line ends the search, so a CHAR line in a later record is not taken for
      // the declaration.
      if (seen_record) return std::nullopt;
      seen_record = true;
      continue;
    }
    if (line[0] != '1') continue;
    std::string text = core::repair_utf8(line);
    auto words = core::split_white_space(text);
    if (words.size() >= 2 && words[0] == "1"sv && core::ascii_iequals(words[1], "CHAR")) {
      std::string value;
      // Joins the remaining words with single spaces, so "1 CHAR ibm  dos" gives "IBM DOS". A CHAR
      // line without a value gives an empty string.
      for (std::size_t i = 2; i < words.size(); ++i) {
        if (i > 2) value += ' ';
        value += words[i];
      }
      return core::to_upper(value);
    }
  }
  return std::nullopt;
}

// The comparison is exact, so callers fold the case first and write the list in that same case.
bool one_of(std::string_view v, std::initializer_list<std::string_view> names) {
  for (auto n : names)
    if (v == n) return true;
  return false;
}

DecodedGedcom decode_utf16(std::string_view bytes, bool big_endian) {
  DecodedGedcom out{decode_utf16_lossy(bytes, big_endian), {}};
  if (contains_replacement(out.text))
    out.warnings.emplace_back("Some UTF-16 characters in this file are damaged and show as \xEF\xBF\xBD.");
  return out;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // Moving past the inserted text keeps "windows" to "windows-" from matching its own output
  // again. The search text must not be empty, or the loop would not end.
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

}  // namespace

std::string decode_utf16_lossy(std::string_view bytes, bool big_endian) {
  // Drops an odd last byte, which cannot form a UTF-16 unit: 7 bytes become 6. A byte-order mark
  // must already be removed, since these converters would keep it as a character.
  bytes = bytes.substr(0, bytes.size() & ~std::size_t{1});
  return decode_with_known_icu(bytes, big_endian ? "UTF-16BE" : "UTF-16LE");
}

std::string decode_cp850(std::string_view bytes) { return decode_with_known_icu(bytes, "ibm-850"); }

std::string decode_windows_1252(std::string_view bytes) { return decode_with_known_icu(bytes, "windows-1252"); }

std::string decode_legacy(std::string_view bytes, const LegacyEncoding& encoding, bool& malformed) {
  if (encoding.name == "x-user-defined"sv) {
    // Not in ICU; the standard maps the upper half to a private-use block.
    std::string out;
    out.reserve(bytes.size());
    // Byte 0x80 becomes U+F780 and 0xFF becomes U+F7FF; ASCII stays as it is.
    for (unsigned char b : bytes) core::append_utf8(out, b < 0x80 ? char32_t{b} : char32_t{0xF780u + b - 0x80u});
    return out;
  }
  auto icu = icu_converter_name(encoding.name);
  // Any other encoding must be one icu_converter_name knows, because the result is dereferenced
  // without a further check.
  assert(icu);
  auto text = decode_with_icu(bytes, std::string(*icu).c_str(), malformed);
  if (!text) {
    malformed = true;
    return core::repair_utf8(bytes);
  }
  return std::move(*text);
}

// Judges whether the high bytes look like ANSEL, where a combining mark comes before its letter. A
// mark leading to a letter counts for it; a mark leading to anything else, or a byte ANSEL does
// not assign, counts against. Spacing characters count for neither side. The Windows-1252 byte
// 0xFC in "Müller" is unassigned here and so counts against.
bool ansel_verdict(std::string_view bytes) {
  long for_ansel = 0;
  long against = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80 || ansel_spacing_char(b)) continue;
    if (ansel_mark(b)) {
      // Skips over stacked marks to the base character. The outer loop still visits each mark of
      // the run, so two marks before one letter add two votes.
      std::size_t j = i + 1;
      while (j < bytes.size() && ansel_mark(static_cast<unsigned char>(bytes[j]))) ++j;
      bool letter = false;
      if (j < bytes.size()) {
        unsigned char n = static_cast<unsigned char>(bytes[j]);
        letter = (n >= 'A' && n <= 'Z') || (n >= 'a' && n <= 'z') || ansel_spacing_char(n);
      }
      (letter ? for_ansel : against) += 1;
      continue;
    }
    ++against;
  }
  // A tie counts as ANSEL, which also covers a file whose high bytes are all spacing characters.
  return against <= for_ansel;
}

std::string ansel_to_unicode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  // ANSEL writes marks before the letter and Unicode after it, so marks wait here until their base
  // arrives. The bytes 0xE8 and "u" become "u" and U+0308, which to_nfc then composes to "ü".
  std::u32string pending;
  bool any_mark = false;
  for (unsigned char b : bytes) {
    if (char32_t mark = ansel_mark(b)) {
      pending.push_back(mark);
      any_mark = true;
      continue;
    }
    char32_t c = b < 0x80 ? char32_t{b} : ansel_spacing_char(b);
    if (c == 0) c = replacement;
    if (is_control(c)) {
      // Marks in front of a control character go out first. Placed after a line feed, they would
      // land at the start of the next line, before its level number.
      for (char32_t m : pending) core::append_utf8(out, m);
      core::append_utf8(out, c);
    } else {
      core::append_utf8(out, c);
      for (char32_t m : pending) core::append_utf8(out, m);
    }
    pending.clear();
  }
  // Marks at the very end have no base to follow but are still kept.
  for (char32_t m : pending) core::append_utf8(out, m);
  // Without marks nothing can compose; skip the normaliser on the common case.
  return any_mark ? core::to_nfc(out) : out;
}

std::optional<LegacyEncoding> encoding_for_gedcom_charset(std::string_view name) {
  std::string lower = core::ascii_to_lower(core::trim_white_space(name));
  if (one_of(lower, {"mac", "apple", "macroman", "macintosh", "mac-roman", "mac roman", "x-mac-roman"}))
    return LegacyEncoding{"macintosh"};
  // Tries the name as written, then two respellings: "iso 8859-1" is looked up as "iso-8859-1",
  // and "windows1252" as "windows-1252".
  auto found = encoding_of_label(lower);
  if (!found) found = encoding_of_label(replace_all(lower, " ", "-"));
  if (!found) found = encoding_of_label(replace_all(lower, "windows", "windows-"));
  if (!found) return std::nullopt;
  // x-user-defined passes without an ICU converter because decode_legacy maps it by itself.
  if (*found != "x-user-defined"sv && !icu_converter_name(*found)) return std::nullopt;
  return LegacyEncoding{std::string(*found)};
}

std::optional<DecodedGedcom> decode_gedcom_bytes_unless_utf8(std::string_view bytes) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF)
    return DecodedGedcom{core::repair_utf8(bytes.substr(3)), {}};
  if (bytes.size() >= 2 && b(0) == 0xFE && b(1) == 0xFF) return decode_utf16(bytes.substr(2), true);
  if (bytes.size() >= 2 && b(0) == 0xFF && b(1) == 0xFE) return decode_utf16(bytes.substr(2), false);
  if (bytes.size() >= 4) {
    // The text "0 " is 00 30 00 20 in big-endian UTF-16 and 30 00 20 00 in little-endian. This
    // must come before the UTF-8 test, which such bytes would pass, since zero bytes are valid
    // there.
    if (b(0) == 0x00 && b(1) == 0x30 && b(2) == 0x00 && b(3) == 0x20) return decode_utf16(bytes, true);
    if (b(0) == 0x30 && b(1) == 0x00 && b(2) == 0x20 && b(3) == 0x00) return decode_utf16(bytes, false);
  }

  // Plain ASCII also returns here, so whatever continues holds at least one byte above 0x7F, and
  // the warnings about accented letters below have something to refer to.
  if (core::is_valid_utf8(bytes)) return std::nullopt;

  // A missing CHAR line and one without a value both become an empty string and share a branch
  // below.
  const std::string value = declared_charset(bytes).value_or("");
  DecodedGedcom out;
  if (value == "ANSEL"sv) {
    if (!ansel_verdict(bytes)) {
      out.text = decode_windows_1252(bytes);
      out.warnings.emplace_back(
          "This file says it uses the ANSEL character set, but its accented letters are not ANSEL. "
          "It was read as Windows-1252 (ANSI); check names with accented letters.");
    } else {
      out.text = ansel_to_unicode(bytes);
      if (contains_replacement(out.text))
        out.warnings.emplace_back("Some characters in this file are not part of ANSEL and show as \xEF\xBF\xBD.");
    }
  } else if (one_of(value, {"UTF-8", "UTF8", "UNICODE"})) {
    out.text = core::repair_utf8(bytes);
    out.warnings.emplace_back(
        "This file says it is UTF-8 but holds bytes that are not; those characters show as \xEF\xBF\xBD.");
  } else if (one_of(value, {"IBMPC", "IBM-PC", "IBM", "IBM DOS", "MSDOS", "MS-DOS", "OEM", "CP850", "CP437"})) {
    out.text = decode_cp850(bytes);
    out.warnings.emplace_back(
        "This file uses the IBM PC character set, which differs between countries. It was read as "
        "code page 850 (Western Europe); check names with accented letters.");
  } else if (one_of(value, {"ANSI", "CP1252", "LATIN1", "ISO8859-1", "ISO-8859-1", "IBM WINDOWS", "WINDOWS-1252"})) {
    // Latin-1 names may share this decoder because the two sets differ only in 0x80 to 0x9F, which
    // ISO-8859-1 gives to control codes.
    out.text = decode_windows_1252(bytes);
  } else if (value.empty() || value == "ASCII"sv) {
    out.text = decode_windows_1252(bytes);
    out.warnings.emplace_back(
        "This file does not say which character set its accented letters use. It was read as "
        "Windows-1252 (ANSI); check names with accented letters.");
  } else if (auto encoding = encoding_for_gedcom_charset(value)) {
    // Reached only by names the lists above did not claim, so CP437, for example, is read as code
    // page 850 and not looked up as a label.
    bool malformed = false;
    out.text = decode_legacy(bytes, *encoding, malformed);
    if (malformed)
      out.warnings.push_back("Some characters in this file are not valid in its character set (" + value +
                             ") and show as \xEF\xBF\xBD.");
  } else {
    out.text = decode_windows_1252(bytes);
    out.warnings.push_back("This file declares the character set " + value +
                           ", which Quorvel does not know. It was read as Windows-1252 (ANSI); check "
                           "names with accented letters.");
  }
  return out;
}

DecodedGedcom decode_gedcom_bytes(std::string_view bytes) {
  if (auto decoded = decode_gedcom_bytes_unless_utf8(bytes)) return std::move(*decoded);
  return {std::string(bytes), {}};
}

// Returns the decoded text, not the name of a character set, and drops the warnings.
std::string detect_gedcom_charset(std::string_view bytes) { return decode_gedcom_bytes(bytes).text; }

}  // namespace qvl::gedcom
