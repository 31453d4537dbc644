// Declarative record readers: a record, enumeration or tagged record is
// described once, next to its C++ type, and read from a parsed value or
// straight from JSON text with the fixed texts and error order of the
// reading rules.
//
//   struct PersonInput { std::vector<PersonName> names; Sex sex{}; bool private_ = false; };
//
//   template <> struct qvl::json::Describe<PersonInput> {
//     static const Record<PersonInput>& record() {
//       static const Record<PersonInput> r{"PersonInput", {
//           required<&PersonInput::names>("names"),
//           required<&PersonInput::sex>("sex"),
//           defaulted<&PersonInput::private_>("private"),
//       }};
//       return r;
//     }
//   };
//
// A defaulted member takes the default of the C++ member's initialiser; an
// optional member is a std::optional. Enumerations describe themselves with
// `enumeration()` (an Enumeration<E>), records with variants tagged by
// "kind" with `tagged()` (a Tagged<V>), enumerations tagged by name with
// `named()` (a Named<V>); V derives from std::variant.
//
// The reading engine is not a template (record.cpp); the templates here only
// bind member pointers to it, so each description costs little to compile.
#pragma once

#include "qvl/json/reader.hpp"
#include "qvl/json/value.hpp"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace qvl::json {

//! Specialise for an own type with one static function: `record()`,
//! `enumeration()`, `tagged()` or `named()`, returning the description.
template <class T>
struct Describe;

//! Reads a T; specialised for the value kinds below and described types.
template <class T>
struct Codec;

//! The text of a path refused for the NUL it holds. The system reads a path
//! only up to its first NUL, so such a path would reach a file the user
//! never named.
inline constexpr std::string_view path_with_nul = "a path cannot contain a NUL character";

//! Refuses a path text holding a NUL with `path_with_nul`.
[[nodiscard]] inline Status check_path_text(std::string_view text) {
  if (text.find('\0') == std::string_view::npos) return {};
  return std::unexpected(std::string(path_with_nul));
}

