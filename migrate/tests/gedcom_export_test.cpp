// GEDCOM export: round trips of the public sample files through both
// versions, the living test, privacy and scope, and the written file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

#include "import_fixture.hpp"
#include "tree_fixture.hpp"
#include "sample_files.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;

using testing::count;
using testing::file_text;
using testing::memory_tree;
using testing::text_of;

using testing::import_text;

// The shared notes and media records of a file, by identifier, and those
// some line points at: they are read where they are pointed at.
struct SharedRecords {
  std::map<std::string, const gedcom::Node*> by_xref;
  std::set<std::string> pointed_at;
};

bool is_shared_tag(std::string_view tag) { return tag == "NOTE" || tag == "SNOTE" || tag == "OBJE"; }

void collect_pointed_at(const gedcom::Node& node, const SharedRecords& shared, std::set<std::string>& out) {
  for (const auto& child : node.children) {
    if (child.value && shared.by_xref.count(*child.value)) out.insert(*child.value);
    collect_pointed_at(child, shared, out);
  }
}

// Every (tag path, value) of the records, other pointers reduced to a mark
// (their identifiers change on the way through the tree); CONT and CONC are
// joined into their line's value. A pointer at a shared note stands for the
// note's text, one at a media record for the record's lines below the link.
void collect_pairs(const gedcom::Node& node, const std::string& path, const SharedRecords& shared, bool expand,
                   std::multiset<std::string>& out) {
  std::string here = path.empty() ? node.tag : path + "." + node.tag;
  std::string value = gedcom::node_value_text(node).value_or("");
  const gedcom::Node* inlined = nullptr;
  if (gedcom::is_pointer_value(value)) {
    auto found = shared.by_xref.find(value);
    if (expand && found != shared.by_xref.end()) inlined = found->second;
    value = "@ptr@";
    if (inlined) value = inlined->tag == "OBJE" ? "" : gedcom::node_value_text(*inlined).value_or("");
  }
  out.insert(here + "=" + value);
  for (const auto& child : node.children)
    if (child.tag != "CONT" && child.tag != "CONC") collect_pairs(child, here, shared, expand, out);
  if (inlined && inlined->tag == "OBJE")
    for (const auto& child : inlined->children)
      if (child.tag != "CONT" && child.tag != "CONC") collect_pairs(child, here, shared, false, out);
}

std::multiset<std::string> record_pairs(const std::string& text) {
  std::multiset<std::string> out;
  auto parsed = gedcom::parse_gedcom_nodes(text);
  EXPECT_TRUE(parsed.has_value());
  if (!parsed) return out;
  SharedRecords shared;
  for (const auto& record : parsed->records)
    if (record.xref && is_shared_tag(record.tag)) shared.by_xref[*record.xref] = &record;
  for (const auto& record : parsed->records) collect_pointed_at(record, shared, shared.pointed_at);
  for (const auto& record : parsed->records) {
    if (record.tag == "SUBM") continue;
    if (record.xref && is_shared_tag(record.tag) && shared.pointed_at.count(*record.xref)) continue;
    collect_pairs(record, "", shared, true, out);
  }
  return out;
}

// The share of the original's (tag path, value) lines found in the export,
// and the lines not found, counted by path.
struct Kept {
  double fraction = 1.0;
  std::map<std::string, std::size_t> missing;
};

Kept kept_lines(const std::string& original, const std::string& exported) {
  std::multiset<std::string> before = record_pairs(original);
  std::multiset<std::string> after = record_pairs(exported);
  Kept out;
  if (before.empty()) return out;
  std::size_t kept = 0;
  for (const auto& pair : before) {
    auto found = after.find(pair);
    if (found == after.end()) {
      ++out.missing[pair.substr(0, pair.find('='))];
      continue;
    }
    after.erase(found);
    ++kept;
  }
  out.fraction = static_cast<double>(kept) / static_cast<double>(before.size());
  return out;
}

// The name lines (a person's NAME lines and the lines below them) of the
// original that the export lost.
std::size_t name_lines_lost(const Kept& kept) {
  std::size_t lost = 0;
  for (const auto& [path, lines] : kept.missing)
    if (path == "INDI.NAME" || path.starts_with("INDI.NAME.")) lost += lines;
  return lost;
}

// The name lines a sample may still lose on the way through the tree, in
// 7.0 and in 5.5.1; every other sample keeps all of its own. royal92 has
// four persons whose NAME is only "//", a blank name that is not stored;
// the torture files' "Joseph Tag /Torture/" disagrees with its pieces
// ("Prof.", "Joe", "Le", "Jr."), so the line is built again from them; the
// notes below a NAME line in maximal70 are not name facts and are not
// kept there yet. 7.0 has no restriction on a name and no citation of an
// event or inline media below one, so assess and the torture files carry
// those under extension tags, and writes name types in its own words.
std::pair<std::size_t, std::size_t> name_lines_allowed_lost(const std::string& file) {
  if (file == "royal92.ged") return {4, 4};
  if (file == "assess.ged") return {5, 0};
  if (file.starts_with("TGC55C")) return {8, 1};
  if (file.starts_with("TGC55")) return {1, 1};
  if (file == "maximal70.ged") return {1, 2};
  return {0, 0};
}

