// Report and chart files: the file-name and extension rules, the checks of
// each kind in their order with the exact texts and inclusive limits, and
// the write itself: no replacing without consent, nothing left behind.
#include "qvl/store/tools/report_export.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "db/tree_document_fixture.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::read_file;
using store::test_support::TempDir;
using store::test_support::write_file;

// Folds both outcomes into one string, so a success and an error text go through the same
// EXPECT_EQ. "<written>" stands for a result without an error.
std::string failure(const std::expected<void, std::string>& result) {
  return result ? std::string("<written>") : result.error();
}

// Copies char by char. A char such as \x89 may be negative, and the conversion to uint8_t turns it
// back into 0x89.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Lists bare names, whatever they are, so a leftover temporary file would show up as an extra
// entry. The sort is needed because directory_iterator gives no fixed order.
std::vector<std::string> entries(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) out.push_back(entry.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

// Trailing "/" and "/." are skipped to reach the last real name, so "out/tree.pdf/." still names
// tree.pdf, while a path ending in ".." has no name at all. ".pdf" is a name without an extension,
// but "..pdf" is the stem "." plus the extension pdf.
TEST(ReportExportNames, FileNameAndExtension) {
  struct Case {
    std::string path;
    std::optional<std::string> name;
    bool pdf;
  };
  const std::vector<Case> cases = {
      {"", std::nullopt, false},           {"/", std::nullopt, false},
      {"reports/..", std::nullopt, false}, {"./", std::nullopt, false},
      {"tree.pdf", "tree.pdf", true},      {"/home/u/Tree.PDF", "Tree.PDF", true},
      {"out/tree.pdf/", "tree.pdf", true}, {"out/tree.pdf/.", "tree.pdf", true},
      {"out/.pdf", ".pdf", false},         {"out/tree.pdf.tmp", "tree.pdf.tmp", false},
      {"out/tree", "tree", false},         {"out/tree.pd", "tree.pd", false},
      {"out/..pdf", "..pdf", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(export_file_name(c.path), c.name) << c.path;
    EXPECT_EQ(has_export_extension(c.path, "pdf"), c.pdf) << c.path;
  }
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own TempDir
// and the exact folder listings below hold whatever the test order.
class ReportExport : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return dir_.file(name); }
  TempDir dir_;
};

// Several inputs break two rules at once, and the message shows which rule is checked first.
// "junk" for r.csv answers with the PDF name text, so the name comes before the content; "<sv" for
// c.txt answers with the SVG content text, so for SVG the content comes first.
TEST_F(ReportExport, ChecksInOrderWithTheirTexts) {
  const std::string pdf = "%PDF-1.7\n...\n%%EOF\n";
  // Eight signature bytes and then only "IHDR", which is no complete image. It is still written
  // further down, so the signature is what the check needs.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR";
  struct Case {
    const char* what;
    std::function<std::expected<void, std::string>()> run;
    std::string message;
  };
  // The lambdas capture by reference and run only in the loop below, so pdf and png have to
  // outlive the table.
  const std::vector<Case> cases = {
      {"csv name", [&] { return report_export_csv(at("r.txt"), "a,b\n", false); }, "Use a .csv filename"},
      {"csv empty path", [&] { return report_export_csv("", "a,b\n", false); }, "Use a .csv filename"},
      {"pdf name before content", [&] { return report_export_pdf(at("r.csv"), bytes("junk"), false); },
       "Use a .pdf filename"},
      {"pdf start", [&] { return report_export_pdf(at("r.pdf"), bytes("%PDX-\n%%EOF\n"), false); },
       "The report is not a complete PDF"},
      {"pdf CR LF ending", [&] { return report_export_pdf(at("r.pdf"), bytes("%PDF-1\n%%EOF\r\n"), false); },
       "The report is not a complete PDF"},
      {"pdf no line end", [&] { return report_export_pdf(at("r.pdf"), bytes("%PDF-1\n%%EOF"), false); },
       "The report is not a complete PDF"},
      {"svg content before name", [&] { return chart_export(at("c.txt"), "<sv", false); },
       "Invalid or oversized SVG chart"},
      {"svg leading space", [&] { return chart_export(at("c.svg"), " <svg/>", false); },
       "Invalid or oversized SVG chart"},
      {"svg xml declaration", [&] { return chart_export(at("c.svg"), "<?xml version=\"1.0\"?><svg/>", false); },
       "Invalid or oversized SVG chart"},
      {"svg name", [&] { return chart_export(at("c.png"), "<svg/>", false); }, "Use an .svg filename"},
      {"png name before content", [&] { return chart_export_png(at("chart.txt"), bytes(png), false); },
       "Use a .png filename"},
      {"png signature", [&] { return chart_export_png(at("c.png"), bytes("\x89PNG\r\n"), false); },
       "The chart is not a PNG image"},
      {"no folder", [&] { return report_export_csv(at("missing/r.csv"), "a", false); },
       "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.run()), c.message) << c.what;
  // Refused calls leave no file, and the "no folder" case has not created the folder "missing"
  // either.
  EXPECT_TRUE(entries(dir_.path()).empty());

  // An upper-case extension passes the name check and the file keeps the spelling it was given. In
  // the sorted listing "R.PDF" comes first, because upper-case letters sort before lower-case
  // ones.
  EXPECT_EQ(failure(report_export_pdf(at("R.PDF"), bytes(pdf), false)), "<written>");
  EXPECT_EQ(failure(chart_export(at("c.SVG"), "<svg/>", false)), "<written>");
  EXPECT_EQ(failure(chart_export_png(at("c.png"), bytes(png), false)), "<written>");
  EXPECT_EQ(read_file(at("R.PDF")), pdf);
  EXPECT_EQ(read_file(at("c.png")), png);
  EXPECT_EQ(entries(dir_.path()), (std::vector<std::string>{"R.PDF", "c.SVG", "c.png"}));
}

TEST_F(ReportExport, SizeLimitsAreInclusive) {
  // Exactly the limit is written in full; one more byte is refused.
  std::string csv(max_csv_export_bytes, 'x');
  EXPECT_EQ(failure(report_export_csv(at("big.csv"), csv, false)), "<written>");
  EXPECT_EQ(std::filesystem::file_size(at("big.csv")), max_csv_export_bytes);
  csv.push_back('x');
  EXPECT_EQ(failure(report_export_csv(at("bigger.csv"), csv, false)), "Report is too large to export");

  // One byte over the limit, but with a correct start and end, so that size is the only thing
  // wrong with it.
  std::vector<std::uint8_t> pdf(max_pdf_export_bytes + 1, ' ');
  const std::string head = "%PDF-", tail = "%%EOF\n";
  std::copy(head.begin(), head.end(), pdf.begin());
  std::copy(tail.begin(), tail.end(), pdf.end() - static_cast<std::ptrdiff_t>(tail.size()));
  EXPECT_EQ(failure(report_export_pdf(at("big.pdf"), pdf, false)), "Report is too large to export");
  // The end is now "%%EOF\r" and the buffer is still too large. The answer changes to the
  // incomplete PDF text, so the form is checked before the size.
  pdf.back() = '\r';
  EXPECT_EQ(failure(report_export_pdf(at("big.pdf"), pdf, false)), "The report is not a complete PDF");

  // "<svg" is 4 bytes and the padding is the limit minus 4, which makes exactly the limit. The tag
  // is never closed, yet the chart is written: the check does not ask for well-formed SVG.
  std::string svg = "<svg" + std::string(max_svg_export_bytes - 4, ' ');
  EXPECT_EQ(failure(chart_export(at("big.svg"), svg, true)), "<written>");
  svg.push_back(' ');
  EXPECT_EQ(failure(chart_export(at("bigger.svg"), svg, true)), "Invalid or oversized SVG chart");
  // The refused names bigger.csv, big.pdf and bigger.svg must not appear, not even as empty files.
  EXPECT_EQ(entries(dir_.path()), (std::vector<std::string>{"big.csv", "big.svg"}));
}

TEST_F(ReportExport, ReplacesOnlyWithConsent) {
  write_file(at("report.csv"), "old");
  EXPECT_EQ(failure(report_export_csv(at("report.csv"), "new", false)), "Confirm overwrite: this file already exists");
  // write_report_export is called directly as well, so the refusal does not depend on going
  // through the CSV function.
  EXPECT_EQ(failure(write_report_export(at("report.csv"), bytes("new"), false)),
            "Confirm overwrite: this file already exists");
  EXPECT_EQ(read_file(at("report.csv")), "old");
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"report.csv"});

  // With consent the same path takes the new content, and the listing still holds just the one
  // name.
  EXPECT_EQ(failure(report_export_csv(at("report.csv"), "new", true)), "<written>");
  EXPECT_EQ(read_file(at("report.csv")), "new");
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"report.csv"});

  // A folder in the way counts as existing, and is not replaced.
  std::filesystem::create_directory(at("taken.csv"));
  EXPECT_EQ(failure(report_export_csv(at("taken.csv"), "x", false)), "Confirm overwrite: this file already exists");
  // This path ends in "..", so it names no file. Consent to overwrite does not get past that
  // check.
  EXPECT_EQ(failure(write_report_export(at("taken.csv/.."), bytes("x"), true)), "Choose a file name");
}