namespace detail {

//! One member of a record, bound to its place in the C++ object.
struct MemberInfo {
  std::string_view key;                                 //!< JSON name, matched exactly
  bool defaulted = false;                               //!< absent: keep the initialiser's default
  bool optional = false;                                //!< absent key reads as none
  Status (*from_value)(const Value&, void*) = nullptr;  //!< reads the member from a value
  bool (*from_text)(TextReader&, void*) = nullptr;      //!< reads the member from text
};

//! A record's members and its description in error texts.
struct RecordInfo {
  std::string description;          //!< "struct {Name}" or "struct variant {Name}::{Variant}"
  std::vector<MemberInfo> members;  //!< declaration order
};

//! Reads a record from a value into `out` (a default-constructed object).
[[nodiscard]] Status read_record(const RecordInfo& info, const Value& value, void* out);
//! Reads a record from text into `out` (a default-constructed object).
bool read_record(const RecordInfo& info, TextReader& reader, void* out);

//! Index of the wire name a value selects.
[[nodiscard]] Result<std::size_t> read_enum(std::span<const std::string_view> names, const Value& value);
//! Index of the wire name the text selects.
bool read_enum(std::span<const std::string_view> names, TextReader& reader, std::size_t& index);

//! One variant of a record tagged by "kind".
struct VariantInfo {
  std::string_view wire;             //!< value of "kind"
  RecordInfo record;                 //!< the variant's members, "struct variant N::V"
  void* (*select)(void*) = nullptr;  //!< makes the object hold this variant; returns it
};

//! A record with variants tagged by "kind".
struct TaggedInfo {
  std::string description;              //!< "internally tagged enum {Name}"
  std::vector<std::string_view> names;  //!< wire names, declaration order
  std::vector<VariantInfo> variants;    //!< declaration order
};

//! One variant of an enumeration tagged by name.
struct NamedVariantInfo {
  enum class Content : std::uint8_t { None, Record, Value };
  std::string_view name;                                //!< the variant's name, its own capitalisation
  Content content = Content::None;                      //!< what the variant holds
  RecordInfo record;                                    //!< members of a record variant, "struct variant N::V"
  Status (*from_value)(const Value&, void*) = nullptr;  //!< reads the content of a value variant
  void* (*select)(void*) = nullptr;                     //!< makes the object hold this variant; returns it
};

//! An enumeration tagged by name.
struct NamedInfo {
  std::vector<std::string_view> names;     //!< variant names, declaration order
  std::vector<NamedVariantInfo> variants;  //!< declaration order
};

//! Reads an enumeration tagged by name from a value.
[[nodiscard]] Status read_named(const NamedInfo& info, const Value& value, void* out);
//! Reads an enumeration tagged by name from text.
bool read_named(const NamedInfo& info, TextReader& reader, void* out);

//! Reads a tagged record from a value.
[[nodiscard]] Status read_tagged(const TaggedInfo& info, const Value& value, void* out);
//! Reads a tagged record from text.
bool read_tagged(const TaggedInfo& info, TextReader& reader, void* out);

template <class P>
struct MemberPointer;
template <class C, class M>
struct MemberPointer<M C::*> {
  using Class = C;
  using Type = M;
};

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <auto P>
MemberInfo bind_member(std::string_view key, bool defaulted) {
  using C = typename MemberPointer<decltype(P)>::Class;
  using M = typename MemberPointer<decltype(P)>::Type;
  MemberInfo info;
  info.key = key;
  info.defaulted = defaulted;
  info.optional = is_optional<M>;
  info.from_value = [](const Value& v, void* r) -> Status { return Codec<M>::from_value(v, static_cast<C*>(r)->*P); };
  info.from_text = [](TextReader& t, void* r) -> bool { return Codec<M>::from_text(t, static_cast<C*>(r)->*P); };
  return info;
}

inline Status check_path_member(const std::string& text) { return check_path_text(text); }
inline Status check_path_member(const std::optional<std::string>& text) {
  return text ? check_path_text(*text) : Status{};
}

template <auto P>
MemberInfo bind_path_member(std::string_view key) {
  using C = typename MemberPointer<decltype(P)>::Class;
  using M = typename MemberPointer<decltype(P)>::Type;
  static_assert(std::is_same_v<M, std::string> || std::is_same_v<M, std::optional<std::string>>,
                "a path member is a text");
  MemberInfo info = bind_member<P>(key, false);
  info.from_value = [](const Value& v, void* r) -> Status {
    M& member = static_cast<C*>(r)->*P;
    if (auto read = Codec<M>::from_value(v, member); !read) return read;
    return check_path_member(member);
  };
  info.from_text = [](TextReader& t, void* r) -> bool {
    M& member = static_cast<C*>(r)->*P;
    if (!Codec<M>::from_text(t, member)) return false;
    auto checked = check_path_member(member);
    return checked ? true : t.fail(std::move(checked.error()));
  };
  return info;
}

}  // namespace detail

//! A member of record T, made by required/optional/defaulted.
template <class T>
struct Member {
  detail::MemberInfo info;  //!< the bound member
};

//! A member that must be present (in the array form: its element).
template <auto P>
Member<typename detail::MemberPointer<decltype(P)>::Class> required(std::string_view key) {
  static_assert(!detail::is_optional<typename detail::MemberPointer<decltype(P)>::Type>,
                "an optional member is declared with optional<>");
  return {detail::bind_member<P>(key, false)};
}

//! A std::optional member: absent or null reads as none (the array form
//! still needs its element).
template <auto P>
Member<typename detail::MemberPointer<decltype(P)>::Class> optional(std::string_view key) {
  static_assert(detail::is_optional<typename detail::MemberPointer<decltype(P)>::Type>,
                "optional<> needs a std::optional member");
  return {detail::bind_member<P>(key, false)};
}

//! A member that keeps its initialiser's default when absent or cut off
//! the end of the array form; null is refused unless it is a std::optional.
template <auto P>
Member<typename detail::MemberPointer<decltype(P)>::Class> defaulted(std::string_view key) {
  return {detail::bind_member<P>(key, true)};
}

//! A required text member that names a file or folder: a text holding a
//! NUL is refused with "a path cannot contain a NUL character".
template <auto P>
Member<typename detail::MemberPointer<decltype(P)>::Class> required_path(std::string_view key) {
  static_assert(!detail::is_optional<typename detail::MemberPointer<decltype(P)>::Type>,
                "an optional member is declared with optional_path<>");
  return {detail::bind_path_member<P>(key)};
}

//! An optional text member that names a file or folder, checked as
//! required_path checks.
template <auto P>
Member<typename detail::MemberPointer<decltype(P)>::Class> optional_path(std::string_view key) {
  static_assert(detail::is_optional<typename detail::MemberPointer<decltype(P)>::Type>,
                "optional_path<> needs a std::optional member");
  return {detail::bind_path_member<P>(key)};
}

