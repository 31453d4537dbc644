// Gazetteer name folding: lower-casing tiers, the fold table, scripts that
// stay, separators, and the county words of place parts.
#include "qvl/core/gazetteer_fold.hpp"

#include <gtest/gtest.h>

namespace qvl::core {
namespace {

using Tokens = std::vector<std::string>;

TEST(FoldNameTokens, FoldsAndSplits) {
  const std::pair<std::string_view, Tokens> cases[] = {
      {"Saint-Étienne", {"saint", "etienne"}},
      {"Ærø", {"aero"}},
      {"Straße", {"strasse"}},
      {"STRASSE", {"strasse"}},
      {"Łódź", {"lodz"}},
      {"Þingvellir", {"thingvellir"}},
      {"St. John's", {"st", "john", "s"}},
      {"Москва", {"москва"}},
      {"МОСКВА", {"москва"}},
      {"Route 66", {"route", "66"}},
      {"Œuvre", {"oeuvre"}},
      {"Ağrı", {"agri"}},
      {"Dziękuję Șțefan", {"dziekuje", "stefan"}},
      {"a×b÷c", {"a", "b", "c"}},
      {"Ǎ", {"ǎ"}},  // not in the fold table: lower-cased only
      {"ạ", {"ạ"}},
      {"Ⅻ", {"ⅻ"}},  // a letter number stays
      {"x²", {"x²"}},
      {"東京", {"東京"}},
      {",-. ,", {}},
      {"", {}},
      {"  New   York ", {"new", "york"}},
  };
  for (const auto& [text, tokens] : cases) EXPECT_EQ(fold_name_tokens(text), tokens) << text;
}

TEST(FoldNameTokens, CapitalIWithDotTakesItsFullLowerCaseMapping) {
  // i followed by a combining dot above, which is no letter and so splits.
  EXPECT_EQ(fold_name_tokens("İzmir"), (Tokens{"i", "zmir"}));
}

TEST(PlacePartTokens, DropsOneTrailingCountyWord) {
  const std::pair<std::string_view, Tokens> cases[] = {
      {"Sangamon County", {"sangamon"}},
      {"Sangamon Co.", {"sangamon"}},
      {"County", {"county"}},
      {"Parish", {"parish"}},
      {"Orleans Parish Parish", {"orleans", "parish"}},
      {"County Cork", {"county", "cork"}},
      {"Coco", {"coco"}},
  };
  for (const auto& [text, tokens] : cases) EXPECT_EQ(place_part_tokens(text), tokens) << text;
}

}  // namespace
}  // namespace qvl::core
