// The report, chart and calculator commands through the command table: the
// files written (and never replaced unasked), byte arguments from a JSON
// array and from the bridge's binary body, the report data's members, and
// the calculators with and without a tree. None of them announces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/command_test.hpp"
#include "qvl/app/commands/async/worker_pool.hpp"

namespace qvl::app::commands::testing {
namespace {

namespace fs = std::filesystem;

// A named, typed empty list lets EXPECT_EQ print recorded events on a mismatch and keeps the
// comparison short.
const std::vector<host::RecordedEvent> no_events;

using backup::testing::read_file;

// The bytes are read as unsigned, so 0x89 is written as 137 and not as a negative number, which a
// u8 argument would refuse. The comma goes in once something follows the bracket: "AB" gives
// [65,66], an empty string [].
std::string json_array(const std::string& bytes) {
  std::string out = "[";
  for (unsigned char b : bytes) out += (out.size() > 1 ? "," : "") + std::to_string(b);
  return out + "]";
}

// What is in the folder besides the tree: names and contents.
std::map<std::string, std::string> exports_in(const fs::path& folder) {
  // The prefix test leaves out the tree file and also companions whose names begin with it.
  // Keeping the rest in a map makes the comparison independent of the order in which the directory
  // is read.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (!entry.path().filename().string().starts_with("Tree.qvl"))
      files[entry.path().filename().string()] = read_file(entry.path());
  return files;
}

using ExportCommands = CommandTest;

TEST_F(ExportCommands, EachKindIsCheckedThenWrittenWithoutReplacingUnasked) {
  unload_tree();  // the file commands need no tree
  const std::string pdf = "%PDF-1.7 body %%EOF\n";
  // These are the eight bytes of the PNG signature followed by plain text. The command accepts
  // them, so its check does not ask for a decodable image.
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string("chart");
  // Each row adds its own extension to this stem. The path is pasted into the JSON text as it is,
  // so it must hold no quote or backslash.
  const std::string at = (dir / "out").string();
  struct Case {
    std::string command;
    std::string args;
    std::string answer;
  };
  // The rows run in this order in one folder and build on each other: the first creates out.csv,
  // and the next two meet it and are refused, because an absent and a null `overwrite` both count
  // as not asked. The number 256 is refused while the arguments are decoded, before any check of
  // the PDF. A path that ends in a separator has no filename, hence the .svg message, and out3.PDF
  // answers false instead of an error, so the extension is matched without regard to letter case.
  const std::vector<Case> cases = {
      {"report_export_csv", R"({"path":")" + at + R"(.csv","csv":"a,b\n1,2\n"})", "null"},
      {"report_export_csv", R"({"path":")" + at + R"(.csv","csv":"c"})",
       "error: Confirm overwrite: this file already exists"},
      {"report_export_csv", R"({"path":")" + at + R"(.csv","csv":"c","overwrite":null})",
       "error: Confirm overwrite: this file already exists"},
      {"report_export_csv", R"({"path":")" + at + R"(.CSV","csv":"x","overwrite":true})", "null"},
      {"report_export_csv", R"({"path":")" + at + R"(.txt","csv":"x"})", "error: Use a .csv filename"},
      {"report_export_pdf", R"({"path":")" + at + R"(.pdf","bytes":)" + json_array(pdf) + "}", "null"},
      {"report_export_pdf", R"({"path":")" + at + R"(2.pdf","bytes":[]})", "error: The report is not a complete PDF"},
      {"report_export_pdf", R"({"path":")" + at + R"(2.pdf","bytes":[37,256]})",
       "error: invalid args `bytes` for command `report_export_pdf`: invalid value: integer `256`, expected u8"},
      {"report_export_pdf", R"({"path":")" + at + R"(2.png","bytes":)" + json_array(pdf) + "}",
       "error: Use a .pdf filename"},
      {"chart_export_png", R"({"path":")" + at + R"(.png","bytes":[]})", "error: The chart is not a PNG image"},
      {"chart_export_png", R"({"path":")" + at + R"(.png","bytes":)" + json_array(png) + "}", "null"},
      {"chart_export", R"({"path":")" + at + R"(.svg","svg":"<svg/>"})", "null"},
      {"chart_export", R"({"path":")" + at + R"(.svg","svg":"<svg></svg>","overwrite":false})",
       "error: Confirm overwrite: this file already exists"},
      {"chart_export", R"({"path":")" + at + R"(.svg","svg":"<div/>","overwrite":true})",
       "error: Invalid or oversized SVG chart"},
      {"chart_export", R"({"path":")" + (dir / "").string() + R"(","svg":"<svg/>"})", "error: Use an .svg filename"},
      {"export_path_exists", R"({"path":")" + at + R"(.svg"})", "true"},
      {"export_path_exists", R"({"path":")" + at + R"(3.PDF"})", "false"},
      {"export_path_exists", R"({"path":")" + at + R"(.qvl"})", "error: Not an export file"},
  };
  // A failed row does not stop the loop, and the trace names the command and arguments it belongs
  // to.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args);
    EXPECT_EQ(call(c.command, c.args), c.answer);
  }
  // The refused rows left no trace: there is no out.txt and no out2.pdf, out.csv still holds the
  // first row's text, and out.svg survived the refused "<div/>" although that row asked to
  // overwrite. out.CSV beside out.csv needs a file system that tells letter case apart.
  EXPECT_EQ(exports_in(dir.path()), (std::map<std::string, std::string>{
                                        {"out.CSV", "x"},
                                        {"out.csv", "a,b\n1,2\n"},
                                        {"out.pdf", pdf},
                                        {"out.png", png},
                                        {"out.svg", "<svg/>"},
                                    }));
  EXPECT_EQ(events(), no_events);
}

TEST_F(ExportCommands, ByteArgumentsAlsoArriveAsTheBinaryBody) {
  const std::string pdf = "%PDF-1.4\n%%EOF\n";
  const std::string path = (dir / "body.pdf").string();
  // The JSON names the path alone; the bytes travel as the call's last argument, and the command
  // takes them for its missing `bytes` member.
  EXPECT_EQ(call("report_export_pdf", R"({"path":")" + path + R"("})", "main",
                 std::vector<std::uint8_t>(pdf.begin(), pdf.end())),
            "null");
  EXPECT_EQ(read_file(path), pdf);
}

using ReportDataCommands = CommandTest;

TEST_F(ReportDataCommands, SnapshotAndSupplementHoldTheirMembers) {
  add_person("Ann", "Lee", "F", "1850");
  add_person("Bob", "Lee", "M");
  // The ids are those of the two persons in the order they were added. The couple is stored with
  // person 2 first, and the snapshot below must keep that order.
  exec("INSERT INTO relationship(person1_id, person2_id, status) VALUES(2, 1, 'married')");

  const std::string snapshot = call("report_snapshot");
  EXPECT_TRUE(snapshot.starts_with(R"({"people":[{)")) << snapshot;
  // The fragment begins with the bracket that closes the people, which pins the couples directly
  // after them, and stops before the value of auto_reference, which this test leaves open.
  EXPECT_NE(snapshot.find(R"(],"couples":[{"id":1,"person1_id":2,"person2_id":1,"status":"married","nature":"",)"
                          R"("private":false,"facts":[],"auto_reference":)"),
            std::string::npos)
      << snapshot;
  EXPECT_TRUE(snapshot.ends_with(R"(,"citations":[],"preferred_parents":[]})")) << snapshot;

  EXPECT_EQ(call("report_supplement", R"({"parts":[]})"), "{}");
  // Neither name is a part that can be asked for: record_notes is only a member that comes along
  // with notes, and part names are matched by letter case, so "Sources" is not "sources". Unknown
  // names are passed over without an error.
  EXPECT_EQ(call("report_supplement", R"({"parts":["record_notes","Sources"]})"), "{}");
  EXPECT_EQ(call("report_supplement", R"({"parts":["notes"]})"), R"({"notes":[],"record_notes":[]})");
  // The first 24 characters reach just past the start of the second member's name,
  // {"sources":[],"factTypes, so the list of fact types need not be spelled out here.
  EXPECT_EQ(call("report_supplement", R"({"parts":["factTypes","sources","sources"]})").substr(0, 24),
            R"({"sources":[],"factTypes)");  // fixed order, each part once
  // A lone string is not taken as a list of one; it is refused while the arguments are decoded.
  EXPECT_EQ(call("report_supplement", R"({"parts":"notes"})"),
            "error: invalid args `parts` for command `report_supplement`: invalid type: string \"notes\", expected a "
            "sequence");
  EXPECT_EQ(events(), no_events);

  unload_tree();
  // Without a tree even an empty list of parts is an error, so the {} above was the answer of an
  // open tree and not a shortcut.
  EXPECT_EQ(call("report_snapshot"), "error: no tree is open");
  EXPECT_EQ(call("report_supplement", R"({"parts":[]})"), "error: no tree is open");
}

// The snapshot is made twice, without and with a worker pool, and both texts must match byte for
// byte, first on the plain tree and then on the privatized one.
TEST_F(ReportDataCommands, WithTheProgramsPoolThePersonsAreReadSideBySideAndAnswerTheSame) {
  const std::int64_t ann = add_person("Ann", "Lee", "F", "1850");
  const std::int64_t bob = add_person("Bob", "Lee", "M");
  const std::int64_t cy = add_person("Cy", "Lee", "M", "1880");
  add_person("Dee", "Lee", "F", "2000");
  add_child(add_couple(bob, ann, "married"), cy);
  // The SQL uses the ids 1 to 3 for Ann, Bob and Cy, in the order they were added. The extra name,
  // the citation and the note each hang on a different person, so a person read wrongly or mixed
  // up with another changes the text.
  exec(
      "INSERT INTO person_name(person_id, kind, given, surname, preferred) VALUES(1, 'alternate', 'Annie', 'Lee', 0);"
      "INSERT INTO note(target_kind, target_id, text) VALUES('person', 3, 'Emigrated');"
      "INSERT INTO master_source(title) VALUES('Census');"
      "INSERT INTO citation(master_source_id, page_number) VALUES(1, 'p. 4');"
      "INSERT INTO citation_link(citation_id, target_kind, target_id) VALUES(1, 'person', 2)");
  {
    // Opening the readers takes no window label, so the scope must be in force to say whose
    // readers they are. The block ends it before the calls that follow.
    WindowScope main("main");
    open_window_tree_readers(state, tree_path());
  }
  // The readers are looked up by the window scope too, so the count needs a scope of its own.
  auto readers = [&] {
    WindowScope main("main");
    return window_tree_readers(state)->open_count();
  };
  // The state holds only a plain pointer to this local pool, so the pointer must be null again
  // before the pool is destroyed at the end of the test.
  WorkerPool pool;
  // One command is run both ways on the same data: a null pool reads the persons in turn, a set
  // one lets them be read side by side. The pointer is put back to null each time.
  auto answers = [&] {
    state.worker_pool = nullptr;
    std::string in_turn = call("report_snapshot");
    state.worker_pool = &pool;
    std::string side_by_side = call("report_snapshot");
    state.worker_pool = nullptr;
    return std::pair(std::move(in_turn), std::move(side_by_side));
  };

  const auto [in_turn, side_by_side] = answers();
  // The equality below would also hold if both ways dropped the same rows, so the name, the
  // citation and the note are first looked for in the snapshot that was made in turn.
  EXPECT_NE(in_turn.find(R"("given":"Annie")"), std::string::npos) << in_turn;
  EXPECT_NE(in_turn.find(R"("citation_count":1)"), std::string::npos) << in_turn;
  EXPECT_NE(in_turn.find(R"("text":"Emigrated")"), std::string::npos) << in_turn;
  EXPECT_EQ(side_by_side, in_turn);
  EXPECT_GE(readers(), 1u);  // parts went to readers of their own

  // A privatized tree's masking lives in its read-write connection alone.
  privatize();
  // Both ways are run again on the masked tree. A part that still went to a separate reader would
  // bring back the unmasked names and break the equality.
  const auto [masked, masked_side] = answers();
  EXPECT_EQ(masked_side, masked);
  // Dee, born in 2000, is in the earlier snapshot and gone from the masked one. This shows that
  // the masking took effect, without which the equality above would prove little.
  EXPECT_NE(in_turn.find(R"("given":"Dee")"), std::string::npos) << in_turn;
  EXPECT_EQ(masked.find(R"("given":"Dee")"), std::string::npos) << masked;

  {
    // The readers have connections of their own to the tree file, so they are closed while the
    // window's tree is still there, again under the scope that names the window.
    WindowScope main("main");
    close_window_tree_readers(state);
  }
}

// A residence imported with an address structure below it, which the tree
// keeps only as the fact's kept GEDCOM lines.
TEST_F(ReportDataCommands, FactsCarryTheAddressesKeptInTheirGedcomLines) {
  const std::int64_t ann = add_person("Ann", "Lee", "F");
  // The setting's name ends in the id of the fact just inserted. That works only because both
  // statements run on one connection with no other insert between them. The kept lines hold an
  // ADDR with a CITY below it, which the snapshot joins to "12 High Street, London".
  exec("INSERT INTO fact(target_kind, target_id, tag, date_text) VALUES('person', " + std::to_string(ann) +
       ", 'RESI', '1881');"
       "INSERT INTO setting(name, value) VALUES('gedcom-extra:fact:' || last_insert_rowid(), "
       "'{\"unknown\":[{\"children\":[{\"children\":[],\"level\":3,\"tag\":\"CITY\",\"value\":\"London\","
       "\"xref\":null}],\"level\":2,\"tag\":\"ADDR\",\"value\":\"12 High Street\",\"xref\":null}]}')");
  {
    WindowScope main("main");
    open_window_tree_readers(state, tree_path());
  }
  WorkerPool pool;
  // The cast gives both list elements one type, as the loop needs. The first round reads in turn,
  // the second with the pool, and the address must be there both ways.
  for (WorkerPool* side_by_side : {static_cast<WorkerPool*>(nullptr), &pool}) {
    state.worker_pool = side_by_side;
    const std::string snapshot = call("report_snapshot");
    EXPECT_NE(snapshot.find(R"("description":"12 High Street, London")"), std::string::npos) << snapshot;
  }
  // The pool is a local and the state outlives it, so the pointer is cleared before the test ends.
  state.worker_pool = nullptr;
  {
    WindowScope main("main");
    close_window_tree_readers(state);
  }
}

using CalculatorCommands = CommandTest;

TEST_F(CalculatorCommands, RelationshipAndSoundexReadTheTree) {
  add_person("Ann", "Lee", "F");
  add_person("Bob", "Lea", "M");
  add_person("Cid", "Ray", "M");
  // Vowels have no digit in Soundex, so Lee and Lea both come to L000 and match, while Ray keeps
  // its own first letter and stays out.
  const std::string soundex = call("tools_soundex", R"({"name":"Lee"})");
  EXPECT_TRUE(soundex.starts_with(R"({"code":"L000","matches":[{"id":1,)")) << soundex;
  EXPECT_NE(soundex.find(R"({"id":2,)"), std::string::npos) << soundex;
  EXPECT_EQ(soundex.find(R"({"id":3,)"), std::string::npos) << soundex;

  // The same person on both sides is no error: the answer still lists a relationship with a term.
  const std::string self = call("tools_relationship", R"({"first":1,"second":1})");
  EXPECT_TRUE(self.starts_with(R"({"first":{"id":1,)")) << self;
  EXPECT_NE(self.find(R"("relationships":[{"term":)"), std::string::npos) << self;
  EXPECT_EQ(call("tools_relationship", R"({"first":1,"second":99})"), "error: person not found");
  // A number in quotes is not converted to an id; the argument is refused before any person is
  // looked up.
  EXPECT_EQ(call("tools_relationship", R"({"first":"1","second":2})"),
            "error: invalid args `first` for command `tools_relationship`: invalid type: string \"1\", expected i64");

  unload_tree();
  // The code comes from the name alone, so it is answered without a tree and only the matches are
  // empty. A relationship has nothing to work from and fails.
  EXPECT_EQ(call("tools_soundex", R"({"name":"Lee"})"), R"({"code":"L000","matches":[]})");
  EXPECT_EQ(call("tools_relationship", R"({"first":1,"second":2})"), "error: no tree is open");
  EXPECT_EQ(events(), no_events);
}

TEST_F(CalculatorCommands, DateCalculatorsNeedNoTreeAndReadAbsentValuesAsAbsent) {
  unload_tree();
  // A null `answer` means that the row asks only for some JSON object and leaves its content open.
  struct Case {
    const char* command;
    const char* args;
    const char* answer;
  };
  // The open bounds show the arithmetic: BEF 1900 ends on 31 December 1899 and AFT 1950 begins on
  // 1 January 1951, so at least 51 years and 1 day lie between them, and there is no maximum.
  // Twelve months are refused because they make a year, and a negative number of years already
  // fails as a u32. The direction is matched by letter case, and null for months, days or
  // monthFirst reads as not given.
  const Case cases[] = {
      {"tools_date_from_age", R"({"date":"1900","years":30,"direction":"birth"})", nullptr},
      {"tools_date_from_age", R"({"date":"1 JAN 1900","years":30,"months":null,"days":null,"direction":"event"})",
       R"({"range":"1930","estimate":"ABT 1930","exact":false})"},  // whole years leave the year open
      {"tools_date_from_age", R"({"date":"1 JAN 1900","years":30,"months":12,"direction":"event"})",
       "error: months must be between 0 and 11"},
      {"tools_date_from_age", R"({"date":"1900","years":30,"direction":"Birth"})",
       "error: invalid args `direction` for command `tools_date_from_age`: unknown variant `Birth`, expected `birth` "
       "or `event`"},
      {"tools_date_from_age", R"({"date":"1900","years":-1,"direction":"birth"})",
       "error: invalid args `years` for command `tools_date_from_age`: invalid value: integer `-1`, expected u32"},
      {"tools_date_difference", R"({"first":"BEF 1900","second":"AFT 1950"})",
       R"({"exact":false,"approximate":false,"reversed":false,"nominal":null,"min":{"years":51,"months":0,"days":1},)"
       R"("max":null,"from":"BEF 1900","to":"AFT 1950","text":"At least 51 years"})"},
      {"tools_date_difference", R"({"first":"1 JAN 1900","second":"1 JAN 1950","monthFirst":null})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string answer = call(c.command, c.args);
    // An error answer begins with "error:", so a leading brace is enough to show that the command
    // succeeded.
    if (c.answer != nullptr)
      EXPECT_EQ(answer, c.answer);
    else
      EXPECT_EQ(answer.front(), '{') << answer;
  }
  EXPECT_EQ(events(), no_events);
}

}  // namespace
}  // namespace qvl::app::commands::testing
