// Computing colour marks from the codes over the family graph.
#include "qvl/store/filters/color_marks.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/filters/color_coding.hpp"
#include "qvl/store/families/family_graph.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

using Sexes = std::unordered_map<std::int64_t, std::string>;

// The order is fixed by mark_code: entry i goes with line i and colour i, the father's side at 0
// and 1, the mother's at 2 and 3.
constexpr std::array<std::string_view, 4> line_names = {"Paternal father's line", "Paternal mother's line",
                                                        "Maternal father's line", "Maternal mother's line"};

// The map serves twice: its values tell which parent is the father, and its keys tell
// compute_color_marks which persons exist.
[[nodiscard]] std::expected<Sexes, StoreError> load_person_sexes(TreeDocument& doc) {
  Sexes sexes;
  QVL_CHECK(for_each_row(
      doc, "SELECT id, sex FROM person", {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(id, row.get_i64(0));
        QVL_TRY(sex, row.get_text(1));
        sexes.emplace(id, std::move(sex));
        return {};
      },
      StatementSource::Plain));
  return sexes;
}

// A failed lookup gives an empty name instead of stopping the marks; a name of nothing but white
// space becomes "(unnamed)".
std::string coded_name(TreeDocument& doc, std::int64_t person) {
  auto summary = get_person_summary(doc, person);
  if (!summary) return {};
  if (core::trim_white_space(summary->display_name).empty()) return "(unnamed)";
  return summary->display_name;
}

std::vector<std::int64_t> ancestors_of(const FamilyGraph& graph, std::int64_t person) {
  return graph_ancestors(graph, person, all_generations, false);
}

// Related ancestors can stand in more than one line, so the sizes cannot simply be added: {1, 2},
// {2, 3} and two empty lines give 3, not 4.
std::size_t distinct_count(const std::array<std::vector<std::int64_t>, 4>& lines) {
  std::unordered_set<std::int64_t> all;
  for (const auto& line : lines) all.insert(line.begin(), line.end());
  return all.size();
}

// Adds the marks of one code whose person exists. A code whose colour list
// is shorter than its scheme needs (never saved so, but possible in a row
// written elsewhere) leaves out the marks of the missing colours.
void mark_code(const ColorCode& code, const std::string& name, const FamilyGraph& graph, const Sexes& sexes,
               ColorMarkMap& marks) {
  const std::int64_t c = code.person_id;
  const auto& colors = code.colors;
  switch (code.scheme) {
    case Scheme::Person:
      for (const auto& color : colors) add_color_mark(marks, c, color, {"Individual color for ", c, name, "", true, 1});
      return;
    case Scheme::Descendants: {
      if (colors.empty()) return;
      auto d = graph_descendants(graph, c, all_generations);
      add_color_mark(marks, c, colors[0],
                     own_color_reason(c, name, " (All descendants of this person - 1 color)", d.size()));
      for (std::int64_t p : d) add_color_mark(marks, p, colors[0], {"Descendants of ", c, name, "", false, d.size()});
      return;
    }
    case Scheme::Ancestors: {
      if (colors.empty()) return;
      auto a = ancestors_of(graph, c);
      if (!code.include_descendants) {
        add_color_mark(marks, c, colors[0],
                       own_color_reason(c, name, " (All ancestors of this person - 1 color)", a.size()));
        for (std::int64_t p : a) add_color_mark(marks, p, colors[0], {"Ancestors of ", c, name, "", false, a.size()});
        return;
      }
      auto s = collect_person_set(graph, a);
      auto own = own_color_reason(c, name, " (All ancestors of this person and their descendants - 1 color)", s.size());
      auto others = ancestor_descendant_reason(c, name, s.size());
      // When the set lacks the coded person, the own mark has to be added here. When the set holds
      // the person, the loop below gives the `own` reason instead, so the person does not also get
      // the `others` reason from this code.
      if (std::find(s.begin(), s.end(), c) == s.end()) add_color_mark(marks, c, colors[0], own);
      for (std::int64_t p : s) add_color_mark(marks, p, colors[0], p == c ? own : others);
      return;
    }
    case Scheme::FourColor: {
      std::array<std::vector<std::int64_t>, 4> lines;
      auto head = [&](std::optional<std::int64_t> parent, std::size_t first_line) {
        if (!parent) return;
        lines[first_line].push_back(*parent);
        auto [gf, gm] = parents_father_first(graph, sexes, *parent);
        auto add_line = [&](std::optional<std::int64_t> grandparent, std::size_t line) {
          if (!grandparent) return;
          lines[line].push_back(*grandparent);
          auto more = ancestors_of(graph, *grandparent);
          lines[line].insert(lines[line].end(), more.begin(), more.end());
        };
        add_line(gf, first_line);
        add_line(gm, first_line + 1);
      };
      auto [father, mother] = parents_father_first(graph, sexes, c);
      head(father, 0);
      head(mother, 2);
      // With descendants, each line grows into a set that may hold the coded person, who then gets
      // the `own` reason per line below. Without them, the person takes the first colour here,
      // with the four lines counted together.
      if (code.include_descendants)
        for (auto& line : lines) line = collect_person_set(graph, line);
      else if (!colors.empty())
        add_color_mark(marks, c, colors[0],
                       own_color_reason(c, name, " (All ancestors of this person - 4 colors)", distinct_count(lines)));
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // With two colours, for instance, only the father's two lines are marked.
        if (i >= colors.size()) break;
        const std::string line_name(line_names[i]);
        auto own = own_color_reason(c, name, " (" + line_name + " of this person)", lines[i].size());
        ColorMarkReason others{line_name + " of ", c, name, "", false, lines[i].size()};
        // A person found in two lines gets a mark in each line's colour, or two reasons under one
        // mark when the colours are equal.
        for (std::int64_t p : lines[i]) add_color_mark(marks, p, colors[i], p == c ? own : others);
      }
      return;
    }
  }
}

}  // namespace

