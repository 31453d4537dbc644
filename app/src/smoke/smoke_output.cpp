// What the self-check's modes share: the scratch folder, the built-in GEDCOM
// fixture, the writers of result lines and messages (a write that fails
// stops the run), and the JSON forms of the records the modes print, with
// every object's members in ascending byte order of their names.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include <fmt/format.h>

#include "qvl/store/db/uuid.hpp"
#include "smoke/smoke_modes.hpp"

namespace qvl::app {
namespace {

namespace fs = std::filesystem;

// Ten invented people in three families: 93 lines, CR LF, 1,351 bytes.
constexpr std::string_view fixture_text =
    "0 HEAD\r\n"
    "1 SOUR Harvelo-Fixtures\r\n"
    "1 SUBM @S1@\r\n"
    "1 GEDC\r\n"
    "2 VERS 5.5.1\r\n"
    "2 FORM LINEAGE-LINKED\r\n"
    "1 CHAR UTF-8\r\n"
    "0 @S1@ SUBM\r\n"
    "1 NAME Harvelo synthetic test author\r\n"
    "0 @I1@ INDI\r\n"
    "1 NAME Mira /Vale/\r\n"
    "1 NAME Míra /Brook/\r\n"
    "1 SEX F\r\n"
    "1 BIRT\r\n"
    "2 DATE ABT 1870\r\n"
    "2 PLAC Exampleville\r\n"
    "1 DEAT\r\n"
    "2 DATE BET 1930 AND 1932\r\n"
    "1 NOTE Invented person, never a real family record.\r\n"
    "2 CONT Second line with accents: café.\r\n"
    "1 FAMS @F1@\r\n"
    "0 @I2@ INDI\r\n"
    "1 NAME Theo /Brook/\r\n"
    "1 SEX M\r\n"
    "1 BIRT\r\n"
    "2 DATE 1868\r\n"
    "1 DEAT\r\n"
    "2 DATE 3 MAR 1936\r\n"
    "1 FAMS @F1@\r\n"
    "0 @I3@ INDI\r\n"
    "1 NAME Rowan /Vale/\r\n"
    "1 BIRT\r\n"
    "2 DATE 1 JAN 1890\r\n"
    "1 DEAT\r\n"
    "2 DATE 1960\r\n"
    "1 FAMC @F1@\r\n"
    "1 FAMS @F2@\r\n"
    "0 @I4@ INDI\r\n"
    "1 NAME Alex /Stone/\r\n"
    "1 BIRT\r\n"
    "2 DATE 1892\r\n"
    "1 DEAT\r\n"
    "2 DATE ABT 1962\r\n"
    "1 FAMS @F2@\r\n"
    "0 @I5@ INDI\r\n"
    "1 NAME Quinn /Vale/\r\n"
    "1 BIRT\r\n"
    "2 DATE BET 1910 AND 1912\r\n"
    "1 DEAT\r\n"
    "2 DATE 1980\r\n"
    "1 FAMC @F2@\r\n"
    "1 FAMS @F3@\r\n"
    "0 @I6@ INDI\r\n"
    "1 NAME Sage /Vale/\r\n"
    "1 BIRT\r\n"
    "2 DATE 1935\r\n"
    "1 FAMC @F3@\r\n"
    "0 @I7@ INDI\r\n"
    "1 NAME Robin /Vale/\r\n"
    "1 BIRT\r\n"
    "2 DATE 1938\r\n"
    "1 FAMC @F3@\r\n"
    "0 @I8@ INDI\r\n"
    "1 NAME Jules /Moss/\r\n"
    "1 BIRT\r\n"
    "2 DATE 1850\r\n"
    "1 DEAT\r\n"
    "2 DATE 1910\r\n"
    "0 @I9@ INDI\r\n"
    "1 NAME Eden /Moss/\r\n"
    "1 BIRT\r\n"
    "2 DATE 1852\r\n"
    "1 DEAT\r\n"
    "2 DATE 1914\r\n"
    "0 @I10@ INDI\r\n"
    "1 NAME Avery /Moss/\r\n"
    "1 BIRT\r\n"
    "2 DATE 1875\r\n"
    "1 DEAT\r\n"
    "2 DATE 1940\r\n"
    "0 @F1@ FAM\r\n"
    "1 HUSB @I2@\r\n"
    "1 WIFE @I1@\r\n"
    "1 CHIL @I3@\r\n"
    "0 @F2@ FAM\r\n"
    "1 HUSB @I3@\r\n"
    "1 WIFE @I4@\r\n"
    "1 CHIL @I5@\r\n"
    "0 @F3@ FAM\r\n"
    "1 HUSB @I5@\r\n"
    "1 CHIL @I6@\r\n"
    "1 CHIL @I7@\r\n"
    "0 TRLR\r\n";

}  // namespace

std::expected<fs::path, std::string> smoke_temp_dir(std::string_view prefix) {
  // The error_code form reports a missing temporary folder as a value instead of throwing, which
  // lets the caller print it like any other failure.
  std::error_code found;
  fs::path temp = fs::temp_directory_path(found);
  if (found) return std::unexpected(found.message());
  auto uuid = store::new_uuid_v4();
  if (!uuid) return std::unexpected(store::format_store_error(uuid.error()));
  // For the prefix "smoke", process 4711 gives a name such as /tmp/smoke-4711- followed by the
  // UUID. The UUID keeps two calls within one process apart, which the process id alone would not.
  return temp / fmt::format("{}-{}-{}", prefix, ::getpid(), *uuid);
}

// Everything below the path goes, including what was there before the mode began, so a caller must
// hand over a folder meant for this run alone. An empty path removes nothing. The error_code form
// matters because an exception leaving a destructor would end the program.
ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path.empty()) fs::remove_all(path, ignored);
}

