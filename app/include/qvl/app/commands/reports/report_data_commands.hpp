// The commands that hand the front end the tree data it draws reports and
// charts from: the whole-tree snapshot and the optional parts some reports
// add to it.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "qvl/app/shell/app_state.hpp"
#include "qvl/store/tools/report_snapshot.hpp"
#include "qvl/store/tools/report_supplement.hpp"

namespace qvl::app::commands {

//! The picture of the whole tree (living names masked in a privatized tree).
[[nodiscard]] std::expected<store::tools::ReportSnapshot, std::string> report_snapshot(AppState& state);

//! The parts named in `parts` ("notes" fills both note lists); nothing
//! asked gives the empty object.
[[nodiscard]] std::expected<store::tools::ReportSupplement, std::string> report_supplement(
    std::vector<std::string> parts, AppState& state);

}  // namespace qvl::app::commands
