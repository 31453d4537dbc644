// The record reading engine behind the descriptions of record.hpp: object
// and array forms, enumerations, records tagged by "kind", from a parsed
// value or straight from text, with the fixed texts and error order.
#include "qvl/json/record.hpp"

#include "qvl/json/describe.hpp"

#include <nlohmann/json.hpp>

#include <bitset>
#include <cassert>
#include <fmt/format.h>

namespace qvl::json::detail {

namespace {

// Members seen so far, one bit per member in declaration order.
using Seen = std::bitset<64>;

// Members are few (a dozen at most), so a linear scan beats any index.
const MemberInfo* find_member(const std::vector<MemberInfo>& members, std::string_view key, std::size_t& index) {
  // index is set just on a match. The callers use it as the bit in Seen, so it has to follow the
  // order of info.members.
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].key == key) {
      index = i;
      return &members[i];
    }
  }
  return nullptr;
}

std::string invalid_length_record(const RecordInfo& info, std::size_t i) {
  return invalid_length(i, with_elements(info.description, info.members.size()));
}

// After the entries: members not seen become none or keep their default;
// the first missing required one, in declaration order, fails.
const MemberInfo* first_missing(const RecordInfo& info, const Seen& seen) {
  for (std::size_t i = 0; i < info.members.size(); ++i)
    if (!seen[i] && !info.members[i].defaulted && !info.members[i].optional) return &info.members[i];
  return nullptr;
}

// `skip` names an entry that is not a member: the tag of a tagged record.
[[nodiscard]] Status read_object_members(const RecordInfo& info, const Value::object_t& object, void* out,
                                         std::string_view skip = {}) {
  // Each member needs its own bit, so a record may describe 64 members at most.
  assert(info.members.size() <= Seen().size());
  Seen seen;
  // The members come in the order of the map, not of the text. When several are bad, the first in
  // key order is reported, while the text form below reports the first one written.
  for (const auto& [key, value] : object) {
    if (!skip.empty() && key == skip) continue;
    std::size_t index = 0;
    const MemberInfo* member = find_member(info.members, key, index);
    // Unknown members are ignored.
    if (member == nullptr) continue;
    seen[index] = true;
    // Each member is stored as it is read, so after a failure out holds the members read before
    // it.
    auto ok = member->from_value(value, out);
    if (!ok) return ok;
  }
  if (const MemberInfo* missing = first_missing(info, seen)) return std::unexpected(missing_field(missing->key));
  return {};
}

// The array form from element `first` on; the caller checks what is left.
[[nodiscard]] Result<std::size_t> read_array_members(const RecordInfo& info, const Value::array_t& items,
                                                     std::size_t first, void* out) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < info.members.size(); ++i) {
    // The array form is stricter than the object form: a defaulted member may be left off the end,
    // but an optional one must have its element, null or not.
    if (first + i >= items.size()) {
      if (info.members[i].defaulted) continue;
      // i counts members and not elements, so a tag in front of them is not part of the reported
      // length.
      return std::unexpected(invalid_length_record(info, i));
    }
    auto ok = info.members[i].from_value(items[first + i], out);
    if (!ok) return std::unexpected(std::move(ok.error()));
    ++used;
  }
  // Says how many elements were taken. For three members with the last one defaulted, two elements
  // give 2 and no error.
  return used;
}

bool read_object_members(const RecordInfo& info, TextReader& r, void* out) {
  assert(info.members.size() <= Seen().size());
  Seen seen;
  std::string key;
  for (;;) {
    bool more = false;
    if (!r.next_key(key, more)) return false;
    if (!more) break;
    std::size_t index = 0;
    const MemberInfo* member = find_member(info.members, key, index);
    if (member == nullptr) {
      // The value of an unknown member still has to be read over, or next_key would find the colon
      // instead of a comma.
      if (!r.read_colon() || !r.skip_value()) return false;
      continue;
    }
    // A repeated member is refused here, as the text shows it. In a parsed value the last one has
    // already replaced the others. The fault is placed where close stops, not at the key.
    if (seen[index]) return r.fail_at_close(duplicate_field(member->key));
    seen[index] = true;
    if (!r.read_colon() || !member->from_text(r, out)) return false;
  }
  if (const MemberInfo* missing = first_missing(info, seen)) return r.fail_at_close(missing_field(missing->key));
  return true;
}

