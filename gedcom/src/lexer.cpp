// The GEDCOM line lexer. Lines are classified first (value trimming looks
// ahead for CONC), then the forest is built with an explicit stack of open
// nodes, so no input can make the lexer recurse. Stored levels are
// renumbered to parent + 1, and a new line closes open nodes by comparing
// their stored level with its level as written; that is how other programs'
// level jumps have always been read.
#include "qvl/gedcom/lexer.hpp"

#include "qvl/gedcom/charset.hpp"
#include "qvl/core/unicode.hpp"
#include "text.hpp"

#include <unicode/uchar.h>

#include <fmt/format.h>

#include <charconv>
#include <iterator>

namespace qvl::gedcom {

namespace {

enum class LineKind { blank, parsed, no_level, invalid };

// One physical line after classification; views point into the text.
struct ClassifiedLine {
  LineKind kind = LineKind::blank;
  std::uint64_t level = 0;
  std::string_view xref;      // empty when absent
  std::string tag;            // upper-cased unless it begins with "_"
  std::string_view value;     // raw value after the one separator
  bool has_value = false;
  std::string_view whole;     // the line as written
};

bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

// Parses a level word: digits with an optional "+", fitting 64 bits.
std::optional<std::uint64_t> parse_level(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc{} || p != word.data() + word.size()) return std::nullopt;
  return v;
}

bool is_tag_char(char32_t c) {
  if (c < 0x80)
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  return core::is_alphabetic(c) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool is_tag(std::string_view tag) {
  bool ascii = true;
  for (char ch : tag) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      ascii = false;
      continue;
    }
    if (!is_tag_char(c)) return false;
  }
  if (ascii) return true;
  for (char32_t c : core::to_utf32(tag))
    if (!is_tag_char(c)) return false;
  return true;
}

// The grammar on views; `value` is raw (after the one separator).
struct FieldViews {
  std::uint64_t level;
  std::string_view xref;
  std::string_view tag;
  std::string_view value;
  bool has_value;
};

std::optional<FieldViews> parse_fields(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  line = text::trim_start(line);
  if (line.empty()) return std::nullopt;
  std::size_t sep = 0;
  while (sep < line.size() && !is_space_or_tab(line[sep])) ++sep;
  if (sep == line.size()) return std::nullopt;
  auto level = parse_level(line.substr(0, sep));
  if (!level) return std::nullopt;
  std::string_view rest = text::trim_start(line.substr(sep + 1));
  if (rest.empty()) return std::nullopt;
  FieldViews f{*level, {}, {}, {}, false};
  if (rest.front() == '@') {
    std::size_t end = 0;
    while (end < rest.size() && !is_space_or_tab(rest[end])) ++end;
    if (end == rest.size()) return std::nullopt;
    f.xref = rest.substr(0, end);
    rest = text::trim_start(rest.substr(end + 1));
    if (rest.empty()) return std::nullopt;
  }
  std::size_t end = 0;
  while (end < rest.size() && !is_space_or_tab(rest[end])) ++end;
  f.tag = rest.substr(0, end);
  if (f.tag.empty() || !is_tag(f.tag)) return std::nullopt;
  if (end < rest.size()) {
    f.value = rest.substr(end + 1);
    f.has_value = true;
  }
  return f;
}

