// One trimmed text of a record, record descriptions and partner names.
#include "qvl/store/db/single_row.hpp"
#include "qvl/json/writer.hpp"

#include <cassert>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/fact_types.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {
namespace {

// The table, display word and workspace of each record kind, in kind order.
struct KindInfo {
  // The views point at string literals, so a KindInfo may be copied and kept freely. The table
  // goes into SQL text, the word opens the label of a deleted record, and the workspace is copied
  // into ResolvedTarget.
  std::string_view table, word, workspace;
};

KindInfo kind_info(core::TargetKind kind) {
  switch (kind) {
    case core::TargetKind::Person: return {"person", "Person", "people"};
    case core::TargetKind::Relationship: return {"relationship", "Relationship", "people"};
    case core::TargetKind::Fact: return {"fact", "Fact", "people"};
    case core::TargetKind::MasterSource: return {"master_source", "Source", "sources"};
    case core::TargetKind::Citation: return {"citation", "Citation", "sources"};
    case core::TargetKind::Repository: return {"repository", "Repository", "sources"};
    case core::TargetKind::MediaItem: return {"media_item", "Media item", "media"};
    case core::TargetKind::Place: return {"place", "Place", "places"};
    case core::TargetKind::NoKind: break;
  }
  // NoKind lands here, as would a value outside the enum. With assertions compiled out the person
  // entry is returned, so a caller must rule out NoKind first.
  assert(false && "a record kind read from text must be checked before use");
  return {"person", "Person", "people"};
}

// EXISTS yields one row holding 0 or 1 whether or not the id is there, so a missing record comes
// back as false and an error means that the query itself failed.
[[nodiscard]] std::expected<bool, StoreError> record_exists(TreeDocument& doc, core::TargetKind kind, std::int64_t id) {
  // The table name comes from the fixed kind table above, never from input.
  QVL_TRY(found, query_integer(
                     doc, "SELECT EXISTS(SELECT 1 FROM " + std::string(kind_info(kind).table) + " WHERE id=?1)", {id}));
  return found != 0;
}

// The fallback stands in when query_one_text finds nothing usable, blank text included: a
// display_name of three spaces gives "Unnamed person". A failed query is passed on as an error and
// does not become the fallback.
[[nodiscard]] std::expected<std::string, StoreError> text_or(TreeDocument& doc, std::string_view sql, std::int64_t id,
                                                             std::string_view fallback) {
  QVL_TRY(text, query_one_text(doc, sql, id));
  return text ? std::move(*text) : std::string(fallback);
}

// Either side may be empty, since a NULL partner column is read as absent.
struct Partners {
  std::optional<std::int64_t> person1, person2;
};

// Both uses in describe_record call this only after record_exists has confirmed the relationship;
// keep that order when adding another.
[[nodiscard]] std::expected<Partners, StoreError> read_partners(TreeDocument& doc, std::int64_t relationship_id) {
  return query_row<Partners>(doc, "SELECT person1_id, person2_id FROM relationship WHERE id=?1", {relationship_id},
                             [](const Row& row) -> std::expected<Partners, StoreError> {
                               QVL_TRY(p1, row.get_optional_i64(0));
                               QVL_TRY(p2, row.get_optional_i64(1));
                               return Partners{p1, p2};
                             });
}

// Two names give "A & B", one gives that name alone, and none gives "Relationship". The list skips
// absent partners, so names[0] is the second partner when only person2 is set.
[[nodiscard]] std::expected<std::string, StoreError> couple_label(TreeDocument& doc, const Partners& partners) {
  QVL_TRY(names, partner_display_names(doc, partners.person1, partners.person2));
  if (names.empty()) return std::string("Relationship");
  std::string label = names[0];
  if (names.size() > 1) label += " & " + names[1];
  return label;
}

}  // namespace

// Absent text and text that trims to nothing both end as an empty optional, so callers need a
// single test before using their fallback. A returned string is therefore never empty.
std::expected<std::optional<std::string>, StoreError> query_one_text(TreeDocument& doc, std::string_view sql,
                                                                     std::int64_t id) {
  QVL_TRY(text, query_optional_text(doc, sql, {id}, StatementSource::Plain));
  if (!text) return std::optional<std::string>{};
  std::string_view trimmed = core::trim_white_space(*text);
  if (trimmed.empty()) return std::optional<std::string>{};
  // The trimmed view points into the local text, so it has to be copied into a string before
  // returning.
  return std::optional<std::string>(std::string(trimmed));
}

