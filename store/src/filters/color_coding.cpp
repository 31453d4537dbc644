// Colour codes: their stored form, validation, labels and storage.
#include "qvl/store/filters/color_coding.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <utility>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/filters/color_coding_json.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/schema/setting.hpp"
#include "history/setting_step.hpp"

namespace qvl::json {

// Keeps colour codes as one JSON list in the "color_coding" setting and changes that list one code
// at a time. Saving checks the colours and the person, reads the whole list, takes out the code
// with the same person and scheme, then appends the new code and writes the list back. Each write
// carries a label telling what changed, worded by scheme and by whether an earlier code was
// replaced. An empty colour list asks for a clear, and an empty code list is passed on as no value
// at all.
const Enumeration<store::Scheme>& Describe<store::Scheme>::enumeration() {
  static const Enumeration<store::Scheme> e{{"person", store::Scheme::Person},
                                            {"ancestors", store::Scheme::Ancestors},
                                            {"fourColor", store::Scheme::FourColor},
                                            {"descendants", store::Scheme::Descendants}};
  return e;
}

// The keys have to stay equal to those that write_json writes for a ColorCode, because
// read_color_codes parses that same text back.
const Record<store::ColorCode>& Describe<store::ColorCode>::record() {
  static const Record<store::ColorCode> r{"ColorCode",
                                          {
                                              required<&store::ColorCode::person_id>("personId"),
                                              required<&store::ColorCode::scheme>("scheme"),
                                              required<&store::ColorCode::colors>("colors"),
                                              defaulted<&store::ColorCode::include_descendants>("includeDescendants"),
                                          }};
  return r;
}

}  // namespace qvl::json

namespace qvl::store {

namespace {

// The left side is the key that codes store and check_colors accepts; the right side appears only
// in labels, and the two may differ, as "purple" shown as "Violet" does. Removing or renaming a
// key makes stored codes that hold it read "Unknown" and a new save with it fail.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> colors_and_names = {{
    {"red", "Red"},
    {"orange", "Orange"},
    {"yellow", "Yellow"},
    {"green", "Green"},
    {"lightBlue", "Light Blue"},
    {"blue", "Blue"},
    {"purple", "Violet"},
    {"pink", "Pink"},
}};

bool is_color_key(std::string_view key) {
  return std::any_of(colors_and_names.begin(), colors_and_names.end(), [&](const auto& p) { return p.first == key; });
}