bool read_array_members(const RecordInfo& info, TextReader& r, void* out) {
  // Elements after the last member are left for the closing bracket, which
  // then reports them as trailing characters.
  for (std::size_t i = 0; i < info.members.size(); ++i) {
    bool more = false;
    if (!r.next_element(more)) return false;
    if (!more) {
      // The closing bracket is still unread, so next_element says no more for each later member as
      // well, and all of those must be defaulted too.
      if (info.members[i].defaulted) continue;
      return r.fail_at_close(invalid_length_record(info, i));
    }
    if (!info.members[i].from_text(r, out)) return false;
  }
  return true;
}

}  // namespace

// Both forms are accepted, and a value of another type is described against the text of the
// record.
Status read_record(const RecordInfo& info, const Value& value, void* out) {
  if (value.is_object()) return read_object_members(info, value.get_ref<const Value::object_t&>(), out);
  if (value.is_array()) {
    const auto& items = value.get_ref<const Value::array_t&>();
    auto used = read_array_members(info, items, 0, out);
    if (!used) return std::unexpected(std::move(used.error()));
    // The elements are taken in order without gaps, so a size above used means that some are left
    // over after the last member.
    if (items.size() > *used) return std::unexpected(invalid_length(items.size(), "fewer elements in array"));
    return {};
  }
  return std::unexpected(invalid_type(describe_found(value), info.description));
}

bool read_record(const RecordInfo& info, TextReader& r, void* out) {
  TextReader::Open kind{};
  if (!r.open_record(kind, info.description)) return false;
  bool ok = kind == TextReader::Open::Object ? read_object_members(info, r, out) : read_array_members(info, r, out);
  // close comes first in the condition because it must run after a failure too: it gives back the
  // depth level and settles where an open fault is reported.
  return r.close(kind, ok) && ok;
}

Result<std::size_t> read_enum(std::span<const std::string_view> names, const Value& value) {
  const std::string* name = nullptr;
  if (value.is_string()) {
    name = &value.get_ref<const std::string&>();
  } else if (value.is_object()) {
    const auto& object = value.get_ref<const Value::object_t&>();
    // An empty object is refused here as well, so begin() below points at a member.
    if (object.size() != 1) return std::unexpected(invalid_value("map", "map with a single key"));
    name = &object.begin()->first;
  } else {
    return std::unexpected(invalid_type(describe_found(value), "string or map"));
  }
  std::size_t index = 0;
  while (index < names.size() && names[index] != *name) ++index;
  // An unknown name is reported before the content is looked at, so a bad name with bad content
  // gives the fault of the name.
  if (index == names.size()) return std::unexpected(unknown_variant(*name, names));
  if (value.is_object() && !value.begin()->is_null())
    return std::unexpected(invalid_type(describe_found(*value.begin()), "unit"));
  return index;
}

bool read_enum(std::span<const std::string_view> names, TextReader& r, std::size_t& index) {
  bool is_object = false;
  std::string name;
  // read_string serves both forms: the bare string, and the key of the object after its brace. A
  // key that is not a string is reported as a wrong type for a variant identifier.
  if (!r.open_enum(is_object) || !r.read_string(name, "variant identifier")) return false;
  index = 0;
  while (index < names.size() && names[index] != name) ++index;
  // Reported right after the name, before the colon is read. On this failure index equals
  // names.size() and must not be used to index.
  if (index == names.size()) return r.fail(unknown_variant(name, names));
  if (!is_object) return true;
  if (!r.read_colon()) return false;
  // The variant has no content: its value must be null.
  return r.read_unit() && r.close_enum();
}