TEST_F(ReportExport, BareNameGoesToTheWorkingFolderAndExistenceIsReported) {
  const auto previous = std::filesystem::current_path();
  // The working folder belongs to the whole process. It is put back right after the call and
  // before the first check, so the result is held in a variable until then.
  std::filesystem::current_path(dir_.path());
  const auto written = report_export_csv("list.csv", "a;b\r\n", false);
  std::filesystem::current_path(previous);
  EXPECT_EQ(failure(written), "<written>");
  EXPECT_EQ(read_file(at("list.csv")), "a;b\r\n");

  struct Case {
    std::string path;
    // Three outcomes in one field: true and false are answers, nullopt means the call must fail.
    std::optional<bool> exists;  // absent: "Not an export file"
  };
  // "LIST.CSV" has an accepted extension but is not the file list.csv, which presumes a file
  // system that tells case apart. notes.txt does exist when the loop runs and still gets the
  // error, so the extension decides before the disk is looked at.
  const std::vector<Case> cases = {
      {at("list.csv"), true}, {at("LIST.CSV"), false},         {at("missing.pdf"), false},
      {at("x.png"), false},   {at("notes.txt"), std::nullopt}, {at("list"), std::nullopt},
  };
  write_file(at("notes.txt"), "x");
  for (const Case& c : cases) {
    auto answer = export_path_exists(c.path);
    if (c.exists) {
      // Fatal on purpose: the next line dereferences the answer.
      ASSERT_TRUE(answer.has_value()) << c.path;
      EXPECT_EQ(*answer, *c.exists) << c.path;
    } else {
      EXPECT_EQ(answer.error(), "Not an export file") << c.path;
    }
  }
}

}  // namespace
}  // namespace qvl::store::tools
