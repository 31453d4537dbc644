// The strict JSON reader. One recursive-descent scanner serves both the
// parse into a value and the token-level reads of the record readers, so
// both give the same texts at the same positions.
//
// Where an error is reported: "at the byte" errors use the index of the next
// unread byte; "peek" errors count the byte looked at as read. Lines count
// from 1; the column is the number of bytes of the line before that index.
#include "qvl/json/reader.hpp"

#include "qvl/json/describe.hpp"

#include <nlohmann/json.hpp>

#include <cassert>
#include <charconv>
#include <cstring>
#include <fmt/format.h>
#include <limits>

namespace qvl::json {

namespace {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    // Eight ASCII bytes at a time while they last.
    while (end - p >= 8) {
      // The copy through memcpy lets p stand at any alignment, which reading the eight bytes
      // through a cast pointer would not allow.
      std::uint64_t chunk = 0;
      std::memcpy(&chunk, p, 8);
      // The mask tests the top bit of each byte, so byte order does not matter. One byte of 0x80
      // or more sends the whole group to the steps below, which take one character and then come
      // back to this fast loop.
      if (chunk & 0x8080808080808080ULL) break;
      p += 8;
    }
    if (p == end) break;
    unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t need = 0;
    // lo and hi bound the second byte alone; later bytes of a sequence may be anything from 0x80
    // to 0xbf. Narrowing them refuses bad forms early: e0 80 80 is overlong (lo is a0), ed a0 80
    // would be the surrogate U+D800 (hi is 9f), and f4 90 80 80 would lie above U+10FFFF (hi is
    // 8f).
    unsigned lo = 0x80, hi = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
      need = 1;
    } else if (c >= 0xe0 && c <= 0xef) {
      need = 2;
      if (c == 0xe0) lo = 0xa0;
      if (c == 0xed) hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      need = 3;
      if (c == 0xf0) lo = 0x90;
      if (c == 0xf4) hi = 0x8f;
    } else {
      // Here the first byte is a stray continuation byte (80 to bf), c0 or c1, which could start
      // nothing but overlong forms, or f5 and above.
      return false;
    }
    // The sequence takes need + 1 bytes, so having exactly need left is already too short. The
    // reads of p[1] to p[need] below rely on this test.
    if (static_cast<std::size_t>(end - p) <= need) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (std::size_t k = 2; k <= need; ++k)
      if (p[k] < 0x80 || p[k] > 0xbf) return false;
    p += need + 1;
  }
  return true;
}

// Writes one code point as one to four bytes. It does not check for surrogates or for values above
// 0x10ffff; escape sorts those out before it calls. For example 0x20ac takes the third branch and
// gives e2 82 ac.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes an int so that the -1 skip_whitespace gives at the end of the text can be passed in and is
// simply not a digit.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Bytes a string scan stops at: the quote, the backslash, control characters.
constexpr auto string_stops = [] {
  // The table is indexed by the byte as unsigned char. Bytes from 0x80 up are no stops: the scan
  // runs over them, and parse_string checks them as UTF-8 once the closing quote is found.
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  t['"'] = true;
  t['\\'] = true;
  return t;
}();

constexpr const char* eof_value = "EOF while parsing a value";
constexpr const char* eof_string = "EOF while parsing a string";
constexpr const char* eof_list = "EOF while parsing a list";
constexpr const char* eof_object = "EOF while parsing an object";
constexpr const char* control_char = "control character (\\u0000-\\u001F) found while parsing a string";

}  // namespace

// The value must hold a number, as any other type ends in the assert of the default case. Just the
// field that belongs to the chosen kind is filled, so a reader of the result has to look at kind
// first.
Number number_of(const Value& value) {
  Number n;
  switch (value.type()) {
    case Value::value_t::number_unsigned:
      n.kind = Number::Class::UnsignedInteger;
      n.u = value.get<std::uint64_t>();
      break;
    case Value::value_t::number_integer: {
      auto i = value.get<std::int64_t>();
      // A value built in code may hold a non-negative integer in the signed
      // class; the reader itself never does.
      if (i >= 0) {
        n.kind = Number::Class::UnsignedInteger;
        n.u = static_cast<std::uint64_t>(i);
      } else {
        n.kind = Number::Class::NegativeInteger;
        n.i = i;
      }
      break;
    }
    default:
      assert(value.is_number_float());
      n.kind = Number::Class::Floating;
      n.f = value.get<double>();
  }
  return n;
}