bool contains(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// Refuses unknown keys first, then a number of colours that the scheme does not allow. An empty
// list passes for every scheme, because save_color_code takes it as a request to clear.
[[nodiscard]] std::expected<void, StoreError> check_colors(Scheme scheme, const std::vector<std::string>& colors) {
  for (const auto& c : colors)
    if (!is_color_key(c)) return std::unexpected(StoreError::message("Unknown color: " + c));
  switch (scheme) {
    case Scheme::Person: {
      // The set drops repeats, so {"red", "red"} gives 1 against 2 and is refused.
      std::set<std::string> distinct(colors.begin(), colors.end());
      if (distinct.size() != colors.size() || colors.size() > 8)
        return std::unexpected(StoreError::message("A person can have each of the eight colors once."));
      break;
    }
    case Scheme::Ancestors:
    case Scheme::Descendants:
      if (colors.size() > 1) return std::unexpected(StoreError::message("This color code takes one color."));
      break;
    case Scheme::FourColor:
      // Either no colour or one per line. Repeats are allowed here, unlike for a single person:
      // {"red", "red", "blue", "pink"} passes.
      if (!colors.empty() && colors.size() != 4)
        return std::unexpected(StoreError::message("Four-color ancestors need one color for each of the four lines."));
      break;
  }
  return {};
}

// The format text is chosen at run time, which fmt accepts only through fmt::runtime. Two colours
// with "Set {} Colors" give "Set Red, Blue Colors".
std::string one_or_several(std::string_view one, std::string_view several, const std::vector<std::string>& colors) {
  return fmt::format(fmt::runtime(colors.size() == 1 ? one : several), color_names_label(colors));
}

// Used when the person had no code of this scheme before; changed_label covers the other case.
std::string new_label(const ColorCode& code) {
  switch (code.scheme) {
    case Scheme::Person: return one_or_several("Add {} Color", "Set {} Colors", code.colors);
    case Scheme::Ancestors:
      return fmt::format(fmt::runtime(code.include_descendants ? "Set {} Color for Ancestors and Ancestors' Descendants"
                                                               : "Set {} Color for Ancestors"),
                         color_names_label(code.colors));
    case Scheme::FourColor:
      return fmt::format(
          fmt::runtime(code.include_descendants ? "Set Colors for Ancestors and Ancestors' Descendants To {}"
                                                : "Set Colors for Ancestors To {}"),
          color_names_label(code.colors));
    case Scheme::Descendants: return fmt::format("Set {} Color for Descendants", color_names_label(code.colors));
  }
  return {};
}

// Words the replacement of a code by another of the same person and scheme. Only the Person scheme
// looks at the colours themselves.
std::string changed_label(const ColorCode& earlier, const ColorCode& code) {
  switch (code.scheme) {
    case Scheme::Person: {
      // One more colour with all earlier ones kept counts as an addition. From {red} to {red,
      // blue} gives "Add Blue Color"; from {red} to {blue, green} the size fits but red is gone,
      // so the label is "Set Blue, Green Colors".
      bool addition = code.colors.size() == earlier.colors.size() + 1 &&
                      std::all_of(earlier.colors.begin(), earlier.colors.end(),
                                  [&](const std::string& c) { return contains(code.colors, c); });
      if (addition) {
        std::vector<std::string> added;
        for (const auto& c : code.colors)
          if (!contains(earlier.colors, c)) added.push_back(c);
        return fmt::format("Add {} Color", color_names_label(added));
      }
      return one_or_several("Set {} Color", "Set {} Colors", code.colors);
    }
    case Scheme::Ancestors: return "Change Color for Ancestors";
    case Scheme::FourColor: return "Change Colors for Ancestors";
    case Scheme::Descendants: return "Change Color for Descendants";
  }
  return {};
}

// Works from the removed code, since a clearing request brings no colours and its descendants flag
// is not looked at.
std::string cleared_label(const ColorCode& earlier) {
  switch (earlier.scheme) {
    case Scheme::Person: return "Clear Color";
    case Scheme::Ancestors:
      return earlier.include_descendants ? "Clear Color for Ancestors and Ancestors' Descendants"
                                         : "Clear Color for Ancestors";
    case Scheme::FourColor:
      return earlier.include_descendants ? "Clear Colors for Ancestors and Ancestors' Descendants"
                                         : "Clear All Colors for Ancestors";
    case Scheme::Descendants: return "Clear Color for Descendants";
  }
  return {};
}

}  // namespace

// A key outside the table gives "Unknown" instead of an error, which can happen for stored codes
// because reading does not run check_colors. The returned view points to constant text and stays
// valid.
std::string_view color_display_name(std::string_view key) {
  for (const auto& [k, name] : colors_and_names)
    if (k == key) return name;
  return "Unknown";
}

// Keeps the order of the keys and gives an empty text for an empty list.
std::string color_names_label(const std::vector<std::string>& keys) {
  std::string text;
  for (const auto& key : keys) {
    if (!text.empty()) text += ", ";
    text += color_display_name(key);
  }
  return text;
}

std::string_view scheme_name(Scheme scheme) { return json::wire_name(scheme); }

void write_json(json::Writer& w, const ColorCode& code) {
  w.begin_object();
  w.member("personId", code.person_id);
  w.member("scheme", scheme_name(code.scheme));
  w.member("colors", code.colors);
  w.member("includeDescendants", code.include_descendants);
  w.end_object();
}

// `before`, `name` and `after` are the pieces of one sentence, kept apart so that the name can be
// told from the words around it.
void write_json(json::Writer& w, const ColorMarkReason& reason) {
  w.begin_object();
  w.member("before", reason.before);
  w.member("personId", reason.person_id);
  w.member("name", reason.name);
  w.member("after", reason.after);
  w.member("own", reason.own);
  w.member("persons", reason.persons);
  w.end_object();
}