std::string normalise_tag(std::string_view tag) {
  std::string t(tag);
  if (t.empty() || t.front() != '_') {
    for (char& c : t)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (t.size() > 6 && text::starts_with(t, "_VTLO_")) t = "_QVL_" + t.substr(6);
  return t;
}

std::string_view first_word(std::string_view trimmed) {
  auto words = core::split_white_space(trimmed);
  return words.empty() ? std::string_view{} : words.front();
}

ClassifiedLine classify(std::string_view line) {
  ClassifiedLine out;
  out.whole = line;
  std::string_view trimmed = text::trim(line);
  if (trimmed.empty()) return out;
  if (auto f = parse_fields(line)) {
    out.kind = LineKind::parsed;
    out.level = f->level;
    out.xref = f->xref;
    out.tag = normalise_tag(f->tag);
    out.value = f->value;
    out.has_value = f->has_value;
    return out;
  }
  if (parse_level(first_word(trimmed)))
    out.kind = looks_like_text_line(line) ? LineKind::no_level : LineKind::invalid;
  else
    out.kind = LineKind::no_level;
  return out;
}

// "@@" handling of a value from another program's 5.5.1 file.
std::string unescape_at_signs(std::string_view v) {
  if (text::starts_with(v, "@@")) {
    std::string_view rest = v.substr(2);
    if (rest.find("@@") == std::string_view::npos) return std::string(v);
    return "@@" + text::replace_all(rest, "@@", "@");
  }
  if (v.find("@@") == std::string_view::npos) return std::string(v);
  return text::replace_all(v, "@@", "@");
}

// Cuts text into lines at LF, CR LF and lone CR; the piece after the last
// line end is a line too (empty when the text ends with one).
class LineSplitter {
 public:
  explicit LineSplitter(std::string_view text) : text_(text) {}

  bool next(std::string_view& line) {
    if (done_) return false;
    // The line feed is searched first (memchr-fast), then a carriage return
    // before it, which most files do not have.
    const std::string_view rest = text_.substr(pos_);
    std::size_t end = rest.find('\n');
    if (const std::size_t cr = rest.substr(0, end).find('\r'); cr != std::string_view::npos) end = cr;
    if (end == std::string_view::npos) {
      line = rest;
      done_ = true;
      return true;
    }
    line = rest.substr(0, end);
    pos_ += end + 1;
    if (rest[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  bool done_ = false;
};

struct Counter {
  std::size_t count = 0;
  std::size_t first_line = 0;
  void add(std::size_t line) {
    if (count++ == 0) first_line = line;
  }
};

void report(std::vector<std::string>& problems, const Counter& c, std::string_view singular,
            std::string_view plural) {
  if (c.count == 0) return;
  if (c.count == 1)
    problems.push_back(fmt::format("Line {} {}", c.first_line, singular));
  else
    problems.push_back(fmt::format("{} lines {} (the first is line {}).", c.count, plural, c.first_line));
}

// The forest under construction: open nodes, innermost last. Closed nodes
// wait on one shared stack until their parent closes and takes them all at
// once, so each node's child list is allocated once at its final size
// instead of growing line by line (allocation dominates lexing).
class ForestBuilder {
 public:
  ParsedGedcom result;
  bool have_header = false;

  bool empty() const { return open_.empty(); }
  Node& innermost() { return open_.back().node; }
  std::size_t depth() const { return open_.size(); }
  const Node& at(std::size_t i) const { return open_[i].node; }

  void open(Node&& node) { open_.emplace_back(std::move(node), closed_.size()); }

  void close_one() {
    // The node is finished in place and moved once, to where it belongs.
    Open& top = open_.back();
    const auto first = closed_.begin() + static_cast<std::ptrdiff_t>(top.first_child);
    top.node.children.insert(top.node.children.end(), std::make_move_iterator(first),
                             std::make_move_iterator(closed_.end()));
    closed_.erase(first, closed_.end());
    if (open_.size() > 1) {
      closed_.push_back(std::move(top.node));
    } else if (top.node.tag == "HEAD"sv) {
      if (!have_header) {
        result.header = std::move(top.node);
        have_header = true;
      }
    } else {
      result.records.push_back(std::move(top.node));
    }
    open_.pop_back();
  }

  void close_all() {
    while (!open_.empty()) close_one();
  }

 private:
  struct Open {
    Node node;
    std::size_t first_child;  // where its closed children start in closed_
  };
  std::vector<Open> open_;
  std::vector<Node> closed_;
};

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
  auto f = parse_fields(line);
  if (!f) return std::nullopt;
  LineFields out;
  out.level = f->level;
  if (!f->xref.empty()) out.xref = std::string(f->xref);
  out.tag = std::string(f->tag);
  if (f->has_value) {
    std::string_view v = raw_value ? f->value : text::trim(f->value);
    if (!v.empty()) out.value = std::string(v);
  }
  return out;
}

std::expected<ParsedGedcom, GedcomReadError> lex_gedcom_lines(std::string_view input, bool raw) {
  // Callers hand decoded text; anything else is made valid first so every
  // Unicode rule below sees well-formed UTF-8.
  std::string repaired;
  if (!core::is_valid_utf8(input)) {
    repaired = core::repair_utf8(input);
    input = repaired;
  }
  if (text::starts_with(input, "\xEF\xBB\xBF")) input.remove_prefix(3);

  // Lines end at LF, CR LF or a lone CR (so "a" CR CR LF "b" is three
  // lines, the second empty). Lines are classified one at a time; only the
  // CONC look-ahead peeks further.
  LineSplitter splitter(input);

  ForestBuilder forest;
  Counter no_level, invalid, outside, too_deep;
  bool gedcom7 = false;
  bool own_file = false;

  // Lines classified ahead of the loop by the CONC look-ahead, so every
  // line is classified once.
  // They are taken from `ahead_first` on; the list is emptied once all are
  // taken, so it rarely holds more than one line.
  std::vector<ClassifiedLine> ahead;
  std::size_t ahead_first = 0;
  auto next_is_conc = [&] {
    for (std::size_t i = ahead_first;; ++i) {
      if (i == ahead.size()) {
        std::string_view next;
        if (!splitter.next(next)) return false;
        ahead.push_back(classify(next));
      }
      if (ahead[i].kind == LineKind::blank) continue;
      return ahead[i].kind == LineKind::parsed && ahead[i].tag == "CONC"sv;
    }
  };

  auto open_text_line = [&](std::string_view text_value, std::size_t number) {
    if (forest.empty()) return;  // prose before any record: silently dropped
    // Continuation text belongs to the line the CONT/CONC continues; a record
    // that is itself tagged CONC or CONT has nothing above it and keeps it.
    if (forest.depth() > 1 && (forest.innermost().tag == "CONC"sv || forest.innermost().tag == "CONT"sv))
      forest.close_one();
    Node& parent = forest.innermost();
    if (parent.level + 1 > max_node_level) {
      too_deep.add(number);
      return;
    }
    no_level.add(number);
    Node node;
    node.level = parent.level + 1;
    node.tag = "CONT";
    if (!text_value.empty()) node.value = std::string(text_value);
    forest.open(std::move(node));
  };

  std::size_t number = 0;
  for (;;) {
    ClassifiedLine line;
    if (ahead_first < ahead.size()) {
      line = std::move(ahead[ahead_first++]);
      if (ahead_first == ahead.size()) {
        ahead.clear();
        ahead_first = 0;
      }
    } else {
      std::string_view raw_line;
      if (!splitter.next(raw_line)) break;
      line = classify(raw_line);
    }
    ++number;
    switch (line.kind) {
      case LineKind::blank:
        continue;
      case LineKind::invalid:
        invalid.add(number);
        continue;
      case LineKind::no_level:
        open_text_line(text::trim(line.whole), number);
        continue;
      case LineKind::parsed:
        break;
    }

    if (!forest.empty() && line.xref.empty()) {
      const bool jump = line.level > std::uint64_t{forest.innermost().level} + 1;
      const bool stray_record = line.level == 0 && line.tag != "HEAD"sv && line.tag != "TRLR"sv;
      if ((jump || stray_record) && looks_like_text_line(line.whole)) {
        open_text_line(text::trim(line.whole), number);
        continue;
      }
    }

    Node node;
    node.tag = std::move(line.tag);
    if (!line.xref.empty()) node.xref = std::string(line.xref);
    if (line.has_value) {
      std::string_view v = line.value;
      if (raw) {
        if (!v.empty()) node.value = std::string(v);
      } else {
        if (node.tag != "CONC"sv) v = text::trim_start(v);
        if (!next_is_conc()) v = text::trim_end(v);
        if (!v.empty()) node.value = (gedcom7 || own_file) ? std::string(v) : unescape_at_signs(v);
      }
    }

    if (line.level == 0) {
      forest.close_all();
      if (node.tag == "TRLR"sv) {
        forest.result.has_trailer = true;
        continue;
      }
      forest.result.has_trailer = false;
      node.level = 0;
      forest.open(std::move(node));
      continue;
    }

    while (!forest.empty() && std::uint64_t{forest.innermost().level} >= line.level) forest.close_one();
    if (forest.empty()) {
      outside.add(number);
      continue;
    }
    Node& parent = forest.innermost();
    if (parent.level + 1 > max_node_level) {
      too_deep.add(number);
      continue;
    }
    node.level = parent.level + 1;

    // The header marks switch "@@" handling for the lines after them.
    if (forest.at(0).tag == "HEAD"sv) {
      std::string_view v = node.value ? text::trim_start(*node.value) : std::string_view{};
      if (node.level == 2 && node.tag == "VERS"sv && forest.depth() == 2 && parent.tag == "GEDC"sv)
        gedcom7 = text::starts_with(v, "7");
      if (node.level == 1 && node.tag == "SOUR"sv) {
        std::string upper = core::ascii_to_upper(v.substr(0, 8));
        own_file = text::starts_with(upper, "QUORVEL") || text::starts_with(upper, "VANTRELO");
      }
    }
    forest.open(std::move(node));
  }
  forest.close_all();

  ParsedGedcom& result = forest.result;
  if (!forest.have_header && result.records.empty())
    return std::unexpected(GedcomReadError{"this is not a GEDCOM file: it has no HEAD record"});

  report(result.problems, no_level,
         "has no level number and was read as a continuation of the line before it.",
         "have no level number and were read as continuations of the line before them");
  report(result.problems, invalid, "is not a valid GEDCOM line and was skipped.",
         "are not valid GEDCOM lines and were skipped");
  report(result.problems, outside, "does not belong to any record and was skipped.",
         "do not belong to any record and were skipped");
  report(result.problems, too_deep,
         fmt::format("is nested more than {} levels deep and was skipped.", max_node_level),
         fmt::format("are nested more than {} levels deep and were skipped", max_node_level));
  if (!forest.have_header) {
    result.problems.emplace_back("This file has no header (0 HEAD); its records were read all the same.");
    result.header = Node{};
    result.header.tag = "HEAD";
  }
  if (!raw && !result.has_trailer)
    result.problems.emplace_back(
        "This file does not end with 0 TRLR, so it may be incomplete; everything in it was read.");
  // `result` names a member of the builder, so returning it plainly would
  // copy the whole forest.
  return std::move(result);
}

std::expected<ParsedGedcom, GedcomReadError> parse_gedcom_nodes(std::string_view bytes) {
  DecodedGedcom decoded = decode_gedcom_bytes(bytes);
  auto parsed = lex_gedcom_lines(decoded.text, false);
  if (!parsed) return parsed;
  decoded.warnings.insert(decoded.warnings.end(), std::make_move_iterator(parsed->problems.begin()),
                          std::make_move_iterator(parsed->problems.end()));
  parsed->problems = std::move(decoded.warnings);
  return parsed;
}

}  // namespace qvl::gedcom
