// Addresses that an imported file gives only as an address structure below
// a fact, kept verbatim with the fact: the report snapshot's facts of
// persons and couples carry them in their descriptions, every part once.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "qvl/migrate/kept_addresses.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/tools/report_snapshot.hpp"

#include "import_fixture.hpp"

namespace qvl::migrate {
namespace {

using testing::import_text;

// Each fact's description names the case it shows.
const char* addresses_file =
    "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Ann /Lee/\n1 SEX F\n"
    "1 BIRT\n2 DATE 1850\n2 PLAC Leeds\n"
    // The full text with a CONT line, and parts that repeat it or add to it.
    "1 RESI\n2 DATE 1881\n2 PLAC London\n2 ADDR 12 High Street\n3 CONT London\n"
    "3 ADR1 12 High Street\n3 CITY London\n3 POST W1A 1AA\n3 CTRY England\n"
    // Only the parts, and a description of the fact's own.
    "1 RESI Family home\n2 DATE 1891\n2 ADDR\n3 ADR1 5 Elm Road\n3 ADR2 Headingley\n3 CITY Leeds\n"
    // Any fact may have an address.
    "1 OCCU Carpenter\n2 ADDR 8 Dock Street\n3 CITY Hull\n"
    // An address fact of its own, with parts below it.
    "1 ADDR 9 Bridge Street\n2 CITY York\n2 STAE Yorkshire\n"
    // An address that is only blank.
    "1 EDUC Grammar school\n2 ADDR\n3 CITY  \n"
    "1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Bob /Lee/\n1 SEX M\n1 FAMS @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n"
    "1 MARR\n2 DATE 1875\n2 ADDR St Mary's Church\n3 CITY Whitby\n"
    "0 TRLR\n";

class KeptAddressesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = store::open_connection(":memory:");
    ASSERT_TRUE(opened.has_value());
    doc_.emplace(std::move(*opened));
    auto imported = import_text(*doc_, addresses_file);
    ASSERT_TRUE(imported.has_value()) << imported.error();
  }

  // Each fact's tag and date text with its description, persons' facts then
  // couples'.
  std::multimap<std::string, std::optional<std::string>> descriptions(bool with_addresses) {
    auto snapshot = store::tools::build_report_snapshot(*doc_);
    EXPECT_TRUE(snapshot.has_value()) << (snapshot ? "" : snapshot.error());
    if (!snapshot) return {};
    if (with_addresses) {
      auto addresses = read_kept_addresses(*doc_);
      EXPECT_TRUE(addresses.has_value()) << (addresses ? "" : addresses.error());
      if (addresses) add_kept_addresses(*snapshot, *addresses);
    }
    std::multimap<std::string, std::optional<std::string>> found;
    auto note = [&](const store::FactView& fact) {
      found.emplace(fact.tag + " " + fact.date_raw.value_or(""), fact.description);
    };
    for (std::size_t index = 0; index < snapshot->people.size(); ++index)
      for (const store::FactView& fact : snapshot->people.detail(index).facts) note(fact);
    for (const store::tools::SnapshotCouple& couple : snapshot->couples)
      for (const store::FactView& fact : couple.facts) note(fact);
    return found;
  }

  std::optional<store::TreeDocument> doc_;
};

TEST_F(KeptAddressesTest, FactsOfPersonsAndCouplesCarryTheirKeptAddresses) {
  const std::multimap<std::string, std::optional<std::string>> expected = {
      {"BIRT 1850", std::nullopt},
      {"RESI 1881", "12 High Street, London, W1A 1AA, England"},
      {"RESI 1891", "Family home — 5 Elm Road, Headingley, Leeds"},
      {"OCCU ", "Carpenter — 8 Dock Street, Hull"},
      {"ADDR ", "9 Bridge Street, York, Yorkshire"},
      {"EDUC ", "Grammar school"},
      {"MARR 1875", "St Mary's Church, Whitby"},
  };
  EXPECT_EQ(descriptions(true), expected);
}

TEST_F(KeptAddressesTest, KeptDetailsThatDoNotReadAddNothing) {
  ASSERT_TRUE(doc_->execute_batch("UPDATE setting SET value = '{\"unknown\": \"ADDR\"' "
                                  "WHERE name LIKE 'gedcom-extra:fact:%'")
                  .has_value());
  EXPECT_EQ(descriptions(true), descriptions(false));
}

}  // namespace
}  // namespace qvl::migrate
