// The export's reading of the tables in bulk: the order of the rows
// within a record (names with the preferred one first, facts dated by date
// and then undated, citations and their links, a family's children by
// their order, a person's parent links preferred first), couples with a
// partner missing or left out, and private and presumed living persons.
// Each case compares the whole text of the records.
#include <gtest/gtest.h>

#include <string>

#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/testing/expected.hpp"

#include "import_fixture.hpp"

namespace qvl::migrate {
namespace {

using testing::import_text;

// Anna has three names, three facts made out of date order, two citations
// and a cited birth; Bert is her husband in F1, whose children Cara and Dan
// were linked in the other order; Anna is alone with Eve in F2; Cara's
// other family F3 has only Gus, who is private, as a partner.
const char* tree_file =
    "0 HEAD\n"
    "0 @A@ INDI\n1 NAME Anna /First/\n1 NAME Ann /Second/\n1 NAME Annie /Third/\n"
    "1 DEAT\n2 DATE 1850\n1 RESI\n2 PLAC Upton\n1 BIRT\n2 DATE 1800\n2 SOUR @S1@\n3 PAGE birth page\n"
    "1 SOUR @S1@\n2 PAGE first page\n1 SOUR @S2@\n2 PAGE second page\n1 FAMS @F1@\n1 FAMS @F2@\n"
    "0 @B@ INDI\n1 NAME Bert /Husband/\n1 FAMS @F1@\n"
    "0 @C@ INDI\n1 NAME Cara /Child/\n1 FAMC @F1@\n1 FAMC @F3@\n"
    "0 @D@ INDI\n1 NAME Dan /Child/\n1 FAMC @F1@\n"
    "0 @E@ INDI\n1 NAME Eve /Young/\n1 FAMC @F2@\n"
    "0 @G@ INDI\n1 NAME Gus /Hidden/\n1 FAMS @F3@\n"
    "0 @F1@ FAM\n1 HUSB @B@\n1 WIFE @A@\n1 CHIL @C@\n1 CHIL @D@\n1 MARR\n2 DATE 1825\n1 ENGA\n2 DATE 1824\n"
    "0 @F2@ FAM\n1 WIFE @A@\n1 CHIL @E@\n"
    "0 @F3@ FAM\n1 HUSB @G@\n1 CHIL @C@\n"
    "0 @S1@ SOUR\n1 TITL Register\n"
    "0 @S2@ SOUR\n1 TITL Census\n"
    "0 TRLR\n";

const char* tree_changes =
    // Annie, the last name made, becomes the preferred one.
    "UPDATE person_name SET preferred = 0;"
    "UPDATE person_name SET preferred = 1 WHERE given = 'Annie';"
    // Dan comes before Cara in the family's own order.
    "UPDATE child_link SET child_order = 2 WHERE child_id = (SELECT id FROM person WHERE display_name LIKE 'Cara%');"
    "UPDATE child_link SET child_order = 1 WHERE child_id = (SELECT id FROM person WHERE display_name LIKE 'Dan%');"
    // Cara's later parent link is her preferred one.
    "UPDATE child_link SET preferred = 0;"
    "UPDATE child_link SET preferred = 1 WHERE id = (SELECT max(id) FROM child_link WHERE child_id = "
    "(SELECT id FROM person WHERE display_name LIKE 'Cara%'));"
    // A second link of Anna's first citation, made after the others.
    "INSERT INTO citation_link (citation_id, target_kind, target_id, certainty) SELECT c.id, 'person', "
    "(SELECT id FROM person WHERE display_name LIKE 'Bert%'), 2 FROM citation c WHERE c.page_number = 'first page';"
    // Gus and Anna's residence are private.
    "UPDATE person SET private = 1 WHERE display_name LIKE 'Gus%';"
    "UPDATE fact SET private = 1 WHERE tag = 'RESI';";

struct RowOrderCase {
  const char* name;
  bool exclude_private;
  bool privatize_living;
  const char* records;  // the text after the header
};

class ExportRowOrderTest : public ::testing::TestWithParam<RowOrderCase> {};

TEST_P(ExportRowOrderTest, RecordsListTheirRowsInOrder) {
  const RowOrderCase& c = GetParam();
  auto doc = store::open_connection(":memory:");
  QVL_ASSERT_OK(doc);
  auto imported = import_text(*doc, tree_file);
  ASSERT_TRUE(imported.has_value()) << imported.error();
  ASSERT_TRUE(doc->execute_batch(tree_changes).has_value());
  ExportOptions options;
  options.current_year = 2024;
  options.exclude_private = c.exclude_private;
  options.privatize_living = c.privatize_living;
  auto preview = preview_gedcom_export(*doc, options);
  ASSERT_TRUE(preview.has_value()) << preview.error();
  const std::string& text = preview->text;
  const std::size_t records = text.find("0 @S1@ SOUR");
  ASSERT_NE(records, std::string::npos) << text;
  EXPECT_EQ(text.substr(records), c.records);
}

const RowOrderCase row_order_cases[] = {
    {"everything", false, false,
     R"(0 @S1@ SOUR
1 TITL Register
0 @S2@ SOUR
1 TITL Census
0 @I1@ INDI
1 NAME Annie /Third/
2 GIVN Annie
2 SURN Third
1 NAME Anna /First/
2 GIVN Anna
2 SURN First
1 NAME Ann /Second/
2 GIVN Ann
2 SURN Second
1 SOUR @S1@
2 PAGE first page
1 SOUR @S2@
2 PAGE second page
1 BIRT
2 DATE 1800
2 SOUR @S1@
3 PAGE birth page
1 DEAT
2 DATE 1850
1 RESI
2 PLAC Upton
1 FAMS @F1@
1 FAMS @F2@
0 @I2@ INDI
1 NAME Bert /Husband/
2 GIVN Bert
2 SURN Husband
1 SOUR @S1@
2 PAGE first page
2 QUAY 2
1 FAMS @F1@
0 @I3@ INDI
1 NAME Cara /Child/
2 GIVN Cara
2 SURN Child
1 FAMC @F3@
2 PEDI BIRTH
1 FAMC @F1@
2 PEDI BIRTH
0 @I4@ INDI
1 NAME Dan /Child/
2 GIVN Dan
2 SURN Child
1 FAMC @F1@
2 PEDI BIRTH
0 @I5@ INDI
1 NAME Eve /Young/
2 GIVN Eve
2 SURN Young
1 FAMC @F2@
2 PEDI BIRTH
0 @I6@ INDI
1 NAME Gus /Hidden/
2 GIVN Gus
2 SURN Hidden
1 FAMS @F3@
0 @F1@ FAM
1 HUSB @I2@
1 WIFE @I1@
1 CHIL @I4@
1 CHIL @I3@
1 ENGA
2 DATE 1824
1 MARR
2 DATE 1825
0 @F2@ FAM
1 WIFE @I1@
1 CHIL @I5@
0 @F3@ FAM
1 HUSB @I6@
1 CHIL @I3@
0 TRLR
)"},
    {"private_left_out", true, false,
     R"(0 @S1@ SOUR
1 TITL Register
0 @S2@ SOUR
1 TITL Census
0 @I1@ INDI
1 NAME Annie /Third/
2 GIVN Annie
2 SURN Third
1 NAME Anna /First/
2 GIVN Anna
2 SURN First
1 NAME Ann /Second/
2 GIVN Ann
2 SURN Second
1 SOUR @S1@
2 PAGE first page
1 SOUR @S2@
2 PAGE second page
1 BIRT
2 DATE 1800
2 SOUR @S1@
3 PAGE birth page
1 DEAT
2 DATE 1850
1 FAMS @F1@
1 FAMS @F2@
0 @I2@ INDI
1 NAME Bert /Husband/
2 GIVN Bert
2 SURN Husband
1 SOUR @S1@
2 PAGE first page
2 QUAY 2
1 FAMS @F1@
0 @I3@ INDI
1 NAME Cara /Child/
2 GIVN Cara
2 SURN Child
1 FAMC @F3@
2 PEDI BIRTH
1 FAMC @F1@
2 PEDI BIRTH
0 @I4@ INDI
1 NAME Dan /Child/
2 GIVN Dan
2 SURN Child
1 FAMC @F1@
2 PEDI BIRTH
0 @I5@ INDI
1 NAME Eve /Young/
2 GIVN Eve
2 SURN Young
1 FAMC @F2@
2 PEDI BIRTH
0 @F1@ FAM
1 HUSB @I2@
1 WIFE @I1@
1 CHIL @I4@
1 CHIL @I3@
1 ENGA
2 DATE 1824
1 MARR
2 DATE 1825
0 @F2@ FAM
1 WIFE @I1@
1 CHIL @I5@
0 @F3@ FAM
1 CHIL @I3@
0 TRLR
)"},
    {"private_and_living_left_out", true, true,
     R"(0 @S1@ SOUR
1 TITL Register
0 @S2@ SOUR
1 TITL Census
0 @I1@ INDI
1 NAME Annie /Third/
2 GIVN Annie
2 SURN Third
1 NAME Anna /First/
2 GIVN Anna
2 SURN First
1 NAME Ann /Second/
2 GIVN Ann
2 SURN Second
1 SOUR @S1@
2 PAGE first page
1 SOUR @S2@
2 PAGE second page
1 BIRT
2 DATE 1800
2 SOUR @S1@
3 PAGE birth page
1 DEAT
2 DATE 1850
1 FAMS @F1@
1 FAMS @F2@
0 @I2@ INDI
1 NAME Living /Husband/
2 GIVN Living
2 SURN Husband
1 FAMS @F1@
0 @I3@ INDI
1 NAME Living /Child/
2 GIVN Living
2 SURN Child
1 FAMC @F3@
1 FAMC @F1@
0 @I4@ INDI
1 NAME Living /Child/
2 GIVN Living
2 SURN Child
1 FAMC @F1@
0 @I5@ INDI
1 NAME Living /Young/
2 GIVN Living
2 SURN Young
1 FAMC @F2@
0 @F1@ FAM
1 HUSB @I2@
1 WIFE @I1@
1 CHIL @I4@
1 CHIL @I3@
0 @F2@ FAM
1 WIFE @I1@
1 CHIL @I5@
0 @F3@ FAM
1 CHIL @I3@
0 TRLR
)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExportRowOrderTest, ::testing::ValuesIn(row_order_cases),
                         [](const ::testing::TestParamInfo<RowOrderCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qvl::migrate
