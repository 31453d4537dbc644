// The front door of a GEDCOM merge: the import's checked transaction with
// the history around the pass. The history marks and the photograph are
// taken inside the transaction, so nothing can record a step in between;
// the pass may call edits that record steps of their own, which are
// deleted again above the marks so that the merge ends as one step.
#include <filesystem>

#include "import_transaction.hpp"
#include "qvl/migrate/gedcom_merge.hpp"
#include "qvl/migrate/import_snapshot.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/history/history_marks.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate {
namespace {

// The pass between the two photographs, then the one step. The earlier
// photograph is dropped as soon as the comparison is done: a merge into a
// large tree holds it and the current rows of one table at a time.
[[nodiscard]] std::expected<detail::ImportTally, std::string> merge_pass(store::TreeDocument& doc,
                                                                         const gedcom::GedcomDocument& document,
                                                                         const std::string& base_folder,
                                                                         const std::string& label,
                                                                         OutsideMedia outside) {
  QVL_TRY_AS(marks, store::read_history_marks(doc), store::format_store_error);
  QVL_TRY(before, photograph_tree(doc));
  QVL_TRY(tally, detail::import_gedcom_records(doc, document, base_folder, outside));
  QVL_TRY(step, changes_since(doc, before));
  before.clear();
  QVL_CHECK_AS(store::drop_steps_above(doc, marks), store::format_store_error);
  if (!step.before.empty() || !step.after.empty())
    QVL_CHECK_AS(store::record_operation(doc, "import", label, {}, step.before, step.after), store::format_store_error);
  return tally;
}

}  // namespace

std::string merge_history_label(const std::string& path) {
  std::filesystem::path file(path);
  return "Merge " + (file.has_filename() ? file.filename().string() : path);
}

std::expected<GedcomImportStats, std::string> merge_gedcom_document(store::TreeDocument& doc,
                                                                    const gedcom::GedcomDocument& document,
                                                                    const std::string& base_folder,
                                                                    const std::string& label, OutsideMedia outside) {
  return detail::run_checked_import(doc, document,
                                    [&] { return merge_pass(doc, document, base_folder, label, outside); });
}

std::expected<GedcomImportStats, std::string> merge_gedcom_file(store::TreeDocument& doc, const std::string& path,
                                                                OutsideMedia outside) {
  auto document = detail::read_gedcom_file(path);
  if (!document) return std::unexpected(document.error());
  return merge_gedcom_document(doc, *document, import_base_folder(path), merge_history_label(path), outside);
}

}  // namespace qvl::migrate
