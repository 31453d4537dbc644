// GEDCOM texts for the tests of the exchange commands, written in the test
// so that each test shows the persons and families it reads.
#pragma once

#include <string>
#include <string_view>

namespace qvl::app::commands::testing {

//! A GEDCOM 5.5.1 file with `people` persons I1… named Given{n} /Smith/, a
//! family of the first two with the third as their child, and one source.
inline std::string gedcom_text(int people, std::string_view version = "5.5.1") {
  std::string text = "0 HEAD\n1 GEDC\n2 VERS " + std::string(version) + "\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
  for (int n = 1; n <= people; ++n)
    text += "0 @I" + std::to_string(n) + "@ INDI\n1 NAME Given" + std::to_string(n) + " /Smith/\n1 SEX " +
            (n % 2 ? "M" : "F") + "\n1 BIRT\n2 DATE " + std::to_string(1800 + n % 150) + "\n";
  if (people >= 3) text += "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n";
  text += "0 @S1@ SOUR\n1 TITL Parish register\n0 TRLR\n";
  return text;
}

}  // namespace qvl::app::commands::testing
