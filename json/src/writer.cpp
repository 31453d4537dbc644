// The streaming JSON writer: tokens appended straight to one text buffer,
// in the compact or the pretty layout.
#include "qvl/json/writer.hpp"

#include "qvl/json/describe.hpp"
#include "qvl/json/text_buffers.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cassert>
#include <charconv>
#include <cstring>

namespace qvl::json {

namespace {

// Per byte: 0 copies it as it is, otherwise the letter of its short escape,
// or 'u' for the \u00XX form.
constexpr std::array<char, 256> escape_table = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}();

// True when any of the eight bytes may need an escape: below 0x20, a
// quotation mark or a backslash. May answer true for bytes that do not.
bool may_need_escape(std::uint64_t v) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  auto has_zero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
  return (((v - ones * 0x20) & ~v & highs) | has_zero(v ^ (ones * '"')) | has_zero(v ^ (ones * '\\'))) != 0;
}

// The same test of four bytes.
bool may_need_escape(std::uint32_t v) {
  constexpr std::uint32_t ones = 0x01010101U;
  constexpr std::uint32_t highs = 0x80808080U;
  auto has_zero = [](std::uint32_t x) { return (x - ones) & ~x & highs; };
  return (((v - ones * 0x20) & ~v & highs) | has_zero(v ^ (ones * '"')) | has_zero(v ^ (ones * '\\'))) != 0;
}

// The first byte of the text that may need an escape, or its end. The text
// is tested a word at a time, the bytes after its last whole word in the
// word that ends the text (which overlaps the one before). Most keys are
// shorter than eight bytes and are tested in two such words of four.
const char* first_to_escape(const char* p, const char* end) {
  const std::size_t size = static_cast<std::size_t>(end - p);
  if (size < 4) {
    for (; p < end; ++p)
      if (escape_table[static_cast<unsigned char>(*p)] != 0) return p;
    return end;
  }
  if (size < 8) {
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, end - 4, 4);
    return may_need_escape(head) || may_need_escape(tail) ? p : end;
  }
  std::uint64_t chunk = 0;
  for (; end - p >= 8; p += 8) {
    std::memcpy(&chunk, p, 8);
    if (may_need_escape(chunk)) return p;
  }
  if (p == end) return end;
  std::memcpy(&chunk, end - 8, 8);
  return may_need_escape(chunk) ? end - 8 : end;
}

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  const char* run = p;
  p = first_to_escape(p, end);
  out += '"';
  while (p < end) {
    if (end - p >= 8) {
      std::uint64_t chunk = 0;
      std::memcpy(&chunk, p, 8);
      if (!may_need_escape(chunk)) {
        p += 8;
        continue;
      }
    }
    char e = escape_table[static_cast<unsigned char>(*p)];
    if (e == 0) {
      ++p;
      continue;
    }
    out.append(run, static_cast<std::size_t>(p - run));
    if (e == 'u') {
      static constexpr char hex[] = "0123456789abcdef";
      auto c = static_cast<unsigned char>(*p);
      const char u[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
      out.append(u, 6);
    } else {
      const char short_form[2] = {'\\', e};
      out.append(short_form, 2);
    }
    run = ++p;
  }
  out.append(run, static_cast<std::size_t>(end - run));
  out += '"';
}

Writer::Writer(Layout layout) : layout_(layout) { out_.reserve(128); }

void Writer::reserve(std::size_t bytes) {
  if (out_.empty() && bytes >= kept_text_min_bytes) {
    out_ = text_buffer(bytes);
    return;
  }
  out_.reserve(out_.size() + bytes);
}

void Writer::newline_indent(std::size_t depth) {
  out_ += '\n';
  out_.append(depth * 2, ' ');
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_members_.empty()) return;
  if (has_members_.back()) out_ += ',';
  has_members_.back() = true;
  if (layout_ == Layout::Pretty) newline_indent(has_members_.size());
}

void Writer::open(char bracket) {
  before_value();
  out_ += bracket;
  has_members_.push_back(false);
}

