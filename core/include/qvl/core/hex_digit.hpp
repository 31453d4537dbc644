// Reading one hexadecimal digit: stored binary values ("__blob_hex__" text)
// and percent-escaped file names both spell bytes as two of them.
#pragma once

namespace qvl::core {

//! The value 0–15 of a hexadecimal digit in either case, or -1 for any
//! other character.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace qvl::core
