// Every public sample file: it reads without a crash, with the record count
// of the file; the UTF-16 and line-ending variants of one file read to the
// same model; and a read -> write -> read cycle keeps what the model keeps.
#include "qvl/core/unicode.hpp"
#include "qvl/gedcom/charset.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/gedcom/writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace qvl::gedcom {
namespace {

namespace fs = std::filesystem;

const fs::path fixtures = fs::path(QVL_FIXTURES_DIR) / "gedcom";

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> gedcom_files() {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(fixtures)) {
    std::string ext = e.path().extension().string();
    if (ext == ".ged" || ext == ".GED") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Level-0 lines of the decoded text other than HEAD and TRLR, counted
// without the lexer.
std::size_t count_level0_records(const std::string& text) {
  std::size_t n = 0;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line, '\n')) {
    std::size_t cr;
    while ((cr = line.find('\r')) != std::string::npos) line[cr] = '\n';
    std::istringstream pieces(line);
    std::string piece;
    while (std::getline(pieces, piece, '\n')) {
      std::size_t i = piece.find_first_not_of(" \t");
      if (i == std::string::npos || piece.compare(i, 2, "0 ") != 0) continue;
      if (piece.find("HEAD", i) == i + 2 || piece.find("TRLR", i) == i + 2) continue;
      ++n;
    }
  }
  return n;
}

GedcomDocument read_bytes(const std::string& bytes) {
  auto parsed = parse_gedcom_nodes(bytes);
  EXPECT_TRUE(parsed.has_value());
  if (!parsed) return {};
  return read_gedcom_document(*parsed);
}

GedcomHeaderInfo quorvel_header(bool gedcom7) {
  GedcomHeaderInfo h;
  h.product_name = "Quorvel";
  h.product_version = "0.5.0";
  h.gedcom7 = gedcom7;
  return h;
}

TEST(FixtureTest, EveryFileReadsWithItsRecordCount) {
  auto files = gedcom_files();
  ASSERT_GE(files.size(), 20u);
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const std::string bytes = read_file(path);
    auto parsed = parse_gedcom_nodes(bytes);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    EXPECT_EQ(parsed->records.size(), count_level0_records(decode_gedcom_bytes(bytes).text));
    GedcomDocument doc = read_gedcom_document(*parsed);
    std::size_t indi = 0, fam = 0;
    for (const Node& r : parsed->records) {
      indi += r.tag == "INDI";
      fam += r.tag == "FAM";
    }
    EXPECT_EQ(doc.individuals.size(), indi);
    EXPECT_EQ(doc.families.size(), fam);
  }
}

// Reading a parsed file the caller gives up (which moves kept lines and
// prepares records in place) gives the document reading a kept one gives:
// for every sample file and for the program's own written form of it, which
// carries its extension lines.
TEST(FixtureTest, TakingTheParsedFileReadsTheSameDocument) {
  for (const auto& path : gedcom_files()) {
    const std::string bytes = read_file(path);
    const GedcomDocument kept = read_bytes(bytes);
    std::vector<std::pair<std::string, std::string>> texts = {{"as read", bytes}};
    for (bool gedcom7 : {false, true})
      texts.emplace_back(gedcom7 ? "written as 7.0" : "written as 5.5.1",
                         write_gedcom(kept, quorvel_header(gedcom7)).text);
    for (const auto& [form, text] : texts) {
      SCOPED_TRACE(path.string() + " " + form);
      auto parsed = parse_gedcom_nodes(text);
      ASSERT_TRUE(parsed.has_value());
      const GedcomDocument from_kept = read_gedcom_document(*parsed);
      EXPECT_EQ(read_gedcom_document(std::move(*parsed)), from_kept);
    }
  }
}

TEST(FixtureTest, Utf16CopiesReadLikeUtf8) {
  const auto dir = fixtures / "gedcom555";
  GedcomDocument utf8 = read_bytes(read_file(dir / "555SAMPLE.GED"));
  ASSERT_FALSE(utf8.individuals.empty());
  EXPECT_EQ(read_bytes(read_file(dir / "555SAMPLE16BE.GED")), utf8);
  EXPECT_EQ(read_bytes(read_file(dir / "555SAMPLE16LE.GED")), utf8);
}

TEST(FixtureTest, LineEndingVariantsReadAlike) {
  const auto dir = fixtures / "torture55";
  for (auto [a, b] : {std::pair{"TGC551.ged", "TGC551LF.ged"}, std::pair{"TGC55C.ged", "TGC55CLF.ged"}}) {
    SCOPED_TRACE(a);
    GedcomDocument crlf = read_bytes(read_file(dir / a));
    GedcomDocument lf = read_bytes(read_file(dir / b));
    ASSERT_FALSE(crlf.individuals.empty());
    EXPECT_EQ(crlf, lf);
  }
}

// Fact tags of a person or family, leaving out facts whose value is a
// pointer: a pointer to a record that is not in the file is pruned on
// writing (and "@VOID@" too in 5.5.1).
template <class Record>
std::vector<std::string> fact_tags(const Record& r) {
  std::vector<std::string> out;
  for (const auto& e : r.events)
    if (!e.value || !is_pointer_value(*e.value)) out.push_back(e.tag);
  return out;
}

