// The built-in fact-type catalogue, row by row, and the tag lookups.
#include "qvl/core/fact_types.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qvl::core {
namespace {

// Checks the built-in fact types against a second, hand-written copy of the catalogue. The first
// two tests walk the table itself, comparing it row by row and then counting rows per class. The
// others go through the tag lookups, which fold ASCII case and otherwise want the whole tag to
// match, and pin what each gives for a tag it doesn't find: a name, a default class or null. The
// last test ties both halves together by looking up each row of the table by its own tag. The
// class is kept here as text, so comparing it also checks the wording that fact_class_text gives.
struct ExpectedRow {
  std::string_view tag, name, category, class_text, sentence_format;
};

// tag, name, category, class, sentence template
constexpr ExpectedRow expected_rows[] = {
    {"BIRT", "Birth", "vital", "person_event", "[person] was born< on [date]>< in [place]>."},
    {"DEAT", "Death", "vital", "person_event", "[person] died< on [date]>< in [place]>."},
    {"BURI", "Burial", "funeral", "person_event", "[person] was buried< on [date]>< in [place]>."},
    {"CREM", "Cremation", "funeral", "person_event", "[person] was cremated< on [date]>< in [place]>."},
    {"CHR", "Christening", "religious", "person_event", "[person] was christened< on [date]>< in [place]>."},
    {"CHRA", "Christening (adult)", "religious", "person_event",
     "[person] was christened as an adult< on [date]>< in [place]>."},
    {"BAPM", "Baptism", "religious", "person_event", "[person] was baptized< on [date]>< in [place]>."},
    {"ADOP", "Adoption", "family", "person_event", "[person] was adopted< on [date]>< in [place]>."},
    {"BARM", "Bar Mitzvah", "religious", "person_event", "[person] had a bar mitzvah< on [date]>< in [place]>."},
    {"BASM", "Bat Mitzvah", "religious", "person_event", "[person] had a bat mitzvah< on [date]>< in [place]>."},
    {"BLES", "Blessing", "religious", "person_event", "[person] was blessed< on [date]>< in [place]>."},
    {"CONF", "Confirmation", "religious", "person_event", "[person] was confirmed< on [date]>< in [place]>."},
    {"FCOM", "First Communion", "religious", "person_event",
     "[person] received first communion< on [date]>< in [place]>."},
    {"GRAD", "Graduation", "education", "person_event", "[person] graduated< on [date]>< in [place]>."},
    {"EDUC", "Education", "education", "person_attribute",
     "[person] pursued education< [value]>< on [date]>< in [place]>."},
    {"OCCU", "Occupation", "work", "person_attribute", "[person] worked as [value]< on [date]>< in [place]>."},
    {"RESI", "Residence", "place", "person_event", "[person] resided< on [date]>< in [place]>."},
    {"IMMI", "Immigration", "migration", "person_event", "[person] immigrated< on [date]>< to [place]>."},
    {"EMIG", "Emigration", "migration", "person_event", "[person] emigrated< on [date]>< from [place]>."},
    {"NATU", "Naturalization", "migration", "person_event", "[person] was naturalized< on [date]>< in [place]>."},
    {"CENS", "Census", "records", "person_event", "[person] appeared in a census< on [date]>< in [place]>."},
    {"_MILT", "Military Service", "military", "person_event",
     "[person] served in the military< on [date]>< in [place]>."},
    {"MILI", "Military Service", "military", "person_event",
     "[person] served in the military< on [date]>< in [place]>."},
    {"WILL", "Will", "legal", "person_event", "[person] signed a will< on [date]>."},
    {"PROB", "Probate", "legal", "person_event", "[person]'s estate was probated< on [date]>< in [place]>."},
    {"RETI", "Retirement", "work", "person_event", "[person] retired< on [date]>< in [place]>."},
    {"_FUN", "Funeral", "funeral", "person_event", "[person]'s funeral was held< on [date]>< in [place]>."},
    {"ARVL", "Arrival", "migration", "person_event", "[person] arrived< on [date]>< in [place]>."},
    {"DPRT", "Departure", "migration", "person_event", "[person] departed< on [date]>< from [place]>."},
    {"DSCR", "Physical Description", "physical", "person_attribute", "[person] was described as [value]."},
    {"_HEIG", "Height", "physical", "person_attribute", "[person]'s height was [value]."},
    {"_WEIG", "Weight", "physical", "person_attribute", "[person]'s weight was [value]."},
    {"_DCAUSE", "Cause of Death", "vital", "person_attribute", "[person] died of [value]."},
    {"_MDCL", "Medical Condition", "health", "person_attribute", "[person] experienced [value]."},
    {"_DNA", "DNA Markers", "genetics", "person_attribute", "[person] had DNA markers [value]."},
    {"NATI", "Nationality", "cultural", "person_attribute", "[person] was of [value] nationality."},
    {"RELI", "Religion", "religious", "person_attribute", "[person] practiced [value]."},
    {"CAST", "Caste", "cultural", "person_attribute", "[person] belonged to the [value] caste."},
    {"SSN", "Social Security Number", "identifier", "person_identifier",
     "[person] had social security number [value]."},
    {"AFN", "Ancestral File Number", "identifier", "person_identifier", "[person] had ancestral file number [value]."},
    {"FSID", "FamilySearch ID", "identifier", "person_identifier", "[person] had FamilySearch ID [value]."},
    {"REFN", "Person ID", "identifier", "person_identifier", "[person] had reference number [value]."},
    {"_EMPLOY", "Employment", "work", "person_attribute", "[person] was employed< on [date]>< at [place]>."},
    {"ADDR", "Address", "contact", "person_contact", "[person] lived at [value]."},
    {"EMAIL", "Email", "contact", "person_contact", "[person] could be reached at [value]."},
    {"PHON", "Phone Number", "contact", "person_contact", "[person] could be reached at [value]."},
    {"_WEB", "Web Address", "contact", "person_contact", "[person] was associated with the web address [value]."},
    {"BAPL", "Baptism (LDS)", "lds", "person_lds", "[person] was baptized in the LDS church< on [date]>< in [place]>."},
    {"CONL", "Confirmation (LDS)", "lds", "person_lds",
     "[person] was confirmed in the LDS church< on [date]>< in [place]>."},
    {"ENDL", "Endowment (LDS)", "lds", "person_lds", "[person] received an LDS endowment< on [date]>< in [place]>."},
    {"SLGC", "Sealed to Parents (LDS)", "lds", "person_lds",
     "[person] was sealed to parents< on [date]>< in [place]>."},
    {"_INIT", "Initiatory (LDS)", "lds", "person_lds",
     "[person] received the LDS initiatory ordinance< on [date]>< in [place]>."},
    {"_MISN", "Mission (LDS)", "lds", "person_lds", "[person] served an LDS mission< on [date]>< in [place]>."},
    {"MARR", "Marriage", "vital", "relationship_event", "[couple] were married< on [date]>< in [place]>."},
    {"ENGA", "Engagement", "family", "relationship_event", "[couple] became engaged< on [date]>< in [place]>."},
    {"DIV", "Divorce", "vital", "relationship_event", "[couple] were divorced< on [date]>< in [place]>."},
    {"DIVF", "Divorce Filed", "legal", "relationship_event", "[couple] filed for divorce< on [date]>< in [place]>."},
    {"ANUL", "Annulment", "legal", "relationship_event", "[couple]'s marriage was annulled< on [date]>< in [place]>."},
    {"MARB", "Marriage Bann", "religious", "relationship_event",
     "Marriage banns were published for [couple]< on [date]>< in [place]>."},
    {"MARC", "Marriage Contract", "legal", "relationship_event", "[couple] signed a marriage contract< on [date]>."},
    {"MARL", "Marriage License", "legal", "relationship_event",
     "[couple] obtained a marriage license< on [date]>< in [place]>."},
    {"MARS", "Marriage Settlement", "legal", "relationship_event",
     "[couple] arranged a marriage settlement< on [date]>."},
    {"_SEPR", "Separation", "family", "relationship_event", "[couple] separated< on [date]>< in [place]>."},
    {"REFNU", "Relationship ID", "identifier", "relationship_attribute", "[couple] had reference number [value]."},
    {"SLGS", "Sealed to Spouse (LDS)", "lds", "relationship_lds", "[couple] were sealed< on [date]>< in [place]>."},
};

// Order is part of the contract here: row i of the table must equal row i of expected_rows, so a
// new fact type has to be entered at the same position in both. A row inserted early in just one
// of them shifts the rest and makes nearly every later row fail.
TEST(FactTypeTable, HoldsEveryBuiltinRowInOrder) {
  const std::vector<BuiltinFactType> table = fact_type_table();
  // A fatal check, because the loop runs to the table's size and would read past the end of
  // expected_rows if the table were longer.
  ASSERT_EQ(table.size(), std::size(expected_rows));
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ExpectedRow& want = expected_rows[i];
    // Puts the expected tag into each failure message of this round, since the comparisons below
    // don't say which row they belong to.
    SCOPED_TRACE(want.tag);
    EXPECT_EQ(table[i].tag, want.tag);
    EXPECT_EQ(table[i].name, want.name);
    EXPECT_EQ(table[i].category, want.category);
    EXPECT_EQ(fact_class_text(table[i].fact_class), want.class_text);
    EXPECT_EQ(table[i].sentence_format, want.sentence_format);
  }
}