void Writer::close(char bracket) {
  assert(!has_members_.empty() && !after_key_);
  bool had = has_members_.back();
  has_members_.pop_back();
  if (had && layout_ == Layout::Pretty) newline_indent(has_members_.size());
  out_ += bracket;
}

void Writer::begin_object() { open('{'); }
void Writer::end_object() { close('}'); }
void Writer::begin_array() { open('['); }
void Writer::end_array() { close(']'); }

void Writer::key(std::string_view name) {
  if (first_to_escape(name.data(), name.data() + name.size()) == name.data() + name.size()) {
    plain_key(name);
    return;
  }
  assert(!after_key_);
  before_value();
  append_escaped(out_, name);
  out_ += layout_ == Layout::Pretty ? std::string_view(": ") : std::string_view(":");
  after_key_ = true;
}

// A record writes a key for every member, so a compact key goes out with
// its separator, quotes and colon in one step.
void Writer::plain_key(std::string_view name) {
  assert(!after_key_);
  if (layout_ == Layout::Pretty || has_members_.empty()) {
    before_value();
    out_ += '"';
    out_ += name;
    out_ += layout_ == Layout::Pretty ? std::string_view("\": ") : std::string_view("\":");
    after_key_ = true;
    return;
  }
  const bool after_member = has_members_.back();
  has_members_.back() = true;
  after_key_ = true;
  const std::size_t start = out_.size();
  out_.resize_and_overwrite(start + name.size() + 4, [&](char* text, std::size_t) {
    char* p = text + start;
    if (after_member) *p++ = ',';
    *p++ = '"';
    std::memcpy(p, name.data(), name.size());
    p += name.size();
    *p++ = '"';
    *p++ = ':';
    return static_cast<std::size_t>(p - text);
  });
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::value(std::string_view text) {
  before_value();
  append_escaped(out_, text);
}

void Writer::value(bool flag) {
  before_value();
  out_ += flag ? "true" : "false";
}

void Writer::value(std::int64_t number) {
  before_value();
  std::array<char, 24> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), number);
  out_.append(buf.data(), end);
}

void Writer::value(std::uint64_t number) {
  before_value();
  std::array<char, 24> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), number);
  out_.append(buf.data(), end);
}

void Writer::value(double number) {
  before_value();
  append_float(out_, number);
}

void Writer::value(const Value& held) {
  switch (held.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded: null(); break;
    case Value::value_t::boolean: value(held.get<bool>()); break;
    case Value::value_t::number_unsigned: value(held.get<std::uint64_t>()); break;
    case Value::value_t::number_integer: value(held.get<std::int64_t>()); break;
    case Value::value_t::number_float: value(held.get<double>()); break;
    case Value::value_t::string: value(std::string_view(held.get_ref<const std::string&>())); break;
    case Value::value_t::array:
      begin_array();
      for (const auto& item : held.get_ref<const Value::array_t&>()) value(item);
      end_array();
      break;
    case Value::value_t::object:
      // std::map keeps the members in ascending byte order of their keys.
      begin_object();
      for (const auto& [k, v] : held.get_ref<const Value::object_t&>()) {
        key(k);
        value(v);
      }
      end_object();
      break;
    case Value::value_t::binary:
      begin_array();
      for (auto b : held.get_binary()) value(static_cast<std::uint64_t>(b));
      end_array();
      break;
  }
}

void Writer::value(ReadyJson ready) {
  assert(layout_ == Layout::Compact);
  before_value();
  out_.append(ready.text);
}

void Writer::bytes(std::span<const std::uint8_t> data) {
  before_value();
  out_ += '[';
  out_.reserve(out_.size() + data.size() * 4 + 1);
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i > 0) out_ += ',';
    if (layout_ == Layout::Pretty) newline_indent(has_members_.size() + 1);
    std::array<char, 4> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), data[i]);
    out_.append(buf.data(), end);
  }
  if (!data.empty() && layout_ == Layout::Pretty) newline_indent(has_members_.size());
  out_ += ']';
}

std::string encode_string_result(std::string_view text) {
  Writer w;
  w.value(text);
  return w.take();
}

std::string to_text(const Value& value, Layout layout) {
  Writer w(layout);
  w.value(value);
  return w.take();
}

}  // namespace qvl::json