std::string describe_number(const Number& number) {
  switch (number.kind) {
    case Number::Class::UnsignedInteger: return describe_integer(number.u);
    case Number::Class::NegativeInteger: return describe_integer(number.i);
    case Number::Class::Floating: break;
  }
  return describe_float(number.f);
}

// A text is one value with nothing but whitespace after it. finish does not run once read_value
// has failed, so the first fault is the one reported.
Result<Value> parse(std::string_view text) {
  TextReader reader(text);
  Value value;
  if (!reader.read_value(value) || !reader.finish()) return std::unexpected(reader.error());
  return value;
}

TextReader::TextReader(std::string_view text) : text_(text) {}

// Moves to the next byte that is not whitespace and returns it without reading it. The cast to
// unsigned char keeps a byte of 0xff apart from the -1 that marks the end.
int TextReader::skip_whitespace() {
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
    ++pos_;
  }
  return -1;
}

// Records the fault and returns false, so that callers can write it as their return statement.
// With at_peek the byte looked at counts as read, but not past the end: in "[1 2]" the missing
// comma is seen at index 3 and reported at column 4.
bool TextReader::syntax(std::string_view text, bool at_peek) {
  fault_.assign(text);
  fault_pos_ = at_peek ? std::min(text_.size(), pos_ + 1) : pos_;
  positioned_ = true;
  return false;
}

bool TextReader::fail(std::string text) {
  fault_ = std::move(text);
  fault_pos_ = pos_;
  positioned_ = true;
  return false;
}

// Leaves the position open, unlike syntax and fail. While it is open, error() uses the place the
// reader has reached by then, which lets close move on to the closing bracket first.
bool TextReader::fail_at_close(std::string text) {
  fault_ = std::move(text);
  positioned_ = false;
  return false;
}

std::string TextReader::error() const {
  assert(!fault_.empty());
  std::size_t at = positioned_ ? fault_pos_ : pos_;
  std::size_t start_of_line = 0;
  std::size_t line = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (text_[i] == '\n') {
      ++line;
      start_of_line = i + 1;
    }
  }
  return fmt::format("{} at line {} column {}", fault_, line, at - start_of_line);
}

// The caller has read the first letter of the word. A wrong byte is read before it is reported, so
// the position lies just after it. What follows the word is not looked at: for "nullx" the x is
// left to the next read.
bool TextReader::ident(std::string_view rest) {
  for (char expected : rest) {
    if (pos_ == text_.size()) return syntax(eof_value, false);
    if (text_[pos_++] != expected) return syntax("expected ident", false);
  }
  return true;
}

