// Unicode text helpers on top of ICU. UTF-8 decoding, validation and repair
// are done here by hand because they sit on hot paths (every trimmed text,
// every length check) where a round trip through ICU's UTF-16 strings would
// cost more than the rule itself.
#include "qvl/core/unicode.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include <cassert>
#include <cstdint>
#include <cstring>

namespace qvl::core {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

// Length of the well-formed UTF-8 sequence at text[i], or 0 when the bytes
// there do not start one. Follows the table of well-formed byte sequences in
// the Unicode standard (no overlongs, no surrogates, nothing past U+10FFFF).
std::size_t well_formed_length(std::string_view text, std::size_t i) {
  // The cast matters because plain char may be signed: a byte such as 0xC3 would otherwise turn
  // negative and fail the range tests below.
  auto byte = [&](std::size_t k) -> unsigned { return static_cast<unsigned char>(text[k]); };
  const std::size_t left = text.size() - i;
  const unsigned b0 = byte(i);
  if (b0 < 0x80) return 1;
  // The bound is tested before the byte is read, so a sequence cut off by the end of the text
  // counts as ill-formed and nothing past the view is touched.
  auto continuation = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
    return k < left && byte(i + k) >= lo && byte(i + k) <= hi;
  };
  // 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which have a
  // one-byte form.
  if (b0 >= 0xC2 && b0 <= 0xDF) return continuation(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    // Only the second byte needs a narrower range. After 0xE0 it starts at 0xA0, since E0 80 80
    // would be an overlong form; after 0xED it ends at 0x9F, since ED A0 80 would be the surrogate
    // U+D800.
    unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
    unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
    return continuation(1, lo, hi) && continuation(2) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    // F0 90 80 80 is U+10000, the first scalar that needs four bytes, and F4 8F BF BF is U+10FFFF,
    // the last one there is.
    unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
    unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, lo, hi) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

// Length of the maximal ill-formed subpart at text[i]: the longest prefix of
// a well-formed sequence that stands there, at least one byte. Each such
// subpart becomes one U+FFFD.
std::size_t ill_formed_length(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) -> unsigned { return static_cast<unsigned char>(text[k]); };
  const unsigned b0 = byte(i);
  std::size_t expected = 0;
  unsigned lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    expected = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    expected = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    expected = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 1;
  }
  std::size_t k = 1;
  // Stops at the first byte that cannot continue the sequence and leaves it for the next round.
  // For E2 82 41 this gives 2, so the 'A' survives; for E0 80 it gives 1, because 80 lies below
  // the narrowed lower bound.
  while (k < expected && i + k < text.size()) {
    unsigned b = byte(i + k);
    if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) break;
    ++k;
  }
  return k;
}

