// The strict JSON reader: JSON text to a parsed value, and the token-level
// text reader that record readers use to read a record straight from text.
//
// Only strict JSON is accepted (no comments, trailing commas, NaN or
// control characters in strings; at most 127 nested arrays or objects).
// Every failure is one fixed text followed by " at line {line} column
// {column}", the place where reading stopped: lines count from 1, the column
// is the number of bytes of that line read so far.
#pragma once

#include "qvl/json/value.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qvl::json {

//! Parses one JSON value from text; only whitespace may follow it. An
//! object member given twice keeps its last value. Fails with the syntax
//! error text and its position.
[[nodiscard]] Result<Value> parse(std::string_view text);

//! A number as the reader found it: one of three classes.
struct Number {
  enum class Class : std::uint8_t { UnsignedInteger, NegativeInteger, Floating };
  Class kind = Class::UnsignedInteger;  //!< which member below holds it
  std::uint64_t u = 0;                  //!< the value of a non-negative integer
  std::int64_t i = 0;                   //!< the value of a negative integer
  double f = 0;                         //!< the value of a float
};

//! The number held by a parsed value, which must be a number.
Number number_of(const Value& value);

//! The {found} description of a number ("integer `5`", "floating point `1.5`").
std::string describe_number(const Number& number);

//! Reads JSON text token by token for the record readers; each read
//! returns false on failure and keeps the failure's text and position.
//! Single-threaded; the text must outlive the reader.
class TextReader {
 public:
  //! A reader at the start of the text.
  explicit TextReader(std::string_view text);

  //! Reads a string ("invalid type: {found}, expected {expected}" otherwise).
  bool read_string(std::string& out, std::string_view expected = "a string");
  //! Reads true or false ("... expected a boolean" otherwise).
  bool read_bool(bool& out);
  //! Reads a number of any class; other values fail with invalid type.
  bool read_number(Number& out, std::string_view expected);
  //! If the next value is null, consumes it and sets `is_null`.
  bool read_null(bool& is_null);
  //! Reads null ("invalid type: {found}, expected unit" otherwise).
  bool read_unit();
  //! Reads any value into a parsed value (last duplicate wins).
  bool read_value(Value& out);
  //! Skips one well-formed value whatever it holds.
  bool skip_value();

  //! Kind of container a record or list opened with.
  enum class Open : std::uint8_t { Array, Object };
  //! Opens the array or object of a record; anything else fails with
  //! "invalid type: {found}, expected {expected}".
  bool open_record(Open& kind, std::string_view expected);
  //! Opens an array ("invalid type: {found}, expected {expected}" otherwise).
  bool open_array(std::string_view expected);
  //! Opens an object ("invalid type: {found}, expected {expected}" otherwise).
  bool open_object(std::string_view expected);
  //! Moves to the next array element; `more` is false at the end.
  bool next_element(bool& more);
  //! Moves to the next object member, reads its key and the colon is left
  //! for `read_colon`; `more` is false at the end.
  bool next_key(std::string& key, bool& more);
  //! Reads the colon between a member's key and its value.
  bool read_colon();
  //! Closes the array or object opened last. Called after a failure too,
  //! where it only settles the failure's position.
  bool close(Open kind, bool ok);
  //! Opens an enumeration's value: a string (`is_object` false, the string
  //! not yet read) or an object holding one member (`is_object` true).
  bool open_enum(bool& is_object);
  //! Closes an enumeration given as an object.
  bool close_enum();
  //! Checks that only whitespace is left.
  bool finish();

  //! Records a failure found in the value just read, at the current place;
  //! returns false.
  bool fail(std::string text);
  //! Records a failure of the record being read; its place is settled when
  //! the record is closed. Returns false.
  bool fail_at_close(std::string text);
  //! The failure text with " at line {line} column {column}".
  std::string error() const;

 private:
  int peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
  int skip_whitespace();
  bool syntax(std::string_view text, bool at_peek);
  bool ident(std::string_view rest);
  bool invalid_type_here(std::string_view expected);
  bool parse_number(Number& out, bool positive);
  const char* end_seq(bool& at_peek);
  const char* end_map(bool& at_peek);
  bool open_container();
  bool parse_string(std::string& out);
  bool skip_string();
  bool escape(std::string& out);
  bool hex4(std::uint16_t& out);
  bool parse_any(Value& out);
  void settle() {
    if (!positioned_) {
      fault_pos_ = pos_;
      positioned_ = true;
    }
  }

  std::string_view text_;      //!< the whole input
  std::size_t pos_ = 0;        //!< index of the next byte to read
  int depth_ = 128;            //!< levels of nesting still allowed (fails at 0)
  std::string fault_;          //!< failure text, empty while all is well
  std::size_t fault_pos_ = 0;  //!< byte index the failure is reported at
  bool positioned_ = false;    //!< fault_pos_ is settled
  std::string scratch_;        //!< open brackets of a value being skipped
  std::string firsts_;         //!< per open array or object: '1' until its first entry
};

}  // namespace qvl::json