// Checks the form digit by digit while collecting an integer. A plain integer that fits 64 bits is
// taken from significand; other numbers except zeros go through from_chars over the bytes from
// start to pos_. A minus sign must already have been read, and start steps back over it.
bool TextReader::parse_number(Number& out, bool positive) {
  // The first byte after an optional minus sign has been looked at only.
  std::size_t start = positive ? pos_ : pos_ - 1;
  if (pos_ == text_.size()) return syntax(eof_value, false);
  char first = text_[pos_++];
  std::uint64_t significand = 0;
  bool overflow = false;
  // Stays true while the digits before the exponent are all zero. Such a number is zero whatever
  // its exponent, so 0e99999999999 is accepted rather than out of range.
  bool all_zero = first == '0';
  std::size_t whole_digits = 1;
  if (first == '0') {
    // A zero may not be followed by another digit, so "01" is refused here.
    if (is_digit(peek())) return syntax("invalid number", true);
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    while (is_digit(peek())) {
      auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
      // Tests before multiplying, since the product itself could wrap. With 1844674407370955161
      // collected, a further 5 gives exactly the largest 64-bit value and fits, while a 6 makes
      // the right side 1844674407370955160 and sets overflow. The remaining digits are then just
      // counted.
      if (!overflow && significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
      if (!overflow) significand = significand * 10 + digit;
      ++whole_digits;
      ++pos_;
    }
  } else {
    return syntax("invalid number", false);
  }
  // An integer too large for 64 bits is not an error; it is read as a float.
  bool is_float = overflow;
  int leading_fraction_zeros = 0;
  if (peek() == '.') {
    is_float = true;
    ++pos_;
    std::size_t digits = 0;
    bool seen_nonzero = false;
    while (is_digit(peek())) {
      if (text_[pos_] != '0') {
        seen_nonzero = true;
        all_zero = false;
      } else if (!seen_nonzero) {
        ++leading_fraction_zeros;
      }
      ++digits;
      ++pos_;
    }
    // The point needs at least one digit after it. "1." at the end of the text is reported as an
    // EOF, "1.x" as an invalid number.
    if (digits == 0) return syntax(pos_ < text_.size() ? "invalid number" : eof_value, true);
  }
  std::int64_t exponent = 0;
  if (peek() == 'e' || peek() == 'E') {
    is_float = true;
    ++pos_;
    bool positive_exp = true;
    if (peek() == '+' || peek() == '-') {
      positive_exp = text_[pos_] == '+';
      ++pos_;
    }
    if (pos_ == text_.size()) return syntax(eof_value, false);
    if (!is_digit(static_cast<unsigned char>(text_[pos_++]))) return syntax("invalid number", false);
    exponent = text_[pos_ - 1] - '0';
    while (is_digit(peek())) {
      ++pos_;
      exponent = exponent * 10 + (text_[pos_ - 1] - '0');
      // The test after each digit keeps exponent far from overflowing its 64 bits. Past the limit,
      // a positive exponent on a non-zero number is an error at once. Otherwise the result will be
      // zero, so the remaining digits are read over and the exponent is held at the limit.
      if (exponent > std::numeric_limits<std::int32_t>::max()) {
        if (!all_zero && positive_exp) return syntax("number out of range", false);
        while (is_digit(peek())) ++pos_;
        exponent = std::numeric_limits<std::int32_t>::max();
        break;
      }
    }
    if (!positive_exp) exponent = -exponent;
  }
  if (!is_float) {
    if (positive) {
      out.kind = Number::Class::UnsignedInteger;
      out.u = significand;
    } else if (significand == 0 || significand > (std::uint64_t{1} << 63)) {
      // "-0" and integers below the signed range are floats.
      out.kind = Number::Class::Floating;
      out.f = -static_cast<double>(significand);
    } else {
      out.kind = Number::Class::NegativeInteger;
      // Negating in unsigned arithmetic also works for 2 to the 63rd, which has no positive
      // counterpart in the signed type: it becomes the smallest signed value.
      out.i = static_cast<std::int64_t>(0 - significand);
    }
    return true;
  }
  out.kind = Number::Class::Floating;
  if (all_zero) {
    // The sign of zero is kept, so "-0.0" and "-0e5" give a negative zero.
    out.f = positive ? 0.0 : -0.0;
    return true;
  }
  double value = 0;
  // from_chars does not depend on the locale, and it takes the leading minus that start includes.
  // The form has been checked above, so it must stop exactly at pos_.
  auto [ptr, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, value);
  if (ec == std::errc::result_out_of_range) {
    // Decimal magnitude decides between too large and too small.
    std::int64_t magnitude =
        (first == '0' ? -leading_fraction_zeros : static_cast<std::int64_t>(whole_digits)) + exponent;
    // from_chars reports too large and too small with the same error and leaves value as it was.
    // For "1e400" the magnitude is 1 + 400 = 401, an error; for "0.001e-400" it is -2 - 400 =
    // -402, and the number becomes a zero with its sign.
    if (magnitude > 0) return syntax("number out of range", false);
    value = positive ? 0.0 : -0.0;
  } else {
    assert(ec == std::errc() && ptr == text_.data() + pos_);
  }
  out.f = value;
  return true;
}

// Reads the four digits after a backslash and u. With fewer than four bytes left the reader jumps
// to the end and reports an EOF, even if one of those bytes is the closing quote.
bool TextReader::hex4(std::uint16_t& out) {
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return syntax(eof_string, false);
  }
  int value = 0;
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    int d = hex_digit(text_[pos_ + static_cast<std::size_t>(k)]);
    ok = ok && d >= 0;
    value = value * 16 + (d < 0 ? 0 : d);
  }
  // All four bytes are read before a bad digit is reported, so the position is after the fourth,
  // whichever of them was wrong.
  pos_ += 4;
  if (!ok) return syntax("invalid escape", false);
  out = static_cast<std::uint16_t>(value);
  return true;
}