// Finds the variant by its name, under "kind" or as the first element, then reads its members with
// the same functions as a plain record. out is not passed to anything until a name has matched, so
// an unknown tag leaves it alone.
Status read_tagged(const TaggedInfo& info, const Value& value, void* out) {
  if (value.is_object()) {
    const auto& object = value.get_ref<const Value::object_t&>();
    auto tag = object.find("kind");
    if (tag == object.end()) return std::unexpected(missing_field("kind"));
    if (!tag->second.is_string())
      return std::unexpected(invalid_type(describe_found(tag->second), "variant identifier"));
    const auto& wire = tag->second.get_ref<const std::string&>();
    for (const auto& variant : info.variants) {
      if (variant.wire != wire) continue;
      void* target = variant.select(out);
      // A variant without members takes any object with its tag; further entries are ignored, as
      // unknown members are elsewhere.
      if (variant.record.members.empty()) return {};
      // The variant reads the other members; "kind" itself is none of them.
      return read_object_members(variant.record, object, target, "kind");
    }
    return std::unexpected(unknown_variant(wire, info.names));
  }
  if (value.is_array()) {
    const auto& items = value.get_ref<const Value::array_t&>();
    if (items.empty()) return std::unexpected(missing_field("kind"));
    if (!items[0].is_string()) return std::unexpected(invalid_type(describe_found(items[0]), "variant identifier"));
    const auto& wire = items[0].get_ref<const std::string&>();
    for (const auto& variant : info.variants) {
      if (variant.wire != wire) continue;
      void* target = variant.select(out);
      // Element 0 is the tag, so the members start at 1.
      auto used = read_array_members(variant.record, items, 1, target);
      if (!used) return std::unexpected(std::move(used.error()));
      // Lengths are counted without the tag. For a name followed by three elements and a variant
      // of two members, after_name is 3 and used is 2, which is reported as length 3 against "2
      // elements in sequence". A variant without members refuses any element after its name.
      std::size_t after_name = items.size() - 1;
      if (after_name > *used)
        return std::unexpected(
            invalid_length(after_name, fmt::format("{} element{} in sequence", *used, *used == 1 ? "" : "s")));
      return {};
    }
    return std::unexpected(unknown_variant(wire, info.names));
  }
  return std::unexpected(invalid_type(describe_found(value), info.description));
}

bool read_tagged(const TaggedInfo& info, TextReader& r, void* out) {
  // The whole value is read first, as "kind" may come last; a fault in it is
  // reported where the value ends.
  Value value;
  // Going through a value has effects a record read from text does not show: a repeated key keeps
  // its last value instead of failing, and ignored members count towards the depth limit.
  if (!r.read_value(value)) return false;
  auto ok = read_tagged(info, value, out);
  return ok ? true : r.fail(std::move(ok.error()));
}

Status read_named(const NamedInfo& info, const Value& value, void* out) {
  const std::string* name = nullptr;
  // Stays null for the bare string form, which sets "no content" apart from an object whose
  // content is null.
  const Value* content = nullptr;
  if (value.is_string()) {
    name = &value.get_ref<const std::string&>();
  } else if (value.is_object()) {
    const auto& object = value.get_ref<const Value::object_t&>();
    if (object.size() != 1) return std::unexpected(invalid_value("map", "map with a single key"));
    name = &object.begin()->first;
    content = &object.begin()->second;
  } else {
    return std::unexpected(invalid_type(describe_found(value), "string or map"));
  }
  for (const auto& variant : info.variants) {
    if (variant.name != *name) continue;
    void* target = variant.select(out);
    switch (variant.content) {
      case NamedVariantInfo::Content::None:
        // A variant without content may be written as its name or as an object with null under the
        // name.
        if (content != nullptr && !content->is_null())
          return std::unexpected(invalid_type(describe_found(*content), "unit"));
        return {};
      case NamedVariantInfo::Content::Record:
        // The name alone is not enough for a variant that has content, even if all members of its
        // record could be left out.
        if (content == nullptr) return std::unexpected(invalid_type("unit variant", "struct variant"));
        // Unlike read_record, this takes no array form for the members.
        if (!content->is_object()) return std::unexpected(invalid_type(describe_found(*content), "struct variant"));
        return read_object_members(variant.record, content->get_ref<const Value::object_t&>(), target);
      case NamedVariantInfo::Content::Value:
        if (content == nullptr) return std::unexpected(invalid_type("unit variant", "newtype variant"));
        return variant.from_value(*content, target);
    }
  }
  return std::unexpected(unknown_variant(*name, info.names));
}

// Reads the whole value first and hands it to the overload above, so a fault in the content is
// placed after the value.
bool read_named(const NamedInfo& info, TextReader& r, void* out) {
  Value value;
  if (!r.read_value(value)) return false;
  auto ok = read_named(info, value, out);
  return ok ? true : r.fail(std::move(ok.error()));
}

