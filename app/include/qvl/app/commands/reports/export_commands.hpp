// The commands that write what the front end rendered (PDF and CSV reports,
// SVG and PNG charts) to the file the user chose, and the check for an
// existing file that comes before them. None of them uses a tree; an absent
// overwrite flag is false, so an existing file is never replaced unasked.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace qvl::app::commands {

//! Whether something exists at the path of an export file.
[[nodiscard]] std::expected<bool, std::string> export_path_exists(std::string path);

//! Writes a PDF report.
[[nodiscard]] std::expected<void, std::string> report_export_pdf(std::string path, std::vector<std::uint8_t> bytes,
                                                                 std::optional<bool> overwrite);

//! Writes a CSV report.
[[nodiscard]] std::expected<void, std::string> report_export_csv(std::string path, std::string csv,
                                                                 std::optional<bool> overwrite);

//! Writes an SVG chart.
[[nodiscard]] std::expected<void, std::string> chart_export(std::string path, std::string svg,
                                                            std::optional<bool> overwrite);

//! Writes a PNG chart.
[[nodiscard]] std::expected<void, std::string> chart_export_png(std::string path, std::vector<std::uint8_t> bytes,
                                                                std::optional<bool> overwrite);

}  // namespace qvl::app::commands