// Gives one name for each id that is set, person1 before person2. An id without a usable name
// still adds "Unnamed person", so an empty result means that neither id was set. With one entry
// the caller cannot tell from the list which partner it is.
std::expected<std::vector<std::string>, StoreError> partner_display_names(TreeDocument& doc,
                                                                          std::optional<std::int64_t> person1,
                                                                          std::optional<std::int64_t> person2) {
  std::vector<std::string> names;
  for (std::optional<std::int64_t> partner : {person1, person2}) {
    if (!partner) continue;
    QVL_TRY(name, text_or(doc, "SELECT display_name FROM person WHERE id=?1", *partner, "Unnamed person"));
    names.push_back(std::move(name));
  }
  return names;
}

// Fills target and workspace first, so that a deleted record carries them too, then checks
// existence and builds the label by kind. The kind must not be NoKind, because kind_info asserts
// on it. A missing record is a normal result; only a failed read is an error.
std::expected<ResolvedTarget, StoreError> describe_record(TreeDocument& doc, std::int64_t id, core::TargetKind kind) {
  KindInfo info = kind_info(kind);
  ResolvedTarget out;
  out.target = {kind, id};
  out.workspace = std::string(info.workspace);
  // This check must come before the labels: text_or cannot tell a missing row from a blank name,
  // so without it a deleted person could be shown as "Unnamed person".
  QVL_TRY(exists, record_exists(doc, kind, id));
  if (!exists) {
    // For a fact with id 12 this gives "Fact #12 (deleted)". The early return leaves person_id and
    // source_id as they were constructed.
    out.label = std::string(info.word) + " #" + std::to_string(id) + " (deleted)";
    return out;
  }
  out.exists = true;
  switch (kind) {
    case core::TargetKind::Person: {
      QVL_TRY(label, text_or(doc, "SELECT display_name FROM person WHERE id=?1", id, "Unnamed person"));
      out.label = std::move(label);
      out.person_id = id;
      break;
    }
    case core::TargetKind::Relationship: {
      QVL_TRY(partners, read_partners(doc, id));
      QVL_TRY(label, couple_label(doc, partners));
      out.label = std::move(label);
      // The first partner that is set becomes the person to go to; with neither set, person_id
      // stays empty.
      out.person_id = partners.person1 ? partners.person1 : partners.person2;
      break;
    }
    case core::TargetKind::Fact: {
      // Only type_name is optional: the tag may have no row in fact_type. The other three columns
      // are read with the strict readers, so a NULL there is an error.
      struct Parts {
        std::optional<std::string> type_name;
        std::string tag, owner_kind;
        std::int64_t owner_id;
      };
      // The type name comes from a scalar subquery, which gives NULL when no fact_type row
      // matches. An inner join would drop the whole fact in that case.
      QVL_TRY(parts,
              query_row<Parts>(doc,
                               "SELECT (SELECT t.name FROM fact_type t WHERE t.tag=f.tag), f.tag, f.target_kind, "
                               "f.target_id FROM fact f WHERE f.id=?1",
                               {id}, [](const Row& row) -> std::expected<Parts, StoreError> {
                                 QVL_TRY(name, row.get_optional_text(0));
                                 QVL_TRY(tag, row.get_text(1));
                                 QVL_TRY(owner_kind, row.get_text(2));
                                 QVL_TRY(owner_id, row.get_i64(3));
                                 return Parts{std::move(name), std::move(tag), std::move(owner_kind), owner_id};
                               }));
      // Trimming only decides whether the stored name is blank; a name that is kept goes into the
      // label with its own spaces. Otherwise the name is derived from the tag.
      std::string type_label = parts.type_name && !core::trim_white_space(*parts.type_name).empty()
                                   ? *parts.type_name
                                   : core::fact_type_name(parts.tag);
      // This wording remains when the owner is of another kind or when its row is gone, and
      // person_id is then left unset.
      std::string owner_label = "an unknown record";
      core::TargetKind owner_kind = core::parse_target_kind(parts.owner_kind);
      // Testing the kind first keeps NoKind, and kinds that are not handled below, away from
      // record_exists and its table lookup.
      if (owner_kind == core::TargetKind::Relationship || owner_kind == core::TargetKind::Person) {
        QVL_TRY(owner_exists, record_exists(doc, owner_kind, parts.owner_id));
        if (owner_exists && owner_kind == core::TargetKind::Person) {
          QVL_TRY(name, text_or(doc, "SELECT display_name FROM person WHERE id=?1", parts.owner_id, "Unnamed person"));
          owner_label = std::move(name);
          out.person_id = parts.owner_id;
        } else if (owner_exists) {
          QVL_TRY(partners, read_partners(doc, parts.owner_id));
          QVL_TRY(label, couple_label(doc, partners));
          owner_label = std::move(label);
          out.person_id = partners.person1 ? partners.person1 : partners.person2;
        }
      }
      // A fact type "Birth" owned by a couple reads "Birth: A & B".
      out.label = type_label + ": " + owner_label;
      break;
    }
    case core::TargetKind::MasterSource: {
      QVL_TRY(label, text_or(doc, "SELECT title FROM master_source WHERE id=?1", id, "Untitled source"));
      out.label = std::move(label);
      break;
    }
    case core::TargetKind::Citation: {
      QVL_TRY(title, text_or(doc,
                             "SELECT s.title FROM citation c JOIN master_source s ON s.id=c.master_source_id "
                             "WHERE c.id=?1",
                             id, "Untitled source"));
      QVL_TRY(page, query_one_text(doc, "SELECT page_number FROM citation WHERE id=?1", id));
      // A title "Parish register" with page "12" gives "Parish register, 12"; a blank or absent
      // page leaves the title alone, without the comma.
      out.label = page ? title + ", " + *page : std::move(title);
      // The id is read from the citation itself and not through the join, so it does not depend on
      // the source having a usable title.
      QVL_TRY(source, query_first_row<std::int64_t>(doc, "SELECT master_source_id FROM citation WHERE id=?1", {id},
                                                    [](const Row& row) { return row.get_i64(0); }));
      out.source_id = source;
      break;
    }
    case core::TargetKind::Repository: {
      QVL_TRY(label, text_or(doc, "SELECT name FROM repository WHERE id=?1", id, "Unnamed repository"));
      out.label = std::move(label);
      break;
    }
    case core::TargetKind::MediaItem: {
      // NULLIF turns a caption of only spaces into NULL, so COALESCE moves on to file_name: a
      // blank caption with "scan.jpg" gives "scan.jpg". The fallback is left for when both are
      // unusable.
      QVL_TRY(label, text_or(doc, "SELECT COALESCE(NULLIF(trim(caption), ''), file_name) FROM media_item WHERE id=?1",
                             id, "Untitled media item"));
      out.label = std::move(label);
      break;
    }
    case core::TargetKind::Place: {
      // The place's name wins over display_name by the same blank test as the media caption.
      QVL_TRY(label, text_or(doc, "SELECT COALESCE(NULLIF(trim(name), ''), display_name) FROM place WHERE id=?1", id,
                             "Unnamed place"));
      out.label = std::move(label);
      break;
    }
    case core::TargetKind::NoKind: break;
  }
  return out;
}

// Results keep the order of the targets, one for each, and a repeated target is queried again.
// Deleted records stay in the list with exists unset, while the first failed read ends the call
// and discards what was gathered.
std::expected<std::vector<ResolvedTarget>, StoreError> target_descriptions(TreeDocument& doc,
                                                                           const std::vector<LinkTarget>& targets) {
  std::vector<ResolvedTarget> out;
  for (const LinkTarget& target : targets) {
    QVL_TRY(described, describe_record(doc, target.id, target.kind));
    out.push_back(std::move(described));
  }
  return out;
}

// A deleted record goes through the same calls as a live one; the exists member is what tells them
// apart.
void write_json(json::Writer& writer, const ResolvedTarget& target) {
  writer.begin_object();
  writer.member("target", target.target);
  writer.member("label", target.label);
  writer.member("person_id", target.person_id);
  writer.member("source_id", target.source_id);
  writer.member("workspace", target.workspace);
  writer.member("exists", target.exists);
  writer.end_object();
}

}  // namespace qvl::store