// The counts add up to the 65 rows of expected_rows. They catch a row moved to another class even
// when both copies of the table were edited alike, so adding a fact type means raising one number
// here as well.
TEST(FactTypeTable, CountsPerClass) {
  std::map<std::string_view, int> counts;
  // A class enters the map only when a row has it, starting from zero. The comparison of whole
  // maps therefore fails on a class text that is not expected as well as on a wrong count.
  for (const BuiltinFactType& row : fact_type_table()) ++counts[fact_class_text(row.fact_class)];
  const std::map<std::string_view, int> expected = {
      {"person_event", 27}, {"person_attribute", 12},   {"person_contact", 4},         {"person_identifier", 4},
      {"person_lds", 6},    {"relationship_event", 10}, {"relationship_attribute", 1}, {"relationship_lds", 1},
  };
  EXPECT_EQ(counts, expected);
}

// Three outcomes are covered: a catalogue tag gives its name, a tag known only outside the
// catalogue, such as ORDN, still gives a name, and anything else comes back as it was passed in.
// Blanks are not trimmed, so " BIRT" is an unknown tag. Nor does a prefix or a longer tag match:
// REF and _DCAUSES are echoed although REFN and _DCAUSE exist.
TEST(FactTypeName, FoldsAsciiCaseOnlyNamesOtherKnownTagsAndEchoesUnknownTags) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"birt", "Birth"},
      {"BIRT", "Birth"},
      {"_dcause", "Cause of Death"},
      {"MILI", "Military Service"},
      {"_CUSTOM", "_CUSTOM"},
      {"", ""},
      {" BIRT", " BIRT"},
      {"BIRT ", "BIRT "},
      {"Refnu", "Relationship ID"},
      {"_employ", "Employment"},
      {"_DCAUSES", "_DCAUSES"},
      {"REF", "REF"},
      // Fact tags of GEDCOM and of other programs that the catalogue lacks.
      {"ORDN", "Ordination"},
      {"NCHI", "Number of Children"},
      {"TITL", "Title"},
      {"_SOSADABOVILLE", "Sosa-d'Aboville Number"},
      {"_sosadaboville", "Sosa-d'Aboville Number"},
  };
  for (const auto& [tag, name] : cases) EXPECT_EQ(fact_type_name(tag), name) << tag;
}

