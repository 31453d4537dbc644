// The commands that read and change couples and parent links: linking
// spouses, setting parents, one relationship with its facts and notes, its
// edit and guarded removal, adding, removing and editing a child's link,
// the spouse order, and attaching a relative. Every change is one undoable
// edit of the calling window's tree, announced with "tree-changed" after
// it succeeded; `set_spouse_order` announces only when a couple moved.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/attachments/note.hpp"
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/families/spouse_order.hpp"
#include "qvl/store/people/attach_relative.hpp"
#include "qvl/store/people/person_summary.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

struct AppHandle;

//! One relationship as its dialog shows it: the stored row with its facts,
//! number and notes, and its type and status brought to their keys.
struct RelationshipDetail {
  store::RelationshipRow relationship;        //!< the row as stored
  std::vector<store::FactView> facts;         //!< the couple's facts
  std::optional<std::string> auto_reference;  //!< the automatic reference number, when shown
  std::vector<store::Note> notes;             //!< the couple's notes
  std::string couple_type;                    //!< spouse, partner, friend, single, private, other or unknown
  std::string couple_status;                  //!< ongoing, divorced, separated, annulled, deceased, none, private,
                                              //!< other or unknown
};

//! Writes the six members in declaration order.
void write_json(json::Writer& writer, const RelationshipDetail& detail);

//! Makes the person and the spouse (none: an unknown partner) a couple with
//! the status; answers the couple's id.
[[nodiscard]] std::expected<std::int64_t, std::string> link_spouse(std::int64_t person_id,
                                                                   std::optional<std::int64_t> spouse_id,
                                                                   std::string status, AppState& state,
                                                                   const AppHandle& app);

//! Gives the child the parents' couple, linked with `nature` ("birth" when
//! absent); answers the couple's id.
[[nodiscard]] std::expected<std::int64_t, std::string> set_parents(std::int64_t child_id,
                                                                   std::optional<std::int64_t> father_id,
                                                                   std::optional<std::int64_t> mother_id,
                                                                   std::optional<std::string> nature, AppState& state,
                                                                   const AppHandle& app);

//! The relationship with its facts, number and notes; "relationship not
//! found" when there is none.
[[nodiscard]] std::expected<RelationshipDetail, std::string> get_relationship(std::int64_t id, AppState& state);

//! Changes the members given, keeps the others.
[[nodiscard]] std::expected<void, std::string> update_relationship(std::int64_t id, std::optional<std::string> status,
                                                                   std::optional<std::string> nature,
                                                                   std::optional<std::int64_t> order1,
                                                                   std::optional<std::int64_t> order2, AppState& state,
                                                                   const AppHandle& app);

//! Removes a couple without children; one with child links is refused with
//! their number and nothing changes.
[[nodiscard]] std::expected<void, std::string> delete_relationship(std::int64_t id, AppState& state,
                                                                   const AppHandle& app);

//! Adds the child to the couple with `nature` ("birth" when absent).
[[nodiscard]] std::expected<void, std::string> add_child_to_relationship(std::int64_t relationship_id,
                                                                         std::int64_t child_id,
                                                                         std::optional<std::string> nature,
                                                                         AppState& state, const AppHandle& app);

//! Detaches the child from the couple.
[[nodiscard]] std::expected<void, std::string> remove_child_link(std::int64_t child_id, std::int64_t relationship_id,
                                                                 AppState& state, const AppHandle& app);

//! Changes the members of the child's link that are given.
[[nodiscard]] std::expected<void, std::string> update_child_link(std::int64_t child_id, std::int64_t relationship_id,
                                                                 std::optional<std::string> father_nature,
                                                                 std::optional<std::string> mother_nature,
                                                                 std::optional<std::int64_t> child_order,
                                                                 std::optional<bool> preferred, AppState& state,
                                                                 const AppHandle& app);

//! The person's couples in the person's spouse order.
[[nodiscard]] std::expected<std::vector<store::SpouseOrderEntry>, std::string> spouse_order(std::int64_t person_id,
                                                                                            AppState& state);

//! Stores the person's spouse order; answers how many couples moved and
//! announces only when that is not 0.
[[nodiscard]] std::expected<std::uint64_t, std::string> set_spouse_order(std::int64_t person_id,
                                                                         std::vector<std::int64_t> relationship_ids,
                                                                         AppState& state, const AppHandle& app);

//! Adds or attaches a spouse, child or parents to a person; answers the
//! person the front end selects next.
[[nodiscard]] std::expected<std::int64_t, std::string> attach_relative(store::AttachRelative request, AppState& state,
                                                                       const AppHandle& app);

}  // namespace qvl::app::commands