// The backslash has been read; the decoded character is appended to out as UTF-8.
bool TextReader::escape(std::string& out) {
  if (pos_ == text_.size()) return syntax(eof_string, false);
  switch (text_[pos_++]) {
    case '"': out += '"'; return true;
    case '\\': out += '\\'; return true;
    case '/': out += '/'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': break;
    default: return syntax("invalid escape", false);
  }
  std::uint16_t n1 = 0;
  if (!hex4(n1)) return false;
  // A trailing surrogate cannot come first. It gets the same text as a leading one without its
  // partner.
  if (n1 >= 0xdc00 && n1 <= 0xdfff) return syntax("lone leading surrogate in hex escape", false);
  if (n1 < 0xd800 || n1 > 0xdbff) {
    append_utf8(out, n1);
    return true;
  }
  // A leading surrogate must be followed by the escape of a trailing one.
  for (char expected : {'\\', 'u'}) {
    if (pos_ == text_.size()) return syntax(eof_string, false);
    if (text_[pos_++] != expected) return syntax("unexpected end of hex escape", false);
  }
  std::uint16_t n2 = 0;
  if (!hex4(n2)) return false;
  if (n2 < 0xdc00 || n2 > 0xdfff) return syntax("lone leading surrogate in hex escape", false);
  // Each half carries ten bits, counted from 0x10000. For d83d and de00 that is 0x3d shifted left
  // by ten, or 0x200, which makes 0xf600; adding 0x10000 gives U+1F600.
  append_utf8(out, ((static_cast<std::uint32_t>(n1 - 0xd800) << 10) | (n2 - 0xdc00u)) + 0x10000u);
  return true;
}

// Appends to out rather than replacing it; callers that reuse a buffer clear it first. Stretches
// without escapes are copied in one piece, from start up to the quote or backslash that ends them.
bool TextReader::parse_string(std::string& out) {
  // The opening quote has been read.
  std::size_t start = pos_;
  std::size_t first_byte = out.size();
  unsigned char seen = 0;  // all bytes ORed: the UTF-8 check only runs past ASCII
  for (;;) {
    while (pos_ < text_.size() && !string_stops[static_cast<unsigned char>(text_[pos_])])
      seen |= static_cast<unsigned char>(text_[pos_++]);
    if (pos_ == text_.size()) return syntax(eof_string, false);
    char c = text_[pos_];
    if (c == '"') {
      out.append(text_.data() + start, pos_ - start);
      ++pos_;
      // The check covers just what this call appended, and runs after the closing quote has been
      // read, so a bad byte is reported at the end of its string and not where it stands. Escapes
      // leave seen alone, as append_utf8 writes well-formed bytes.
      if ((seen & 0x80) != 0 && !valid_utf8(std::string_view(out).substr(first_byte)))
        return syntax("invalid unicode code point", false);
      return true;
    }
    if (c == '\\') {
      out.append(text_.data() + start, pos_ - start);
      ++pos_;
      if (!escape(out)) return false;
      // The next stretch begins after the escape; otherwise its raw bytes would be copied as well
      // as the character it stands for.
      start = pos_;
    } else {
      ++pos_;
      return syntax(control_char, false);
    }
  }
}

bool TextReader::skip_string() {
  // Like parse_string, but keeps nothing and does not check UTF-8.
  for (;;) {
    while (pos_ < text_.size() && !string_stops[static_cast<unsigned char>(text_[pos_])]) ++pos_;
    if (pos_ == text_.size()) return syntax(eof_string, false);
    char c = text_[pos_];
    if (c == '"') {
      ++pos_;
      return true;
    }
    // The control character is not stepped over, so the position is one byte before the one
    // parse_string gives.
    if (c != '\\') return syntax(control_char, false);
    ++pos_;
    if (pos_ == text_.size()) return syntax(eof_string, false);
    switch (text_[pos_++]) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't': break;
      case 'u': {
        // Just the four hex digits are checked. Whether surrogates come in pairs is not looked at
        // in a skipped string.
        std::uint16_t ignored = 0;
        if (!hex4(ignored)) return false;
        break;
      }
      default: return syntax("invalid escape", false);
    }
  }
}

