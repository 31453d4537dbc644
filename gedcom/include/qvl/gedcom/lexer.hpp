// GEDCOM lines into a forest of nodes. The lexer never rejects a file for
// damaged lines: it skips or reinterprets them and reports one message per
// kind of repair. The only refusal is a text that holds no record at all.
#pragma once

#include "qvl/gedcom/node.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::gedcom {

//! The result of lexing a file.
struct ParsedGedcom {
  Node header;                        //!< the HEAD record (a made-up empty one when missing)
  std::vector<Node> records;          //!< every other level-0 record but TRLR, in file order
  std::vector<std::string> problems;  //!< user-facing warnings: decoder's, then lexer's
  bool has_trailer = false;           //!< the last level-0 line was TRLR
};

//! The error of reading a GEDCOM text; shown as "parse error: {message}".
struct GedcomReadError {
  std::string message;  //!< the reason, e.g. "this is not a GEDCOM file: it has no HEAD record"
};

//! The fields of one GEDCOM line.
struct LineFields {
  std::uint64_t level = 0;           //!< the level as written
  std::optional<std::string> xref;   //!< the identifier with its "@" signs
  std::string tag;                   //!< the tag as written
  std::optional<std::string> value;  //!< the value, raw or trimmed; never empty
};

//! Decodes the file's bytes and lexes them. Fails only when the text holds no
//! record; the problems are the decoder's warnings followed by the lexer's.
[[nodiscard]] std::expected<ParsedGedcom, GedcomReadError> parse_gedcom_nodes(std::string_view bytes);

//! Receives each level-0 record but the header and TRLR, complete, in file
//! order.
using RecordSink = std::function<void(Node&& record)>;

//! parse_gedcom_nodes handing each record to `sink` as soon as it is complete
//! instead of holding them all: the result's records stay empty, so a large
//! file is never held as lines at once.
[[nodiscard]] std::expected<ParsedGedcom, GedcomReadError> parse_gedcom_nodes(std::string_view bytes,
                                                                              const RecordSink& sink);

//! Lexes decoded text. With `raw` the values stay exactly as written (no
//! trimming, no "@@" handling) and a missing trailer is not reported.
[[nodiscard]] std::expected<ParsedGedcom, GedcomReadError> lex_gedcom_lines(std::string_view text, bool raw);

//! The line grammar: level, optional identifier, tag, optional value (kept
//! exactly with `raw_value`, else trimmed); nothing when it is no GEDCOM line.
std::optional<LineFields> parse_gedcom_line_fields(std::string_view line, bool raw_value);

//! Whether a line that fails the grammar or sits oddly reads as prose: its
//! second word exists, does not begin with "_" and has a lower-case letter.
bool looks_like_text_line(std::string_view line);

}  // namespace qvl::gedcom