//! The description of record T: its name and members in declaration order.
template <class T>
class Record {
 public:
  //! A record named `name` ("struct {name}" in error texts).
  Record(std::string_view name, std::initializer_list<Member<T>> members) {
    info_.description = "struct ";
    info_.description += name;
    for (const auto& m : members) info_.members.push_back(m.info);
  }
  //! The type-erased form the engine reads with.
  const detail::RecordInfo& info() const { return info_; }

 private:
  detail::RecordInfo info_;  //!< description and bound members
};

//! The description of an enumeration without data: wire names in
//! declaration order and the C++ value each stands for.
template <class E>
class Enumeration {
 public:
  Enumeration(std::initializer_list<std::pair<std::string_view, E>> values) {
    for (const auto& [name, value] : values) {
      names_.push_back(name);
      values_.push_back(value);
    }
  }
  //! The wire names in declaration order.
  std::span<const std::string_view> names() const { return names_; }
  //! The value of the i-th wire name.
  E value(std::size_t i) const { return values_[i]; }
  //! The wire name of a value (the value must be described).
  std::string_view name_of(E value) const {
    for (std::size_t i = 0; i < values_.size(); ++i)
      if (values_[i] == value) return names_[i];
    return {};
  }

 private:
  std::vector<std::string_view> names_;  //!< wire names
  std::vector<E> values_;                //!< matching values
};

//! One variant of a tagged record V, made by `alternative`.
template <class V>
struct Alternative {
  detail::VariantInfo info;  //!< bound variant (description completed by Tagged)
  std::string_view name;     //!< the variant's own name for "{Name}::{Variant}"
};

//! A variant of V (a type deriving from std::variant) holding A, named by
//! `wire` in "kind" and `name` in error texts. A's members come from its
//! own record description; an A without one has no members.
template <class V, class A>
Alternative<V> alternative(std::string_view wire, std::string_view name) {
  Alternative<V> alt;
  alt.info.wire = wire;
  alt.name = name;
  if constexpr (requires { Describe<A>::record(); }) alt.info.record.members = Describe<A>::record().info().members;
  alt.info.select = [](void* target) -> void* { return &static_cast<V*>(target)->template emplace<A>(); };
  return alt;
}

//! The description of a record with variants tagged by "kind".
template <class V>
class Tagged {
 public:
  Tagged(std::string_view name, std::initializer_list<Alternative<V>> alternatives) {
    info_.description = "internally tagged enum ";
    info_.description += name;
    for (const auto& alt : alternatives) {
      detail::VariantInfo v = alt.info;
      v.record.description = "struct variant ";
      v.record.description += name;
      v.record.description += "::";
      v.record.description += alt.name;
      info_.names.push_back(v.wire);
      info_.variants.push_back(std::move(v));
    }
  }
  //! The type-erased form the engine reads with.
  const detail::TaggedInfo& info() const { return info_; }

 private:
  detail::TaggedInfo info_;  //!< description and variants
};

//! One variant of an enumeration V tagged by name, made by
//! unit_variant, record_variant or value_variant.
template <class V>
struct NamedAlternative {
  detail::NamedVariantInfo info;  //!< bound variant (description completed by Named)
};

//! A variant without content, written as the bare string of its name.
template <class V, class A>
NamedAlternative<V> unit_variant(std::string_view name) {
  NamedAlternative<V> alt;
  alt.info.name = name;
  alt.info.select = [](void* target) -> void* { return &static_cast<V*>(target)->template emplace<A>(); };
  return alt;
}

//! A variant holding a record of named members (A has a record description).
template <class V, class A>
NamedAlternative<V> record_variant(std::string_view name) {
  NamedAlternative<V> alt = unit_variant<V, A>(name);
  alt.info.content = detail::NamedVariantInfo::Content::Record;
  alt.info.record.members = Describe<A>::record().info().members;
  return alt;
}

//! A variant holding one value of type A, read by A's own reader.
template <class V, class A>
NamedAlternative<V> value_variant(std::string_view name) {
  NamedAlternative<V> alt = unit_variant<V, A>(name);
  alt.info.content = detail::NamedVariantInfo::Content::Value;
  alt.info.from_value = [](const Value& v, void* a) -> Status { return Codec<A>::from_value(v, *static_cast<A*>(a)); };
  return alt;
}