// Reads one value, calling itself for elements and members, and stops right after it. On failure
// out may be partly filled and depth_ is not restored, so neither the value nor the reader should
// be used further, except for error().
bool TextReader::parse_any(Value& out) {
  int c = skip_whitespace();
  switch (c) {
    case -1: return syntax(eof_value, true);
    case 'n':
      ++pos_;
      if (!ident("ull")) return false;
      out = nullptr;
      return true;
    case 't':
      ++pos_;
      if (!ident("rue")) return false;
      out = true;
      return true;
    case 'f':
      ++pos_;
      if (!ident("alse")) return false;
      out = false;
      return true;
    case '"': {
      ++pos_;
      std::string s;
      if (!parse_string(s)) return false;
      out = std::move(s);
      return true;
    }
    case '[': {
      // depth_ holds the levels still allowed, and the container that brings it to 0 is refused.
      // This bounds the recursion and with it the stack. Containers opened by open_container and
      // open_enum draw on the same count.
      if (--depth_ == 0) return syntax("recursion limit exceeded", true);
      ++pos_;
      out = Value::array();
      auto& items = out.get_ref<Value::array_t&>();
      for (bool first = true;; first = false) {
        int d = skip_whitespace();
        if (d == -1) return syntax(eof_list, true);
        if (d == ']') break;
        if (!first) {
          if (d != ',') return syntax("expected `,` or `]`", true);
          ++pos_;
          int e = skip_whitespace();
          // After a comma an element must follow, so a bracket here gets its own message instead
          // of the "expected value" that parse_any would give.
          if (e == ']') return syntax("trailing comma", true);
          if (e == -1) return syntax(eof_value, true);
        }
        // The element is created as null in its final place and filled there, which avoids a move.
        // The reference stays good because nested reads grow the element's own contents, not
        // items.
        if (!parse_any(items.emplace_back())) return false;
      }
      ++pos_;
      ++depth_;
      return true;
    }
    case '{': {
      if (--depth_ == 0) return syntax("recursion limit exceeded", true);
      ++pos_;
      out = Value::object();
      auto& members = out.get_ref<Value::object_t&>();
      std::string key;
      for (bool first = true;; first = false) {
        int d = skip_whitespace();
        if (d == -1) return syntax(eof_object, true);
        if (d == '}') break;
        if (first) {
          if (d != '"') return syntax("key must be a string", true);
        } else {
          if (d != ',') return syntax("expected `,` or `}`", true);
          ++pos_;
          int e = skip_whitespace();
          if (e == '}') return syntax("trailing comma", true);
          if (e == -1) return syntax(eof_value, true);
          if (e != '"') return syntax("key must be a string", true);
        }
        ++pos_;
        key.clear();
        if (!parse_string(key) || !read_colon()) return false;
        // A key given twice keeps its last value. Members written in
        // ascending order go straight to the end of the map.
        auto it = (members.empty() || members.rbegin()->first < key) ? members.emplace_hint(members.end(), key, nullptr)
                                                                     : members.try_emplace(key).first;
        // For a repeated key it->second still holds the earlier value, and the new one is assigned
        // over it.
        if (!parse_any(it->second)) return false;
      }
      ++pos_;
      ++depth_;
      return true;
    }
    default:
      if (c == '-' || is_digit(c)) {
        // parse_number expects the minus to have been read. c still holds the first byte, so it
        // can tell the sign afterwards.
        if (c == '-') ++pos_;
        Number n;
        if (!parse_number(n, c != '-')) return false;
        // The class of the number is kept in the value: an unsigned integer, a negative integer or
        // a float. number_of reads it back from there.
        switch (n.kind) {
          case Number::Class::UnsignedInteger: out = n.u; break;
          case Number::Class::NegativeInteger: out = n.i; break;
          case Number::Class::Floating: out = n.f; break;
        }
        return true;
      }
      return syntax("expected value", true);
  }
}

