// Character sets of GEDCOM files: turning the bytes of a whole file into
// UTF-8 text. Files arrive as UTF-8, UTF-16 of either byte order, ANSEL, the
// IBM PC code pages, Windows-1252 and other declared 8-bit encodings, often
// misnamed in their header; the decoder guesses where it must and says so in
// at most one warning. It never fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::gedcom {

//! The decoded text of a file and the one warning, if any, about guesses or
//! replaced characters.
struct DecodedGedcom {
  std::string text;                   //!< the text as UTF-8
  std::vector<std::string> warnings;  //!< empty or one user-facing warning
};

//! A legacy 8-bit or multi-byte encoding the converter can decode.
struct LegacyEncoding {
  std::string name;  //!< the encoding's name in the Encoding Standard ("macintosh", "windows-1250")
};

//! Decodes a whole GEDCOM file: byte-order mark, UTF-16 sniffing, valid UTF-8,
//! then the header's CHAR declaration decide. Never fails.
DecodedGedcom decode_gedcom_bytes(std::string_view bytes);

//! The decoding of decode_gedcom_bytes for bytes that need one; nothing when
//! the bytes are UTF-8 text as they stand (no byte-order mark, no UTF-16):
//! then they are the decoded text, valid UTF-8 without a warning.
std::optional<DecodedGedcom> decode_gedcom_bytes_unless_utf8(std::string_view bytes);

//! The same decoding as decode_gedcom_bytes, without the warnings.
std::string detect_gedcom_charset(std::string_view bytes);

//! The legacy encoding a declared character-set name stands for, by the
//! labels of the Encoding Standard; nothing for unknown names and for
//! UTF-8/UTF-16 names (those are no 8-bit encodings).
std::optional<LegacyEncoding> encoding_for_gedcom_charset(std::string_view name);

//! Decodes with a legacy encoding; malformed sequences become U+FFFD.
//! `malformed` is set when any were found.
std::string decode_legacy(std::string_view bytes, const LegacyEncoding& encoding, bool& malformed);

//! ANSEL bytes as text: marks moved after their letter, then NFC.
std::string ansel_to_unicode(std::string_view bytes);

//! Whether bytes declared as ANSEL look like ANSEL (the mark/letter vote).
bool ansel_verdict(std::string_view bytes);

//! UTF-16 units in the given byte order; a last odd byte is ignored, lone
//! surrogates become U+FFFD.
std::string decode_utf16_lossy(std::string_view bytes, bool big_endian);

//! IBM code page 850.
std::string decode_cp850(std::string_view bytes);

//! Windows-1252 as the Encoding Standard defines it (unassigned bytes become
//! the C1 controls of the same number).
std::string decode_windows_1252(std::string_view bytes);

}  // namespace qvl::gedcom