// `before` stays empty, so the sentence starts at the person's name, and `own` sets it apart from
// the reasons given to relatives.
ColorMarkReason own_color_reason(std::int64_t person_id, const std::string& name, std::string after,
                                 std::uint64_t count) {
  return {"", person_id, name, std::move(after), true, count};
}

ColorMarkReason ancestor_descendant_reason(std::int64_t person_id, const std::string& name, std::uint64_t count) {
  return {"Ancestors of ", person_id, name, " and their descendants", false, count};
}

// Keeps one mark per colour for a person, in the order the colours first came, and under it the
// latest three distinct reasons.
void add_color_mark(ColorMarkMap& marks, std::int64_t person, const std::string& color, const ColorMarkReason& reason) {
  auto& list = marks[person];
  auto entry = std::find_if(list.begin(), list.end(), [&](const ColorMark& m) { return m.color == color; });
  if (entry == list.end()) {
    list.push_back({color, {}});
    // push_back may move the list's storage, so the old iterator cannot be used and is taken anew.
    entry = list.end() - 1;
  }
  auto& reasons = entry->reasons;
  if (std::find(reasons.begin(), reasons.end(), reason) != reasons.end()) return;
  reasons.push_back(reason);
  // With A, B and C kept, adding D leaves B, C and D. A reason that is already kept returns above
  // and does not move to the end.
  if (reasons.size() > 3) reasons.erase(reasons.begin());
}

std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> parents_father_first(const FamilyGraph& graph,
                                                                                         const Sexes& sexes,
                                                                                         std::int64_t person) {
  auto [first, second] = graph_preferred_link(graph, person);
  auto sex_is = [&](const std::optional<std::int64_t>& id, std::string_view letter) {
    if (!id) return false;
    auto it = sexes.find(*id);
    return it != sexes.end() && it->second == letter;
  };
  if (sex_is(first, "F") || sex_is(second, "M")) return {second, first};
  return {first, second};
}

// Codes are applied in stored order, which decides the order of a person's colours and which
// reasons are dropped beyond three. Without codes it returns before the graph and the sexes are
// loaded.
std::expected<std::vector<PersonColorMarks>, StoreError> compute_color_marks(TreeDocument& doc) {
  QVL_TRY(codes, read_color_codes(doc));
  if (codes.empty()) return std::vector<PersonColorMarks>{};
  QVL_TRY(graph, load_family_graph(doc));
  QVL_TRY(sexes, load_person_sexes(doc));
  ColorMarkMap marks;
  for (const auto& code : codes) {
    // A code can outlast its person; it is skipped, and the other codes still count.
    if (!sexes.contains(code.person_id)) continue;
    mark_code(code, coded_name(doc, code.person_id), graph, sexes, marks);
  }
  std::vector<PersonColorMarks> result;
  result.reserve(marks.size());
  for (auto& [id, list] : marks) result.push_back({id, std::move(list)});
  // Sorting by id makes the result independent of the order in which the map is walked.
  std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return result;
}

}  // namespace qvl::store