bool TextReader::skip_value() {
  // Iterative, with the open brackets on a stack, like the value parse but
  // keeping nothing. Nesting is not limited here.
  scratch_.clear();
  // The innermost open bracket is kept here and the ones around it in scratch_. For [{"a":1}] the
  // brace pushes "[" to scratch_; after the 1, frame is "{", its closing brace brings "[" back,
  // and the last bracket finds scratch_ empty and ends the value.
  char enclosing = 0;
  for (;;) {
    int c = skip_whitespace();
    char frame = 0;
    switch (c) {
      case -1: return syntax(eof_value, true);
      case 'n':
        ++pos_;
        if (!ident("ull")) return false;
        break;
      case 't':
        ++pos_;
        if (!ident("rue")) return false;
        break;
      case 'f':
        ++pos_;
        if (!ident("alse")) return false;
        break;
      case '"':
        ++pos_;
        if (!skip_string()) return false;
        break;
      case '[':
      case '{':
        if (enclosing != 0) scratch_ += enclosing;
        enclosing = 0;
        ++pos_;
        frame = static_cast<char>(c);
        break;
      default: {
        // Numbers are not computed, so "1e999" passes here while parse_number refuses it. Text
        // that ends after the minus, the point or the exponent mark gives "invalid number", where
        // parse_number reports an EOF.
        if (c != '-' && !is_digit(c)) return syntax("expected value", true);
        if (c == '-') ++pos_;
        // Integer part, then fraction and exponent, checked for form only.
        int d = pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : 0;
        if (pos_ < text_.size()) ++pos_;
        if (d == '0') {
          if (is_digit(peek())) return syntax("invalid number", true);
        } else if (d >= '1' && d <= '9') {
          while (is_digit(peek())) ++pos_;
        } else {
          return syntax("invalid number", false);
        }
        if (peek() == '.') {
          ++pos_;
          bool any = false;
          while (is_digit(peek())) {
            ++pos_;
            any = true;
          }
          if (!any) return syntax("invalid number", true);
        }
        if (peek() == 'e' || peek() == 'E') {
          ++pos_;
          if (peek() == '+' || peek() == '-') ++pos_;
          int e = pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : 0;
          if (pos_ < text_.size()) ++pos_;
          if (!is_digit(e)) return syntax("invalid number", false);
          while (is_digit(peek())) ++pos_;
        }
      }
    }
    bool accept_comma = false;
    // Three cases lead on from here: a bracket was just opened, so no comma may come yet; a value
    // inside a container ended, so a comma or the closing bracket must follow; or a value outside
    // any container ended and the work is done.
    if (frame != 0) {
      accept_comma = false;
    } else if (enclosing != 0) {
      accept_comma = true;
      frame = enclosing;
      enclosing = 0;
    } else if (!scratch_.empty()) {
      accept_comma = true;
      frame = scratch_.back();
      scratch_.pop_back();
    } else {
      return true;
    }
    for (;;) {
      int d = skip_whitespace();
      // A comma counts just after an element. Nothing checks here for a bracket behind it, so
      // "[1,]" fails in the next round with "expected value", and an object fails below with "key
      // must be a string".
      if (d == ',' && accept_comma) {
        ++pos_;
        break;
      }
      bool closes = (d == ']' && frame == '[') || (d == '}' && frame == '{');
      if (!closes) {
        if (d == -1) return syntax(frame == '[' ? eof_list : eof_object, true);
        if (accept_comma) return syntax(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`", true);
        break;
      }
      // One closing bracket may end several levels in a row, so the loop goes on with the
      // container around it, in which a whole element has now ended.
      ++pos_;
      if (scratch_.empty()) return true;
      frame = scratch_.back();
      scratch_.pop_back();
      accept_comma = true;
    }
    if (frame == '{') {
      int d = skip_whitespace();
      if (d == -1) return syntax(eof_object, true);
      if (d != '"') return syntax("key must be a string", true);
      ++pos_;
      if (!skip_string() || !read_colon()) return false;
    }
    enclosing = frame;
  }
}

// Returns false in every case. Callers have skipped whitespace, so the next byte starts the value.
// A syntax fault inside a scalar is reported instead of the type mismatch; otherwise the position
// is after the scalar, or before the bracket of an array or object.
bool TextReader::invalid_type_here(std::string_view expected) {
  // Reads the offending value far enough to describe it; arrays and objects
  // are described without being read.
  int c = peek();
  std::string found;
  switch (c) {
    case 'n':
      ++pos_;
      if (!ident("ull")) return false;
      found = "null";
      break;
    case 't':
      ++pos_;
      if (!ident("rue")) return false;
      found = "boolean `true`";
      break;
    case 'f':
      ++pos_;
      if (!ident("alse")) return false;
      found = "boolean `false`";
      break;
    case '"': {
      ++pos_;
      std::string s;
      if (!parse_string(s)) return false;
      found = describe_string(s);
      break;
    }
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default: {
      if (c != '-' && !is_digit(c)) return syntax("expected value", true);
      if (c == '-') ++pos_;
      Number n;
      if (!parse_number(n, c != '-')) return false;
      found = describe_number(n);
    }
  }
  return fail(invalid_type(found, expected));
}

// out is cleared once the opening quote is seen, so a value of another type leaves it as it was.
bool TextReader::read_string(std::string& out, std::string_view expected) {
  int c = skip_whitespace();
  if (c == -1) return syntax(eof_value, true);
  if (c != '"') return invalid_type_here(expected);
  ++pos_;
  out.clear();
  return parse_string(out);
}

bool TextReader::read_bool(bool& out) {
  int c = skip_whitespace();
  if (c == -1) return syntax(eof_value, true);
  if (c == 't') {
    ++pos_;
    // out is set before the rest of the word is checked, so it means something only when the call
    // returns true.
    out = true;
    return ident("rue");
  }
  if (c == 'f') {
    ++pos_;
    out = false;
    return ident("alse");
  }
  return invalid_type_here("a boolean");
}

bool TextReader::read_number(Number& out, std::string_view expected) {
  int c = skip_whitespace();
  if (c == -1) return syntax(eof_value, true);
  if (c == '-') {
    ++pos_;
    return parse_number(out, false);
  }
  if (is_digit(c)) return parse_number(out, true);
  return invalid_type_here(expected);
}

// True with is_null false means that no value has been read and the caller still has to read it.
// The end of the text also counts as not null, and the next read reports it.
bool TextReader::read_null(bool& is_null) {
  is_null = skip_whitespace() == 'n';
  if (!is_null) return true;
  ++pos_;
  return ident("ull");
}

bool TextReader::read_unit() {
  int c = skip_whitespace();
  if (c == -1) return syntax(eof_value, true);
  if (c != 'n') return invalid_type_here("unit");
  ++pos_;
  return ident("ull");
}

bool TextReader::read_value(Value& out) { return parse_any(out); }

// firsts_ holds one character per container opened here: '1' until its first element or key is
// asked for, then '0'. When the depth limit is hit nothing is pushed, so close must not be called
// after a failed open.
bool TextReader::open_container() {
  if (--depth_ == 0) return syntax("recursion limit exceeded", true);
  ++pos_;
  firsts_ += '1';
  return true;
}

bool TextReader::open_record(Open& kind, std::string_view expected) {
  int c = skip_whitespace();
  if (c == -1) return syntax(eof_value, true);
  if (c != '[' && c != '{') return invalid_type_here(expected);
  kind = c == '[' ? Open::Array : Open::Object;
  return open_container();
}

bool TextReader::open_array(std::string_view expected) {
  int c = skip_whitespace();
  if (c == -1) return syntax(eof_value, true);
  if (c != '[') return invalid_type_here(expected);
  return open_container();
}

bool TextReader::open_object(std::string_view expected) {
  int c = skip_whitespace();
  if (c == -1) return syntax(eof_value, true);
  if (c != '{') return invalid_type_here(expected);
  return open_container();
}

// Does the work between elements: with more true the reader stands at the next element, which the
// caller must read before asking again. The closing bracket is not read, so asking again there
// gives false again; close reads it.
bool TextReader::next_element(bool& more) {
  assert(!firsts_.empty());
  int c = skip_whitespace();
  if (c == -1) return syntax(eof_list, true);
  more = c != ']';
  if (!more) return true;
  if (firsts_.back() == '1') {
    firsts_.back() = '0';
    return true;
  }
  if (c != ',') return syntax("expected `,` or `]`", true);
  ++pos_;
  int d = skip_whitespace();
  if (d == ']') return syntax("trailing comma", true);
  if (d == -1) return syntax(eof_value, true);
  return true;
}

// Like next_element, but also reads the key into key, replacing its old text. The colon is left to
// read_colon, so the caller can report a fault about the key before anything after it is read.
bool TextReader::next_key(std::string& key, bool& more) {
  assert(!firsts_.empty());
  int c = skip_whitespace();
  if (c == -1) return syntax(eof_object, true);
  more = c != '}';
  if (!more) return true;
  if (firsts_.back() == '1') {
    firsts_.back() = '0';
    if (c != '"') return syntax("key must be a string", true);
  } else {
    if (c != ',') return syntax("expected `,` or `}`", true);
    ++pos_;
    int d = skip_whitespace();
    if (d == '}') return syntax("trailing comma", true);
    if (d == -1) return syntax(eof_value, true);
    if (d != '"') return syntax("key must be a string", true);
  }
  ++pos_;
  key.clear();
  return parse_string(key);
}

bool TextReader::read_colon() {
  int c = skip_whitespace();
  if (c == ':') {
    ++pos_;
    return true;
  }
  return syntax(c == -1 ? eof_object : "expected `:`", true);
}

// Returns the fault text, or null for a proper end, instead of recording it: close also calls this
// after an earlier failure, which must not be overwritten. The reader moves on all the same.
const char* TextReader::end_seq(bool& at_peek) {
  at_peek = true;
  int c = skip_whitespace();
  if (c == ']') {
    ++pos_;
    return nullptr;
  }
  // Extra elements end up here too. The comma is read to tell "[1,]", a trailing comma, from
  // "[1,2]" read by a record of one member, which has trailing characters.
  if (c == ',') {
    ++pos_;
    return skip_whitespace() == ']' ? "trailing comma" : "trailing characters";
  }
  return c == -1 ? eof_list : "trailing characters";
}

const char* TextReader::end_map(bool& at_peek) {
  at_peek = true;
  int c = skip_whitespace();
  if (c == '}') {
    ++pos_;
    return nullptr;
  }
  if (c == ',') return "trailing comma";
  return c == -1 ? eof_object : "trailing characters";
}

bool TextReader::close(Open kind, bool ok) {
  assert(!firsts_.empty());
  // Undoes open_container, so each successful open needs exactly one close, whether the reading in
  // between went well or not.
  firsts_.pop_back();
  ++depth_;
  // The closing bracket is looked for even after a failure: where the
  // reader stops then is where an open failure is reported.
  bool at_peek = false;
  const char* fault = kind == Open::Array ? end_seq(at_peek) : end_map(at_peek);
  // A fault from the search for the bracket is dropped here, as the earlier one is what gets
  // reported. Faults from syntax and fail carry their own position, so the search does not shift
  // them.
  if (!ok) {
    settle();
    return false;
  }
  return fault == nullptr || syntax(fault, at_peek);
}

// Accepts a bare string or an object. The quote is left unread for read_string. The object takes a
// level of depth_ but no entry in firsts_, so it must be ended by close_enum and not by close.
bool TextReader::open_enum(bool& is_object) {
  int c = skip_whitespace();
  if (c == -1) return syntax(eof_value, true);
  if (c == '"') {
    is_object = false;
    return true;
  }
  if (c != '{') return syntax("expected value", true);
  is_object = true;
  if (--depth_ == 0) return syntax("recursion limit exceeded", true);
  ++pos_;
  return true;
}

// Called for the object form alone, to give back the level open_enum took. Anything but the
// closing brace is a fault, a comma before a second member included.
bool TextReader::close_enum() {
  ++depth_;
  int c = skip_whitespace();
  if (c == '}') {
    ++pos_;
    return true;
  }
  return syntax(c == -1 ? eof_object : "expected value", false);
}

bool TextReader::finish() {
  if (skip_whitespace() != -1) return syntax("trailing characters", true);
  return true;
}

}  // namespace qvl::json
