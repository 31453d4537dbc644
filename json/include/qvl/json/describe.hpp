// Descriptions of values and expectations used inside the reader's error
// texts ("invalid type: {found}, expected {expected}" and friends).
//
// Every reader of this library builds its failure texts from these helpers,
// so a text such as "floating point `2.0`" or "one of `a`, `b`, `c`" has one
// spelling everywhere.
#pragma once

#include "qvl/json/value.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qvl::json {

//! Appends the float in the writer's form: shortest round-trip digits,
//! positional for decimal exponents -5..15 ("3.0", "0.00001"), otherwise
//! scientific ("1e+16", "1.5e-7"); NaN and the infinities as "null".
void append_float(std::string& out, double value);

//! The float in the writer's form (see append_float).
std::string format_float(double value);

//! {found} for a parsed value: "null", "boolean `true`", "integer `5`",
//! "floating point `1.5`", "string \"x\"", "sequence" or "map".
std::string describe_found(const Value& value);

//! Whether quote_text escapes the C1 control characters U+0080-U+009F too.
enum class C1Controls { Kept, Escaped };

//! The text between double quotes, in the debug quoting of error texts: a
//! backslash before an inner quote or backslash, \n \r \t \0 by letter, the
//! other ASCII control characters and DEL as \u{hex}, and the C1 controls
//! likewise when asked; everything else as it is.
std::string quote_text(std::string_view text, C1Controls c1);

//! {found} for a text: "string " and the text quoted with escapes (C1
//! controls escaped too).
std::string describe_string(std::string_view text);

//! {found} for an integer: "integer `{n}`".
std::string describe_integer(std::int64_t value);
//! {found} for a non-negative integer: "integer `{n}`".
std::string describe_integer(std::uint64_t value);
//! {found} for a float: "floating point `{x}`".
std::string describe_float(double value);

//! {one-of}: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string describe_one_of(std::span<const std::string_view> names);

//! "invalid type: {found}, expected {expected}".
std::string invalid_type(std::string_view found, std::string_view expected);
//! "invalid value: {found}, expected {expected}".
std::string invalid_value(std::string_view found, std::string_view expected);
//! "invalid length {n}, expected {expected}".
std::string invalid_length(std::size_t length, std::string_view expected);
//! "missing field `{key}`".
std::string missing_field(std::string_view key);
//! "duplicate field `{key}`".
std::string duplicate_field(std::string_view key);
//! "unknown variant `{text}`, expected {one-of}" (", there are no
//! variants" when the list is empty).
std::string unknown_variant(std::string_view text, std::span<const std::string_view> names);
//! "{prefix} with {n} elements" ("with 1 element" for one), the
//! expectation of a record given in the array form.
std::string with_elements(std::string_view prefix, std::size_t count);

}  // namespace qvl::json