// Expected classes are written as numbers, from 0 for person_event to 7 for relationship_lds. Code
// 1, person_attribute, doubles as the answer for a tag without a row, including the empty one. The
// two tags with a NUL byte are built with an explicit length of 5, because a plain literal would
// stop at the NUL: "MARR\0" would turn into MARR and give 5, and "\0MARR" would turn into the
// empty tag.
TEST(FactClassForTag, GivesTheRowClassOrPersonAttribute) {
  const std::pair<std::string_view, int> cases[] = {
      {"marr", 5},
      {"REFNU", 6},
      {"SLGS", 7},
      {"birt", 0},
      {"email", 2},
      {"ssn", 3},
      {"bapl", 4},
      {"XYZ", 1},
      {" BIRT", 1},
      {"", 1},
      {"MAR", 1},
      {"MARRIAGE", 1},
      {std::string_view("MARR\0", 5), 1},
      {std::string_view("\0MARR", 5), 1},
  };
  // The cast pins the numeric value of each enumerator, so reordering or renumbering the classes
  // fails here even if every lookup still finds the right row.
  for (const auto& [tag, code] : cases) EXPECT_EQ(static_cast<int>(fact_class_for_tag(tag)), code) << tag;
}

// An empty second value stands for "no row". That is unambiguous because no row of the catalogue
// has an empty tag. REFN and REFNU are both asked for since one is a prefix of the other and each
// must find its own row, while OCC and OCCUP, one letter short of and beyond OCCU, must find none.
TEST(FindBuiltinFactType, GivesTheRowOfTheFoldedTagOrNull) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"OCCU", "OCCU"},       {"occu", "OCCU"},
      {"_Dcause", "_DCAUSE"}, {"REFNU", "REFNU"},
      {"REFN", "REFN"},       {"OCC", ""},
      {"OCCUP", ""},          {"", ""},
      {"_DCAUSES", ""},       {std::string_view("DIV\0", 4), ""},
  };
  for (const auto& [tag, row_tag] : cases) {
    const BuiltinFactType* row = find_builtin_fact_type(tag);
    // Turns null into an empty view, so that found and missing rows go through one comparison and
    // null is never dereferenced.
    EXPECT_EQ(row != nullptr ? row->tag : std::string_view(), row_tag) << tag;
  }
}

// Runs over the table itself instead of a list of samples, so a newly added row is covered without
// a change here. It would also expose two rows sharing a tag: a lookup can return just one of
// them, and the other would differ from it.
TEST(FactClassForTag, FindsEveryCatalogueRowInEitherCase) {
  for (const BuiltinFactType& row : fact_type_table()) {
    // An owned copy, as the row's tag is a view that can't be changed in place. It has to outlive
    // the view made of it in the loop below.
    std::string lower(row.tag);
    // Shifts the letters A to Z only, so the underscore of a tag like _DCAUSE stays and the result
    // is "_dcause".
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Both elements must have the same type for the braced list to be deduced, hence the explicit
    // view of the lowered string.
    for (const std::string_view tag : {row.tag, std::string_view(lower)}) {
      const BuiltinFactType* found = find_builtin_fact_type(tag);
      ASSERT_NE(found, nullptr) << tag;
      // Compares whole rows, because a name alone does not identify one: _MILT and MILI are both
      // "Military Service".
      EXPECT_EQ(*found, row) << tag;
      EXPECT_EQ(fact_class_for_tag(tag), row.fact_class) << tag;
      EXPECT_EQ(fact_type_name(tag), row.name) << tag;
    }
  }
}

}  // namespace
}  // namespace qvl::core
