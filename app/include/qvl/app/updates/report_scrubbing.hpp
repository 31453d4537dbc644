// The text rules every crash report passes before it may leave the machine:
// the home folder and file names taken out of back-end texts, the text a
// fatal error leaves for its report, a front-end error message reduced to a
// known class and phrase, and a front-end stack reduced to the lines that
// point into the program's own scripts. Plain functions without state.
#pragma once

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace qvl::app::updates {

//! What every rule gives a text it does not recognise.
inline constexpr std::string_view withheld_text = "(message withheld)";

//! The text with every occurrence of `home` (and of its other-slash form)
//! replaced by "~" and every file name before a scrubbed extension (tree,
//! backup, GEDCOM, archive, document and picture files) by "<file>".
std::string scrub_report_text(std::string_view text, const std::optional<std::string>& home);

//! The label of the first known fatal-error phrase the text contains, or
//! the withheld text.
std::string known_panic_prefix(std::string_view text);

//! What a fatal error of the back end says about itself.
struct PanicInfo {
  enum class Payload : std::uint8_t {
    Constant,   //!< a text fixed when the program was built: never user data
    Formatted,  //!< a text made at run time: may hold values and paths
    Other,      //!< no text at all
  };
  Payload payload = Payload::Other;              //!< which kind of message
  std::string message;                           //!< the text, for the first two kinds
  std::optional<std::source_location> location;  //!< where it was raised, when known
};

//! The text a fatal error leaves for its report: a constant message word
//! for word, a formatted one as `known_panic_prefix`, anything else
//! withheld; then " (at file:line:column)" when the location is known.
std::string panic_message_text(const PanicInfo& panic);

//! "Class: label" from a front-end error message: the class when it is one
//! of the standard script error names (else "Error"), then the number of a
//! minified rendering-library error, the label of the first known phrase,
//! or the withheld text.
std::string scrub_ui_error_message(std::string_view message);

//! The stack's lines that point into the program's own scripts, each as
//! origin, path, line and column, at most 60, joined by line feeds; none
//! when no line is kept.
std::optional<std::string> scrub_stack_lines(std::string_view stack);

//! One stack line reduced to origin, path, line and column; none when it
//! does not point into one of the program's own scripts.
std::optional<std::string> scrub_stack_line(std::string_view line);

//! Whether a character other than an ASCII letter, digit, "-", ".", "/" or
//! "_" occurs in the text.
bool scan_identifier_chars(std::string_view text);

}  // namespace qvl::app::updates
