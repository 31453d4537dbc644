// The report data commands over the store's snapshot and supplement.
//
// Every report, chart and book starts with the snapshot, so its persons are
// read side by side on the tree's read-only connections when it can be
// done: with the program's worker pool, on a tree that is not privatized
// (its masking lives in the read-write connection alone), and while the
// tree's lock is free. It is then held for the read, so nothing commits
// between the connections' reads; a write waits for it. Otherwise the
// snapshot is read as any read is, beside whatever holds the tree. Either
// way its facts get the addresses kept in their GEDCOM lines.
#include "qvl/app/commands/reports/report_data_commands.hpp"

#include "qvl/app/commands/pooled_side_reads.hpp"
#include "qvl/app/commands/tree_work.hpp"
#include "qvl/migrate/kept_addresses.hpp"
#include "qvl/store/people/privatize.hpp"

namespace qvl::app::commands {

namespace {

// The facts' kept addresses are read beside the persons, on a reader of
// their own when there is one: on a large tree reading every fact's kept
// details takes a fair share of the snapshot's time.
[[nodiscard]] std::expected<store::tools::ReportSnapshot, std::string> snapshot_with_addresses(store::TreeDocument& doc,
                                                                                               store::SideReads* side) {
  std::expected<migrate::KeptAddresses, std::string> addresses;
  const store::SideReads::Part beside[] = {
      [&](store::TreeDocument& reader) { addresses = migrate::read_kept_addresses(reader); }};
  auto snapshot = store::tools::build_report_snapshot(doc, side, beside);
  if (!snapshot) return snapshot;
  if (!addresses) return std::unexpected(std::move(addresses).error());
  migrate::add_kept_addresses(*snapshot, *addresses);
  return snapshot;
}

}  // namespace

std::expected<store::tools::ReportSnapshot, std::string> report_snapshot(AppState& state) {
  if (state.worker_pool != nullptr) {
    if (auto held = try_lock_window_tree(state.tree); held && !held->poisoned() && (*held)->has_value()) {
      store::TreeDocument& doc = ***held;
      if (!store::is_privatized(doc)) {
        PooledSideReads side(window_tree_readers(state), *state.worker_pool);
        return snapshot_with_addresses(doc, &side);
      }
    }
  }
  return read_open_tree(state, [](store::TreeDocument& doc) { return snapshot_with_addresses(doc, nullptr); });
}

std::expected<store::tools::ReportSupplement, std::string> report_supplement(std::vector<std::string> parts,
                                                                             AppState& state) {
  return read_open_tree(state,
                        [&](store::TreeDocument& doc) { return store::tools::build_report_supplement(doc, parts); });
}

}  // namespace qvl::app::commands