void write_json(json::Writer& w, const ColorMark& mark) {
  w.begin_object();
  w.member("color", mark.color);
  w.member("reasons", mark.reasons);
  w.end_object();
}

void write_json(json::Writer& w, const PersonColorMarks& marks) {
  w.begin_object();
  w.member("id", marks.id);
  w.member("marks", marks.marks);
  w.end_object();
}

std::string color_codes_to_json(const std::vector<ColorCode>& codes) {
  json::Writer w;
  w.value(codes);
  return w.take();
}

// No stored value means no codes, not a failure. Text that cannot be parsed is an error, which
// also stops save_color_code before it would write over that text.
std::expected<std::vector<ColorCode>, StoreError> read_color_codes(TreeDocument& doc) {
  QVL_TRY(stored, query_setting_value(doc, "color_coding"));
  if (!stored) return std::vector<ColorCode>{};
  auto codes = json::read_text<std::vector<ColorCode>>(*stored);
  if (!codes) return std::unexpected(StoreError::message("Color coding is unreadable: " + codes.error()));
  return std::move(*codes);
}

std::expected<void, StoreError> write_color_codes(TreeDocument& doc, std::string_view label,
                                                  const std::vector<ColorCode>& codes) {
  if (codes.empty()) return write_setting_step(doc, "color_coding", label, std::nullopt);
  std::string text = color_codes_to_json(codes);
  return write_setting_step(doc, "color_coding", label, std::string_view(text));
}

// Returns the resulting list on success, also when nothing had to be written: clearing a code that
// does not exist, or saving one equal to the stored code.
std::expected<std::vector<ColorCode>, StoreError> save_color_code(TreeDocument& doc, std::int64_t person_id,
                                                                  Scheme scheme, std::vector<std::string> colors,
                                                                  bool include_descendants) {
  QVL_CHECK(check_colors(scheme, colors));
  // Only the failure matters here: a person who cannot be read stops the save, and a clearing
  // request too.
  auto summary = get_person_summary(doc, person_id);
  if (!summary) return std::unexpected(std::move(summary.error()));
  QVL_TRY(codes, read_color_codes(doc));
  auto found = std::find_if(codes.begin(), codes.end(),
                            [&](const ColorCode& c) { return c.person_id == person_id && c.scheme == scheme; });
  std::optional<ColorCode> earlier;
  std::size_t position = 0;
  // The code is copied before the erase, which makes `found` invalid. Its position is kept so that
  // an unchanged code can go back to the same place.
  if (found != codes.end()) {
    earlier = *found;
    position = static_cast<std::size_t>(found - codes.begin());
    codes.erase(found);
  }
  if (colors.empty()) {
    if (!earlier) return codes;
    QVL_CHECK(write_color_codes(doc, cleared_label(*earlier), codes));
    return codes;
  }
  // The flag has a meaning for the two ancestor schemes only. Storing false for the others keeps a
  // stray flag from making an otherwise equal code look changed.
  bool ancestral = scheme == Scheme::Ancestors || scheme == Scheme::FourColor;
  ColorCode code{person_id, scheme, std::move(colors), ancestral && include_descendants};
  // Puts the code back where it was, so the returned list equals the stored one, and writes no
  // step.
  if (earlier && *earlier == code) {
    codes.insert(codes.begin() + static_cast<std::ptrdiff_t>(position), *earlier);
    return codes;
  }
  // The label has to be made before `code` is moved into the list. A changed code goes to the end,
  // and compute_color_marks applies codes in list order, so its colours can then come later among
  // a person's marks.
  std::string label = earlier ? changed_label(*earlier, code) : new_label(code);
  codes.push_back(std::move(code));
  QVL_CHECK(write_color_codes(doc, label, codes));
  return codes;
}

// An empty list returns before writing, so no step is made for it. An unreadable list is reported
// and left as it is.
std::expected<void, StoreError> clear_color_codes(TreeDocument& doc) {
  QVL_TRY(codes, read_color_codes(doc));
  if (codes.empty()) return {};
  return write_color_codes(doc, "Clear All Colors", {});
}

}  // namespace qvl::store
