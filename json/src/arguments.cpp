// Argument lookup and the common argument decoders of command calls.
#include "qvl/json/arguments.hpp"

#include "qvl/json/describe.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace qvl::json {

// Looks up one named member of a call's arguments and decodes it, turning a failure into a text
// that names the key and the command. The lookups refuse a bytes payload before they dereference
// `json()`, then search the argument object. They differ in what absence means:
// `required_argument` fails on a missing member, `optional_argument` answers a null pointer for a
// missing or null one, and `defaulted_argument` does so only for a missing one. A found member is
// answered as a pointer into the held arguments, not as a copy.
std::string wrap_argument_error(std::string_view command, std::string_view key, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

namespace {

std::unexpected<std::string> rejected(const ArgumentRequest& request, std::string_view reason) {
  return std::unexpected(wrap_argument_error(request.command, request.key, reason));
}

std::string bytes_payload_reason(const ArgumentRequest& request) {
  return fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", request.command,
                     request.key);
}

// The member named exactly by the key, or null.
const Value* member_of(const Value& arguments, std::string_view key) {
  // Arguments that are an array, a number or null count as having no members; `get_ref` below
  // would throw on them.
  if (!arguments.is_object()) return nullptr;
  const auto& object = arguments.get_ref<const Value::object_t&>();
  auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &it->second;
}

}  // namespace

Result<const Value*> required_argument(const ArgumentRequest& request) {
  // Tested before the payload kind, so an argument without a name gets this text even when the
  // call carried bytes.
  if (request.key.empty())
    return rejected(request,
                    fmt::format("command {} has an argument with no name with a non-optional value", request.command));
  if (request.payload.is_bytes()) return rejected(request, bytes_payload_reason(request));
  const Value* value = member_of(*request.payload.json(), request.key);
  if (value == nullptr)
    return rejected(request, fmt::format("command {} missing required key {}", request.command, request.key));
  // A member given as null is still found here; whether null is acceptable is left to the decoder.
  return value;
}

Result<const Value*> optional_argument(const ArgumentRequest& request) {
  if (request.payload.is_bytes()) return rejected(request, bytes_payload_reason(request));
  const Value* value = member_of(*request.payload.json(), request.key);
  if (value == nullptr || value->is_null()) return nullptr;
  return value;
}

Result<const Value*> defaulted_argument(const ArgumentRequest& request) {
  if (request.payload.is_bytes()) return rejected(request, bytes_payload_reason(request));
  // A pointer to a JSON null stays distinct from the null pointer of a missing member, so an
  // explicit null does not count as absent.
  return member_of(*request.payload.json(), request.key);
}

Result<std::string> decode_string_arg(const ArgumentRequest& request) { return decode_arg<std::string>(request); }

Result<std::int64_t> decode_i64_arg(const ArgumentRequest& request) { return decode_arg<std::int64_t>(request); }

Result<bool> decode_bool_arg(const ArgumentRequest& request) { return decode_arg<bool>(request); }

Result<std::vector<std::string>> decode_string_list_arg(const ArgumentRequest& request) {
  return decode_arg<std::vector<std::string>>(request);
}

Result<std::vector<std::int64_t>> decode_id_list_arg(const ArgumentRequest& request) {
  return decode_arg<std::vector<std::int64_t>>(request);
}

Result<std::map<std::string, std::string>> decode_field_values_arg(const ArgumentRequest& request) {
  return decode_arg<std::map<std::string, std::string>>(request);
}

// Answers a bare reason without key or command. When an item fails, `out` keeps the bytes read
// before it.
Status bytes_from_value(const Value& value, std::vector<std::uint8_t>& out) {
  if (!value.is_array()) return std::unexpected(invalid_type(describe_found(value), "a sequence"));
  const auto& items = value.get_ref<const Value::array_t&>();
  out.clear();
  out.reserve(items.size());
  for (const auto& item : items) {
    // `is_number_integer` is true for unsigned numbers too, so this test comes first; otherwise a
    // number above the signed range would be shown wrapped to a negative one.
    if (item.is_number_unsigned()) {
      auto n = item.get<std::uint64_t>();
      if (n > 255) return std::unexpected(invalid_value(describe_integer(n), "u8"));
      out.push_back(static_cast<std::uint8_t>(n));
    } else if (item.is_number_integer()) {
      auto n = item.get<std::int64_t>();
      if (n < 0 || n > 255) return std::unexpected(invalid_value(describe_integer(n), "u8"));
      out.push_back(static_cast<std::uint8_t>(n));
    } else {
      // A float is refused even when it is whole: 1.0 gives "invalid type: floating point `1.0`,
      // expected u8".
      return std::unexpected(invalid_type(describe_found(item), "u8"));
    }
  }
  return {};
}

Result<std::vector<std::uint8_t>> decode_bytes_arg(const ArgumentRequest& request) {
  auto found = required_argument(request);
  // This error already names key and command, so it passes on unwrapped, unlike the bare reason
  // from `bytes_from_value` below.
  if (!found) return std::unexpected(std::move(found.error()));
  std::vector<std::uint8_t> out;
  auto ok = bytes_from_value(**found, out);
  if (!ok) return rejected(request, ok.error());
  return out;
}

}  // namespace qvl::json