// The same as a 7.0 file keeps them: without the ordinances that say
// nothing but that they happened ("1 CONL Y"), which 7.0 has no form for,
// and without the record numbers (AFN, RIN, RFN), which it carries as
// external identifiers (EXID), left out here on both sides.
template <class Record>
std::vector<std::string> fact_tags_7(const Record& r) {
  static const std::set<std::string> ordinances = {"BAPL", "CONL", "ENDL", "INIL", "SLGC", "SLGS"};
  static const std::set<std::string> record_numbers = {"AFN", "EXID", "RFN", "RIN"};
  std::vector<std::string> out;
  for (const auto& e : r.events) {
    if ((e.value && is_pointer_value(*e.value)) || record_numbers.contains(e.tag)) continue;
    const bool said_nothing =
        !e.date && !e.place && !e.note && e.citations.empty() && e.media.empty() && e.extras == ExchangeExtras{};
    if (!(ordinances.contains(e.tag) && said_nothing)) out.push_back(e.tag);
  }
  return out;
}

// Family and pedigree word of each FAMC link; 7.0 writes the pedigree
// words in upper case.
std::vector<std::string> child_links(const GIndividual& p) {
  std::vector<std::string> out;
  for (const auto& link : p.child_of)
    out.push_back(link.family + ":" + core::ascii_to_lower(link.pedigree.value_or("")));
  return out;
}

// The first write of a read file must keep every record, name, fact and
// link the model holds; after that, writing and reading again must give the
// same records exactly. (Kept records are left out of the second check:
// shared notes nothing points to are kept both as notes and as records, and
// each cycle writes both.)
TEST(FixtureTest, ReadWriteReadKeepsTheModel) {
  for (const auto& path : gedcom_files()) {
    for (bool gedcom7 : {false, true}) {
      SCOPED_TRACE(path.string() + (gedcom7 ? " as 7.0" : " as 5.5.1"));
      GedcomDocument original = read_bytes(read_file(path));
      GedcomDocument again = read_bytes(write_gedcom(original, quorvel_header(gedcom7)).text);
      ASSERT_EQ(again.individuals.size(), original.individuals.size());
      ASSERT_EQ(again.families.size(), original.families.size());
      EXPECT_EQ(again.sources.size(), original.sources.size());
      EXPECT_EQ(again.repositories.size(), original.repositories.size());
      EXPECT_EQ(again.citations.size(), original.citations.size());
      for (std::size_t i = 0; i < original.individuals.size(); ++i) {
        const auto& a = original.individuals[i];
        const auto& b = again.individuals[i];
        if (!a.xref.empty()) {
          EXPECT_EQ(b.xref, a.xref);
        }
        // 7.0 has no alias texts: they come back as further names.
        std::vector<core::PersonName> names = b.names;
        if (gedcom7) names.resize(std::min(names.size(), a.names.size()));
        EXPECT_EQ(names, a.names);
        EXPECT_EQ(b.sex, a.sex);
        EXPECT_EQ(gedcom7 ? fact_tags_7(b) : fact_tags(b), gedcom7 ? fact_tags_7(a) : fact_tags(a));
        EXPECT_EQ(b.spouse_of, a.spouse_of);
        EXPECT_EQ(child_links(b), child_links(a));
        EXPECT_EQ(b.notes, a.notes);
        EXPECT_EQ(b.citations.size(), a.citations.size());
      }
      for (std::size_t i = 0; i < original.families.size(); ++i) {
        const auto& a = original.families[i];
        const auto& b = again.families[i];
        EXPECT_EQ(b.husband, a.husband);
        EXPECT_EQ(b.wife, a.wife);
        EXPECT_EQ(b.children, a.children);
        // 7.0 writes parent relations only when the two sides differ.
        if (!gedcom7) {
          EXPECT_EQ(b.child_relations, a.child_relations);
        }
        EXPECT_EQ(gedcom7 ? fact_tags_7(b) : fact_tags(b), gedcom7 ? fact_tags_7(a) : fact_tags(a));
      }
      for (std::size_t i = 0; i < original.sources.size(); ++i) {
        EXPECT_EQ(again.sources[i].title, original.sources[i].title);
        EXPECT_EQ(again.sources[i].repository, original.sources[i].repository);
      }

      GedcomDocument third = read_bytes(write_gedcom(again, quorvel_header(gedcom7)).text);
      EXPECT_EQ(third.individuals, again.individuals);
      EXPECT_EQ(third.families, again.families);
      EXPECT_EQ(third.sources, again.sources);
      EXPECT_EQ(third.repositories, again.repositories);
      EXPECT_EQ(third.media, again.media);
      EXPECT_EQ(third.citations, again.citations);
      EXPECT_EQ(third.header_extensions, again.header_extensions);
    }
  }
}

}  // namespace
}  // namespace qvl::gedcom
