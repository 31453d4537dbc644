// Semantic versions: reading and ordering. Dot-separated identifiers of the
// pre-release and build parts compare numerically when both are numbers,
// numbers below words, and a shorter list below a longer one it begins.
#include "qvl/app/updates/semantic_version.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <vector>

#include "qvl/core/unicode.hpp"

namespace qvl::app::updates {

namespace {

// Reads version texts strictly and gives them a total order. Parsing cuts off the build part, then
// the pre-release part, and checks every piece before it returns a version. Comparing goes through
// the three numbers, then the pre-release and last the build, splitting those two at their dots
// only when they are compared.
bool is_number(std::string_view text) { return !text.empty() && std::ranges::all_of(text, core::is_ascii_digit); }

// An empty text fails, which is how "1.0.0-" and "1.0.0-a..b" are refused.
bool is_identifier(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return core::is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Always returns at least one part: an empty text gives one empty part, and "a." gives "a" and an
// empty one.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const auto dot = text.find('.', at);
    parts.push_back(text.substr(at, dot - at));
    if (dot == std::string_view::npos) return parts;
    at = dot + 1;
  }
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool a_number = is_number(a), b_number = is_number(b);
  if (a_number && b_number) {
    // Without leading zeros the longer number is the larger one.
    a = a.substr(std::min(a.find_first_not_of('0'), a.size() - 1));
    // At least one digit is kept, so "000" becomes "0". Lengths are compared before digits, so
    // "10" ranks above "9", and numbers of any length work because none is converted to an
    // integer.
    b = b.substr(std::min(b.find_first_not_of('0'), b.size() - 1));
    if (auto by_length = a.size() <=> b.size(); by_length != 0) return by_length;
    return a.compare(b) <=> 0;
  }
  if (a_number != b_number) return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  const auto left = split_dots(a), right = split_dots(b);
  for (std::size_t i = 0; i < std::min(left.size(), right.size()); ++i)
    if (auto order = compare_identifier(left[i], right[i]); order != 0) return order;
  return left.size() <=> right.size();
}

}  // namespace

std::strong_ordering SemanticVersion::operator<=>(const SemanticVersion& other) const {
  if (auto order = std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch); order != 0)
    return order;
  // A pre-release ranks below its release: 1.0.0-rc.1 comes before 1.0.0.
  if (pre.empty() != other.pre.empty()) return pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (!pre.empty())
    if (auto order = compare_identifiers(pre, other.pre); order != 0) return order;
  // The build part works the other way round and does count: 1.0.0 comes before 1.0.0+1.
  if (build.empty() != other.build.empty())
    return build.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
  return build.empty() ? std::strong_ordering::equal : compare_identifiers(build, other.build);
}

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  std::string_view core_part = text;
  // The "+" is looked for first because a build part may contain "-": "1.2.3+a-b" has the build
  // "a-b" and no pre-release.
  const auto plus = core_part.find('+');
  if (plus != std::string_view::npos) {
    version.build = std::string(core_part.substr(plus + 1));
    core_part = core_part.substr(0, plus);
  }
  const auto dash = core_part.find('-');
  if (dash != std::string_view::npos) {
    version.pre = std::string(core_part.substr(dash + 1));
    core_part = core_part.substr(0, dash);
  }
  const auto numbers = split_dots(core_part);
  const auto bad = [&] { return std::unexpected("unexpected version text " + std::string(text)); };
  if (numbers.size() != 3) return bad();
  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto n = numbers[i];
    if (!is_number(n) || (n.size() > 1 && n[0] == '0')) return bad();
    // A number too large for 64 bits is an error and is not cut down.
    if (std::from_chars(n.data(), n.data() + n.size(), *fields[i]).ec != std::errc()) return bad();
  }
  // Tests whether the dash was there, not whether the part has text, so "1.2.3-" is refused while
  // "1.2.3" passes.
  if (dash != std::string_view::npos && !std::ranges::all_of(split_dots(version.pre), is_identifier)) return bad();
  if (plus != std::string_view::npos && !std::ranges::all_of(split_dots(version.build), is_identifier)) return bad();
  return version;
}

}  // namespace qvl::app::updates