std::expected<fs::path, std::string> write_fixture(const fs::path& folder) {
  fs::path path = folder / "m1-family.ged";
  // Binary mode leaves the CR LF line ends exactly as they stand in the text. The folder must
  // already exist, since opening a file does not create it.
  std::ofstream out(path, std::ios::binary);
  if (!out) return std::unexpected(store::os_error_text(errno));
  out.write(fixture_text.data(), static_cast<std::streamsize>(fixture_text.size()));
  // The stream buffers, so a full disk may show only when the rest is flushed. Closing before the
  // test below brings such an error to light; leaving the close to the destructor would lose it.
  out.close();
  if (!out) return std::unexpected(store::os_error_text(errno));
  return path;
}

bool print_result_line(const std::string& text) {
  // Standard output is buffered, so the two writes can succeed while the text has gone nowhere;
  // only the flush shows whether it was delivered. The chain stops at the first failure. Text
  // after a zero byte would not be written.
  return std::fputs(text.c_str(), stdout) != EOF && std::fputs("\n", stdout) != EOF && std::fflush(stdout) == 0;
}

int smoke_fail(const std::string& message, int status) {
  // A message that never arrived outweighs the status asked for: smoke_fail(text, 2) gives 2
  // normally but 101 when standard error is closed or full.
  if (std::fputs(message.c_str(), stderr) == EOF || std::fflush(stderr) != 0) return smoke_stopped;
  return status;
}

// The order is kept by hand, so a new member goes where its name sorts and not at the end.
void write_sorted(json::Writer& writer, const migrate::GedcomImportStats& stats) {
  writer.begin_object();
  writer.member("errors", stats.errors);
  writer.member("families", stats.families);
  writer.member("individuals", stats.individuals);
  writer.member("media", stats.media);
  writer.member("notes", stats.notes);
  writer.member("sources", stats.sources);
  writer.end_object();
}

void write_sorted(json::Writer& writer, const std::optional<migrate::GedcomImportStats>& stats) {
  // With the optional unwrapped, the overload for plain statistics is chosen, so this does not
  // call itself.
  if (stats) return write_sorted(writer, *stats);
  writer.null();
}

void write_sorted(json::Writer& writer, const std::optional<store::TreeCounts>& counts) {
  if (!counts) return writer.null();
  // Names with a common start are decided by their first differing byte: "marriages" comes before
  // "master_sources" because r is below s, and "media" follows both because e is above a.
  writer.begin_object();
  writer.member("citations", counts->citations);
  writer.member("facts", counts->facts);
  writer.member("marriages", counts->marriages);
  writer.member("master_sources", counts->master_sources);
  writer.member("media", counts->media);
  writer.member("notes", counts->notes);
  writer.member("persons", counts->persons);
  writer.member("places", counts->places);
  writer.member("relationships", counts->relationships);
  writer.member("tasks", counts->tasks);
  writer.end_object();
}

// The caller must have an object open and close it afterwards. Keys it writes beforehand have to
// sort below "import", as "export_551" and "export_70" do, or the byte order of the whole line is
// lost.
void write_import_and_counts(json::Writer& writer, const migrate::GedcomImportStats& stats, store::TreeDocument& tree) {
  auto counts = store::count_tree_records(tree);
  writer.key("import");
  write_sorted(writer, stats);
  writer.key("stats");
  // Counts that cannot be read become null rather than a failure, so the import's own figures are
  // still printed.
  write_sorted(writer, counts ? std::optional<store::TreeCounts>(*counts) : std::nullopt);
}

}  // namespace qvl::app
