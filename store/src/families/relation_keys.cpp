// The relationship vocabularies and the canonical keys of child natures and
// couple types and statuses.
#include "qvl/store/families/relation_keys.hpp"

#include <algorithm>
#include <array>

#include "qvl/core/unicode.hpp"

namespace qvl::store {

namespace {

// Trims first, then lowers ASCII letters, so ' Adopted ' becomes 'adopted'. The vocabulary keys
// are all lower-case ASCII, which makes a plain comparison enough afterwards.
std::string normalised(std::string_view text) { return core::ascii_to_lower(core::trim_white_space(text)); }

// The key comes first, the label second, and lookups compare the key alone. The two can differ:
// the text 'Biological' is a label, so child_nature_key turns it into 'unknown', not 'birth'.
constexpr std::array<VocabularyEntry, 9> natures = {{{"birth", "Biological"},
                                                     {"adopted", "Adopted"},
                                                     {"step", "Step"},
                                                     {"foster", "Foster"},
                                                     {"related", "Related"},
                                                     {"guardian", "Guardian"},
                                                     {"sealed", "Sealed"},
                                                     {"private", "Private"},
                                                     {"unknown", "Unknown"}}};
// 'spouse' and 'partner' must stay in this list, because relationship_type_key returns them
// without looking them up.
constexpr std::array<VocabularyEntry, 7> types = {{{"spouse", "Spouse"},
                                                   {"partner", "Partner"},
                                                   {"friend", "Friend"},
                                                   {"single", "Single"},
                                                   {"private", "Private"},
                                                   {"other", "Other"},
                                                   {"unknown", "Unknown"}}};
// 'ongoing' must stay here as the fallback of relationship_status_key. Keys such as 'private' and
// 'unknown' also stand in the other lists, so a key alone does not tell its vocabulary.
constexpr std::array<VocabularyEntry, 9> statuses = {{{"ongoing", "Ongoing"},
                                                      {"divorced", "Divorced"},
                                                      {"separated", "Separated"},
                                                      {"annulled", "Annulled"},
                                                      {"deceased", "Deceased"},
                                                      {"none", "None"},
                                                      {"private", "Private"},
                                                      {"other", "Other"},
                                                      {"unknown", "Unknown"}}};

}  // namespace

// The spans of all three accessors view constant arrays of static lifetime, so callers may keep
// them.
std::span<const VocabularyEntry> couple_types() { return types; }

std::span<const VocabularyEntry> couple_statuses() { return statuses; }

std::span<const VocabularyEntry> child_natures() { return natures; }

// Compares exactly, with no trimming or lower-casing: 'Birth' and the empty text are both refused
// unless the caller normalises them first.
bool is_vocabulary_key(std::span<const VocabularyEntry> vocabulary, std::string_view text) {
  return std::any_of(vocabulary.begin(), vocabulary.end(),
                     [&](const VocabularyEntry& entry) { return entry.key == text; });
}

// Lists the keys, not the labels, in array order, as in 'X must be one of: spouse, partner,
// friend' and so on up to the closing full stop.
std::string vocabulary_refusal(std::string_view what, std::span<const VocabularyEntry> vocabulary) {
  std::string text = std::string(what) + " must be one of: ";
  for (std::size_t i = 0; i < vocabulary.size(); ++i) {
    if (i > 0) text += ", ";
    text += vocabulary[i].key;
  }
  return text + ".";
}

// Empty or blank text counts as 'birth', while text that is present but not a key becomes
// 'unknown'. The blank test therefore has to come after the trimming and before the lookup.
std::string child_nature_key(std::string_view nature) {
  std::string key = normalised(nature);
  if (key.empty()) return "birth";
  return is_vocabulary_key(natures, key) ? key : "unknown";
}

// The status matters only when the nature is not a type key: 'friend' with 'partnered' stays
// 'friend', an empty nature with 'Partnered' gives 'partner', and an empty nature with 'divorced'
// gives 'spouse'.
std::string relationship_type_key(std::string_view nature, std::string_view status) {
  std::string key = normalised(nature);
  if (is_vocabulary_key(types, key)) return key;
  return normalised(status) == "partnered" ? "partner" : "spouse";
}

// Empty and unrecognised text both become 'ongoing', unlike child_nature_key, which has 'unknown'
// for the latter. 'partnered' is not a status key and so ends as 'ongoing' as well.
std::string relationship_status_key(std::string_view status) {
  std::string key = normalised(status);
  return is_vocabulary_key(statuses, key) ? key : "ongoing";
}

}  // namespace qvl::store
