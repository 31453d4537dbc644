// Reading a call's arguments once, the byte argument, path arguments, and
// the shortening of argument values a refusal repeats.
#include "qvl/app/commands/handler_frame.hpp"

#include <fmt/format.h>

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/json/byte_arguments.hpp"
#include "qvl/json/describe.hpp"
#include "qvl/json/reader.hpp"
#include "qvl/json/record.hpp"

namespace qvl::app::commands::handler {

namespace {

// A text argument longer than this is cut where a refusal repeats it, to
// the prefix length below (a whole UTF-8 sequence at its end).
constexpr std::size_t echo_limit = 200;
constexpr std::size_t echo_prefix = 60;

json::Status refuse_nul_in_path(std::string_view command, std::string_view key, std::string_view path) {
  auto checked = json::check_path_text(path);
  if (!checked) return std::unexpected(json::wrap_argument_error(command, key, checked.error()));
  return {};
}

// The first `echo_prefix` bytes of `text`, not splitting a UTF-8 sequence,
// followed by an ellipsis.
std::string echo_prefix_of(std::string_view text) {
  std::size_t end = echo_prefix;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "\u2026";
}

void echo_replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Every text in `value` (member names too) longer than the echo limit.
void echo_collect_long_texts(const json::Value& value, std::vector<std::string_view>& out) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() > echo_limit) out.push_back(text);
  } else if (value.is_object()) {
    for (const auto& [name, member] : value.items()) {
      if (name.size() > echo_limit) out.push_back(name);
      echo_collect_long_texts(member, out);
    }
  } else if (value.is_array()) {
    for (const auto& element : value) echo_collect_long_texts(element, out);
  }
}

}  // namespace

std::optional<std::string> non_object_arguments(std::string_view command, std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || text[start] == '{') return std::nullopt;
  auto parsed = json::parse(text);
  if (!parsed || parsed->is_object()) return std::nullopt;
  return fmt::format("invalid args for command `{}`: the arguments must be a JSON object", command);
}

std::expected<Arguments, std::string> Arguments::read(CommandArguments& raw, std::optional<std::string_view> byte_key) {
  Arguments out;
  if (raw.bytes && !byte_key) {
    out.bytes_only_ = true;
    return out;
  }
  out.byte_body_ = std::move(raw.bytes);
  // No text at all is a call without arguments: nothing is given.
  if (raw.json.find_first_not_of(" \t\r\n") == std::string::npos) return out;
  if (byte_key && !out.byte_body_) {
    auto parsed = json::parse_arguments_with_bytes(raw.json, *byte_key);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    out.value_ = std::move(parsed->arguments);
    out.byte_body_ = std::move(parsed->bytes);
    return out;
  }
  auto parsed = json::parse(raw.json);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  out.value_ = std::move(*parsed);
  return out;
}

json::Result<std::vector<std::uint8_t>> byte_body(std::string_view command, std::string_view key,
                                                  Arguments& arguments) {
  if (auto& body = arguments.byte_body()) {
    std::vector<std::uint8_t> bytes = std::move(*body);
    body.reset();
    return bytes;
  }
  return json::decode_bytes_arg({command, key, arguments.payload()});
}

json::Result<std::string> required_path(std::string_view command, std::string_view key, const Arguments& arguments) {
  auto path = required<std::string>(command, key, arguments);
  if (!path) return path;
  QVL_CHECK(refuse_nul_in_path(command, key, *path));
  return app_data::expand_home_folder(std::move(*path));
}

json::Result<std::optional<std::string>> optional_path(std::string_view command, std::string_view key,
                                                       const Arguments& arguments) {
  auto path = optional<std::string>(command, key, arguments);
  if (!path || !*path) return path;
  QVL_CHECK(refuse_nul_in_path(command, key, **path));
  return std::optional<std::string>(app_data::expand_home_folder(std::move(**path)));
}

std::string shorten_echoes(std::string text, const Arguments& arguments) {
  if (text.size() <= echo_limit || !arguments.json()) return text;
  std::vector<std::string_view> long_texts;
  echo_collect_long_texts(*arguments.json(), long_texts);
  for (std::string_view long_text : long_texts) {
    const std::string prefix = echo_prefix_of(long_text);
    // A reader's refusal quotes the value with escapes, a body's repeats it.
    const std::string quoted = json::quote_text(long_text, json::C1Controls::Escaped);
    echo_replace_all(text, std::string_view(quoted).substr(1, quoted.size() - 2), prefix);
    echo_replace_all(text, long_text, prefix);
  }
  return text;
}

void reject(CommandCall& call, std::string text) { call.responder.answer(CommandAnswer::error(std::move(text))); }

void reject(CommandCall& call, const Arguments& arguments, std::string text) {
  reject(call, shorten_echoes(std::move(text), arguments));
}

}  // namespace qvl::app::commands::handler
