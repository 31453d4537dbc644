// Reading the native menu model. A menu's entries must name their kind by
// its text; a submenu's entries may also give its position, which is turned
// into the text before the entry is read like any other.
#include "qvl/app/shell/menu_model.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

#include "qvl/json/describe.hpp"

namespace qvl::app {

// Menu JSON is read through tables that tie each type's fields and kinds to their names in the
// text. The entries of SubmenuEntries need a codec of their own: from_text reads a whole value and
// hands it to from_value, which passes each entry through with_kind_text and then to the ItemModel
// codec. That codec therefore sees a kind's text wherever a valid position was given.
bool SubmenuEntries::operator==(const SubmenuEntries&) const = default;

}  // namespace qvl::app

namespace qvl::json {

namespace {

// An entry's place here is the position accepted in its stead, so position 1 means "item". The
// order must stay fixed, and the texts must match the tags in the ItemModel table below.
constexpr std::array<std::string_view, 3> item_kinds = {"separator", "item", "submenu"};

// The kind's text for a kind given by position; the entry as it is when its
// kind is no integer.
Result<Value> with_kind_text(const Value& entry) {
  // The kind sits under "kind" in an object and comes first in an array. In other shapes it stays
  // null, and the entry goes on unchanged for the ItemModel codec to judge.
  const Value* kind = nullptr;
  if (entry.is_object()) {
    auto it = entry.find("kind");
    if (it != entry.end()) kind = &*it;
  } else if (entry.is_array() && !entry.empty()) {
    kind = &entry.front();
  }
  if (kind == nullptr || !kind->is_number_integer()) return entry;
  // Starts out of range, so a negative position, which neither branch below accepts, ends in the
  // error.
  std::size_t index = item_kinds.size();
  if (kind->is_number_unsigned()) {
    // Clamped before the cast: where size_t has 32 bits, 4294967297 would otherwise wrap to 1 and
    // pass as "item".
    index = static_cast<std::size_t>(std::min<std::uint64_t>(kind->get<std::uint64_t>(), item_kinds.size()));
  } else if (const auto position = kind->get<std::int64_t>(); position >= 0 && position < 3) {
    index = static_cast<std::size_t>(position);
  }
  if (index >= item_kinds.size())
    return std::unexpected(invalid_value(describe_found(*kind), "variant index 0 <= i < 3"));
  // The entry is const, so a copy takes the text; its other fields stay as they were.
  Value named = entry;
  if (named.is_object())
    named["kind"] = std::string(item_kinds[index]);
  else
    named.front() = std::string(item_kinds[index]);
  return named;
}

}  // namespace

const Record<app::MenuItem>& Describe<app::MenuItem>::record() {
  static const Record<app::MenuItem> r{"MenuItem",
                                       {
                                           required<&app::MenuItem::id>("id"),
                                           required<&app::MenuItem::label>("label"),
                                           defaulted<&app::MenuItem::accelerator>("accelerator"),
                                           defaulted<&app::MenuItem::enabled>("enabled"),
                                           defaulted<&app::MenuItem::checked>("checked"),
                                       }};
  return r;
}

const Record<app::Submenu>& Describe<app::Submenu>::record() {
  static const Record<app::Submenu> r{"Submenu",
                                      {
                                          required<&app::Submenu::id>("id"),
                                          required<&app::Submenu::label>("label"),
                                          defaulted<&app::Submenu::enabled>("enabled"),
                                          required<&app::Submenu::items>("items"),
                                      }};
  return r;
}

const Tagged<app::ItemModel>& Describe<app::ItemModel>::tagged() {
  static const Tagged<app::ItemModel> t{"ItemModel",
                                        {
                                            alternative<app::ItemModel, app::MenuSeparator>("separator", "Separator"),
                                            alternative<app::ItemModel, app::MenuItem>("item", "Item"),
                                            alternative<app::ItemModel, app::Submenu>("submenu", "Submenu"),
                                        }};
  return t;
}

const Record<app::MenuModel>& Describe<app::MenuModel>::record() {
  static const Record<app::MenuModel> r{"MenuModel",
                                        {
                                            required<&app::MenuModel::label>("label"),
                                            required<&app::MenuModel::items>("items"),
                                        }};
  return r;
}

// Stops at the first bad entry and returns its error. By then `out` has lost its old entries and
// may hold the ones read so far plus a half-read last one, so it is of use only after success.
Status Codec<app::SubmenuEntries>::from_value(const Value& v, app::SubmenuEntries& out) {
  if (!v.is_array()) return std::unexpected(invalid_type(describe_found(v), "a sequence"));
  out.entries.clear();
  out.entries.reserve(v.size());
  for (const Value& entry : v) {
    auto named = with_kind_text(entry);
    if (!named) return std::unexpected(std::move(named.error()));
    auto ok = Codec<app::ItemModel>::from_value(*named, out.entries.emplace_back());
    if (!ok) return ok;
  }
  return {};
}

bool Codec<app::SubmenuEntries>::from_text(TextReader& r, app::SubmenuEntries& out) {
  // The model only arrives as a command argument; text is read whole first.
  Value value;
  // A failed read returns at once; only an error from from_value, which knows nothing of the
  // reader, has to be passed to r.fail.
  if (!r.read_value(value)) return false;
  auto ok = from_value(value, out);
  return ok ? true : r.fail(std::move(ok.error()));
}

}  // namespace qvl::json
