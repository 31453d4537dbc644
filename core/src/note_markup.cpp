// Note markup parsing and the two texts derived from it.
//
// The grammar finds the partner of each opening delimiter by scanning ahead
// to the end of its range. Done literally that is quadratic: a line full of
// unmatched "**" rescans the rest of the line at every delimiter, and spans
// can nest as deep as a quarter of the line ("__a __a … ________"), each
// level rescanning its content. The parser here gives exactly the same
// results in linear time and without recursion:
//
// - A closing search is a walk to the right that moves one character at a
//   time, two over an escape, and stops at the first position that can
//   close. Over the whole line, where each walk goes from each position is
//   fixed, so the first closing position reached from every position is
//   computed once per line, right to left, as is where each run of equal
//   characters ends (a closing run of "**" or "__" closes with its last two). A range that ends earlier only
//   changes the walk at its last character (escapes and the asterisk
//   neighbour test look one character ahead), which is checked on its own.
// - Spans are parsed with an explicit stack, and the derived texts are made
//   without building the node tree.

#include "qvl/core/note_markup.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <limits>

#include "qvl/core/unicode.hpp"

namespace qvl::core {

namespace {

constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t no_escape = std::numeric_limits<std::size_t>::max();

bool is_escapable(char32_t c) { return c == U'*' || c == U'_' || c == U'\\'; }

// The three kinds of delimiter a closing search looks for.
struct DelimiterKind {
  char32_t ch;         //!< the delimiter character
  std::size_t length;  //!< 1 or 2
};
constexpr std::array<DelimiterKind, 3> delimiter_kinds = {{{U'*', 2}, {U'_', 2}, {U'*', 1}}};

std::size_t kind_index(char32_t ch, std::size_t length) { return length == 1 ? 2 : ch == U'*' ? 0 : 1; }

// Closing searches over one line.
class ClosingSearch {
 public:
  explicit ClosingSearch(std::u32string_view line) : line_(line) {
    assert(line.size() < none);
    const std::size_t size = line.size();
    escape_run_start_.assign(size, none);
    same_run_last_.assign(size, 0);
    for (std::size_t at = size; at-- > 0;) {
      same_run_last_[at] =
          at + 1 < size && line[at + 1] == line[at] ? same_run_last_[at + 1] : static_cast<std::uint32_t>(at);
    }
    for (std::size_t at = 0; at < size; ++at) {
      if (!escape_at(at, size)) continue;
      escape_run_start_[at] =
          at > 0 && escape_run_start_[at - 1] != none ? escape_run_start_[at - 1] : static_cast<std::uint32_t>(at);
    }
    for (std::size_t k = 0; k < delimiter_kinds.size(); ++k) {
      const DelimiterKind kind = delimiter_kinds[k];
      std::vector<std::uint32_t>& first = first_close_[k];
      first.assign(size + 2, none);
      for (std::size_t at = size; at-- > 0;) {
        if (at + kind.length > size) continue;
        if (escape_run_start_[at] != none) {
          first[at] = first[at + 2];
        } else if (closes_at(at, size, kind)) {
          first[at] = static_cast<std::uint32_t>(at);
        } else {
          first[at] = first[at + 1];
        }
      }
    }
  }

  // The partner of the delimiter of `length` opening at `open` in a range
  // ending at `end`, as the grammar's scan finds it.
  std::optional<std::size_t> find(std::size_t open, std::size_t end, std::size_t length) const {
    assert(open < end && end <= line_.size() && (length == 1 || length == 2));
    const char32_t ch = line_[open];
    if (open + length >= end || is_white_space(line_[open + length])) return std::nullopt;
    const std::size_t start = open + length + 1;  // the content has at least one character
    if (start + length > end) return std::nullopt;
    const std::uint32_t first = first_close_[kind_index(ch, length)][start];

    if (length == 2) {
      // Up to two characters before the end the walk is the whole line's.
      if (first == none || first + 2 > end) return std::nullopt;
      // A longer run closes with its last two characters inside the range.
      const std::size_t run_last = std::min<std::size_t>(same_run_last_[first], end - 1);
      return std::max<std::size_t>(first, run_last - 1);
    }
    if (first != none && first + 2 <= end) return first;
    // The range's last character: no escape starts there, and a single
    // asterisk there has no right-hand neighbour to test.
    const std::size_t last = end - 1;
    if (!walk_lands_on(start, last)) return std::nullopt;
    if (line_[last] == U'*' && !is_white_space(line_[last - 1]) && line_[last - 1] != U'*') return last;
    return std::nullopt;
  }

