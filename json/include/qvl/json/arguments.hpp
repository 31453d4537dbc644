// Argument lookup for command calls: finding one argument in a call's
// payload, reading it with the record readers, and wrapping any failure as
// "invalid args `{key}` for command `{command}`: {reason}".
//
// A call's payload is a JSON object of arguments (keys are the camelCase
// argument names) or a raw byte body. Each decoder reads one argument and
// copies what it keeps; the first failing argument decides the call's
// rejection text.
//
//   const auto payload = Payload::of_json(arguments);
//   auto id = decode_i64_arg({"save_person", "id", payload});
//   if (!id)
//     return reject(id.error());
//   auto input = decode_arg<PersonInput>({"save_person", "input", payload});
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/json/value.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::json {

//! A view of a call's payload: JSON arguments or a raw byte body. The
//! value must outlive the view.
class Payload {
 public:
  //! A payload of JSON arguments.
  static Payload of_json(const Value& arguments) { return Payload(&arguments); }
  //! A payload that came as a raw byte body.
  static Payload of_bytes() { return Payload(nullptr); }
  //! The arguments, or null for a byte body.
  const Value* json() const { return json_; }
  //! True for a raw byte body.
  bool is_bytes() const { return json_ == nullptr; }

 private:
  explicit Payload(const Value* json) : json_(json) {}
  const Value* json_;  //!< the arguments; null for a byte body
};

//! One argument of one call: which command, which key, which payload.
struct ArgumentRequest {
  std::string_view command;  //!< the command's name
  std::string_view key;      //!< the argument's key, matched exactly
  Payload payload;           //!< the call's arguments
};

//! "invalid args `{key}` for command `{command}`: {reason}".
std::string wrap_argument_error(std::string_view command, std::string_view key, std::string_view reason);

//! The value of a required argument. Fails (wrapped) with "command {command}
//! missing required key {key}" when absent or the payload is no object, with
//! the bytes-payload text for a byte body, and with the no-name text for an
//! empty key. A null value is returned like any other.
[[nodiscard]] Result<const Value*> required_argument(const ArgumentRequest& request);

//! The value of an optional argument; null when absent, null-valued or the
//! payload is no object. Fails (wrapped) only for a byte body.
[[nodiscard]] Result<const Value*> optional_argument(const ArgumentRequest& request);

//! The value of an argument that may be left out: null when absent or the
//! payload is no object, a null value returned like any other. Fails
//! (wrapped) only for a byte body.
[[nodiscard]] Result<const Value*> defaulted_argument(const ArgumentRequest& request);

namespace detail {

// Reads the value a lookup found; none when it found nothing.
template <class T>
Result<std::optional<T>> read_found(const ArgumentRequest& request, Result<const Value*> found) {
  if (!found) return std::unexpected(std::move(found.error()));
  if (*found == nullptr) return std::optional<T>{};
  T out{};
  auto ok = Codec<T>::from_value(**found, out);
  if (!ok) return std::unexpected(wrap_argument_error(request.command, request.key, ok.error()));
  return std::optional<T>(std::move(out));
}

}  // namespace detail

//! Reads a required argument of type T with its value reader.
template <class T>
[[nodiscard]] Result<T> decode_arg(const ArgumentRequest& request) {
  auto found = required_argument(request);
  if (!found) return std::unexpected(std::move(found.error()));
  T out{};
  auto ok = Codec<T>::from_value(**found, out);
  if (!ok) return std::unexpected(wrap_argument_error(request.command, request.key, ok.error()));
  return out;
}

//! Reads an optional argument of type T: absent or null gives none.
template <class T>
[[nodiscard]] Result<std::optional<T>> decode_optional_arg(const ArgumentRequest& request) {
  return detail::read_found<T>(request, optional_argument(request));
}

//! Reads an argument that may be left out (absent gives none, the reader
//! of T decides what null means).
template <class T>
[[nodiscard]] Result<std::optional<T>> decode_defaulted_arg(const ArgumentRequest& request) {
  return detail::read_found<T>(request, defaulted_argument(request));
}

//! A required text argument.
[[nodiscard]] Result<std::string> decode_string_arg(const ArgumentRequest& request);
//! A required record id (i64) argument.
[[nodiscard]] Result<std::int64_t> decode_i64_arg(const ArgumentRequest& request);
//! A required flag argument.
[[nodiscard]] Result<bool> decode_bool_arg(const ArgumentRequest& request);
//! A required list of texts.
[[nodiscard]] Result<std::vector<std::string>> decode_string_list_arg(const ArgumentRequest& request);
//! A required list of record ids.
[[nodiscard]] Result<std::vector<std::int64_t>> decode_id_list_arg(const ArgumentRequest& request);
//! A required map of text to text ("expected a map" for a non-object).
[[nodiscard]] Result<std::map<std::string, std::string>> decode_field_values_arg(const ArgumentRequest& request);
//! A required list of bytes, read straight from the array into the bytes
//! ("invalid value: integer `256`, expected u8" and the like).
[[nodiscard]] Result<std::vector<std::uint8_t>> decode_bytes_arg(const ArgumentRequest& request);

//! Reads an array value of integers 0..255 into bytes, unwrapped texts.
[[nodiscard]] Status bytes_from_value(const Value& value, std::vector<std::uint8_t>& out);

}  // namespace qvl::json
