// The parentage checks of the GEDCOM import: attaching a child to a family
// with its two parent natures (or learning what the link already there
// keeps), the report line of a duplicate attachment, and, once every record
// is in, the walk over all parent-to-child links of the tree that reports
// each link closing an ancestor cycle. Nothing here changes or removes a
// link that exists; the lines let the user review them.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qvl::store {
class TreeDocument;
}

namespace qvl::migrate {

//! The natures of a child link: towards person1, towards person2.
using ChildNatures = std::pair<std::string, std::string>;

//! Links the child to the relationship with the two natures (add_child_link
//! with the first, then the second when it differs) and answers nothing;
//! when the child is already linked to it, changes nothing and answers the
//! link's natures. Fails with the store's or SQLite's text.
[[nodiscard]] std::expected<std::optional<ChildNatures>, std::string> ensure_child_link(
    store::TreeDocument& doc, std::int64_t relationship_id, std::int64_t child_id, const std::string& first_nature,
    const std::string& second_nature);

//! "{child}, child of {parents} ({context})": display names, the partners
//! joined by " and ", "[missing person]" for a person that cannot be read,
//! "no recorded parent" for a relationship without partners or that cannot
//! be read. Never fails.
std::string describe_child_link(store::TreeDocument& doc, std::int64_t child_id, std::int64_t relationship_id,
                                std::string_view context);

//! describe_child_link + ": duplicate attachment; kept the first link
//! (parent type {natures}); {outcome}", the natures as "a / b" when they
//! differ. Never fails.
std::string describe_duplicate_attachment(store::TreeDocument& doc, std::int64_t child_id, std::int64_t relationship_id,
                                          std::string_view context, const ChildNatures& kept, std::string_view outcome);

//! One child link as the cycle walk sees it: the partners of its
//! relationship, the child and the relationship.
struct ParentageLink {
  std::optional<std::int64_t> person1;
  std::optional<std::int64_t> person2;
  std::int64_t child = 0;
  std::int64_t relationship = 0;
};

//! Every child link of the tree from `first_id` on, in id order, as the
//! caller that made them knows them; links before `first_id` are read from
//! the tree.
struct KnownChildLinks {
  std::int64_t first_id = 0;
  std::vector<ParentageLink> links;
};

//! Walks every child link of the tree (in id order, without recursion) and
//! appends one line per link that closes an ancestor cycle, ending ":
//! ancestor cycle detected; source link retained for review"; the child and
//! families are named by the file identifiers the maps give ("unknown INDI"
//! and no family for links from before the import). Without `known` every
//! link is read from the tree; with it only those before its first. Fails
//! only with SQLite's text.
[[nodiscard]] std::expected<void, std::string> report_ancestor_cycles(
    store::TreeDocument& doc, std::vector<std::string>& warnings,
    const std::unordered_map<std::string, std::int64_t>& persons,
    const std::unordered_map<std::string, std::int64_t>& families, const std::optional<KnownChildLinks>& known);

}  // namespace qvl::migrate
