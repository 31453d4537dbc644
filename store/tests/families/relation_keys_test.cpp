// The relationship vocabularies: stored texts of any case and spacing map
// to their keys, unknown texts to the fallback of each vocabulary, and the
// exact-key test does not fold anything.
#include "qvl/store/families/relation_keys.hpp"

#include <gtest/gtest.h>

namespace qvl::store {
namespace {

// Pins how free text stored for couples and child links becomes a fixed key, and which keys and
// labels each vocabulary offers. The type key of a couple needs both of its texts, while the
// status key and the child nature key come from one text each. The vocabularies are compared
// whole, so adding, renaming or reordering an entry fails here.
TEST(RelationKeysTest, TextsMapToTheirKeys) {
  // The first two texts are input, the other two the expected keys. A status can decide the type:
  // Husband with partnered gives partner, with married spouse, but Friend with partnered stays
  // friend.
  struct Case {
    std::string nature, status, type_key, status_key;
  } cases[] = {
      {" SPOUSE ", "", "spouse", "ongoing"},
      {"Husband", "partnered", "partner", "ongoing"},
      {"Husband", "\u00a0PARTNERED ", "partner", "ongoing"},
      {"Husband", "married", "spouse", "ongoing"},
      {"", "", "spouse", "ongoing"},
      {"Friend", "partnered", "friend", "ongoing"},
      {"", " Divorced", "spouse", "divorced"},
      {"\u00c9poux", "NONE", "spouse", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nature + "/" + c.status);
    EXPECT_EQ(relationship_type_key(c.nature, c.status), c.type_key);
    EXPECT_EQ(relationship_status_key(c.status), c.status_key);
  }
  // Blank text means birth, but text outside the vocabulary, such as Natural, means unknown.
  const std::pair<const char*, const char*> natures[] = {
      {"", "birth"}, {"  ", "birth"}, {"Natural", "unknown"}, {" ADOPTED", "adopted"}, {"sealed", "sealed"}};
  for (const auto& [text, key] : natures) EXPECT_EQ(child_nature_key(text), key) << text;
}

TEST(RelationKeysTest, VocabulariesHoldTheirKeysAndLabelsInOrder) {
  auto keys = [](std::span<const VocabularyEntry> vocabulary) {
    std::string out;
    for (const VocabularyEntry& entry : vocabulary)
      out += std::string(entry.key) + "=" + std::string(entry.label) + " ";
    return out;
  };
  EXPECT_EQ(keys(couple_types()),
            "spouse=Spouse partner=Partner friend=Friend single=Single private=Private other=Other unknown=Unknown ");
  EXPECT_EQ(keys(couple_statuses()),
            "ongoing=Ongoing divorced=Divorced separated=Separated annulled=Annulled deceased=Deceased none=None "
            "private=Private other=Other unknown=Unknown ");
  EXPECT_EQ(keys(child_natures()),
            "birth=Biological adopted=Adopted step=Step foster=Foster related=Related guardian=Guardian "
            "sealed=Sealed private=Private unknown=Unknown ");
  EXPECT_TRUE(is_vocabulary_key(child_natures(), "birth"));
  EXPECT_FALSE(is_vocabulary_key(child_natures(), "Birth"));
  EXPECT_FALSE(is_vocabulary_key(child_natures(), " birth"));
  // birth is a key of child_natures; the lookup must stay within the vocabulary it is given.
  EXPECT_FALSE(is_vocabulary_key(couple_types(), "birth"));
}

}  // namespace
}  // namespace qvl::store