struct Counts {
  std::int64_t persons, relationships, sources, kept_details, kept_records;
  bool operator==(const Counts&) const = default;
};

Counts counts_of(store::TreeDocument& doc) {
  return {
      count(doc, "SELECT COUNT(*) FROM person"), count(doc, "SELECT COUNT(*) FROM relationship"),
      count(doc, "SELECT COUNT(*) FROM master_source"),
      count(doc,
            "SELECT COALESCE(SUM(json_array_length(value, '$.unknown') + "
            "json_array_length(value, '$.nested_unknown')), 0) FROM setting WHERE name LIKE 'gedcom-extra:%'"),
      count(doc, "SELECT COALESCE(SUM(json_array_length(value)), 0) FROM setting WHERE name LIKE 'gedcom-records:%'")};
}

TEST(GedcomExport, SampleFilesSurviveTheRoundTrip) {
  fs::path folder = fs::temp_directory_path() / ("qvl-roundtrip-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const auto& file : testing::sample_gedcom_files()) {
    // A copy: the samples are read-only and must stay untouched.
    fs::path copy = folder / file.filename();
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    std::string original = file_text(copy);
    store::TreeDocument first = memory_tree();
    auto imported = import_gedcom_file(first, copy.string());
    ASSERT_TRUE(imported.has_value()) << file << ": " << imported.error();
    Counts before = counts_of(first);
    for (bool gedcom7 : {true, false}) {
      SCOPED_TRACE(file.filename().string() + (gedcom7 ? " 7.0" : " 5.5.1"));
      ExportOptions options;
      options.gedcom7 = gedcom7;
      auto preview = preview_gedcom_export(first, options);
      ASSERT_TRUE(preview.has_value()) << preview.error();
      EXPECT_EQ(preview->summary.individuals, static_cast<std::uint64_t>(before.persons));
      // Written beside the original, so media references come out as the
      // original wrote them (the tree holds them resolved).
      fs::path exported = folder / (copy.stem().string() + (gedcom7 ? "-out70.ged" : "-out551.ged"));
      auto written = export_gedcom_file(first, exported.string(), options);
      ASSERT_TRUE(written.has_value()) << written.error();
      EXPECT_EQ(written->individuals, preview->summary.individuals);
      const std::string text = file_text(exported);
      store::TreeDocument second = memory_tree();
      auto again = import_text(second, text);
      ASSERT_TRUE(again.has_value()) << again.error();
      Counts after = counts_of(second);
      EXPECT_EQ(after.persons, before.persons);
      EXPECT_EQ(after.relationships, before.relationships);
      EXPECT_EQ(after.sources, before.sources);
      // Kept sub-lines that the writer cannot place yet (under @VOID@ links,
      // some nested 7.0 structures) are lost on the way; the count shows how many.
      EXPECT_LE(after.kept_details, before.kept_details);
      if (after.kept_details != before.kept_details)
        std::printf("  kept details %lld of %lld after the round trip: %s\n",
                    static_cast<long long>(after.kept_details), static_cast<long long>(before.kept_details),
                    file.filename().c_str());
      EXPECT_EQ(after.kept_records, before.kept_records);
      const Kept kept = kept_lines(original, text);
      const double fraction = kept.fraction;
      std::printf("  kept %5.1f%% of the (tag path, value) lines: %s (%s)\n", fraction * 100.0, file.filename().c_str(),
                  gedcom7 ? "7.0" : "5.5.1");
      for (const auto& [path, lines] : kept.missing) std::printf("    not kept: %zu x %s\n", lines, path.c_str());
      const auto [allowed70, allowed551] = name_lines_allowed_lost(file.filename().string());
      EXPECT_LE(name_lines_lost(kept), gedcom7 ? allowed70 : allowed551);
      // Version changes rename lines (5.5.1 has no SNOTE, no PHRASE, other FORM
      // words), so only the 7.0 round trip has a floor.
      // Referenced shared notes are inlined on import, so notes-1 changes shape by design.
      if (gedcom7 && file.filename() != "notes-1.ged") {
        EXPECT_GT(fraction, 0.6);
      }
    }
  }
  fs::remove_all(folder);
}

