// The GEDCOM line lexer. Lines are read in one pass with an explicit stack
// of open nodes, so no input can make the lexer recurse; a record's nodes
// are built once its last line is read. Stored levels are renumbered to
// parent + 1, and a new line closes open nodes by comparing their stored
// level with its level as written; that is how other programs' level jumps
// have always been read.
#include "qvl/gedcom/lexer.hpp"

#include "qvl/gedcom/charset.hpp"
#include "qvl/core/unicode.hpp"
#include "text.hpp"

#include <unicode/uchar.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>

namespace qvl::gedcom {

namespace {

bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

// Parses a level word: digits with an optional "+", fitting 64 bits.
std::optional<std::uint64_t> parse_level(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t v = 0;
  for (char ch : word) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    if (v > (max - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

// What a byte is to the tag grammar, looked up once per byte. Bytes of
// other characters are judged once the tag is decoded.
enum TagByte : unsigned char { not_in_tags = 0, in_tags = 1, lower_case = 2, non_ascii = 4 };

constexpr std::array<unsigned char, 256> tag_bytes = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') table[c] = in_tags;
    if (c >= 'a' && c <= 'z') table[c] = in_tags | lower_case;
    if (c >= 0x80) table[c] = non_ascii;
  }
  return table;
}();

bool is_tag_char(char32_t c) {
  if (c < 0x80) return tag_bytes[c] & in_tags;
  return core::is_alphabetic(c) || u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::size_t word_end(std::string_view s) {
  std::size_t end = 0;
  while (end < s.size() && !is_space_or_tab(s[end])) ++end;
  return end;
}

// The grammar on views; `value` is raw (after the one separator).
struct FieldViews {
  std::uint64_t level = 0;
  std::string_view xref;
  std::string_view tag;
  std::string_view value;
  bool has_value = false;
  bool tag_has_lower_case = false;  // an ASCII lower-case letter, which storing upper-cases
};

// Fills `f` with the fields of the line; false when it is no GEDCOM line.
bool parse_fields(std::string_view line, FieldViews& f) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  line = text::trim_start(line);
  // Nearly every line begins with a one-digit level and a space.
  std::size_t sep = 1;
  if (line.size() > 1 && line[0] >= '0' && line[0] <= '9' && is_space_or_tab(line[1])) {
    f.level = static_cast<std::uint64_t>(line[0] - '0');
  } else {
    sep = word_end(line);
    if (sep == line.size()) return false;
    const auto level = parse_level(line.substr(0, sep));
    if (!level) return false;
    f.level = *level;
  }

  std::string_view rest = text::trim_start(line.substr(sep + 1));
  if (rest.empty()) return false;
  f.xref = {};
  if (rest.front() == '@') {
    const std::size_t end = word_end(rest);
    if (end == rest.size()) return false;
    f.xref = rest.substr(0, end);
    rest = text::trim_start(rest.substr(end + 1));
    if (rest.empty()) return false;
  }

  // The tag, up to the first space or tab: letters, digits and "_".
  unsigned char seen = 0;
  std::size_t end = 0;
  for (; end < rest.size(); ++end) {
    const unsigned char kind = tag_bytes[static_cast<unsigned char>(rest[end])];
    if (kind == not_in_tags) {
      if (is_space_or_tab(rest[end])) break;
      return false;
    }
    seen |= kind;
  }
  if (end == 0) return false;
  f.tag = rest.substr(0, end);
  if (seen & non_ascii)
    for (char32_t c : core::to_utf32(f.tag))
      if (!is_tag_char(c)) return false;
  f.tag_has_lower_case = (seen & lower_case) != 0;
  f.has_value = end < rest.size();
  f.value = f.has_value ? rest.substr(end + 1) : std::string_view{};
  return true;
}

// The tag as stored: upper case unless it is an extension, our old
// extension prefix renamed. Most tags are stored as written and come back
// as they are; `storage` holds any other, reused from line to line.
std::string_view normalise_tag(const FieldViews& fields, std::string& storage) {
  const std::string_view tag = fields.tag;
  if (tag.size() > 6 && text::starts_with(tag, "_VTLO_")) {
    storage.assign("_QVL_");
    storage.append(tag.substr(6));
    return storage;
  }
  if (!fields.tag_has_lower_case || tag.front() == '_') return tag;
  storage.assign(tag);
  for (char& c : storage)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return storage;
}

// Whether a written tag is stored as CONC.
bool is_conc_tag(std::string_view tag) { return core::ascii_iequals(tag, "CONC"); }

std::string_view first_word(std::string_view trimmed) {
  auto words = core::split_white_space(trimmed);
  return words.empty() ? std::string_view{} : words.front();
}

// "@@" handling of a value from another program's 5.5.1 file.
std::string unescape_at_signs(std::string_view v) {
  const std::size_t first = v.find("@@");
  if (first == std::string_view::npos) return std::string(v);
  if (first == 0) {
    std::string_view rest = v.substr(2);
    if (rest.find("@@") == std::string_view::npos) return std::string(v);
    return "@@" + text::replace_all(rest, "@@", "@");
  }
  return text::replace_all(v, "@@", "@");
}

// Cuts text into lines at LF, CR LF and lone CR; the piece after the last
// line end is a line too (empty when the text ends with one). The next LF
// and the next CR are each searched with memchr and remembered until the
// line end passes them, so a file without CRs is searched for one once.
class LineSplitter {
 public:
  explicit LineSplitter(std::string_view text) : text_(text), next_lf_(text.find('\n')), next_cr_(text.find('\r')) {}

  bool next(std::string_view& line) {
    if (done_) return false;
    if (next_lf_ < pos_) next_lf_ = text_.find('\n', pos_);
    if (next_cr_ < pos_) next_cr_ = text_.find('\r', pos_);
    const std::size_t end = std::min(next_lf_, next_cr_);
    if (end == std::string_view::npos) {
      line = text_.substr(pos_);
      done_ = true;
      return true;
    }
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t next_lf_;  // the first LF at or after pos_, or npos
  std::size_t next_cr_;  // the first CR at or after pos_, or npos
  bool done_ = false;
};

// Whether the next line that is not blank is a CONC line. Only asked for a
// value that ends in white space, which is kept before a CONC.
bool next_is_conc(LineSplitter lines) {
  std::string_view line;
  while (lines.next(line)) {
    if (text::is_blank(line)) continue;
    FieldViews f;
    return parse_fields(line, f) && is_conc_tag(f.tag);
  }
  return false;
}

struct Counter {
  std::size_t count = 0;
  std::size_t first_line = 0;
  void add(std::size_t line) {
    if (count++ == 0) first_line = line;
  }
};

void report(std::vector<std::string>& problems, const Counter& c, std::string_view singular, std::string_view plural) {
  if (c.count == 0) return;
  if (c.count == 1)
    problems.push_back(fmt::format("Line {} {}", c.first_line, singular));
  else
    problems.push_back(fmt::format("{} lines {} (the first is line {}).", c.count, plural, c.first_line));
}

// One line of the record being read, kept as views into the text until the
// record is complete.
struct PendingNode {
  unsigned level = 0;
  std::string_view xref;    // empty when absent
  std::string_view tag;     // the tag as written, unless `tag_renamed`
  std::string renamed_tag;  // the tag when storing changed it
  bool tag_renamed = false;
  std::string_view value;       // empty when absent
  std::string unescaped_value;  // the value when "@@" handling rewrote it
  bool value_unescaped = false;
  std::size_t children = 0;  // direct children

  // Slots move when the list grows, so owned texts are viewed only here.
  std::string_view stored_tag() const { return tag_renamed ? std::string_view(renamed_tag) : tag; }
  std::string_view stored_value() const { return value_unescaped ? std::string_view(unescaped_value) : value; }
};

// A NUL byte ends the text for much of what reads a value later (the
// display name stopped at it, and both exports wrote it), so it is left out
// of the value and the line reported.
void drop_nul_bytes(PendingNode& node, Counter& with_nul, std::size_t line) {
  if (node.stored_value().find('\0') == std::string_view::npos) return;
  std::string kept(node.stored_value());
  std::erase(kept, '\0');
  node.unescaped_value = std::move(kept);
  node.value_unescaped = true;
  with_nul.add(line);
}

// The forest under construction. The lines of the current record wait, in
// file order, with the stack of open ones, innermost last; when the record
// is complete its nodes are built top-down, each where it stays and every
// child list allocated once at its final size, since allocation and moving
// nodes dominate lexing. The slots are reused from record to record.
class ForestBuilder {
 public:
  ForestBuilder(ParsedGedcom& result, const RecordSink* sink) : result_(result), sink_(sink) {
    open_.reserve(max_node_level + 1);
  }

  bool have_header() const { return have_header_; }
  bool any_record() const { return records_ != 0; }
  bool empty() const { return open_.empty(); }
  std::size_t depth() const { return open_.size(); }
  PendingNode& innermost() { return lines_[open_.back()]; }

  // Opens a level-0 node; every node must be closed.
  PendingNode& open_record() { return open(); }

  // Opens a child of the innermost node, which must be above max_node_level.
  PendingNode& open_child() {
    ++innermost().children;
    PendingNode& node = open();
    node.level = static_cast<unsigned>(open_.size() - 1);
    return node;
  }

  void close_one() {
    open_.pop_back();
    if (open_.empty()) build_record();
  }

  void close_all() {
    while (!open_.empty()) close_one();
  }

 private:
  PendingNode& open() {
    if (used_ == lines_.size()) lines_.emplace_back();
    PendingNode& node = lines_[used_];
    node.level = 0;
    node.xref = {};
    node.tag = {};
    node.tag_renamed = false;
    node.value = {};
    node.value_unescaped = false;
    node.children = 0;
    open_.push_back(used_++);
    return node;
  }

  // The first HEAD is the header, a later one is read and dropped.
  void build_record() {
    const std::size_t count = used_;
    used_ = 0;
    Node* record = nullptr;
    Node handed_over;
    const bool to_sink = sink_ != nullptr && lines_.front().stored_tag() != "HEAD"sv;
    if (to_sink) {
      record = &handed_over;
      ++records_;
    } else if (lines_.front().stored_tag() != "HEAD"sv) {
      record = &result_.records.emplace_back();
      ++records_;
    } else if (!have_header_) {
      record = &result_.header;
      have_header_ = true;
    } else {
      return;
    }
    // parents[l]: the node last built at level l, the parent of a line at l + 1.
    std::array<Node*, max_node_level + 1> parents{};
    for (std::size_t i = 0; i < count; ++i) {
      PendingNode& line = lines_[i];
      Node& node = i == 0 ? *record : parents[line.level - 1]->children.emplace_back();
      node.level = line.level;
      node.tag.assign(line.stored_tag());
      if (!line.xref.empty()) node.xref.emplace(line.xref);
      if (line.value_unescaped)
        node.value = std::move(line.unescaped_value);
      else if (!line.value.empty())
        node.value.emplace(line.value);
      if (line.children != 0) node.children.reserve(line.children);
      parents[line.level] = &node;
    }
    if (to_sink) (*sink_)(std::move(handed_over));
  }

  ParsedGedcom& result_;
  const RecordSink* sink_;  // where records go instead of result_.records, when set
  std::size_t records_ = 0;
  bool have_header_ = false;
  std::vector<PendingNode> lines_;  // the record's lines, [0, used_) in use
  std::size_t used_ = 0;
  std::vector<std::size_t> open_;  // indices into lines_ of the open lines
};

// The lexer proper, on valid UTF-8 without a byte-order mark.
[[nodiscard]] std::expected<ParsedGedcom, GedcomReadError> lex_valid_text(std::string_view input, bool raw,
                                                                          const RecordSink* sink) {
  // Lines end at LF, CR LF or a lone CR (so "a" CR CR LF "b" is three
  // lines, the second empty).
  LineSplitter splitter(input);

  ParsedGedcom result;
  ForestBuilder forest(result, sink);
  Counter no_level, invalid, outside, too_deep, with_nul;
  bool gedcom7 = false;
  bool own_file = false;
  bool in_header = false;   // the open record is a HEAD
  std::string tag_storage;  // the current line's tag when stored otherwise than written

  auto open_text_line = [&](std::string_view text_value, std::size_t number) {
    if (forest.empty()) return;  // prose before any record: silently dropped
    // Continuation text belongs to the line the CONT/CONC continues; a record
    // that is itself tagged CONC or CONT has nothing above it and keeps it.
    if (forest.depth() > 1) {
      const std::string_view above = forest.innermost().stored_tag();
      if (above == "CONC"sv || above == "CONT"sv) forest.close_one();
    }
    if (forest.innermost().level + 1 > max_node_level) {
      too_deep.add(number);
      return;
    }
    no_level.add(number);
    PendingNode& node = forest.open_child();
    node.tag = "CONT"sv;
    node.value = text_value;
    if (!raw) drop_nul_bytes(node, with_nul, number);
  };

  // One pass over the lines, kept in one loop (it runs once a line) with
  // its steps marked: sort out lines that are not GEDCOM lines, settle the
  // value, then place the line as a record or under the open line.
  std::size_t number = 0;
  std::string_view line;
  FieldViews fields;
  std::vector<std::string> jumps;  // one message for each line read at another level than written
  std::string record_head;         // the last record's identifier and tag, as "@I5@ INDI"
  std::size_t last_line = 0;       // the last line that is not blank
  std::string_view last_text;      // and its text, trimmed
  bool last_unterminated = false;  // that line ends the text without a line end
  while (splitter.next(line)) {
    ++number;
    // Blank, broken and prose lines: skipped, or read as continuation text.
    const std::string_view trimmed = text::trim(line);
    if (trimmed.empty()) continue;
    last_line = number;
    last_text = trimmed;
    last_unterminated = line.data() + line.size() == input.data() + input.size();
    if (!parse_fields(line, fields)) {
      if (parse_level(first_word(trimmed)) && !looks_like_text_line(line))
        invalid.add(number);
      else
        open_text_line(trimmed, number);
      continue;
    }
    const std::string_view tag = normalise_tag(fields, tag_storage);

    if (!forest.empty() && fields.xref.empty()) {
      const bool jump = fields.level > std::uint64_t{forest.innermost().level} + 1;
      const bool stray_record = fields.level == 0 && tag != "HEAD"sv && tag != "TRLR"sv;
      if ((jump || stray_record) && looks_like_text_line(line)) {
        open_text_line(trimmed, number);
        continue;
      }
    }

    // The value as stored, in the "@@" handling of the lines before this one.
    std::string_view value = fields.value;
    if (fields.has_value && !raw) {
      if (tag != "CONC"sv) value = text::trim_start(value);
      // Trailing white space is kept when a CONC line follows; only a value
      // that has some needs the look-ahead.
      if (!value.empty() && !text::is_ascii_mark(value.back()) && !next_is_conc(splitter))
        value = text::trim_end(value);
    }
    const bool unescape = !raw && !gedcom7 && !own_file && value.find("@@") != std::string_view::npos;
    auto store = [&](PendingNode& node) {
      // A tag that is not a view of the line was renamed.
      if (tag.data() != fields.tag.data()) {
        node.renamed_tag.assign(tag);
        node.tag_renamed = true;
      } else {
        node.tag = tag;
      }
      node.xref = fields.xref;
      node.value = value;
      if (unescape) {
        node.unescaped_value = unescape_at_signs(value);
        node.value_unescaped = true;
      }
      if (!raw) drop_nul_bytes(node, with_nul, number);
    };

    // A level-0 line ends every open record and starts the next one.
    if (fields.level == 0) {
      forest.close_all();
      if (tag == "TRLR"sv) {
        result.has_trailer = true;
        continue;
      }
      result.has_trailer = false;
      in_header = tag == "HEAD"sv;
      store(forest.open_record());
      record_head = fields.xref.empty() ? std::string(tag) : fmt::format("{} {}", fields.xref, tag);
      continue;
    }

    // A deeper line goes under the nearest open line of a lower level.
    while (!forest.empty() && std::uint64_t{forest.innermost().level} >= fields.level) forest.close_one();
    if (forest.empty()) {
      outside.add(number);
      continue;
    }
    if (forest.innermost().level + 1 > max_node_level) {
      too_deep.add(number);
      continue;
    }
    const bool under_gedc = forest.depth() == 2 && forest.innermost().stored_tag() == "GEDC"sv;
    PendingNode& node = forest.open_child();
    store(node);
    // A line deeper than one below the line it goes under is read one level
    // below it; the reader is told, since what follows may nest otherwise
    // than the file meant.
    if (fields.level != node.level)
      jumps.push_back(
          fmt::format("Line {} is written at level {} under a line read at level {}; it was read at "
                      "level {}.",
                      number, fields.level, node.level - 1, node.level));

    // The header marks switch "@@" handling for the lines after them.
    if (in_header) {
      const std::string_view v = text::trim_start(node.stored_value());
      if (node.level == 2 && tag == "VERS"sv && under_gedc) gedcom7 = text::starts_with(v, "7");
      if (node.level == 1 && tag == "SOUR"sv) {
        std::string upper = core::ascii_to_upper(v.substr(0, 8));
        own_file = text::starts_with(upper, "QUORVEL") || text::starts_with(upper, "VANTRELO");
      }
    }
  }
  forest.close_all();

  // What the pass met, as the problems the import shows.
  if (!forest.have_header() && !forest.any_record())
    return std::unexpected(GedcomReadError{"this is not a GEDCOM file: it has no HEAD record"});

  report(result.problems, no_level, "has no level number and was read as a continuation of the line before it.",
         "have no level number and were read as continuations of the line before them");
  report(result.problems, invalid, "is not a valid GEDCOM line and was skipped.",
         "are not valid GEDCOM lines and were skipped");
  report(result.problems, outside, "does not belong to any record and was skipped.",
         "do not belong to any record and were skipped");
  report(result.problems, too_deep, fmt::format("is nested more than {} levels deep and was skipped.", max_node_level),
         fmt::format("are nested more than {} levels deep and were skipped", max_node_level));
  report(result.problems, with_nul, "holds NUL bytes, which were left out of its value.",
         "hold NUL bytes, which were left out of their values");
  result.problems.insert(result.problems.end(), jumps.begin(), jumps.end());
  if (!forest.have_header()) {
    result.problems.emplace_back("This file has no header (0 HEAD); its records were read all the same.");
    result.header = Node{};
    result.header.tag = "HEAD";
  }
  if (!raw && !result.has_trailer) {
    // A file whose last line has no line end and no 0 TRLR after it was cut
    // off in that line: the reader is told where, and what it lacks.
    if (!last_unterminated) {
      result.problems.emplace_back(
          "This file does not end with 0 TRLR, so it may be incomplete; everything in it was read.");
    } else {
      constexpr std::size_t shown = 60;
      std::string cut(last_text.substr(0, shown));
      if (last_text.size() > shown) cut += "...";
      const bool record_line = !parse_fields(last_text, fields) || fields.level == 0;
      result.problems.push_back(
          record_line
              ? fmt::format("This file stops in the middle of line {} (\"{}\"), with no 0 TRLR after it: it was cut "
                            "off there. That line may be incomplete, and whatever the file held after it was not "
                            "read.",
                            last_line, cut)
              : fmt::format("This file stops in the middle of line {} (\"{}\"), with no 0 TRLR after it: it was cut "
                            "off there. That line may be incomplete, the record {} ends with it, and whatever the "
                            "file held after it was not read.",
                            last_line, cut, record_head));
    }
  }
  return result;
}

// Drops a leading byte-order mark.
std::string_view without_bom(std::string_view text) {
  if (text::starts_with(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

[[nodiscard]] std::expected<ParsedGedcom, GedcomReadError> lex_any_text(std::string_view input, bool raw,
                                                                        const RecordSink* sink) {
  // Callers hand decoded text; anything else is made valid first so every
  // Unicode rule sees well-formed UTF-8.
  if (core::is_valid_utf8(input)) return lex_valid_text(without_bom(input), raw, sink);
  const std::string repaired = core::repair_utf8(input);
  return lex_valid_text(without_bom(repaired), raw, sink);
}

[[nodiscard]] std::expected<ParsedGedcom, GedcomReadError> decode_and_lex(std::string_view bytes,
                                                                          const RecordSink* sink) {
  // Bytes that are UTF-8 already are lexed where they lie, without a copy
  // and without checking them a second time.
  std::optional<DecodedGedcom> decoded = decode_gedcom_bytes_unless_utf8(bytes);
  if (!decoded) return lex_valid_text(bytes, false, sink);
  auto parsed = lex_any_text(decoded->text, false, sink);
  if (!parsed) return parsed;
  decoded->warnings.insert(decoded->warnings.end(), std::make_move_iterator(parsed->problems.begin()),
                           std::make_move_iterator(parsed->problems.end()));
  parsed->problems = std::move(decoded->warnings);
  return parsed;
}

}  // namespace

bool looks_like_text_line(std::string_view line) {
  const std::string valid = core::repair_utf8(line);
  auto words = core::split_white_space(valid);
  if (words.size() < 2) return false;
  std::string_view second = words[1];
  if (second.front() == '_') return false;
  bool ascii = true;
  for (char ch : second) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 0x80) ascii = false;
  }
  if (ascii) return false;
  for (char32_t c : core::to_utf32(second))
    if (u_isULowercase(static_cast<UChar32>(c))) return true;
  return false;
}

std::optional<LineFields> parse_gedcom_line_fields(std::string_view line, bool raw_value) {
  FieldViews f;
  if (!parse_fields(line, f)) return std::nullopt;
  LineFields out;
  out.level = f.level;
  if (!f.xref.empty()) out.xref = std::string(f.xref);
  out.tag = std::string(f.tag);
  if (f.has_value) {
    std::string_view v = raw_value ? f.value : text::trim(f.value);
    if (!v.empty()) out.value = std::string(v);
  }
  return out;
}

std::expected<ParsedGedcom, GedcomReadError> lex_gedcom_lines(std::string_view input, bool raw) {
  return lex_any_text(input, raw, nullptr);
}

std::expected<ParsedGedcom, GedcomReadError> parse_gedcom_nodes(std::string_view bytes) {
  return decode_and_lex(bytes, nullptr);
}

std::expected<ParsedGedcom, GedcomReadError> parse_gedcom_nodes(std::string_view bytes, const RecordSink& sink) {
  return decode_and_lex(bytes, &sink);
}

}  // namespace qvl::gedcom