 private:
  bool escape_at(std::size_t at, std::size_t end) const {
    return line_[at] == U'\\' && at + 1 < end && is_escapable(line_[at + 1]);
  }

  // Whether a closing delimiter of the kind may stand at `at` in a range
  // ending at `end` (at + length <= end). A single asterisk never closes
  // next to another asterisk.
  bool closes_at(std::size_t at, std::size_t end, DelimiterKind kind) const {
    if (at == 0) return false;
    for (std::size_t k = 0; k < kind.length; ++k) {
      if (line_[at + k] != kind.ch) return false;
    }
    if (is_white_space(line_[at - 1])) return false;
    if (kind.length == 1 && ((at + 1 < end && line_[at + 1] == U'*') || line_[at - 1] == U'*')) return false;
    return true;
  }

  // Whether the walk from `start` steps on `target` (start <= target), given
  // that it does not stop before. Only an escape just before the target can
  // step over it, and inside a run of escapes the walk keeps its parity from
  // where it entered the run.
  bool walk_lands_on(std::size_t start, std::size_t target) const {
    if (target == start) return true;
    const std::size_t before = target - 1;
    if (before < start || escape_run_start_[before] == none) return true;
    const std::size_t entry = std::max<std::size_t>(start, escape_run_start_[before]);
    return (before - entry) % 2 == 1;
  }

  std::u32string_view line_;
  std::vector<std::uint32_t> escape_run_start_;  //!< start of the run of escapes holding a position, or none
  std::vector<std::uint32_t> same_run_last_;     //!< last position of the run of equal characters holding one
  std::array<std::vector<std::uint32_t>, 3>
      first_close_;  //!< per kind: first closing position a walk from here reaches
};

// Parses [start, end) of a line and reports what it finds, in order, to the
// handler: text characters (with the position of an escaping backslash, or
// no_escape), span openings and span closings. Span contents are parsed with an
// explicit stack, however deep they nest.
template <typename Handler>
void parse_line(std::u32string_view line, std::size_t start, std::size_t end, Handler& handler) {
  if (start >= end) return;
  const ClosingSearch search(line.substr(0, end));
  struct Open {
    std::size_t end;     //!< end of the span's content
    std::size_t resume;  //!< position after its closing delimiter
  };
  std::vector<Open> open_spans;
  std::size_t range_end = end;
  std::size_t at = start;
  while (true) {
    if (at >= range_end) {
      if (open_spans.empty()) break;
      handler.close_span();
      at = open_spans.back().resume;
      open_spans.pop_back();
      range_end = open_spans.empty() ? end : open_spans.back().end;
      continue;
    }
    const char32_t c = line[at];
    if (c == U'\\' && at + 1 < range_end && is_escapable(line[at + 1])) {
      handler.text(line[at + 1], at);
      at += 2;
      continue;
    }
    std::optional<std::size_t> close;
    std::size_t length = 0;
    MarkupStyle style = MarkupStyle::Bold;
    if ((c == U'*' || c == U'_') && at + 1 < range_end && line[at + 1] == c) {
      close = search.find(at, range_end, 2);
      length = 2;
      style = c == U'*' ? MarkupStyle::Bold : MarkupStyle::Underline;
    }
    if (!close && c == U'*') {
      close = search.find(at, range_end, 1);
      length = 1;
      style = MarkupStyle::Italic;
    }
    if (!close) {
      handler.text(c, no_escape);
      ++at;
      continue;
    }
    handler.open_span(style, at, *close, length);
    open_spans.push_back(Open{*close, *close + length});
    range_end = *close;
    at += length;
  }
}

// Builds the node tree.
class TreeBuilder {
 public:
  explicit TreeBuilder(std::vector<MarkupNode>& root) { levels_.push_back(Level{&root, {}}); }

  void text(char32_t c, std::size_t escape) {
    MarkupNode& pending = levels_.back().pending;
    if (escape != no_escape) pending.escapes.push_back(escape);
    pending.text.push_back(c);
  }