TEST(GedcomExport, YearOfADateText) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> year;
  };
  const Case cases[] = {
      {"1850", 1850},
      {"12 MAR 1850", 1850},
      {"mar 1850", 1850},
      {"ABT 1850", 1850},
      {"BEF 1850", 1850},
      {"AFT 1850", std::nullopt},
      {"BET 1840 AND 1850", 1850},
      {"FROM 1840 TO 1850", 1850},
      {"1840-1850", 1850},
      {"31 FEB 1850", std::nullopt},
      {"29 FEB 1900", std::nullopt},
      {"@#DJULIAN@ 29 FEB 1900", 1900},
      {"12/31/1850", 1850},
      {"31/12/1850", 1850},
      {"40/12/1850", std::nullopt},
      {"INT 1850 (about then)", 1850},
      {"(sometime)", std::nullopt},
      {"ABT BEF 1850", std::nullopt},
      {"", std::nullopt},
      {"99", std::nullopt},
      {"@#DHEBREW@ 5600", std::nullopt},
      // A double date counts as its later year; a slash that names any
      // other year is no double date.
      {"1750/51", 1751},
      {"1799/00", 1800},
      {"1750/1751", 1751},
      {"BET 1740 AND 1750/51", 1751},
      {"1750/52", std::nullopt},
      {"1750/", std::nullopt},
      {"1750/5x", std::nullopt},
      {"29 FEB 1751/52", 1752},  // the day is checked in the later year
  };
  for (const auto& c : cases) EXPECT_EQ(date_text_year(c.text), c.year) << c.text;
}

TEST(GedcomExport, LivingIsDecidedByDeathAndBirthYear) {
  EXPECT_TRUE(presumed_living({}, 2024));
  EXPECT_TRUE(presumed_living({{"BIRT", "1930"}}, 2024));
  EXPECT_FALSE(presumed_living({{"BIRT", "1924"}}, 2024));  // exactly 100 years
  EXPECT_FALSE(presumed_living({{"BIRT", "1990"}, {"BURI", std::nullopt}}, 2024));
  EXPECT_FALSE(presumed_living({{"BIRT", "1990"}, {"CHR", "1900"}}, 2024));  // the earliest year counts
  EXPECT_TRUE(presumed_living({{"BIRT", "AFT 1800"}}, 2024));                // no year: living
}

// A small family: Old (born 1900), his daughter Ann (born 1990, living), her
// private son Pat, and an unrelated Zed.
const char* family_file =
    "0 HEAD\n"
    "0 @OLD@ INDI\n1 NAME Old /Smith/\n1 BIRT\n2 DATE 1900\n1 FAMS @F1@\n"
    "0 @ANN@ INDI\n1 NAME Ann /Smith/\n1 BIRT\n2 DATE 1990\n2 PLAC Springfield\n1 FAMC @F1@\n1 FAMS @F2@\n"
    "0 @PAT@ INDI\n1 NAME Pat /Jones/\n1 BIRT\n2 DATE 1800\n1 DEAT\n1 FAMC @F2@\n"
    "0 @ZED@ INDI\n1 NAME Zed /Other/\n1 DEAT\n"
    "0 @F1@ FAM\n1 HUSB @OLD@\n1 CHIL @ANN@\n"
    "0 @F2@ FAM\n1 WIFE @ANN@\n1 CHIL @PAT@\n"
    "0 TRLR\n";

std::string preview_text(store::TreeDocument& doc, const ExportOptions& options) {
  auto preview = preview_gedcom_export(doc, options);
  EXPECT_TRUE(preview.has_value()) << (preview ? "" : preview.error());
  return preview ? preview->text : std::string();
}

TEST(GedcomExport, PrivacyAndScopeFilters) {
  store::TreeDocument doc = memory_tree();
  ASSERT_TRUE(import_text(doc, family_file).has_value());
  ASSERT_TRUE(doc.execute_batch("UPDATE person SET private=1 WHERE display_name LIKE 'Pat%'").has_value());

  ExportOptions plain;
  std::string all = preview_text(doc, plain);
  EXPECT_NE(all.find("Ann /Smith/"), std::string::npos);
  EXPECT_NE(all.find("Pat /Jones/"), std::string::npos);

  ExportOptions living;
  living.privatize_living = true;
  living.current_year = 2024;
  std::string masked = preview_text(doc, living);
  EXPECT_EQ(masked.find("Ann"), std::string::npos);
  EXPECT_EQ(masked.find("Springfield"), std::string::npos);
  EXPECT_NE(masked.find("Living /Smith/"), std::string::npos);
  EXPECT_NE(masked.find("Old /Smith/"), std::string::npos);

  ExportOptions no_private;
  no_private.exclude_private = true;
  auto without = preview_gedcom_export(doc, no_private);
  ASSERT_TRUE(without.has_value());
  EXPECT_EQ(without->text.find("Pat"), std::string::npos);
  EXPECT_EQ(without->summary.individuals, 3u);

  auto id_of = [&](const char* name) {
    return count(doc, std::string("SELECT id FROM person WHERE display_name LIKE '") + name + "%'");
  };
  ExportOptions ancestors;
  ancestors.scope.people = {id_of("Pat")};
  ancestors.scope.ancestors = true;
  auto line = preview_gedcom_export(doc, ancestors);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->summary.individuals, 3u);
  EXPECT_EQ(line->text.find("Zed"), std::string::npos);
  EXPECT_EQ(line->summary.families, 2u);

  ExportOptions alone;
  alone.scope.people = {id_of("Zed")};
  auto single = preview_gedcom_export(doc, alone);
  ASSERT_TRUE(single.has_value());
  EXPECT_EQ(single->summary.individuals, 1u);
  EXPECT_EQ(single->summary.families, 0u);
}

