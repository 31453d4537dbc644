// Every 7.0 export of the public sample files is valid by the standard's own
// structure rules; the checker itself is tested on a few lines first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/migrate/gedcom_import.hpp"

#include "gedcom7_rules.hpp"
#include "tree_fixture.hpp"
#include "sample_files.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;

using testing::G7Finding;
using testing::G7Rule;
using testing::Gedcom7Rules;

std::string g7_file_with(const std::string& records) { return "0 HEAD\n1 GEDC\n2 VERS 7.0\n" + records + "0 TRLR\n"; }

std::vector<G7Rule> rules_broken(const std::string& records) {
  std::vector<G7Rule> out;
  for (const G7Finding& finding : Gedcom7Rules::standard().check(g7_file_with(records))) out.push_back(finding.rule);
  return out;
}

// The checker finds each kind of fault, and a valid line passes.
TEST(Gedcom7Rules, FindEachKindOfFault) {
  struct Case {
    const char* records;
    std::vector<G7Rule> broken;
  };
  const Case cases[] = {
      {"0 @I1@ INDI\n1 NAME John /Smith/\n1 BIRT Y\n2 DATE 1 JAN 1900\n", {}},
      {"0 @I1@ INDI\n1 RIN 12\n", {G7Rule::structure}},
      {"0 @I1@ INDI\n1 _KEPT 12\n2 RIN 5\n", {}},
      {"0 @F1@ FAM\n1 MARR\n", {G7Rule::structure}},
      {"0 @F1@ FAM\n1 MARR Yes\n", {G7Rule::payload}},
      {"0 @I1@ INDI\n1 NAME John\t/Smith/\n", {G7Rule::payload}},
      {"0 @I1@ INDI\n1 NAME John /Smith\n", {G7Rule::payload}},
      {"0 @I1@ INDI\n1 NAME John\n2 TYPE aka\n", {G7Rule::enumeration}},
      {"0 @I1@ INDI\n1 ASSO @I1@\n", {G7Rule::cardinality}},
      {"0 @I1@ INDI\n1 FAMC @I1@\n", {G7Rule::payload}},
      {"0 @I1@ INDI\n1 BIRT\n2 AGE CHILD\n", {G7Rule::payload}},
      {"0 @I1@ INDI\n1 BIRT\n2 AGE > 3y 2m\n", {}},
      {"0 @I1@ INDI\n1 SEX M\n1 SEX F\n", {G7Rule::cardinality}},
      {"0 @O1@ OBJE\n1 FILE C:\\pics\\a.jpg\n2 FORM image/jpeg\n", {G7Rule::payload}},
      {"0 @O1@ OBJE\n1 FILE /home/a.jpg\n2 FORM image/jpeg\n", {G7Rule::payload}},
      {"0 @O1@ OBJE\n1 FILE file:///home/a.jpg\n2 FORM jpg\n", {G7Rule::payload}},
      {"0 @O1@ OBJE\n1 FILE media/a%20b.jpg\n2 FORM image/jpeg\n3 MEDI Other\n", {G7Rule::enumeration}},
      {"0 @I1@ INDI\n1 NOTE a\n2 CONC b\n", {G7Rule::structure}},
      {"0 @I1@ INDI\n1 BIRT\n2 NOTE\n3 CONT Line 2\n", {}},
      {"0 @I1@ INDI\n1 BIRT\n2 DATE 21 JAN 1652/53\n", {G7Rule::date}},
      {"0 @I1@ INDI\n1 BIRT\n2 DATE JULIAN 12 FEB 1750\n", {}},
      {"0 @I1@ INDI\n1 BIRT\n2 DATE BET 1 jan 1900 AND 1901\n", {G7Rule::date}},
      {"0 @I1@ INDI\n1 BIRT\n2 DATE FROM 1900 TO 3 MAR 1901\n", {}},
      {"0 @I1@ INDI\n1 BIRT\n2 DATE UNKNOWN\n", {G7Rule::date}},
      {"0 @I1@ INDI\n1 BIRT\n2 DATE _CAL 8 _MONTH 190 _EPOCH\n", {}},
      {"0 @I1@ INDI\n1 BIRT\n2 DATE 1900 BCE\n", {}},
      {"0 @I1@ INDI\n1 BIRT\n2 DATE 8 MAR\n", {G7Rule::date}},
  };
  for (const auto& c : cases) EXPECT_EQ(rules_broken(c.records), c.broken) << c.records;
}

// Each sample file imported and exported as 7.0, beside a copy of itself so
// its media references come out as the original wrote them; its findings.
std::map<std::string, std::vector<G7Finding>> findings_of_the_sample_exports() {
  fs::path folder = fs::temp_directory_path() / ("qvl-g7rules-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::map<std::string, std::vector<G7Finding>> out;
  for (const auto& file : testing::sample_gedcom_files()) {
    fs::path copy = folder / file.filename();
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    store::TreeDocument doc = testing::memory_tree();
    auto imported = import_gedcom_file(doc, copy.string());
    EXPECT_TRUE(imported.has_value()) << file;
    if (!imported) continue;
    ExportOptions options;
    options.gedcom7 = true;
    fs::path exported = folder / (copy.stem().string() + "-out70.ged");
    auto written = export_gedcom_file(doc, exported.string(), options);
    EXPECT_TRUE(written.has_value()) << file;
    if (!written) continue;
    out[file.filename().string()] = Gedcom7Rules::standard().check(testing::file_text(exported));
  }
  fs::remove_all(folder);
  return out;
}

const std::map<std::string, std::vector<G7Finding>>& sample_findings() {
  static const auto findings = findings_of_the_sample_exports();
  return findings;
}

// The findings of the given rules, counted over all files, and the first few
// of each file printed, so a failure shows what to mend.
std::size_t count_and_show(const std::vector<G7Rule>& rules) {
  std::size_t total = 0;
  for (const auto& [file, findings] : sample_findings()) {
    std::map<std::string, std::size_t> kinds;
    for (const G7Finding& finding : findings)
      if (std::find(rules.begin(), rules.end(), finding.rule) != rules.end())
        ++kinds[std::string(testing::rule_name(finding.rule)) + " " + finding.where + ": " +
                finding.message.substr(0, 90)];
    std::size_t here = 0;
    for (const auto& [kind, n] : kinds) here += n;
    total += here;
    if (here == 0) continue;
    std::printf("  %s: %zu\n", file.c_str(), here);
    std::size_t shown = 0;
    for (const auto& [kind, n] : kinds)
      if (shown++ < 25) std::printf("    %zu x %s\n", n, kind.c_str());
  }
  return total;
}

TEST(Gedcom7Exports, FollowTheStructureRules) {
  const std::size_t total =
      count_and_show({G7Rule::structure, G7Rule::cardinality, G7Rule::payload, G7Rule::enumeration});
  std::printf("  structure, cardinality, payload and enumeration findings: %zu\n", total);
  EXPECT_EQ(total, 0u);
}

// Every date a 7.0 export writes is of the standard's grammar: a text the
// grammar cannot hold leaves as a PHRASE beside the nearest date it can.
TEST(Gedcom7Exports, FollowTheDateGrammar) { EXPECT_EQ(count_and_show({G7Rule::date}), 0u); }

}  // namespace
}  // namespace qvl::migrate
