// Fuzz target for the JSON reader: the value parse, a record read straight
// from text, and the writer's round trip of whatever parsed.
#include "qvl/json/reader.hpp"
#include "qvl/json/record.hpp"
#include "qvl/json/writer.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Colour { Red, Green };

// The members differ in type so that one record takes the reader through text, an optional
// integer, a list of 16-bit numbers, an enumeration, a floating-point number and a boolean.
struct Sample {
  std::string name;
  std::optional<std::int64_t> id;
  std::vector<std::uint16_t> widths;
  Colour colour = Colour::Red;
  double weight = 0;
  bool flag = false;
};

}  // namespace

template <>
struct qvl::json::Describe<Colour> {
  // The table is built on the first call and shared by all later inputs in the process.
  static const Enumeration<Colour>& enumeration() {
    static const Enumeration<Colour> e{{"red", Colour::Red}, {"green", Colour::Green}};
    return e;
  }
};

template <>
struct qvl::json::Describe<Sample> {
  static const Record<Sample>& record() {
    // One field is required, one optional and four defaulted, so a single input can reach all
    // three kinds.
    static const Record<Sample> r{
        "Sample",
        {required<&Sample::name>("name"), optional<&Sample::id>("id"), defaulted<&Sample::widths>("widths"),
         defaulted<&Sample::colour>("colour"), defaulted<&Sample::weight>("weight"), defaulted<&Sample::flag>("flag")}};
    return r;
  }
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = qvl::json::parse(text);
  if (value) {
    // Written text must parse back to the same value.
    auto again = qvl::json::parse(qvl::json::to_text(*value));
    // A failed second parse counts as a mismatch, and testing it first keeps the comparison from
    // dereferencing an empty result.
    if (!again || *again != *value) std::abort();
    (void)qvl::json::read_value<Sample>(*value);
  } else if (value.error().find(" at line ") == std::string::npos) {
    std::abort();
  }
  // This runs even when the parse above failed, so malformed text reaches the direct path too.
  auto sample = qvl::json::read_text<Sample>(text);
  if (!sample && sample.error().find(" at line ") == std::string::npos) std::abort();
  return 0;
}