// Checks a number against the range of an integer type. min is compared with negative numbers and
// max with the others, so with min 0 any negative integer is refused.
Status number_to_integer(const Number& n, std::int64_t min, std::uint64_t max, std::string_view name,
                         std::int64_t& out_signed, std::uint64_t& out_unsigned) {
  switch (n.kind) {
    case Number::Class::UnsignedInteger:
      if (n.u > max) return std::unexpected(invalid_value(describe_integer(n.u), name));
      out_unsigned = n.u;
      // Above the signed maximum this wraps to a negative number. A caller whose max reaches that
      // far has to use out_unsigned.
      out_signed = static_cast<std::int64_t>(n.u);
      return {};
    case Number::Class::NegativeInteger:
      if (n.i < min) return std::unexpected(invalid_value(describe_integer(n.i), name));
      // out_unsigned is left as it was for a negative number, so out_signed is the one to use.
      out_signed = n.i;
      return {};
    case Number::Class::Floating: break;
  }
  // Floats are refused even when they are whole, such as 1.0. That takes in "-0" and integers
  // beyond 64 bits, which parse_number reads as floats.
  return std::unexpected(invalid_type(describe_float(n.f), name));
}

Status string_from_value(const Value& v, std::string& out) {
  if (!v.is_string()) return std::unexpected(invalid_type(describe_found(v), "a string"));
  out = v.get_ref<const std::string&>();
  return {};
}

Status bool_from_value(const Value& v, bool& out) {
  if (!v.is_boolean()) return std::unexpected(invalid_type(describe_found(v), "a boolean"));
  out = v.get<bool>();
  return {};
}

// Takes integers as well as floats. An integer beyond 2 to the 53rd may be rounded by the
// conversion.
Status double_from_value(const Value& v, double& out) {
  if (!v.is_number()) return std::unexpected(invalid_type(describe_found(v), "f64"));
  out = v.get<double>();
  return {};
}

Status raw_from_value(const Value& v, Value& out) {
  out = v;
  return {};
}

Result<Number> number_from_value(const Value& v, std::string_view expected) {
  if (!v.is_number()) return std::unexpected(invalid_type(describe_found(v), expected));
  return number_of(v);
}

bool is_null(const Value& v) { return v.is_null(); }

// n is the length found and k the one wanted; too few and too many elements get different texts.
Status check_tuple_length(std::size_t n, std::size_t k) {
  if (n < k) return std::unexpected(invalid_length(n, fmt::format("a tuple of size {}", k)));
  if (n > k) return std::unexpected(invalid_length(n, "fewer elements in array"));
  return {};
}

// Gives 0 for a value that is not an array too, so the type has to be checked elsewhere.
std::size_t array_size(const Value& v) { return v.is_array() ? v.size() : 0; }

// The return value says whether v is an array at all, and status how its elements went. It stops
// at the first failure and still returns true, so callers must look at both. status is not written
// for an empty array.
bool for_each_element(const Value& v, void* context, Status (*each)(void*, const Value&), Status& status) {
  if (!v.is_array()) return false;
  for (const auto& item : v.get_ref<const Value::array_t&>()) {
    status = each(context, item);
    if (!status) break;
  }
  return true;
}

std::string invalid_type_of(const Value& v, std::string_view expected) {
  return invalid_type(describe_found(v), expected);
}

// Works like for_each_element, with the members in the order of the map's keys and not of the
// text.
bool for_each_member(const Value& v, void* context, Status (*each)(void*, const std::string&, const Value&),
                     Status& status) {
  if (!v.is_object()) return false;
  for (const auto& [key, value] : v.get_ref<const Value::object_t&>()) {
    status = each(context, key, value);
    if (!status) break;
  }
  return true;
}

}  // namespace qvl::json::detail

namespace qvl::json {

Result<std::string> value_to_string(const Value& value) {
  std::string out;
  auto ok = detail::string_from_value(value, out);
  if (!ok) return std::unexpected(std::move(ok.error()));
  return out;
}

// No text becomes a null value, which stays distinct from an empty string.
Value text_value(const std::optional<std::string>& text) { return text ? Value(*text) : Value(); }

Result<bool> value_to_bool(const Value& value) {
  bool out = false;
  auto ok = detail::bool_from_value(value, out);
  if (!ok) return std::unexpected(std::move(ok.error()));
  return out;
}

}  // namespace qvl::json
