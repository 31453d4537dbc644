// Every public sample file: it reads without a crash, with the record count
// of the file; the UTF-16 and line-ending variants of one file read to the
// same model; a read -> write -> read cycle keeps what the model keeps; and
// each is written as it was before.
#include "qvl/core/unicode.hpp"
#include "qvl/gedcom/charset.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/gedcom/writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// FNV-1a of a text: a short mark of every byte of it.
std::uint64_t text_digest(std::string_view text) {
  std::uint64_t hash = 14695981039346656037u;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash;
}

// What the writer writes for each sample file, read, as 7.0 and as 5.5.1,
// marked by its digest: work on how fast it writes must not move one byte.
// A change meant to change the files gives the new digests in the failure.
TEST(FixtureTest, EachFileIsWrittenAsBefore) {
  struct Written {
    std::string_view file;  // below the sample folder
    std::uint64_t gedcom7;
    std::uint64_t gedcom551;
  };
  static constexpr Written files[] = {
      {"gedcom555/555SAMPLE.GED", 0x4d5f773c970917b8u, 0x0e965f2808f72a86u},
      {"gedcom555/555SAMPLE16BE.GED", 0x4d5f773c970917b8u, 0x0e965f2808f72a86u},
      {"gedcom555/555SAMPLE16LE.GED", 0x4d5f773c970917b8u, 0x0e965f2808f72a86u},
      {"gedcom555/MINIMAL555.GED", 0xa3934148d0708209u, 0xe61fea1096f37e5fu},
      {"gedcom555/REMARR.GED", 0x587132d09dfa5d19u, 0xeae28a40704da703u},
      {"gedcom555/SSMARR.GED", 0x00a18dfdb8801d3fu, 0x0d9e8b9959b8d9a5u},
      {"gedcom70/age.ged", 0xcaf18829816ee86au, 0x4ee720bec0f84a50u},
      {"gedcom70/escapes.ged", 0x0dc12b13bbf32fc4u, 0x8cec431111375764u},
      {"gedcom70/extension-record.ged", 0x81b9998f8f0b82a1u, 0x68cb94605490aef7u},
      {"gedcom70/extensions.ged", 0x0f253a65895fef9au, 0xf70bff4248725063u},
      {"gedcom70/filename-1.ged", 0x08a1729490681e8fu, 0x3cf9311cd86c202bu},
      {"gedcom70/lang.ged", 0xa3934148d0708209u, 0xe61fea1096f37e5fu},
      {"gedcom70/long-url.ged", 0xa3934148d0708209u, 0xe61fea1096f37e5fu},
      {"gedcom70/maximal70.ged", 0xdf6905161b7de39bu, 0xf7e624442c510242u},
      {"gedcom70/minimal70.ged", 0xa3934148d0708209u, 0xe61fea1096f37e5fu},
      {"gedcom70/notes-1.ged", 0xf33ce8d886f525dfu, 0xaea3f952621c1c7eu},
      {"gedcom70/obje-1.ged", 0x31ac309aba6c7691u, 0xc2622d3af2c581deu},
      {"gedcom70/remarriage1.ged", 0x2daf59bb1f8cee13u, 0x94ca9419ace6b7b1u},
      {"gedcom70/remarriage2.ged", 0x480719d799a0b7fau, 0x372ec8e6aa1019b0u},
      {"gedcom70/same-sex-marriage.ged", 0x287d36c0f29b6a65u, 0xf69c115dff6d48f3u},
      {"gedcom70/voidptr.ged", 0x928c920bc8498c5bu, 0x8073b8c387ac23d9u},
      {"gedcom70/xref.ged", 0x381f703ae3a2f0c7u, 0x2e216f0da00934b9u},
      {"other/assess.ged", 0x684d7e9b32fe5825u, 0xf41e835bcf7b1eafu},
      {"other/royal92.ged", 0x209a53e369c298c1u, 0xeb4b851022c3824du},
      {"other/sample-5.51.ged", 0x87a657397c2b190au, 0x205b02b4b4a058a3u},
      {"torture55/TGC551.ged", 0xdfac7877f79a2aa0u, 0x12e3c2e8a673b090u},
      {"torture55/TGC551LF.ged", 0xdfac7877f79a2aa0u, 0x12e3c2e8a673b090u},
      {"torture55/TGC55C.ged", 0x9de2da7555975aa4u, 0x5a153d3fb5bf3986u},
      {"torture55/TGC55CLF.ged", 0x9de2da7555975aa4u, 0x5a153d3fb5bf3986u},
  };
  for (const Written& written : files) {
    SCOPED_TRACE(std::string(written.file));
    ASSERT_TRUE(fs::exists(fixtures / written.file));
    const GedcomDocument doc = read_bytes(read_file(fixtures / written.file));
    EXPECT_EQ(text_digest(write_gedcom(doc, quorvel_header(true)).text), written.gedcom7) << "7.0";
    EXPECT_EQ(text_digest(write_gedcom(doc, quorvel_header(false)).text), written.gedcom551) << "5.5.1";
  }
}

}  // namespace
}  // namespace qvl::gedcom
