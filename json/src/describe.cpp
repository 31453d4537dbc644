// Descriptions of found values and expectations for the reader's error
// texts, and the float form they share with the writer.
#include "qvl/json/describe.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace qvl::json {

// Builds the wording of read errors from small pieces: a description of what was found, a
// description of what was expected, and a sentence that joins them. `describe_found` chooses the
// description by the value's type, sending floats through `append_float` and strings through
// `quote_text`, and its result suits the `found` side of `invalid_type` and `invalid_value`. The
// functions share no state, so they can be called in any order. `append_float` adds to the
// caller's string and leaves what is already there.
void append_float(std::string& out, double value) {
  // JSON has no form for NaN or infinity, and `to_chars` would write them as words the digit loop
  // below cannot take apart.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Shortest round-trip digits in scientific form ("-1.25e-07"), then laid
  // out again: positional for decimal exponents -5..15, else "d.ddde±x".
  std::array<char, 32> buf{};
  // The longest result has a sign, 17 digits, a point and a four-character exponent such as
  // "e-308", 24 characters in all, so the buffer suffices.
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
  assert(ec == std::errc());
  const char* p = buf.data();
  if (*p == '-') {
    out += '-';
    ++p;
  }
  // Collects the digits without the point: "1.25e-07" gives "125" with `n` 3, and `p` stops on the
  // 'e'.
  std::array<char, 20> digits{};
  std::size_t n = 0;
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') digits[n++] = *p;
  int exponent = 0;
  // `from_chars` accepts a minus but no plus, so a plus is stepped over; otherwise the exponent
  // would stay 0.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  if (exponent >= -5 && exponent <= 15) {
    // The point lies left of all digits: 1.25e-05 has exponent -5, so four zeros follow "0." and
    // the result is 0.0000125.
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits.data(), n);
      return;
    }
    auto whole = static_cast<std::size_t>(exponent) + 1;
    // Zeros fill the places up to the point, and ".0" keeps the number recognisable as a float.
    // 1500 has digits "15" and `whole` 4, giving "1500.0"; zero gives "0.0".
    if (n <= whole) {
      out.append(digits.data(), n);
      out.append(whole - n, '0');
      out += ".0";
    } else {
      // The point falls inside the digits: 12.5 has digits "125" and `whole` 2.
      out.append(digits.data(), whole);
      out += '.';
      out.append(digits.data() + whole, n - whole);
    }
    return;
  }
  // One digit stands before the point, and a single digit gets no point: 1e16 becomes "1e+16".
  // Writing the exponent anew drops the padding zero of `to_chars`, so 1.25e-07 becomes "1.25e-7".
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits.data() + 1, n - 1);
  }
  out += exponent < 0 ? "e-" : "e+";
  out += std::to_string(exponent < 0 ? -exponent : exponent);
}

std::string format_float(double value) {
  std::string out;
  append_float(out, value);
  return out;
}

// One quoting for every error text that shows a value, so the same text
// reads the same in a reader failure and in a refused edit.
std::string quote_text(std::string_view text, C1Controls c1) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because with a signed `char` the bytes from 0x80 up would be negative and pass the
    // control character test below.
    auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else if (c1 == C1Controls::Escaped && c == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[i + 1]));
          ++i;
        } else {
          // Other bytes are copied singly, which leaves multi-byte UTF-8 characters intact.
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string describe_string(std::string_view text) { return "string " + quote_text(text, C1Controls::Escaped); }

std::string describe_integer(std::int64_t value) { return fmt::format("integer `{}`", value); }
// The unsigned overload prints numbers above the signed 64-bit maximum in full.
std::string describe_integer(std::uint64_t value) { return fmt::format("integer `{}`", value); }

std::string describe_float(double value) {
  std::string out = "floating point `";
  append_float(out, value);
  out += '`';
  return out;
}

std::string describe_found(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null: return "null";
    case Value::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Value::value_t::number_unsigned: return describe_integer(value.get<std::uint64_t>());
    case Value::value_t::number_integer: return describe_integer(value.get<std::int64_t>());
    case Value::value_t::number_float: return describe_float(value.get<double>());
    case Value::value_t::string: return describe_string(value.get_ref<const std::string&>());
    case Value::value_t::array: return "sequence";
    case Value::value_t::object: return "map";
    case Value::value_t::binary: return "byte array";
    // Leaves the switch for the final return, so a discarded value is described as "null".
    case Value::value_t::discarded: break;
  }
  return "null";
}

// Expects at least one name: an empty list would give only "one of ", which is why
// `unknown_variant` handles that case itself.
std::string describe_one_of(std::span<const std::string_view> names) {
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found, expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::string unknown_variant(std::string_view text, std::span<const std::string_view> names) {
  if (names.empty()) return fmt::format("unknown variant `{}`, there are no variants", text);
  return fmt::format("unknown variant `{}`, expected {}", text, describe_one_of(names));
}

// Only a count of 1 takes the singular; 0 gives "0 elements".
std::string with_elements(std::string_view prefix, std::size_t count) {
  return fmt::format("{} with {} element{}", prefix, count, count == 1 ? "" : "s");
}

}  // namespace qvl::json