// Decodes the scalar at text[i] of valid UTF-8 and advances i past it.
char32_t decode_at(std::string_view text, std::size_t& i) {
  const unsigned char b0 = static_cast<unsigned char>(text[i]);
  // Each continuation byte carries six payload bits under its 10 marker. For C3 A9 the lead gives
  // 3 and this gives 0x29, so the result is (3 << 6) | 0x29 = 0xE9.
  auto cont = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k]) & 0x3F); };
  char32_t c;
  std::size_t n;
  if (b0 < 0x80) {
    c = b0;
    n = 1;
  } else if (b0 < 0xE0) {
    c = (static_cast<char32_t>(b0 & 0x1F) << 6) | cont(1);
    n = 2;
  } else if (b0 < 0xF0) {
    c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (cont(1) << 6) | cont(2);
    n = 3;
  } else {
    c = (static_cast<char32_t>(b0 & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
    n = 4;
  }
  assert(i + n <= text.size());
  i += n;
  return c;
}

// ICU counts lengths in int32_t, so the text must be shorter than 2 GiB.
icu::UnicodeString to_icu(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string from_icu(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Guards the shortcuts that skip the UTF-16 round trip. Empty text counts as ASCII.
bool is_ascii(std::string_view text) {
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool is_white_space(char32_t c) {
  // Answers ASCII without an ICU lookup: the space and the run from tab to carriage return.
  // Others, such as U+00A0, are left to the Unicode property.
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool is_alphabetic(char32_t c) { return u_isUAlphabetic(static_cast<UChar32>(c)); }

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  // The mask has a single bit set, for the category of c, and U_GC_N_MASK covers decimal digits,
  // letter numbers and other numbers. So U+00BD (one half) counts as alphanumeric, not just the
  // digits.
  const auto category = static_cast<std::uint32_t>(U_GET_GC_MASK(static_cast<UChar32>(c)));
  return is_alphabetic(c) || (category & U_GC_N_MASK) != 0;
}

// Returns a view into the caller's text, so that storage must outlive the result. Text made only
// of white space moves begin to the end, the second loop never runs, and the result is empty.
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    // Decoding advances a copy, so begin moves only once the scalar is known to be white space.
    std::size_t next = begin;
    if (!is_white_space(decode_at(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // UTF-8 can't be decoded backwards, so this walks back over continuation bytes to the lead
    // byte and decodes forward from there. For U+2003 (E2 80 83) it steps from 83 over 80 to E2.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t probe = start;
    if (!is_white_space(decode_at(text, probe))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t i = 0;
  // npos means that no piece is open. Runs of white space therefore add no empty pieces, and blank
  // text gives an empty list.
  std::size_t piece_start = std::string_view::npos;
  while (i < text.size()) {
    std::size_t at = i;
    bool space = is_white_space(decode_at(text, i));
    if (space && piece_start != std::string_view::npos) {
      pieces.push_back(text.substr(piece_start, at - piece_start));
      piece_start = std::string_view::npos;
    } else if (!space && piece_start == std::string_view::npos) {
      piece_start = at;
    }
  }
  if (piece_start != std::string_view::npos) pieces.push_back(text.substr(piece_start));
  return pieces;
}

std::string collapse_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::string_view piece : split_white_space(text)) {
    // Pieces are never empty, so an empty out can only mean that this is the first one.
    if (!out.empty()) out.push_back(' ');
    out.append(piece);
  }
  return out;
}

std::string to_upper(std::string_view text) {
  if (is_ascii(text)) return ascii_to_upper(text);
  return from_icu(to_icu(text).toUpper(icu::Locale::getRoot()));
}

std::string to_lower(std::string_view text) {
  if (is_ascii(text)) return ascii_to_lower(text);
  return from_icu(to_icu(text).toLower(icu::Locale::getRoot()));
}

// Returns a string because one scalar can map to several, as U+00DF does to "SS".
std::string scalar_to_upper(char32_t c) {
  std::string one;
  append_utf8(one, c);
  return to_upper(one);
}

std::string scalar_to_lower(char32_t c) {
  std::string one;
  append_utf8(one, c);
  return to_lower(one);
}

// Meant for comparing, not for display: "straße" and "STRASSE" both fold to "strasse". For pure
// ASCII, folding and lowercasing agree, hence the shortcut.
std::string fold_case(std::string_view text) {
  if (is_ascii(text)) return ascii_to_lower(text);
  return from_icu(to_icu(text).foldCase());
}

std::string ascii_to_upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    // Bytes of multi-byte sequences are all 0x80 or above and never fall in this range, so
    // non-ASCII text passes through intact.
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

std::string ascii_to_lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  // ASCII folding never changes the length, so unequal sizes settle it. Non-ASCII bytes must match
  // exactly: "É" and "é" differ here.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view trim_ascii_space(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

std::string to_nfc(std::string_view text) {
  // ASCII text is already in NFC. Other text may change: "e" followed by U+0301 becomes the single
  // scalar U+00E9.
  if (is_ascii(text)) return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  // The instance is a shared one owned by ICU and must not be deleted.
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  assert(U_SUCCESS(status) && "ICU data must provide NFC");
  icu::UnicodeString normalised = nfc->normalize(to_icu(text), status);
  assert(U_SUCCESS(status));
  return from_icu(normalised);
}

bool is_valid_utf8(std::string_view bytes) {
  // Whole files pass through here, and most of their bytes are ASCII: runs
  // of eight bytes without a high bit are skipped at once.
  constexpr std::uint64_t high_bits = 0x8080808080808080u;
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Fewer than eight bytes left go through the sequence check, so the copy below never reads
    // past the end.
    if (bytes.size() - i >= 8) {
      std::uint64_t word;
      // memcpy allows any alignment, and the mask test gives the same answer in either byte order.
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if ((word & high_bits) == 0) {
        i += 8;
        continue;
      }
    }
    std::size_t n = well_formed_length(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string repair_utf8(std::string_view bytes) {
  // Nearly every text read back from a tree is already valid; the check is
  // much cheaper than rebuilding the text byte run by byte run.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t n = well_formed_length(bytes, i);
    if (n != 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      append_utf8(out, replacement_character);
      // Advances by at least one byte, so the loop ends. "a", E2 82, "b" becomes "a", one U+FFFD,
      // "b".
      i += ill_formed_length(bytes, i);
    }
  }
  return out;
}

std::size_t scalar_length(std::string_view text) {
  std::size_t count = 0;
  for (char ch : text) {
    // Counts the bytes that are not continuations, which equals the number of scalars only in
    // valid UTF-8.
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::size_t utf16_length(std::string_view text) {
  std::size_t count = 0;
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    // A lead byte of 0xF0 or more starts a scalar above U+FFFF, which takes a surrogate pair in
    // UTF-16.
    if ((b & 0xC0) != 0x80) count += b >= 0xF0 ? 2 : 1;
  }
  return count;
}

std::u32string to_utf32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) out.push_back(decode_at(text, i));
  return out;
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  // Callers must pass a scalar value: surrogates and anything past U+10FFFF have no UTF-8 form.
  assert(c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF));
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// An index equal to the scalar count, or beyond it, gives text.size(). In "aéb", index 2 gives
// byte 3 and index 3 gives 4, so the result can serve as an end offset.
std::size_t byte_offset_of_scalar(std::string_view text, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == index) return i;
      ++seen;
    }
  }
  return text.size();
}

}  // namespace qvl::core