  void open_span(MarkupStyle style, std::size_t open, std::size_t close, std::size_t length) {
    flush();
    MarkupNode span;
    span.kind = MarkupNode::Kind::Span;
    span.style = style;
    span.open = open;
    span.close = close;
    span.delimiter_length = length;
    // The parent list is not touched again until this span is closed, so the
    // pointer to its new last element stays valid.
    std::vector<MarkupNode>& siblings = *levels_.back().nodes;
    siblings.push_back(std::move(span));
    levels_.push_back(Level{&siblings.back().children, {}});
  }

  void close_span() {
    flush();
    levels_.pop_back();
  }

  void finish() { flush(); }

 private:
  struct Level {
    std::vector<MarkupNode>* nodes;  //!< the list nodes of this level go to
    MarkupNode pending;              //!< text not yet emitted
  };

  void flush() {
    Level& level = levels_.back();
    if (level.pending.text.empty()) return;
    level.nodes->push_back(std::move(level.pending));
    level.pending = MarkupNode{};
  }

  std::vector<Level> levels_;
};

// Collects the text of the text nodes.
struct PlainCollector {
  std::u32string out;

  void text(char32_t c, std::size_t) { out.push_back(c); }
  void open_span(MarkupStyle, std::size_t, std::size_t, std::size_t) {}
  void close_span() {}
};

// Blanks delimiters and escaping backslashes in a copy of the line.
struct Masker {
  std::u32string& line;

  void text(char32_t, std::size_t escape) {
    if (escape != no_escape) line[escape] = U' ';
  }
  void open_span(MarkupStyle, std::size_t open, std::size_t close, std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) {
      line[open + k] = U' ';
      line[close + k] = U' ';
    }
  }
  void close_span() {}
};

// List markers at the start of a line: "- " has its hyphen masked, "12. "
// its digits and full stop; the space stays in both.
void mask_list_marker(std::u32string& line) {
  if (line.size() >= 2 && line[0] == U'-' && line[1] == U' ') {
    line[0] = U' ';
    return;
  }
  std::size_t digits = 0;
  while (digits < line.size() && line[digits] >= U'0' && line[digits] <= U'9') ++digits;
  if (digits == 0 || digits + 1 >= line.size() || line[digits] != U'.' || line[digits + 1] != U' ') return;
  for (std::size_t k = 0; k <= digits; ++k) line[k] = U' ';
}

std::string plain_line(std::string_view line) {
  const std::u32string chars = to_utf32(line);
  PlainCollector collector;
  collector.out.reserve(chars.size());
  parse_line(chars, 0, chars.size(), collector);
  return to_utf8(collector.out);
}

std::string masked_line(std::string_view line) {
  const std::u32string chars = to_utf32(line);
  std::u32string masked = chars;
  mask_list_marker(masked);
  Masker masker{masked};
  parse_line(chars, 0, chars.size(), masker);
  return to_utf8(masked);
}

// Applies a per-line transformation to every line; a carriage return before
// a line feed is kept out of the line and put back after it.
template <typename LineFunction>
std::string map_lines(std::string_view text, LineFunction&& transform) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (true) {
    std::size_t feed = text.find('\n', start);
    const bool last = feed == std::string_view::npos;
    if (last) feed = text.size();
    std::string_view line = text.substr(start, feed - start);
    const bool carriage_return = !line.empty() && line.back() == '\r';
    if (carriage_return) line.remove_suffix(1);
    out.append(transform(line));
    if (carriage_return) out.push_back('\r');
    if (last) break;
    out.push_back('\n');
    start = feed + 1;
  }
  return out;
}

}  // namespace

std::vector<MarkupNode> parse_note_inline(std::u32string_view line, std::size_t start, std::size_t end) {
  std::vector<MarkupNode> nodes;
  TreeBuilder builder(nodes);
  parse_line(line, start, end, builder);
  builder.finish();
  return nodes;
}

std::optional<std::size_t> find_closing_delimiter(std::u32string_view line, std::size_t open, std::size_t end,
                                                  std::size_t length) {
  return ClosingSearch(line.substr(0, end)).find(open, end, length);
}

std::string note_plain_text(std::string_view text, std::string_view format) {
  if (format != "markup") return std::string(text);
  return map_lines(text, plain_line);
}

std::string note_masked_text(std::string_view text, std::string_view format) {
  if (format != "markup") return std::string(text);
  return map_lines(text, masked_line);
}

bool is_research_target(std::string_view category) { return ascii_iequals(trim_white_space(category), "research"); }

}  // namespace qvl::core
