// What every generated command handler is made of: the call's arguments
// read once, one decoder call per argument in the command's order (the
// first failure rejects the call with its text), and the one answer built
// from whatever the body returned.
//
// A body returns its value, or `std::expected<value, std::string>` when it
// can fail. `void` answers JSON null, `RawBytes` answers the bytes as they
// are, anything else is written as compact JSON.
#pragma once

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "qvl/app/commands/command_call.hpp"
#include "qvl/app/commands/raw_bytes.hpp"
#include "qvl/json/arguments.hpp"
#include "qvl/json/value.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app::commands::handler {

//! The arguments of one call, taken out of the call.
class Arguments {
 public:
  //! Reads the call's JSON arguments. For a command whose byte argument is
  //! `byte_key`, a call that carries a byte body gives that body to it and
  //! reads the other arguments from its JSON, and a call without one has
  //! that argument's array read straight into bytes when it is a plain byte
  //! array; a command without a byte argument finds a payload of bytes,
  //! which every keyed argument refuses. Fails with the reader's text when
  //! the JSON does not parse.
  [[nodiscard]] static std::expected<Arguments, std::string> read(CommandArguments& raw,
                                                                  std::optional<std::string_view> byte_key);

  //! The parsed JSON arguments; null for a call that is nothing but bytes.
  const json::Value* json() const { return bytes_only_ ? nullptr : &value_; }
  //! The payload the decoders read.
  json::Payload payload() const { return bytes_only_ ? json::Payload::of_bytes() : json::Payload::of_json(value_); }
  //! The call's byte body, while it has not been taken.
  std::optional<std::vector<std::uint8_t>>& byte_body() { return byte_body_; }

 private:
  json::Value value_;                                   //!< the parsed JSON arguments
  bool bytes_only_ = false;                             //!< the call is nothing but bytes
  std::optional<std::vector<std::uint8_t>> byte_body_;  //!< the body for the byte argument
};

//! The bridges' refusal of a call of `command` whose JSON arguments `text`
//! are not an object (`null`, `"x"`, `123`, `[]`): "invalid args for command
//! `{command}`: the arguments must be a JSON object". The decoders read such
//! a payload as one without members, so `undo` with `"x"` would undo; a page
//! or script that sends one has made a mistake. Nothing for an object, for
//! text that does not parse (the reader says why) and for no text.
std::optional<std::string> non_object_arguments(std::string_view command, std::string_view text);

//! A required argument.
template <class T>
[[nodiscard]] json::Result<T> required(std::string_view command, std::string_view key, const Arguments& arguments) {
  return json::decode_arg<T>({command, key, arguments.payload()});
}

//! An optional argument: absent or null is none.
template <class T>
[[nodiscard]] json::Result<std::optional<T>> optional(std::string_view command, std::string_view key,
                                                      const Arguments& arguments) {
  return json::decode_optional_arg<T>({command, key, arguments.payload()});
}

//! A defaulted argument: absent is none (the body applies the default);
//! null is read like any value.
template <class T>
[[nodiscard]] json::Result<std::optional<T>> defaulted(std::string_view command, std::string_view key,
                                                       const Arguments& arguments) {
  return json::decode_defaulted_arg<T>({command, key, arguments.payload()});
}

//! The byte argument: the call's byte body when it has one, else a JSON
//! array of byte values.
[[nodiscard]] json::Result<std::vector<std::uint8_t>> byte_body(std::string_view command, std::string_view key,
                                                                Arguments& arguments);

//! A required text argument that names a file or folder. The system reads
//! a path only up to its first NUL, so a path holding one would reach a
//! file the user never named: it fails with "a path cannot contain a NUL
//! character" (wrapped as every argument failure is). A leading "~" is
//! read as the home folder, as a person typing the path means it.
[[nodiscard]] json::Result<std::string> required_path(std::string_view command, std::string_view key,
                                                      const Arguments& arguments);

//! An optional path argument, checked as `required_path` checks.
[[nodiscard]] json::Result<std::optional<std::string>> optional_path(std::string_view command, std::string_view key,
                                                                     const Arguments& arguments);

//! `text` with every long text argument of the call that it repeats cut to
//! a short prefix, so a refusal never echoes a huge value back whole.
[[nodiscard]] std::string shorten_echoes(std::string text, const Arguments& arguments);

//! Answers the call with the reader's failure.
void reject(CommandCall& call, std::string text);

//! Answers the call with an argument's failure, its echoes shortened.
void reject(CommandCall& call, const Arguments& arguments, std::string text);

namespace detail {

template <class T>
inline constexpr bool is_expected = false;
template <class T, class E>
inline constexpr bool is_expected<std::expected<T, E>> = true;

template <class T>
CommandAnswer success(T&& value) {
  if constexpr (std::same_as<std::remove_cvref_t<T>, RawBytes>)
    return CommandAnswer::raw(std::move(value.data));
  else
    return CommandAnswer::json(json::encode_compact(value));
}

}  // namespace detail

//! Runs the body and answers its result; `announce` runs after a successful
//! body, before the answer (for the commands whose handler announces). A
//! failure's echoes of the call's arguments are shortened.
template <class Body, class Announce>
void run(CommandCall& call, const Arguments& arguments, Body&& body, Announce&& announce) {
  CommandResponder& responder = call.responder;
  using Result = std::invoke_result_t<Body&>;
  if constexpr (std::is_void_v<Result>) {
    body();
    announce();
    responder.answer(CommandAnswer::json("null"));
  } else if constexpr (detail::is_expected<Result>) {
    static_assert(std::same_as<typename Result::error_type, std::string>, "a body fails with the user's text");
    Result result = body();
    if (!result) return responder.answer(CommandAnswer::error(shorten_echoes(std::move(result.error()), arguments)));
    announce();
    if constexpr (std::is_void_v<typename Result::value_type>)
      responder.answer(CommandAnswer::json("null"));
    else
      responder.answer(detail::success(std::move(*result)));
  } else {
    Result result = body();
    announce();
    responder.answer(detail::success(std::move(result)));
  }
}

//! Runs the body and answers its result.
template <class Body>
void run(CommandCall& call, const Arguments& arguments, Body&& body) {
  run(call, arguments, std::forward<Body>(body), [] {});
}

}  // namespace qvl::app::commands::handler
