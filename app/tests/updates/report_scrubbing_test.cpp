// The text rules of crash reports, one table per rule: the home folder in
// both slash forms, file names before the scrubbed extensions and the
// boundaries that start them, fatal-error texts, front-end messages and
// stack lines.
#include "qvl/app/updates/report_scrubbing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvl::app::updates {
namespace {

// Runs literal inputs through the scrubbing functions and compares the whole result with exact
// text, so even a small change in a rule shows up. The tests share no state: each builds its
// tables, loops over them and prints the input of a row that fails, without stopping the rows
// after it. This struct serves the table that also needs a home folder; the others are pairs, with
// an empty optional where a line must be dropped whole.
struct TextCase {
  std::string input;
  std::optional<std::string> home;
  std::string expected;
};

TEST(ReportScrubbing, ScrubReportText) {
  const std::optional<std::string> win = "C:\\Users\\Ann";
  const std::optional<std::string> posix = "/home/ann";
  // How far a name reaches back depends on what stands before it. After a slash or an opening
  // quote it may hold spaces, so /data/my old tree.ged loses all three words; in open my tree.ged
  // there is neither, and just the last word goes. Where no name directly precedes the extension,
  // as in tree .qvl, nothing changes. In /x/b.qvl.zip the name ends at the first extension.
  const std::vector<TextCase> cases = {
      // home folder
      {"C:\\Users\\Ann\\x and C:/Users/Ann/y", win, "~\\x and ~/y"},
      {"c:\\users\\ann\\x", win, "c:\\users\\ann\\x"},
      {"/home/ann/notes and \\home\\ann\\x", posix, "~/notes and ~\\x"},
      {"/home/ann/a", std::nullopt, "/home/ann/a"},
      {"Could not open C:\\Users\\Ann\\Trees\\Smith family.qvl", win, "Could not open ~\\Trees\\<file>.qvl"},
      // extensions and what follows them
      {"report.PDF", std::nullopt, "<file>.PDF"},
      {"photo.jpeg2", std::nullopt, "photo.jpeg2"},
      {"archive.zip,", std::nullopt, "<file>.zip,"},
      {"family.qvl.", std::nullopt, "<file>.qvl."},
      {"(family.qvl)", std::nullopt, "(<file>.qvl)"},
      {"family.qvlx", std::nullopt, "family.qvlx"},
      {"family.qvlb", std::nullopt, "<file>.qvlb"},
      {"notes.txt", std::nullopt, "notes.txt"},
      // where a name starts
      {"tree .qvl", std::nullopt, "tree .qvl"},
      {"open my tree.ged now", std::nullopt, "open my <file>.ged now"},
      {"open /data/my old tree.ged now", std::nullopt, "open /data/<file>.ged now"},
      {"in \"Smith family.gedcom\"", std::nullopt, "in \"<file>.gedcom\""},
      {"a/ .ged", std::nullopt, "a/ .ged"},
      // several names; no overlapping second name
      {"a.ged and b.csv", std::nullopt, "<file>.ged and <file>.csv"},
      {"/x/b.qvl.zip", std::nullopt, "/x/<file>.qvl.zip"},
      {"/x/b.zip.qvl/c.png", std::nullopt, "/x/<file>.zip.qvl/<file>.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(scrub_report_text(c.input, c.home), c.expected) << c.input;
}

TEST(ReportScrubbing, PanicTexts) {
  // The output is one fixed label per kind of failure, so the variable rest, such as lengths and
  // indexes, is gone. Empty and unknown texts both give the withheld label, which keeps the Smith
  // of the tree message out.
  const std::vector<std::pair<std::string, std::string>> prefixes = {
      {"index out of bounds: the len is 3 but the index is 7", "index out of bounds"},
      {"range end index 9 out of range for slice", "index out of range"},
      {"byte index 2 is not a char boundary; it is inside 'é'", "string index is not a char boundary"},
      {"vector::_M_range_check: out of bounds", "index out of bounds"},
      {"already mutably borrowed: BorrowError", "RefCell already mutably borrowed"},
      {"PoisonError { .. }", "lock poisoned"},
      {"attempt to add with overflow", "arithmetic or capacity overflow"},
      {"Tree not found: Smith", "(message withheld)"},
      {"", "(message withheld)"},
  };
  for (const auto& [text, label] : prefixes) EXPECT_EQ(known_panic_prefix(text), label) << text;

  // Taken once and used for both the input and the expected suffix, because a second call to
  // current() would name another line.
  const auto here = std::source_location::current();
  const std::string at = " (at " + std::string(here.file_name()) + ":" + std::to_string(here.line()) + ":" +
                         std::to_string(here.column()) + ")";
  using P = PanicInfo::Payload;
  EXPECT_EQ(panic_message_text({P::Formatted, "index out of bounds: the len is 3 but the index is 7", here}),
            "index out of bounds" + at);
  EXPECT_EQ(panic_message_text({P::Formatted, "Tree not found: Smith", here}), "(message withheld)" + at);
  // The same words pass unchanged when the payload is marked Constant, while the Formatted one
  // above is withheld. With no location the suffix is left out.
  EXPECT_EQ(panic_message_text({P::Constant, "Tree not found: Smith", std::nullopt}), "Tree not found: Smith");
  EXPECT_EQ(panic_message_text({P::Other, "", std::nullopt}), "(message withheld)");
}

TEST(ReportScrubbing, UiErrorMessages) {
  // Fixed wording is kept and the variable part is cut or replaced by an ellipsis. An unknown
  // error type becomes plain Error. React numbers are parsed, not copied: 00031 comes out as 31,
  // and 65536, one above the largest 16-bit value, withholds the message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"TypeError: Cannot read properties of undefined (reading 'name')",
       "TypeError: Cannot read properties of undefined"},
      {"MyError: anything", "Error: (message withheld)"},
      {"TypeError: x is not a function", "TypeError: \u2026 is not a function"},
      {"RangeError: Invalid time value", "RangeError: Invalid time value"},
      {"ReferenceError: Smith is not defined", "ReferenceError: \u2026 is not defined"},
      {"Cannot destructure property 'a' of 'b'", "Error: Cannot destructure \u2026"},
      {"Error: Minified React error #418; visit https://react.dev/errors/418", "Error: Minified React error #418"},
      {"Error: Minified React error #00031", "Error: Minified React error #31"},
      {"Error: Minified React error #65536", "Error: (message withheld)"},
      {"Error: Minified React error #x", "Error: (message withheld)"},
      {"Error: Could not open /home/ann/Smith.qvl", "Error: (message withheld)"},
      {"TypeError:no space", "Error: (message withheld)"},
  };
  for (const auto& [message, expected] : cases) EXPECT_EQ(scrub_ui_error_message(message), expected) << message;
}

TEST(ReportScrubbing, StackLines) {
  // Numbers are parsed and written anew: +7 comes out as 7, while -1 and 4294967296, one past the
  // largest 32-bit value, are refused. The path may have 120 bytes: 117 letters plus .js pass, 118
  // do not. A loopback origin needs a port, and six digits are too many.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"    at render (quorvel://localhost/assets/app.js:10:20)", "quorvel://localhost/assets/app.js:10:20"},
      {"render@http://quorvel.localhost/assets/app-3f2a.mjs:+7:1", "http://quorvel.localhost/assets/app-3f2a.mjs:7:1"},
      {"at f (https://quorvel.localhost/x.js:1:2))", "https://quorvel.localhost/x.js:1:2"},
      {"at f (https://example.com/assets/app.js:10:20)", std::nullopt},
      {"at f (quorvel://localhost/../secret.js:1:2)", std::nullopt},
      {"at f (quorvel://localhost/assets/app.ts:1:2)", std::nullopt},
      {"at f (quorvel://localhost/assets/app.js:10)", std::nullopt},
      {"at f (quorvel://localhost/assets/my app.js:1:2)", std::nullopt},
      {"at f (quorvel://localhost/a.js:1:4294967296)", std::nullopt},
      {"at f (quorvel://localhost/" + std::string(118, 'a') + ".js:1:2)", std::nullopt},  // 121 bytes
      {"at f (quorvel://localhost/" + std::string(117, 'a') + ".js:1:2)",
       "quorvel://localhost/" + std::string(117, 'a') + ".js:1:2"},
      {"at f (quorvel://localhost/a.js:-1:2)", std::nullopt},
      // The browser mode's pages, under the loopback origin with its port.
      {"    at render (http://127.0.0.1:38211/assets/index-x1.js:10:20)",
       "http://127.0.0.1:38211/assets/index-x1.js:10:20"},
      {"render@http://localhost:8123/assets/app.js:3:4", "http://localhost:8123/assets/app.js:3:4"},
      {"at f (http://127.0.0.1/assets/app.js:1:2)", std::nullopt},
      {"at f (http://127.0.0.1:123456/assets/app.js:1:2)", std::nullopt},
      {"at f (http://127.0.0.1.evil.example:80/assets/app.js:1:2)", std::nullopt},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(scrub_stack_line(line), expected) << line;
  EXPECT_EQ(scrub_stack_line("quorvel://localhost/ab.js:1:2"), "quorvel://localhost/ab.js:1:2");

  // The message line and the foreign address are dropped, both line endings are read, and the kept
  // lines are joined by a bare newline with none at the end.
  EXPECT_EQ(
      scrub_stack_lines("TypeError: x\r\n  at a (quorvel://localhost/a.js:1:2)\r\n  at b (https://x.org/b.js:3:4)\n"
                        "  at c (quorvel://localhost/c.js:5:6)"),
      "quorvel://localhost/a.js:1:2\nquorvel://localhost/c.js:5:6");
  EXPECT_EQ(scrub_stack_lines("at b (https://x.org/b.js:3:4)"), std::nullopt);
  std::string hundred;
  // The lines are numbered 0 to 99 to show where the cut falls: 59 newlines and a last line
  // numbered 59 mean that the first 60 stay.
  for (int i = 0; i < 100; ++i) hundred += "at f (quorvel://localhost/a.js:" + std::to_string(i) + ":1)\n";
  const auto kept = scrub_stack_lines(hundred);
  ASSERT_TRUE(kept);
  EXPECT_EQ(std::count(kept->begin(), kept->end(), '\n'), 59);
  EXPECT_TRUE(kept->ends_with("a.js:59:1"));

  // The result is true when a character outside the allowed set is found, so false is the good
  // answer here.
  EXPECT_FALSE(scan_identifier_chars("assets/app-1_2.js"));
  EXPECT_TRUE(scan_identifier_chars("assets/app?.js"));
  EXPECT_TRUE(scan_identifier_chars("assets/\u00e9.js"));
}

}  // namespace
}  // namespace qvl::app::updates
