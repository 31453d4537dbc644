// The one JSON writer: records, lists, maps and held values written token by
// token straight into a growing text buffer.
//
// Two layouts exist: compact (no whitespace at all, used for every command
// result and event) and pretty (two-space indentation, "key": value, no final
// newline, used for the app-data files). No value tree is built on the way:
// a record is written member by member.
//
//   Writer w;
//   w.begin_object();
//   w.member("id", 5);
//   w.member("name", name);
//   w.end_object();
//   std::string text = std::move(w).take();
//
// Own types become writable by a free function `write_json(Writer&, const T&)`
// found by argument-dependent lookup.
#pragma once

#include "qvl/json/value.hpp"

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvl::json {

class Writer;

//! A value's text as this writer already wrote it: compact, complete and
//! valid JSON, such as a record that is written many times and so is
//! written once and copied.
struct ReadyJson {
  std::string_view text;  //!< the value's compact text
};

//! A member name written in the program's text: checked when the program
//! is built to need no escape, so the writer copies it as it is. A name
//! known only at run time goes through Writer::key.
class MemberName {
 public:
  template <std::size_t N>
  consteval MemberName(const char (&name)[N]) : text_(name, N - 1) {
    for (char c : text_)
      if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') throw "a member name that needs an escape";
  }
  //! The name without quotes.
  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

//! A type that has `write_json(Writer&, const T&)` found by ADL.
template <class T>
concept WritableRecord = requires(Writer& w, const T& v) {
  write_json(w, v);
};

//! A type that can tell about how long its compact text will be, through
//! `json_size_hint(const T&)` found by ADL, so that a large result is
//! written into one buffer of about the right size.
template <class T>
concept SizeHinted = requires(const T& v) {
  { json_size_hint(v) } -> std::convertible_to<std::size_t>;
};

//! Layout of the written text.
enum class Layout {
  Compact,  //!< no whitespace between tokens
  Pretty,   //!< one member per line, two spaces per nesting level
};

class Writer {
 public:
  //! A writer with an empty buffer of at least 128 bytes.
  explicit Writer(Layout layout = Layout::Compact);

  //! Makes room for at least `bytes` more bytes of text (a large room on an empty writer in memory kept
  //! from a text sent before: text_buffers.hpp), so a large text is written in place, never moved as it grows.
  void reserve(std::size_t bytes);

  //! Opens an object; members follow as key/value pairs.
  void begin_object();
  //! Closes the innermost object.
  void end_object();
  //! Opens an array.
  void begin_array();
  //! Closes the innermost array.
  void end_array();
  //! Writes a member key inside an object; the member's value comes next.
  void key(std::string_view name);

  //! Writes `null`.
  void null();
  //! Writes a string, escaped.
  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  void value(const std::string& text) { value(std::string_view(text)); }
  //! Writes `true` or `false`.
  void value(bool flag);
  //! Writes an integer in full.
  void value(std::int64_t number);
  void value(std::uint64_t number);
  template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, std::int64_t> &&
           !std::same_as<I, std::uint64_t>) void value(I number) {
    if constexpr (std::is_signed_v<I>)
      value(static_cast<std::int64_t>(number));
    else
      value(static_cast<std::uint64_t>(number));
  }
  //! Writes a float in its shortest round-trip form; NaN and infinities as null.
  void value(double number);
  void value(float number) { value(static_cast<double>(number)); }
  //! Writes a held value; every object inside it in ascending key order.
  void value(const Value& held);
  //! Writes the ready text as it is (compact layout only).
  void value(ReadyJson ready);
  //! Writes the value or null when absent.
  template <class V>
  void value(const std::optional<V>& maybe) {
    if (maybe)
      value(*maybe);
    else
      null();
  }
  //! Writes a list as an array in list order.
  template <class V>
  void value(const std::vector<V>& list) {
    begin_array();
    for (const auto& item : list) value(item);
    end_array();
  }
  //! Writes a map from text as an object in ascending byte order of keys.
  template <class V>
  void value(const std::map<std::string, V, std::less<>>& map) {
    write_map(map);
  }
  template <class V>
  void value(const std::map<std::string, V>& map) {
    write_map(map);
  }
  //! Writes a pair as a two-element array.
  template <class A, class B>
  void value(const std::pair<A, B>& pair) {
    begin_array();
    value(pair.first);
    value(pair.second);
    end_array();
  }
  //! Writes an own record type through its `write_json`.
  template <WritableRecord R>
  void value(const R& record) {
    write_json(*this, record);
  }

  //! Writes raw bytes as an array of integers 0..255.
  void bytes(std::span<const std::uint8_t> data);

  //! Writes an object member: its key, then its value.
  template <class V>
  void member(MemberName name, const V& v) {
    plain_key(name.text());
    value(v);
  }
  //! Writes an object member whose value is null.
  void null_member(MemberName name) {
    plain_key(name.text());
    null();
  }

  //! The text written so far.
  const std::string& text() const { return out_; }
  //! Hands the buffer over; the writer is empty afterwards.
  std::string take() { return std::move(out_); }

 private:
  template <class M>
  void write_map(const M& map) {
    begin_object();
    for (const auto& [k, v] : map) {
      key(k);
      value(v);
    }
    end_object();
  }
  void plain_key(std::string_view name);
  void before_value();
  void open(char bracket);
  void close(char bracket);
  void newline_indent(std::size_t depth);

  std::string out_;                //!< the text so far
  std::vector<char> has_members_;  //!< per open container: anything written yet
  Layout layout_;                  //!< compact or pretty
  bool after_key_ = false;         //!< a key was written, its value is due
};

//! Appends the text as a JSON string (quotes and escapes included).
void append_escaped(std::string& out, std::string_view text);

//! A command's text result: the text as one compact JSON string.
std::string encode_string_result(std::string_view text);

//! The compact JSON text of anything the writer can write: the one way a
//! command result or an event payload becomes its wire text.
template <class T>
std::string encode_compact(const T& v) {
  Writer writer;
  if constexpr (SizeHinted<T>) writer.reserve(json_size_hint(v));
  writer.value(v);
  return writer.take();
}

//! A held value as compact text (objects in key order).
std::string to_text(const Value& value, Layout layout = Layout::Compact);

}  // namespace qvl::json
