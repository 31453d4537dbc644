// The self-check's first-person mode: the Add Person path end to end on a
// new tree document. It checks that a nameless person is refused, adds one
// person with a birth, a death and a note, closes and reopens the file, and
// undoes and redoes the step, printing what it saw after the reopen and
// after the undo and redo. The steps whose failure leaves nothing sensible
// to check stop the run at once with their label.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "qvl/core/record_codes.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/history/op_info_debug.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/people/person_edits.hpp"
#include "smoke/smoke_modes.hpp"

namespace qvl::app {
namespace {

namespace fs = std::filesystem;

// A required step failed: its label and the store's error, status 101.
int stop(std::string_view label, const store::StoreError& error) {
  // The status is 101 even when the message itself cannot be written, so what smoke_fail returns
  // is not needed.
  smoke_fail(fmt::format("{}: {}\n", label, store::format_store_error(error)));
  return smoke_stopped;
}

// Holds the state that the steps of run() share: the folder, the tree's path and the open
// document. One object serves one run. The seams are kept by reference and must outlive it.
class Scenario {
 public:
  Scenario(const fs::path& folder, const FirstPersonSeams& seams) : scratch_{folder}, seams_(seams) {}

  int run();

 private:
  // The hook gets a null document whenever tree_ is empty, that is before the creation and between
  // the close and the reopen. It may change the tree through the pointer, so the code after a
  // stage must read the state afresh.
  void reach(FirstPersonStage stage) {
    if (seams_.at_stage) seams_.at_stage(stage, tree_path_, tree_ ? &*tree_ : nullptr);
  }

  // Both the refused and the accepted person pass through here, so a replacement builder has to
  // deal with both.
  [[nodiscard]] std::expected<store::NewPerson, std::string> build(const store::NewPersonFields& fields) const {
    return seams_.build ? seams_.build(fields) : store::build_new_person(fields);
  }