// A note typed with markup leaves the program as its plain text; a plain
// note keeps every character, markup-like or not.
TEST(GedcomExport, NotesAreWrittenAsTheirPlainText) {
  struct Case {
    const char* format;
    const char* typed;
    const char* written;
  };
  const Case cases[] = {
      {"markup", "**Born** at *sea*, __see__ the log", "Born at sea, see the log"},
      {"markup", "1. *first*", "1. first"},
      {"plain", "**as typed**", "**as typed**"},
  };
  // One person and one source per case, the note of each as typed.
  std::string file = "0 HEAD\n";
  for (std::size_t k = 0; k < std::size(cases); ++k)
    file += "0 @I" + std::to_string(k) + "@ INDI\n1 NOTE case " + std::to_string(k) + "\n0 @S" + std::to_string(k) +
            "@ SOUR\n1 TITL Book " + std::to_string(k) + "\n";
  store::TreeDocument doc = memory_tree();
  ASSERT_TRUE(import_text(doc, file + "0 TRLR\n"));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const std::string typed = cases[k].typed, format = cases[k].format;
    ASSERT_TRUE(store::execute_sql(doc, "UPDATE note SET text=?1, format=?2 WHERE text=?3",
                                   {typed, format, "case " + std::to_string(k)}));
    ASSERT_TRUE(store::execute_sql(doc,
                                   "INSERT INTO record_note(target_kind, target_id, text, private, format) "
                                   "SELECT 'master_source', id, ?1, 0, ?2 FROM master_source WHERE title=?3",
                                   {typed, format, "Book " + std::to_string(k)}));
  }
  const std::string text = preview_text(doc, ExportOptions{});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Once under the person, once under the source.
    const std::string line = "1 NOTE " + std::string(c.written) + "\n";
    const std::size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(line, first + 1), std::string::npos) << text;
  }
}

TEST(GedcomExport, TheFileHoldsThePreviewAndNeverReplacesOne) {
  store::TreeDocument doc = memory_tree();
  ASSERT_TRUE(import_text(doc, family_file).has_value());
  fs::path folder = fs::temp_directory_path() / ("qvl-export-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::path path = folder / "family.ged";
  // The partial file of an export that was killed is removed by the next.
  std::ofstream(folder / ".quorvel-export-0f8e7a52-1c3b-4d7e-9a2f-5b6c7d8e9f01.partial") << "cut short";
  ExportOptions options;
  options.privatize_living = true;
  auto written = export_gedcom_file(doc, path.string(), options);
  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(written->path, path.string());
  EXPECT_EQ(file_text(path), preview_text(doc, options));

  auto again = export_gedcom_file(doc, path.string(), options);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(),
            "cannot create " + path.string() + ": a file with that name already exists; choose a new path");
  std::size_t entries = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
  EXPECT_EQ(entries, 1u);  // no temporary file left behind, the old one gone
  fs::remove_all(folder);
}

// The OBJE links of one exported person and the "_PRIM" lines under them.
std::string media_lines_of(const std::string& text, const std::string& xref) {
  std::size_t start = text.find("0 @" + xref + "@ INDI\n");
  if (start == std::string::npos) return "missing";
  std::size_t end = text.find("\n0 ", start);
  std::istringstream record(text.substr(start, end - start));
  std::string out;
  for (std::string line; std::getline(record, line);)
    if (line.starts_with("1 OBJE") || line.starts_with("2 _PRIM")) out += line + "\n";
  return out;
}

