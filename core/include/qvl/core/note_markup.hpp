// Note markup: the inline grammar of notes whose format is "markup" (bold
// **x**, italic *x*, underline __x__, backslash escapes, list markers at the
// start of a line). The back end never renders it; it derives the plain text
// of a note (for export, reports and joined notes) and the masked text, in
// which every markup character is a space so that the spell checker's
// character offsets stay those of the stored text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::core {

//! The style of a span and, through it, its delimiter.
enum class MarkupStyle : std::uint8_t {
  Bold,       //!< two asterisks
  Italic,     //!< one asterisk
  Underline,  //!< two underscores
};

//! One node of a parsed line: literal text or a styled span. Positions are
//! character (scalar value) indexes within the line.
struct MarkupNode {
  enum class Kind : std::uint8_t { Text, Span };

  Kind kind = Kind::Text;                 //!< which of the members below are used
  std::u32string text;                    //!< Text: the literal text, escapes resolved
  std::vector<std::size_t> escapes;       //!< Text: positions of the escaping backslashes
  MarkupStyle style = MarkupStyle::Bold;  //!< Span: its style
  std::vector<MarkupNode> children;       //!< Span: the parsed content
  std::size_t open = 0;                   //!< Span: position of the opening delimiter
  std::size_t close = 0;                  //!< Span: position of the closing delimiter
  std::size_t delimiter_length = 0;       //!< Span: 1 or 2

  bool operator==(const MarkupNode&) const = default;
};

//! The note's text without inline markup (delimiters and escaping
//! backslashes removed, list markers kept); the text unchanged unless the
//! format is exactly "markup".
std::string note_plain_text(std::string_view text, std::string_view format);

//! The note's text with every markup character replaced by a space, so it has
//! exactly as many characters as the text; the text unchanged unless the
//! format is exactly "markup".
std::string note_masked_text(std::string_view text, std::string_view format);

//! Whether a note category names a research note ("research", any ASCII
//! case, white space around it ignored).
bool is_research_target(std::string_view category);

//! The nodes of the characters [start, end) of one line. Runs in time linear
//! in the line, however many delimiters stay unmatched. Spans can nest as
//! deep as a quarter of the line; the plain and masked texts are made
//! without building this tree.
std::vector<MarkupNode> parse_note_inline(std::u32string_view line, std::size_t start, std::size_t end);

//! The position of the delimiter that closes the one of the given length (1
//! or 2) opening at `open`, searching up to `end`; none when it has no
//! partner. One call takes time linear in the line up to `end`.
std::optional<std::size_t> find_closing_delimiter(std::u32string_view line, std::size_t open, std::size_t end,
                                                  std::size_t length);

}  // namespace qvl::core
