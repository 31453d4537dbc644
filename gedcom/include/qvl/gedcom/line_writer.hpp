// Writing GEDCOM lines: one physical line, or a first line with CONT lines at
// line breaks and (5.5.1 only) CONC lines for values over 200 characters;
// when a leading at sign is doubled; writing a kept node with everything
// below it as another program wrote it; and a log of where each written
// line's fields lie, for a writer that edits its lines afterwards.
#pragma once

#include "qvl/core/text_map.hpp"
#include "qvl/gedcom/node.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qvl::gedcom {

//! The tags that editing written lines looks for.
enum class KnownTag : std::uint8_t { Other, Cont, Conc, Note, Snote, Repo, Head, Trlr };

//! Where the fields of one written line lie in the writer's text (byte
//! offsets). The identifier, when there is one, runs from after the level and
//! its space to the space before the tag.
struct WrittenLine {
  std::uint32_t start = 0;           //!< the level's first digit
  std::uint32_t tag = 0;             //!< the tag's first byte
  std::uint32_t value = 0;           //!< the value's first byte, or `end` when the line has none
  std::uint32_t end = 0;             //!< the line feed
  std::uint8_t level = 0;            //!< the level as written
  KnownTag known = KnownTag::Other;  //!< the tag, when it is one of those
  bool extension = false;            //!< the tag begins with "_"
};

//! The lines of a text as they were written, so they can be edited without
//! reading the text again.
struct LineLog {
  std::vector<WrittenLine> lines;  //!< in text order
  bool reads_as_written = true;    //!< every line's level, identifier and tag would read back unchanged
  bool extension_tags = false;     //!< a line was written (and perhaps cut again) with a tag beginning with "_"
};

//! What one stored date text writes: the DATE value and, in 7.0, the PHRASE.
struct ConvertedDate {
  std::string value;                  //!< the DATE line's value
  std::optional<std::string> phrase;  //!< the PHRASE line's text, when one is written
};

//! DATE values already converted for one writer's version, by stored date
//! text; a file repeats its dates, and converting one means parsing it.
struct ConvertedDates {
  core::TextMap<ConvertedDate> values;  //!< stored text -> DATE (and PHRASE)
};

//! The writer's output: the text so far and the target version. A caller may
//! cut the text back to the start of a line and write on; the log follows.
struct GedcomLineWriter {
  std::string text;                 //!< GEDCOM text written so far, LF line ends
  bool gedcom7 = false;             //!< GEDCOM 7.0 when true, 5.5.1 otherwise
  LineLog* log = nullptr;           //!< when set, where every line written is recorded
  ConvertedDates* dates = nullptr;  //!< when set, where converted DATE values are kept for reuse
  std::size_t moved_out = 0;        //!< bytes written before `text` and moved out of it; the log counts them
};

//! Appends exactly one line: level, head, and " value" when the value is not
//! empty. The value is written unchanged.
void write_gedcom_line(GedcomLineWriter& w, unsigned level, std::string_view head, std::string_view value);

//! Appends the value as a first line and its CONT (line breaks) and, for
//! 5.5.1, CONC (over 200 characters) lines. Unless `verbatim`, a leading "@"
//! of the first line and of each CONT line is doubled.
void split_cont_conc(GedcomLineWriter& w, unsigned level, std::string_view head, std::string_view value, bool verbatim);

//! One line when the value has no line break (however long), else
//! split_cont_conc without escaping.
void write_plain_value(GedcomLineWriter& w, unsigned level, std::string_view head, std::string_view value);

//! Writes a kept node at `level` and its descendants one level deeper per
//! generation (the node's own level is ignored).
void write_kept_node(GedcomLineWriter& w, unsigned level, const Node& node);

//! Points inline NOTE/SNOTE children of a record (at any depth) whose text is
//! a key of `shared` at that shared note instead, dropping their CONT/CONC.
void link_inline_notes(Node& record, const std::unordered_map<std::string, std::string>& shared, bool gedcom7);

//! Removes the CONT and CONC nodes from the list, keeping the others' order.
void drop_continuation_lines(std::vector<Node>& nodes);

//! The text's lines (CR before LF dropped), trimmed, empty ones left out.
std::vector<std::string> nonblank_trimmed_lines(std::string_view text);

}  // namespace qvl::gedcom