TEST(GedcomExport, ThePrimaryPhotoMarkMovesToThePortrait) {
  store::TreeDocument doc = memory_tree();
  const std::string mark_y = R"([{"level":2,"xref":null,"tag":"_PRIM","value":" Y ","children":[]}])";
  const std::string mark_n = R"([{"level":2,"xref":null,"tag":"_PRIM","value":"N","children":[]}])";
  ASSERT_TRUE(
      doc.execute_batch(
             "INSERT INTO person (id, guid) VALUES (1, 'p1'), (2, 'p2'), (3, 'p3'), (4, 'p4');"
             "INSERT INTO media_item (id, file_name, guid) VALUES (1, 'a.jpg', 'm1'), (2, 'b.PNG', 'm2'), "
             "(3, 'scan.pdf', 'm3'), (4, 'c.jpg', 'm4'), (5, 'd.gif', 'm5');"
             "INSERT INTO media_link (media_item_id, target_kind, target_id, link_order, portrait, gedcom_extra) "
             "VALUES (1, 'person', 1, 0, 0, '" +
             mark_y +
             "'), (2, 'person', 1, 1, 1, NULL), "
             "(3, 'person', 1, 2, 0, '" +
             mark_y +
             "'),"
             "(4, 'person', 2, 1, 1, '" +
             mark_n + "'), (1, 'person', 2, 0, 0, '" + mark_y +
             "'),"
             "(5, 'person', 3, 0, 0, '" +
             mark_y + "'), (3, 'person', 3, 1, 0, '" + mark_y +
             "'),"
             "(4, 'person', 4, 0, 1, NULL), (1, 'person', 4, 1, 0, NULL)")
          .has_value());
  std::string text = preview_text(doc, {});
  struct Case {
    const char* xref;
    const char* lines;
  };
  const Case cases[] = {
      // The portrait is not the marked picture: it takes the mark first; a
      // document that is no picture keeps its own.
      {"I1", "1 OBJE @M2@\n2 _PRIM Y\n1 OBJE @M1@\n1 OBJE @M3@\n2 _PRIM  Y \n"},
      // A "_PRIM" line of the portrait with another value becomes "Y".
      {"I2", "1 OBJE @M4@\n2 _PRIM Y\n1 OBJE @M1@\n"},
      // Without a portrait the pictures lose their marks and nobody gets one.
      {"I3", "1 OBJE @M5@\n1 OBJE @M3@\n2 _PRIM  Y \n"},
      // No mark was moved: the portrait gets none.
      {"I4", "1 OBJE @M4@\n1 OBJE @M1@\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(media_lines_of(text, c.xref), c.lines) << c.xref;
}

// The file imported into a fresh tree; no line of it may be reported as
// pointing nowhere.
store::TreeDocument imported_without_lost_pointers(const std::string& file) {
  store::TreeDocument doc = memory_tree();
  auto stats = import_text(doc, file);
  EXPECT_TRUE(stats.has_value()) << stats.error();
  if (!stats) return doc;
  for (const auto& line : stats->errors) {
    EXPECT_EQ(line.find("points at a record that is not in the file"), std::string::npos) << line;
  }
  return doc;
}

// One version's export of a tree, read back: its records by identifier and
// its first person.
struct ExportedRecords {
  gedcom::ParsedGedcom parsed;
  std::map<std::string, const gedcom::Node*> by_xref;
  const gedcom::Node* person = nullptr;

  //! The record the line points at, or null.
  const gedcom::Node* pointed(const gedcom::Node* line) const {
    if (!line || !line->value) return nullptr;
    auto found = by_xref.find(*line->value);
    return found == by_xref.end() ? nullptr : found->second;
  }
};

ExportedRecords exported_records(store::TreeDocument& doc, bool gedcom7) {
  ExportOptions options;
  options.gedcom7 = gedcom7;
  ExportedRecords out;
  auto parsed = gedcom::parse_gedcom_nodes(preview_text(doc, options));
  EXPECT_TRUE(parsed.has_value());
  if (!parsed) return out;
  out.parsed = std::move(*parsed);
  for (const auto& record : out.parsed.records) {
    if (record.xref) out.by_xref[*record.xref] = &record;
    if (!out.person && record.tag == "INDI") out.person = &record;
  }
  return out;
}

const gedcom::Node* child(const gedcom::Node* node, std::string_view tag) {
  return node ? gedcom::first_child(*node, tag) : nullptr;
}

// A file of another program: comma-separated given names, a primary-photo
// line pointing at a media record, and media under the citations of a name
// and of a fact.
TEST(GedcomExport, PointersAndCitationMediaOfAnotherProgramSurvive) {
  const std::string lines[] = {"0 HEAD",
                               "1 GEDC",
                               "2 VERS 5.5.1",
                               "1 CHAR UTF-8",
                               "0 @I1@ INDI",
                               "1 NAME Louis XIII /Capet/",
                               "2 GIVN Louis, XIII",
                               "2 SURN Capet",
                               "2 SOUR @S1@",
                               "3 PAGE p. 4",
                               "3 OBJE @M1@",
                               "1 _PHOTO @M1@",
                               "1 OBJE @M1@",
                               "1 BIRT",
                               "2 DATE 1601",
                               "2 SOUR @S1@",
                               "3 OBJE @M2@",
                               "0 @S1@ SOUR",
                               "1 TITL Register",
                               "0 @M1@ OBJE",
                               "1 FILE portrait.jpg",
                               "2 FORM jpg",
                               "2 TITL Portrait",
                               "0 @M2@ OBJE",
                               "1 FILE /media/scan.jpg",
                               "2 FORM jpg",
                               "0 TRLR"};
  std::string file;
  for (const auto& line : lines) file += line + "\r\n";
  store::TreeDocument doc = imported_without_lost_pointers(file);
  EXPECT_EQ(text_of(doc, "SELECT display_name FROM person"), "Louis XIII Capet");
  for (bool gedcom7 : {false, true}) {
    SCOPED_TRACE(gedcom7 ? "7.0" : "5.5.1");
    const ExportedRecords out = exported_records(doc, gedcom7);
    // The file of the media record a line points at ("" when it leads nowhere).
    auto file_of = [&](const gedcom::Node* line) -> std::string {
      const gedcom::Node* record = out.pointed(line);
      if (!record || record->tag != "OBJE") return "";
      auto name = gedcom::child_text(*record, "FILE");
      return name ? fs::path(*name).filename().string() : "";
    };
    const gedcom::Node* name = child(out.person, "NAME");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->value, "Louis XIII /Capet/");
    EXPECT_EQ(file_of(child(out.person, "_PHOTO")), "portrait.jpg");
    EXPECT_EQ(file_of(child(out.person, "OBJE")), "portrait.jpg");
    ASSERT_NE(child(name, "SOUR"), nullptr);
    EXPECT_EQ(gedcom::child_text(*child(name, "SOUR"), "PAGE"), "p. 4");
    EXPECT_EQ(file_of(child(child(name, "SOUR"), "OBJE")), "portrait.jpg");
    EXPECT_EQ(file_of(child(child(child(out.person, "BIRT"), "SOUR"), "OBJE")), "scan.jpg");
  }
}

// A kept line pointing at a shared note that NOTE lines use too: the note
// stays a record for the line to point at.
TEST(GedcomExport, KeptLinesPointAtTheirSharedNote) {
  store::TreeDocument doc = imported_without_lost_pointers(
      "0 HEAD\n0 @N1@ NOTE Shared text\n0 @I1@ INDI\n1 NAME Ann /Lane/\n1 NOTE @N1@\n1 _MEMO @N1@\n0 TRLR\n");
  for (bool gedcom7 : {false, true}) {
    SCOPED_TRACE(gedcom7 ? "7.0" : "5.5.1");
    const ExportedRecords out = exported_records(doc, gedcom7);
    const gedcom::Node* note = out.pointed(child(out.person, "_MEMO"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->tag, gedcom7 ? "SNOTE" : "NOTE");
    EXPECT_EQ(gedcom::node_value_text(*note), "Shared text");
  }
}

// Every kind of record in one small tree, written whole: the records come
// in their fixed order (repositories, sources, stand-alone citations,
// media records, persons, families, kept records), and media records that
// the sources and persons share are written once, in the order they are
// first used.
TEST(GedcomExport, ASmallTreeIsWrittenByteForByte) {
  const char* file =
      "0 HEAD\n1 _KEPT header line\n"
      "0 @R1@ REPO\n1 NAME Archive\n"
      "0 @S1@ SOUR\n1 TITL Register\n1 REPO @R1@\n2 CALN 12\n1 OBJE @M1@\n"
      "0 @M1@ OBJE\n1 FILE /media/scan.jpg\n2 FORM jpg\n"
      "0 @M2@ OBJE\n1 FILE /media/face.png\n2 FORM png\n"
      "0 @M3@ OBJE\n1 FILE /media/loose.pdf\n2 FORM pdf\n"
      "0 @I1@ INDI\n1 NAME Anna /Smith/\n1 SEX F\n1 BIRT\n2 DATE 3 MAR 1801\n2 PLAC Upton\n2 SOUR @S1@\n3 PAGE p. 4\n"
      "1 NOTE Born at home\n2 CONT on a Sunday\n1 OBJE @M2@\n1 OBJE @M1@\n1 _HOBBY chess\n1 FAMS @F1@\n"
      "0 @I2@ INDI\n1 NAME Bert /Smith/\n1 SEX M\n1 FAMS @F1@\n"
      "0 @I3@ INDI\n1 NAME Cara /Smith/\n1 FAMC @F1@\n"
      "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n1 CHIL @I3@\n1 MARR\n2 DATE 1825\n"
      "0 @L1@ _LOC\n1 NAME Upton\n"
      "0 TRLR\n";
  store::TreeDocument doc = memory_tree();
  ASSERT_TRUE(import_text(doc, file).has_value());
  EXPECT_EQ(preview_text(doc, ExportOptions{}), R"(0 HEAD
1 SOUR QUORVEL
2 NAME Quorvel
2 VERS 0.5.0
1 GEDC
2 VERS 7.0
1 SUBM @U1@
1 _KEPT header line
0 @U1@ SUBM
1 NAME Quorvel
0 @R1@ REPO
1 NAME Archive
0 @S1@ SOUR
1 TITL Register
1 REPO @R1@
2 CALN 12
1 OBJE @M1@
0 @M3@ OBJE
1 FILE file:///media/loose.pdf
2 FORM application/pdf
0 @M1@ OBJE
1 FILE file:///media/scan.jpg
2 FORM image/jpeg
0 @M2@ OBJE
1 FILE file:///media/face.png
2 FORM image/png
0 @I1@ INDI
1 NAME Anna /Smith/
2 GIVN Anna
2 SURN Smith
1 SEX F
1 OBJE @M2@
1 OBJE @M1@
1 BIRT
2 DATE 3 MAR 1801
2 PLAC Upton
2 SOUR @S1@
3 PAGE p. 4
1 _HOBBY chess
1 NOTE Born at home
2 CONT on a Sunday
1 FAMS @F1@
0 @I2@ INDI
1 NAME Bert /Smith/
2 GIVN Bert
2 SURN Smith
1 SEX M
1 FAMS @F1@
0 @I3@ INDI
1 NAME Cara /Smith/
2 GIVN Cara
2 SURN Smith
1 FAMC @F1@
2 PEDI BIRTH
0 @F1@ FAM
1 HUSB @I2@
1 WIFE @I1@
1 CHIL @I3@
1 MARR
2 DATE 1825
0 @LX1@ _LOC
1 NAME Upton
0 TRLR
)");
}

// Siblings whose parents are unknown: a family of children only. Each child
// record links back to the family in both versions, and the file read again
// holds the same family with the same two children.
TEST(GedcomExport, ChildrenOfAFamilyWithoutPartnersKeepTheirFamilyLink) {
  store::TreeDocument doc = memory_tree();
  ASSERT_TRUE(import_text(doc,
                          "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Hartley/\n0 @I2@ INDI\n1 NAME Tom /Hartley/\n"
                          "0 @F1@ FAM\n1 CHIL @I1@\n1 CHIL @I2@\n0 TRLR\n")
                  .has_value());
  ASSERT_EQ(count(doc, "SELECT count(*) FROM relationship WHERE person1_id IS NULL AND person2_id IS NULL"), 1);
  for (bool gedcom7 : {true, false}) {
    ExportOptions options;
    options.gedcom7 = gedcom7;
    const std::string text = preview_text(doc, options);
    ExportedRecords records = exported_records(doc, gedcom7);
    std::vector<std::string> family_links;
    for (const auto& record : records.parsed.records) {
      if (record.tag != "INDI") continue;
      const gedcom::Node* famc = child(&record, "FAMC");
      ASSERT_NE(famc, nullptr) << text;
      const gedcom::Node* family = records.pointed(famc);
      ASSERT_NE(family, nullptr) << text;
      EXPECT_EQ(family->tag, "FAM");
      family_links.push_back(*famc->value);
    }
    EXPECT_EQ(family_links.size(), 2u) << text;
    store::TreeDocument again = imported_without_lost_pointers(text);
    EXPECT_EQ(count(again, "SELECT count(*) FROM relationship"), 1) << text;
    EXPECT_EQ(count(again, "SELECT count(DISTINCT relationship_id) FROM child_link"), 1) << text;
    EXPECT_EQ(count(again, "SELECT count(*) FROM child_link"), 2) << text;
    EXPECT_EQ(preview_text(again, options), text);
  }
}

// Another program's descriptions on event lines ("1 BIRT at Shibden Fold")
// are written on TYPE, which both versions allow there, and read back as
// the same descriptions.
TEST(GedcomExport, EventDescriptionsTravelOnType) {
  store::TreeDocument doc = memory_tree();
  ASSERT_TRUE(import_text(doc,
                          "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Lister/\n1 BIRT at Shibden Fold\n2 DATE 1791\n"
                          "1 OCCU Diarist\n1 DEAT at Kutaisi\n2 TYPE of a fever\n1 FAMS @F1@\n0 @I2@ INDI\n1 NAME Ann "
                          "/Walker/\n1 FAMS @F1@\n"
                          "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR by banns\n0 TRLR\n")
                  .has_value());
  const std::string descriptions =
      "SELECT group_concat(tag || '=' || description, ';') FROM (SELECT tag, "
      "description FROM fact WHERE description IS NOT NULL ORDER BY tag)";
  const std::string described = "BIRT=at Shibden Fold;DEAT=at Kutaisi;MARR=by banns;OCCU=Diarist";
  ASSERT_EQ(text_of(doc, descriptions), described);
  for (bool gedcom7 : {true, false}) {
    ExportOptions options;
    options.gedcom7 = gedcom7;
    const std::string text = preview_text(doc, options);
    // A TYPE the other program wrote beside its description is kept after it.
    for (const char* lines : {"1 BIRT\n2 TYPE at Shibden Fold\n2 DATE 1791\n", "1 MARR\n2 TYPE by banns\n",
                              "1 OCCU Diarist\n", "1 DEAT\n2 TYPE at Kutaisi\n2 TYPE of a fever\n"})
      EXPECT_NE(text.find(lines), std::string::npos) << lines << "\n---\n" << text;
    store::TreeDocument again = imported_without_lost_pointers(text);
    EXPECT_EQ(text_of(again, descriptions), described);
    EXPECT_EQ(preview_text(again, options), text);
  }
}

// Facts added after other records' facts are not next to their owner's in
// the table: each record still writes all of its own, in its list order,
// and a fact whose owner is gone is written by no one.
TEST(GedcomExport, FactsAddedLaterStayWithTheirOwner) {
  store::TreeDocument doc = memory_tree();
  ASSERT_TRUE(import_text(doc,
                          "0 HEAD\n0 @I1@ INDI\n1 NAME Anna /Smith/\n1 BIRT\n2 DATE 1801\n"
                          "0 @I2@ INDI\n1 NAME Bert /Smith/\n1 BIRT\n2 DATE 1803\n0 TRLR\n")
                  .has_value());
  const char* add_fact =
      "INSERT INTO fact (target_kind, target_id, tag, date_text, preferred) "
      "SELECT 'person', person_id, ?1, ?2, 1 FROM person_name WHERE given = ?3";
  ASSERT_TRUE(store::execute_sql(doc, add_fact, {std::string("DEAT"), std::string("1870"), std::string("Anna")}));
  ASSERT_TRUE(store::execute_sql(doc, add_fact, {std::string("RESI"), std::string("1850"), std::string("Bert")}));
  ASSERT_TRUE(store::execute_sql(
      doc, "INSERT INTO fact (target_kind, target_id, tag, preferred) VALUES ('person', 999, 'BURI', 1)"));
  const std::string text = preview_text(doc, ExportOptions{});
  EXPECT_NE(text.find("0 @I1@ INDI\n1 NAME Anna /Smith/\n2 GIVN Anna\n2 SURN Smith\n1 BIRT\n2 DATE 1801\n1 DEAT\n2 "
                      "DATE 1870\n0 @I2@ INDI\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("1 BIRT\n2 DATE 1803\n1 RESI\n2 DATE 1850\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("BURI"), std::string::npos) << text;
}

// Every other list the export groups by owner, with rows added later for a
// record than those of a record after it: a name, a note, a citation, a
// media link and kept details of Anna, a child link into each family. Each
// record still writes all of its own.
TEST(GedcomExport, DetailsAddedLaterStayWithTheirOwner) {
  store::TreeDocument doc = memory_tree();
  ASSERT_TRUE(import_text(doc,
                          "0 HEAD\n0 @S1@ SOUR\n1 TITL Register\n0 @M1@ OBJE\n1 FILE /media/scan.jpg\n"
                          "0 @I1@ INDI\n1 NAME Anna /Smith/\n1 _HOBBY chess\n"
                          "0 @I2@ INDI\n1 NAME Bert /Smith/\n1 SOUR @S1@\n2 PAGE p. 4\n1 OBJE @M1@\n1 NOTE Bert's\n"
                          "0 @I3@ INDI\n1 NAME Cara /Smith/\n0 @I4@ INDI\n1 NAME Dora /Jones/\n"
                          "0 @I5@ INDI\n1 NAME Ed /Jones/\n0 @I6@ INDI\n1 NAME Finn /Jones/\n"
                          "0 @I7@ INDI\n1 NAME Gus /Smith/\n"
                          "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n1 CHIL @I3@\n"
                          "0 @F2@ FAM\n1 HUSB @I5@\n1 WIFE @I4@\n1 CHIL @I6@\n0 TRLR\n")
                  .has_value());
  const std::string anna = "(SELECT person_id FROM person_name WHERE given = 'Anna')";
  const std::string family_of =
      "(SELECT relationship_id FROM child_link JOIN person_name ON person_id = child_id "
      "WHERE given = ";
  for (const std::string& sql : {
           "INSERT INTO person_name (person_id, kind, given, surname) VALUES (" + anna +
               ", 'alternate', 'Annie', 'Smith')",
           "INSERT INTO note (target_kind, target_id, text) VALUES ('person', " + anna + ", 'Anna''s')",
           "INSERT INTO citation_link (citation_id, target_kind, target_id) VALUES ((SELECT min(id) FROM citation), "
           "'person', " +
               anna + ")",
           "INSERT INTO media_link (media_item_id, target_kind, target_id) VALUES ((SELECT min(id) FROM media_item), "
           "'person', " +
               anna + ")",
           "UPDATE setting SET name = 'moved' WHERE name = 'gedcom-extra:person:' || " + anna,
           "INSERT INTO setting (name, value) SELECT 'gedcom-extra:person:' || " + anna +
               ", value FROM setting WHERE name = 'moved'",
           std::string("DELETE FROM setting WHERE name = 'moved'"),
           "INSERT INTO child_link (child_id, relationship_id) VALUES ((SELECT person_id FROM person_name WHERE "
           "given = 'Gus'), " +
               family_of + "'Cara'))",
           "INSERT INTO child_link (child_id, relationship_id) VALUES (" + anna + ", " + family_of + "'Finn'))",
       })
    ASSERT_TRUE(store::execute_sql(doc, sql)) << sql;
  const std::string text = preview_text(doc, ExportOptions{});
  for (const char* record : {
           "0 @I1@ INDI\n1 NAME Anna /Smith/\n2 GIVN Anna\n2 SURN Smith\n1 NAME Annie /Smith/\n2 GIVN Annie\n"
           "2 SURN Smith\n1 OBJE @M1@\n1 SOUR @S1@\n2 PAGE p. 4\n1 _HOBBY chess\n1 NOTE Anna's\n1 FAMS @F1@\n"
           "1 FAMC @F2@\n2 PEDI BIRTH\n0 ",
           "0 @I2@ INDI\n1 NAME Bert /Smith/\n2 GIVN Bert\n2 SURN Smith\n1 OBJE @M1@\n1 SOUR @S1@\n2 PAGE p. 4\n"
           "1 NOTE Bert's\n1 FAMS @F1@\n0 ",
           "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n1 CHIL @I7@\n1 CHIL @I3@\n0 ",
           "0 @F2@ FAM\n1 HUSB @I5@\n1 WIFE @I4@\n1 CHIL @I1@\n1 CHIL @I6@\n0 ",
       })
    EXPECT_NE(text.find(record), std::string::npos) << record << "\n---\n" << text;
}

}  // namespace
}  // namespace qvl::migrate