  ScratchFolder scratch_;
  // A default argument bound to this reference lives until the call of smoke_first_person has
  // ended, which covers the whole run.
  const FirstPersonSeams& seams_;
  fs::path tree_path_;
  std::optional<store::TreeDocument> tree_;
};

// The given name is one space rather than missing and the surname is not set, so the refusal
// expected in run() also shows that blanks do not count as a name.
store::NewPersonFields nameless_person() {
  store::NewPersonFields fields;
  fields.given = " ";
  fields.sex = "U";
  return fields;
}

// The figures checked in run() follow from these fields: birth and death make two facts and the
// note makes one note. Adding or dropping a field here means changing that check. The blanks
// around the given name are deliberate input; the printed display name shows what became of them.
store::NewPersonFields first_person() {
  store::NewPersonFields fields;
  fields.given = "  Mira ";
  fields.surname = "Vale";
  fields.sex = "F";
  fields.birth_date = "1 JAN 1870";
  fields.birth_place = "Springfield";
  fields.death_date = "ABT 1932";
  fields.note = "created by the Add Person smoke test";
  return fields;
}

std::string describe_counts(const store::TreeCounts& counts) {
  return fmt::format("persons={} facts={} notes={} relationships={}", counts.persons, counts.facts, counts.notes,
                     counts.relationships);
}

int Scenario::run() {
  std::error_code ignored;
  fs::create_directories(scratch_.path, ignored);
  tree_path_ = scratch_.path / "first-person.qvl";
  // SQLite keeps its log and journal beside the database under the same name, for example
  // first-person.qvl-wal. A leftover of that kind must not meet a newly created tree, so they go
  // together with the tree file. A file that does not exist is no error to remove.
  for (const char* companion : {"", "-wal", "-shm", "-journal"})
    fs::remove(fs::path(tree_path_.string() + companion), ignored);

  reach(FirstPersonStage::BeforeCreate);
  auto created = store::create_tree(tree_path_.string(), "First Person Smoke");
  if (!created)
    return smoke_fail(fmt::format("smoke: create_qvl failed: {}\n", store::format_store_error(created.error())));
  tree_.emplace(std::move(*created));
  reach(FirstPersonStage::Created);

  // The baseline for the later check of exactly one person: without it, a person already in the
  // new tree could not be told from the one added.
  auto empty = store::count_tree_records(*tree_);
  if (!empty) return stop("stats on empty tree", empty.error());
  if (empty->persons != 0) return smoke_fail(fmt::format("smoke: new tree is not empty: {} persons\n", empty->persons));

  // Success is the failure here: a result that holds a person means the nameless input was let
  // through. Only the building is tried, so nothing of this attempt reaches the tree.
  if (build(nameless_person())) return smoke_fail("smoke: nameless person was accepted\n");
  auto request = build(first_person());
  if (!request) return smoke_fail(fmt::format("smoke: build_new_person failed: {}\n", request.error()));
  auto person_id = store::create_person_standalone(*tree_, *request);
  if (!person_id)
    return smoke_fail(
        fmt::format("smoke: create_person_standalone failed: {}\n", store::format_store_error(person_id.error())));
  // The id is kept through the close, the reopen, the undo and the redo; every later lookup asks
  // for this same person.
  const std::int64_t id = *person_id;
  reach(FirstPersonStage::PersonAdded);

  auto counts = store::count_tree_records(*tree_);
  if (!counts) return stop("stats after creation", counts.error());
  auto summary = store::get_person_summary(*tree_, id);
  if (!summary) return stop("person summary", summary.error());
  auto depth = store::history_step_counts(*tree_);
  if (!depth) return stop("undo depth", depth.error());
  const auto [undo, redo] = *depth;
  // Adding the person must be one single undo step although it stores a person, two facts and a
  // note: undo is 1, redo is 0. An undo count of 4, say, would mean that the parts were recorded
  // separately, and the single undo below could not take them all back.
  if (redo != 0 || undo != 1 || counts->persons != 1 || counts->facts != 2 || counts->notes != 1)
    return smoke_fail(
        fmt::format("smoke: unexpected state after creation: {} undo={}/{}\n", describe_counts(*counts), undo, redo));

  auto closed = store::checkpoint_and_close(std::move(*tree_));
  // The moved-from document is dropped before the result is examined, so the Closed stage sees no
  // document and nothing holds on to the old one when the file is opened again.
  tree_.reset();
  if (!closed)
    return smoke_fail(fmt::format("smoke: close_qvl failed: {}\n", store::format_store_error(closed.error())));
  reach(FirstPersonStage::Closed);
  // From here on the data come from the file, so the checks below show what was stored and not
  // what the first document held in memory.
  auto reopened = store::open_tree_file(tree_path_.string());
  if (!reopened)
    return smoke_fail(fmt::format("smoke: reopen failed: {}\n", store::format_store_error(reopened.error())));
  tree_.emplace(std::move(*reopened));
  reach(FirstPersonStage::Reopened);

  auto listed = store::list_person_summaries(*tree_, "", 500, 0, false, std::nullopt);
  if (!listed) return stop("list_persons after reopen", listed.error());
  // The list must hold exactly one row and it must carry the remembered id; the size is tested
  // first because front() needs a row.
  if (listed->size() != 1 || listed->front().id != id)
    return smoke_fail("smoke: reopened tree does not contain the created person\n");
  auto reread = store::get_person_summary(*tree_, id);
  if (!reread) return stop("summary after reopen", reread.error());
  auto detail = store::load_person_detail(*tree_, id, false);
  if (!detail) return stop("detail after reopen", detail.error());

  // "created" is filled from the values read before the close and "reopened" from those read after
  // it. Dates and names are not compared in code, only printed side by side for whoever reads the
  // line. It goes out before the undo, so it is there even when a later step fails.
  json::Writer first;
  first.begin_object();
  first.key("created");
  first.begin_object();
  first.member("birth", summary->birth);
  first.member("death", summary->death);
  first.member("display_name", summary->display_name);
  first.member("facts", counts->facts);
  first.member("id", id);
  first.member("notes", counts->notes);
  first.member("relationships", counts->relationships);
  first.member("sex", core::sex_word(summary->sex));
  first.end_object();
  first.key("empty_tree");
  first.begin_object();
  first.member("persons", empty->persons);
  first.end_object();
  first.key("reopened");
  first.begin_object();
  first.member("birth", reread->birth);
  first.member("children", detail->children.size());
  first.member("death", reread->death);
  first.member("facts", detail->facts.size());
  first.member("list_rows", listed->size());
  first.member("notes", detail->notes.size());
  first.member("parents", detail->parents.size());
  first.member("spouses", detail->spouses.size());
  first.end_object();
  first.key("undo_depth");
  first.begin_array();
  first.value(undo);
  first.value(redo);
  first.end_array();
  first.end_object();
  if (!print_result_line(first.take())) return smoke_stopped;

  reach(FirstPersonStage::BeforeUndo);
  // The document is the reopened one, so the step to undo has to come from the history kept in the
  // tree file.
  auto undone = store::undo_and_refresh(*tree_);
  // There are two layers to test: the outer one is empty on an error, the inner one when there was
  // no step to undo. Both end the run with status 1, and debug_text shows which it was.
  if (!undone || !*undone) return smoke_fail("smoke: undo failed: " + store::debug_text(undone) + "\n");
  // A lookup that finds nothing is the wanted outcome, so only a summary that does come back is
  // reported.
  if (store::get_person_summary(*tree_, id)) return smoke_fail("smoke: person still present after undo\n");
  auto after_undo = store::count_tree_records(*tree_);
  if (!after_undo) return stop("stats after undo", after_undo.error());

  reach(FirstPersonStage::BeforeRedo);
  // Unlike the undo, the two cases part here: a store error gives 101 through stop(), while an
  // empty history gives 1.
  auto redone = store::redo_and_refresh(*tree_);
  if (!redone) return stop("redo", redone.error());
  if (!*redone) return smoke_fail("smoke: redo had nothing to redo\n");
  // Looked up by the old id, so the redo has to bring the person back under the same number and
  // not as a new one.
  auto restored = store::get_person_summary(*tree_, id);
  if (!restored) return stop("person after redo", restored.error());

  // The second result line joins both steps. persons_after_undo is printed as counted and not
  // checked against zero here.
  json::Writer second;
  second.begin_object();
  second.key("redo");
  second.begin_object();
  second.member("birth", restored->birth);
  second.member("kind", (*redone)->kind);
  second.member("restored", restored->display_name);
  second.end_object();
  second.key("undo");
  second.begin_object();
  second.member("kind", (*undone)->kind);
  second.member("label", (*undone)->label);
  second.member("persons_after_undo", after_undo->persons);
  second.end_object();
  second.end_object();
  if (!print_result_line(second.take())) return smoke_stopped;
  return 0;
}

}  // namespace

int smoke_first_person(const fs::path& folder, const FirstPersonSeams& seams) {
  // The tree closes before its scratch folder goes: members end in reverse.
  Scenario scenario(folder, seams);
  return scenario.run();
}

}  // namespace qvl::app