//! The description of an enumeration tagged by name: `{"Variant": content}`
//! or, for a variant without content, `"Variant"`.
template <class V>
class Named {
 public:
  Named(std::string_view name, std::initializer_list<NamedAlternative<V>> alternatives) {
    for (const auto& alt : alternatives) {
      detail::NamedVariantInfo v = alt.info;
      v.record.description = "struct variant ";
      v.record.description += name;
      v.record.description += "::";
      v.record.description += v.name;
      info_.names.push_back(v.name);
      info_.variants.push_back(std::move(v));
    }
  }
  //! The type-erased form the engine reads with.
  const detail::NamedInfo& info() const { return info_; }

 private:
  detail::NamedInfo info_;  //!< variants
};

//! The wire name of an enumeration value, for writers.
template <class E>
requires requires { Describe<E>::enumeration(); }
std::string_view wire_name(E value) { return Describe<E>::enumeration().name_of(value); }

namespace detail {

//! Integer widths: name in texts and range.
template <class I>
struct IntegerName;
template <>
struct IntegerName<std::int64_t> {
  static constexpr std::string_view name = "i64";
};
template <>
struct IntegerName<std::int32_t> {
  static constexpr std::string_view name = "i32";
};
template <>
struct IntegerName<std::int16_t> {
  static constexpr std::string_view name = "i16";
};
template <>
struct IntegerName<std::int8_t> {
  static constexpr std::string_view name = "i8";
};
template <>
struct IntegerName<std::uint64_t> {
  static constexpr std::string_view name = "u64";
};
template <>
struct IntegerName<std::uint32_t> {
  static constexpr std::string_view name = "u32";
};
template <>
struct IntegerName<std::uint16_t> {
  static constexpr std::string_view name = "u16";
};
template <>
struct IntegerName<std::uint8_t> {
  static constexpr std::string_view name = "u8";
};

//! Converts a number to an integer in [min, max]; the failure is the text
//! for an integer width called `name`.
[[nodiscard]] Status number_to_integer(const Number& n, std::int64_t min, std::uint64_t max, std::string_view name,
                                       std::int64_t& out_signed, std::uint64_t& out_unsigned);

template <class I>
[[nodiscard]] Status number_to(const Number& n, I& out) {
  std::int64_t s = 0;
  std::uint64_t u = 0;
  auto ok = number_to_integer(n, static_cast<std::int64_t>(std::numeric_limits<I>::min()),
                              static_cast<std::uint64_t>(std::numeric_limits<I>::max()), IntegerName<I>::name, s, u);
  if (!ok) return ok;
  out = n.kind == Number::Class::UnsignedInteger ? static_cast<I>(u) : static_cast<I>(s);
  return {};
}

[[nodiscard]] Status string_from_value(const Value& v, std::string& out);
[[nodiscard]] Status bool_from_value(const Value& v, bool& out);
[[nodiscard]] Status double_from_value(const Value& v, double& out);
[[nodiscard]] Status raw_from_value(const Value& v, Value& out);
//! A number held by a value, or the invalid-type text for `expected`.
[[nodiscard]] Result<Number> number_from_value(const Value& v, std::string_view expected);
bool is_null(const Value& v);
//! "invalid length {n}, expected a tuple of size {k}" when n < k,
//! "invalid length {n}, expected fewer elements in array" when n > k.
[[nodiscard]] Status check_tuple_length(std::size_t n, std::size_t k);
//! The number of elements of an array value; 0 for any other value.
std::size_t array_size(const Value& v);
//! Calls `each(element)` for the elements of an array value in order until
//! one fails; false when the value is no array.
bool for_each_element(const Value& v, void* context, Status (*each)(void*, const Value&), Status& status);
//! The invalid-type text for a value that is not what `expected` names.
std::string invalid_type_of(const Value& v, std::string_view expected);

//! Calls `each(key, value)` for every member of an object value in key order;
//! false when the value is no object.
bool for_each_member(const Value& v, void* context, Status (*each)(void*, const std::string&, const Value&),
                     Status& status);

}  // namespace detail

template <>
struct Codec<std::string> {
  [[nodiscard]] static Status from_value(const Value& v, std::string& out) { return detail::string_from_value(v, out); }
  static bool from_text(TextReader& r, std::string& out) { return r.read_string(out); }
};

