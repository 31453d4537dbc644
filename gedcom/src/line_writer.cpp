// Line writing for both GEDCOM versions. CONC cuts fall between characters
// (never inside a UTF-8 sequence) and avoid leaving a space at either side
// of the cut or an "@" at the start of a CONC value, because readers trim
// and unescape those.
#include "qvl/gedcom/line_writer.hpp"

#include "qvl/gedcom/dates.hpp"

#include "text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>

namespace qvl::gedcom {

namespace {

constexpr std::size_t conc_limit = 200;

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offsets of the first `count` + 1 character starts of s (fewer when s
// is shorter); the last entry is where character `count` begins.
std::vector<std::size_t> char_starts(std::string_view s, std::size_t count) {
  std::vector<std::size_t> out;
  out.reserve(count + 1);
  for (std::size_t i = 0; i < s.size() && out.size() <= count; ++i)
    if (!is_continuation_byte(s[i])) out.push_back(i);
  return out;
}

// Cuts one segment into pieces of at most 200 characters.
std::vector<std::string_view> conc_pieces(std::string_view seg) {
  std::vector<std::string_view> pieces;
  for (;;) {
    if (seg.size() <= conc_limit) break;  // bytes bound characters
    auto starts = char_starts(seg, conc_limit);
    if (starts.size() <= conc_limit) break;  // at most 200 characters
    // starts[k] is where character k begins; c[k] occupies starts[k]..starts[k+1].
    auto char_at = [&](std::size_t k) -> char { return seg[starts[k]]; };
    std::size_t cut = starts[conc_limit];
    for (std::size_t j = conc_limit; j >= 2; --j) {
      if (char_at(j - 1) != ' ' && char_at(j) != ' ' && char_at(j) != '@') {
        cut = starts[j];
        break;
      }
    }
    pieces.push_back(seg.substr(0, cut));
    seg.remove_prefix(cut);
  }
  pieces.push_back(seg);
  return pieces;
}

// Whether the value needs CONT lines; most values are one short line.
bool has_line_break(std::string_view s) {
  return !s.empty() &&
         (std::memchr(s.data(), '\n', s.size()) != nullptr || std::memchr(s.data(), '\r', s.size()) != nullptr);
}

void write_line_escaped(GedcomLineWriter& w, unsigned level, std::string_view head, std::string_view piece,
                        bool escape) {
  if (escape && !piece.empty() && piece.front() == '@') {
    std::string doubled = "@";
    doubled += piece;
    write_gedcom_line(w, level, head, doubled);
  } else {
    write_gedcom_line(w, level, head, piece);
  }
}

bool has_continuation_child(const Node& node) {
  return std::any_of(node.children.begin(), node.children.end(),
                     [](const Node& c) { return c.tag == "CONT"sv || c.tag == "CONC"sv; });
}

// Joins CONT/CONC children (and theirs, as if they followed) into `text`;
// every other child goes to `aside` in order.
void join_continuations(const Node& node, std::string& text, std::vector<const Node*>& aside) {
  for (const Node& c : node.children) {
    if (c.tag == "CONC"sv || c.tag == "CONT"sv) {
      if (c.tag == "CONT"sv) text += '\n';
      if (c.value) text += *c.value;
      join_continuations(c, text, aside);
    } else {
      aside.push_back(&c);
    }
  }
}

// The bytes a tag may hold: ASCII upper case letters, digits and "_", and
// lower case letters in an extension tag (one that begins with "_").
enum ByteKind : std::uint8_t { TagByte = 1, LowerCaseByte = 2, OtherByte = 4 };

constexpr std::array<std::uint8_t, 256> tag_byte_table = [] {
  std::array<std::uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
      t[c] = TagByte;
    else if (c >= 'a' && c <= 'z')
      t[c] = LowerCaseByte;
    else
      t[c] = OtherByte;
  }
  return t;
}();

// Where the tag begins in a line head when the lexer reads the head back as
// exactly that identifier and tag: an identifier without blanks, then a tag
// of ASCII letters, digits and "_", upper case unless it begins with "_" and
// no old "_VTLO_" tag (the lexer renames those). Nothing otherwise.
std::optional<std::size_t> tag_offset_read_back(std::string_view head) {
  std::size_t tag = 0;
  if (!head.empty() && head.front() == '@') {
    const std::size_t blank = head.find_first_of(" \t");
    if (blank == std::string_view::npos || head[blank] != ' ') return std::nullopt;
    tag = blank + 1;
  }
  const std::string_view name = head.substr(tag);
  if (name.empty() || (name.size() > 6 && text::starts_with(name, "_VTLO_"))) return std::nullopt;
  // Every line has a tag: its bytes' kinds are gathered in one pass.
  std::uint8_t kinds = 0;
  for (char c : name) kinds |= tag_byte_table[static_cast<unsigned char>(c)];
  const bool extension = name.front() == '_';
  if ((kinds & OtherByte) != 0 || (!extension && (kinds & LowerCaseByte) != 0)) return std::nullopt;
  return tag;
}

KnownTag known_tag(std::string_view tag) {
  if (tag.size() < 4 || tag.size() > 5) return KnownTag::Other;
  switch (tag.front()) {
    case 'C': return tag == "CONT"sv ? KnownTag::Cont : tag == "CONC"sv ? KnownTag::Conc : KnownTag::Other;
    case 'N': return tag == "NOTE"sv ? KnownTag::Note : KnownTag::Other;
    case 'S': return tag == "SNOTE"sv ? KnownTag::Snote : KnownTag::Other;
    case 'R': return tag == "REPO"sv ? KnownTag::Repo : KnownTag::Other;
    case 'H': return tag == "HEAD"sv ? KnownTag::Head : KnownTag::Other;
    case 'T': return tag == "TRLR"sv ? KnownTag::Trlr : KnownTag::Other;
    default: return KnownTag::Other;
  }
}

// Records the line just written at `start`. A caller that cut the text
// back has dropped the lines recorded past the cut.
void log_line(LineLog& log, std::size_t start, unsigned level, std::size_t level_digits, std::string_view head,
              std::size_t value_size) {
  while (!log.lines.empty() && log.lines.back().start >= start) log.lines.pop_back();
  const std::size_t head_start = start + level_digits + 1;
  const std::optional<std::size_t> tag = tag_offset_read_back(head);
  if (!tag || level > max_node_level) log.reads_as_written = false;
  const std::size_t end = head_start + head.size() + (value_size == 0 ? 0 : 1 + value_size);
  WrittenLine line;
  line.start = static_cast<std::uint32_t>(start);
  line.tag = static_cast<std::uint32_t>(head_start + tag.value_or(0));
  line.value = static_cast<std::uint32_t>(value_size == 0 ? end : end - value_size);
  line.end = static_cast<std::uint32_t>(end);
  line.level = static_cast<std::uint8_t>(std::min(level, max_node_level + 1));
  const std::string_view name = head.substr(tag.value_or(0));
  line.known = known_tag(name);
  line.extension = !name.empty() && name.front() == '_';
  log.extension_tags = log.extension_tags || line.extension;
  log.lines.push_back(line);
}

}  // namespace

void write_gedcom_line(GedcomLineWriter& w, unsigned level, std::string_view head, std::string_view value) {
  // Every line of a file passes through here: its length is added up first
  // and the text grows once, instead of once per piece, without clearing
  // the bytes about to be written.
  char digits[16];
  std::size_t level_digits = 1;
  if (level < 10) {
    digits[0] = static_cast<char>('0' + level);
  } else {
    const auto [digits_end, ec] = std::to_chars(digits, digits + sizeof digits, level);
    level_digits = static_cast<std::size_t>(digits_end - digits);
  }
  const std::size_t old_size = w.text.size();
  const std::size_t line_size = level_digits + 1 + head.size() + (value.empty() ? 0 : 1 + value.size()) + 1;
  const std::size_t new_size = old_size + line_size;
  // The size handed to the lambda is not used: this library passes the
  // grown capacity there.
  w.text.resize_and_overwrite(new_size, [&](char* text, std::size_t) {
    char* p = text + old_size;
    if (level_digits == 1) {
      *p++ = digits[0];
    } else {
      std::memcpy(p, digits, level_digits);
      p += level_digits;
    }
    *p++ = ' ';
    if (!head.empty()) std::memcpy(p, head.data(), head.size());
    p += head.size();
    if (!value.empty()) {
      *p++ = ' ';
      std::memcpy(p, value.data(), value.size());
      p += value.size();
    }
    *p = '\n';
    return new_size;
  });
  if (w.log) log_line(*w.log, w.moved_out + old_size, level, level_digits, head, value.size());
}

void split_cont_conc(GedcomLineWriter& w, unsigned level, std::string_view head, std::string_view value,
                     bool verbatim) {
  if (!has_line_break(value) && (w.gedcom7 || value.size() <= conc_limit)) {
    write_line_escaped(w, level, head, value, !verbatim);
    return;
  }
  std::string normalised;
  if (value.find('\r') != std::string_view::npos) {
    normalised = text::replace_all(text::replace_all(value, "\r\n", "\n"), "\r", "\n");
    value = normalised;
  }
  bool first_segment = true;
  std::size_t pos = 0;
  for (;;) {
    std::size_t lf = value.find('\n', pos);
    std::string_view seg = value.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    const unsigned seg_level = first_segment ? level : level + 1;
    const std::string_view seg_head = first_segment ? head : std::string_view("CONT");
    if (w.gedcom7 || seg.size() <= conc_limit) {
      write_line_escaped(w, seg_level, seg_head, seg, !verbatim);
    } else {
      auto pieces = conc_pieces(seg);
      write_line_escaped(w, seg_level, seg_head, pieces.front(), !verbatim);
      for (std::size_t i = 1; i < pieces.size(); ++i) write_gedcom_line(w, level + 1, "CONC", pieces[i]);
    }
    first_segment = false;
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
}

void write_plain_value(GedcomLineWriter& w, unsigned level, std::string_view head, std::string_view value) {
  if (has_line_break(value))
    split_cont_conc(w, level, head, value, true);
  else
    write_gedcom_line(w, level, head, value);
}

void write_kept_node(GedcomLineWriter& w, unsigned level, const Node& node) {
  // A kept date is a date of the version written, as every other date is.
  if (w.gedcom7 && node.tag == "DATE"sv && !node.xref && !has_continuation_child(node)) {
    write_kept_date_node(w, level, node);
    return;
  }
  // Views on the node's own texts; a copy is made only when the line needs
  // an identifier in front, a doubled "@" or joined continuation text.
  std::string with_xref;
  std::string_view head = node.tag;
  if (node.xref) {
    with_xref = *node.xref + " " + node.tag;
    head = with_xref;
  }
  std::string escaped;
  std::string_view value = node.value ? std::string_view(*node.value) : std::string_view{};
  if (!value.empty() && value.front() == '@' && !text::starts_with(value, "@@") && !text::starts_with(value, "@#D") &&
      !is_pointer_value(value)) {
    escaped = "@" + *node.value;
    value = escaped;
  }
  if (has_continuation_child(node)) {
    if (!w.gedcom7) {
      write_plain_value(w, level, head, value);
      for (const Node& c : node.children) write_kept_node(w, level + 1, c);
    } else {
      std::string joined(value);
      std::vector<const Node*> aside;
      join_continuations(node, joined, aside);
      split_cont_conc(w, level, head, joined, true);
      for (const Node* c : aside) write_kept_node(w, level + 1, *c);
    }
    return;
  }
  split_cont_conc(w, level, head, value, true);
  for (const Node& c : node.children) write_kept_node(w, level + 1, c);
}

void drop_continuation_lines(std::vector<Node>& nodes) {
  std::erase_if(nodes, [](const Node& n) { return n.tag == "CONT"sv || n.tag == "CONC"sv; });
}

void link_inline_notes(Node& record, const std::unordered_map<std::string, std::string>& shared, bool gedcom7) {
  for (Node& c : record.children) {
    if ((c.tag == "NOTE"sv || c.tag == "SNOTE"sv) && (!c.value || !is_pointer_value(*c.value))) {
      if (auto text = node_value_text(c)) {
        auto it = shared.find(*text);
        if (it != shared.end()) {
          c.value = it->second;
          c.tag = gedcom7 ? "SNOTE" : "NOTE";
          drop_continuation_lines(c.children);
        }
      }
    }
    link_inline_notes(c, shared, gedcom7);
  }
}

std::vector<std::string> nonblank_trimmed_lines(std::string_view s) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t lf = s.find('\n', pos);
    std::string_view line = s.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = text::trim(line);
    if (!line.empty()) out.emplace_back(line);
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  return out;
}

}  // namespace qvl::gedcom
