// Canonical keys of the free texts stored on child links and couples: the
// nature of a child's link to each parent, and a couple's type and status.
// Filters compare and describe these keys instead of the raw texts.
//
// The three vocabularies are fixed lists of (key, label): the key is what
// the tree stores and the front end sends, the label the word a user sees.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qvl::store {

//! One word of a vocabulary.
struct VocabularyEntry {
  std::string_view key;    //!< stored and sent form, lower-case ASCII
  std::string_view label;  //!< the word shown to the user
};

//! The seven couple types, in display order (spouse first).
std::span<const VocabularyEntry> couple_types();

//! The nine couple statuses, in display order (ongoing first).
std::span<const VocabularyEntry> couple_statuses();

//! The nine child natures, in display order ("birth" is labelled
//! "Biological").
std::span<const VocabularyEntry> child_natures();

//! Whether the text is exactly (case and blanks included) one of the keys.
bool is_vocabulary_key(std::span<const VocabularyEntry> vocabulary, std::string_view text);

//! The refusal of a value outside a vocabulary: "{what} must be one of:
//! {key}, {key}, …, {key}." with the keys in display order.
std::string vocabulary_refusal(std::string_view what, std::span<const VocabularyEntry> vocabulary);

//! "birth" for an empty text, the known natures (birth, adopted, step,
//! foster, related, guardian, sealed, private, unknown) as themselves, any
//! other text "unknown"; trimmed and ASCII-lower-cased first.
std::string child_nature_key(std::string_view nature);

//! The known couple natures (spouse, partner, friend, single, private,
//! other, unknown) as themselves; otherwise "partner" when the trimmed
//! status is "partnered" (ASCII case ignored), else "spouse".
std::string relationship_type_key(std::string_view nature, std::string_view status);

//! The known statuses (ongoing, divorced, separated, annulled, deceased,
//! none, private, other, unknown) as themselves; anything else "ongoing".
std::string relationship_status_key(std::string_view status);

}  // namespace qvl::store