template <>
struct Codec<bool> {
  [[nodiscard]] static Status from_value(const Value& v, bool& out) { return detail::bool_from_value(v, out); }
  static bool from_text(TextReader& r, bool& out) { return r.read_bool(out); }
};

template <class I>
requires requires { detail::IntegerName<I>::name; }
struct Codec<I> {
  [[nodiscard]] static Status from_value(const Value& v, I& out) {
    auto n = detail::number_from_value(v, detail::IntegerName<I>::name);
    if (!n) return std::unexpected(std::move(n.error()));
    return detail::number_to(*n, out);
  }
  static bool from_text(TextReader& r, I& out) {
    Number n;
    if (!r.read_number(n, detail::IntegerName<I>::name)) return false;
    auto ok = detail::number_to(n, out);
    return ok ? true : r.fail(std::move(ok.error()));
  }
};

template <>
struct Codec<double> {
  [[nodiscard]] static Status from_value(const Value& v, double& out) { return detail::double_from_value(v, out); }
  static bool from_text(TextReader& r, double& out) {
    Number n;
    if (!r.read_number(n, "f64")) return false;
    out = n.kind == Number::Class::Floating          ? n.f
          : n.kind == Number::Class::NegativeInteger ? static_cast<double>(n.i)
                                                     : static_cast<double>(n.u);
    return true;
  }
};

//! A raw JSON value, taken as it is.
template <>
struct Codec<Value> {
  [[nodiscard]] static Status from_value(const Value& v, Value& out) { return detail::raw_from_value(v, out); }
  static bool from_text(TextReader& r, Value& out) { return r.read_value(out); }
};

template <class U>
struct Codec<std::optional<U>> {
  [[nodiscard]] static Status from_value(const Value& v, std::optional<U>& out) {
    if (detail::is_null(v)) {
      out.reset();
      return {};
    }
    return Codec<U>::from_value(v, out.emplace());
  }
  static bool from_text(TextReader& r, std::optional<U>& out) {
    bool null = false;
    if (!r.read_null(null)) return false;
    if (null) {
      out.reset();
      return true;
    }
    return Codec<U>::from_text(r, out.emplace());
  }
};

template <class U>
struct Codec<std::vector<U>> {
  [[nodiscard]] static Status from_value(const Value& v, std::vector<U>& out) {
    out.clear();
    out.reserve(detail::array_size(v));
    Status status;
    auto each = [](void* ctx, const Value& item) -> Status {
      return Codec<U>::from_value(item, static_cast<std::vector<U>*>(ctx)->emplace_back());
    };
    if (!detail::for_each_element(v, &out, each, status))
      return std::unexpected(detail::invalid_type_of(v, "a sequence"));
    return status;
  }
  static bool from_text(TextReader& r, std::vector<U>& out) {
    if (!r.open_array("a sequence")) return false;
    out.clear();
    bool ok = true;
    for (;;) {
      bool more = false;
      if (!r.next_element(more)) {
        ok = false;
        break;
      }
      if (!more) break;
      if (!Codec<U>::from_text(r, out.emplace_back())) {
        ok = false;
        break;
      }
    }
    return r.close(TextReader::Open::Array, ok) && ok;
  }
};

template <class U>
struct Codec<std::map<std::string, U>> {
  [[nodiscard]] static Status from_value(const Value& v, std::map<std::string, U>& out) {
    out.clear();
    Status status;
    auto each = [](void* ctx, const std::string& key, const Value& value) -> Status {
      auto& map = *static_cast<std::map<std::string, U>*>(ctx);
      return Codec<U>::from_value(value, map[key]);
    };
    if (!detail::for_each_member(v, &out, each, status)) return std::unexpected(detail::invalid_type_of(v, "a map"));
    return status;
  }
  static bool from_text(TextReader& r, std::map<std::string, U>& out) {
    if (!r.open_object("a map")) return false;
    out.clear();
    bool ok = true;
    std::string key;
    while (ok) {
      bool more = false;
      if (!r.next_key(key, more) || (more && !r.read_colon())) {
        ok = false;
        break;
      }
      if (!more) break;
      // A key given twice keeps its last value, read afresh.
      auto& slot = out[key];
      slot = U{};
      if (!Codec<U>::from_text(r, slot)) ok = false;
    }
    return r.close(TextReader::Open::Object, ok) && ok;
  }
};

