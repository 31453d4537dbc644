// Reading a call's arguments once, and the byte argument.
#include "qvl/app/commands/handler_frame.hpp"

#include "qvl/json/byte_arguments.hpp"
#include "qvl/json/reader.hpp"

namespace qvl::app::commands::handler {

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

void reject(CommandCall& call, std::string text) { call.responder.answer(CommandAnswer::error(std::move(text))); }

}  // namespace qvl::app::commands::handler