//! A pair, read from a two-element array.
template <class A, class B>
struct Codec<std::pair<A, B>> {
  [[nodiscard]] static Status from_value(const Value& v, std::pair<A, B>& out) {
    struct Slots {
      std::pair<A, B>* pair;
      std::size_t next = 0;
    } slots{&out};
    Status status;
    auto each = [](void* ctx, const Value& item) -> Status {
      auto& s = *static_cast<Slots*>(ctx);
      ++s.next;
      if (s.next == 1) return Codec<A>::from_value(item, s.pair->first);
      if (s.next == 2) return Codec<B>::from_value(item, s.pair->second);
      return {};
    };
    if (!detail::for_each_element(v, &slots, each, status))
      return std::unexpected(detail::invalid_type_of(v, "a tuple of size 2"));
    if (!status) return status;
    return detail::check_tuple_length(detail::array_size(v), 2);
  }
  static bool from_text(TextReader& r, std::pair<A, B>& out) {
    if (!r.open_array("a tuple of size 2")) return false;
    bool more = false;
    bool ok = r.next_element(more) && (more || r.fail_at_close("invalid length 0, expected a tuple of size 2")) &&
              Codec<A>::from_text(r, out.first) && r.next_element(more) &&
              (more || r.fail_at_close("invalid length 1, expected a tuple of size 2")) &&
              Codec<B>::from_text(r, out.second);
    return r.close(TextReader::Open::Array, ok) && ok;
  }
};

template <class T>
requires requires { Describe<T>::record(); }
struct Codec<T> {
  [[nodiscard]] static Status from_value(const Value& v, T& out) {
    return detail::read_record(Describe<T>::record().info(), v, &out);
  }
  static bool from_text(TextReader& r, T& out) { return detail::read_record(Describe<T>::record().info(), r, &out); }
};

template <class E>
requires requires { Describe<E>::enumeration(); }
struct Codec<E> {
  [[nodiscard]] static Status from_value(const Value& v, E& out) {
    const auto& e = Describe<E>::enumeration();
    auto index = detail::read_enum(e.names(), v);
    if (!index) return std::unexpected(std::move(index.error()));
    out = e.value(*index);
    return {};
  }
  static bool from_text(TextReader& r, E& out) {
    const auto& e = Describe<E>::enumeration();
    std::size_t index = 0;
    if (!detail::read_enum(e.names(), r, index)) return false;
    out = e.value(index);
    return true;
  }
};

template <class V>
requires requires { Describe<V>::tagged(); }
struct Codec<V> {
  [[nodiscard]] static Status from_value(const Value& v, V& out) {
    return detail::read_tagged(Describe<V>::tagged().info(), v, &out);
  }
  static bool from_text(TextReader& r, V& out) { return detail::read_tagged(Describe<V>::tagged().info(), r, &out); }
};

template <class V>
requires requires { Describe<V>::named(); }
struct Codec<V> {
  [[nodiscard]] static Status from_value(const Value& v, V& out) {
    return detail::read_named(Describe<V>::named().info(), v, &out);
  }
  static bool from_text(TextReader& r, V& out) { return detail::read_named(Describe<V>::named().info(), r, &out); }
};

//! Text from a parsed value; anything but a string fails with
//! "invalid type: {found}, expected a string".
[[nodiscard]] Result<std::string> value_to_string(const Value& value);

//! A text as a value for a record built as a value: the string, or null
//! when absent.
Value text_value(const std::optional<std::string>& text);

//! A boolean from a parsed value; anything but true or false fails with
//! "invalid type: {found}, expected a boolean".
[[nodiscard]] Result<bool> value_to_bool(const Value& value);

//! Reads a T from a parsed value (object members visited in key order);
//! fails with the reader's text, without a position.
template <class T>
[[nodiscard]] Result<T> read_value(const Value& value) {
  T out{};
  auto ok = Codec<T>::from_value(value, out);
  if (!ok) return std::unexpected(std::move(ok.error()));
  return out;
}

//! Reads a T straight from JSON text (members in written order, a member
//! given twice fails); fails with the text and " at line {l} column {c}".
template <class T>
[[nodiscard]] Result<T> read_text(std::string_view text) {
  T out{};
  TextReader reader(text);
  if (!Codec<T>::from_text(reader, out) || !reader.finish()) return std::unexpected(reader.error());
  return out;
}

}  // namespace qvl::json
