// Writing the report and chart files the front end renders (PDF and CSV
// reports, SVG and PNG charts) to the path the user chose. Each kind is
// checked for its file-name extension, its signature and its size before
// anything is written; the file is then written under a temporary name in
// the destination folder, flushed to disk and only then given the final
// name, so a failed export never leaves a partial file. An existing file is
// replaced only with `overwrite`; without it the move itself refuses an
// existing destination.
//
// None of this touches a tree. Failures are the texts the user sees; a text
// beginning "Confirm overwrite:" asks the front end to offer replacing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qvl::store::tools {

//! The largest CSV report written: 32 MiB.
inline constexpr std::size_t max_csv_export_bytes = 33554432;
//! The largest PDF report written: 64 MiB.
inline constexpr std::size_t max_pdf_export_bytes = 67108864;
//! The largest SVG chart written: 8 MiB.
inline constexpr std::size_t max_svg_export_bytes = 8388608;
//! The largest PNG chart written: 256 MiB.
inline constexpr std::size_t max_png_export_bytes = 268435456;

//! The failure text that makes the front end ask before replacing a file.
inline constexpr std::string_view confirm_overwrite_text = "Confirm overwrite: this file already exists";

//! The last component of `path`, separators at the end and "." components
//! ignored; nothing when the path is empty, only a root, or ends in "..".
std::optional<std::string> export_file_name(std::string_view path);

//! Whether the file name of `path` has the extension `expected` (three
//! lower-case letters) in any ASCII case; a name whose only "." is its first
//! character has no extension.
bool has_export_extension(std::string_view path, std::string_view expected);

//! Writes `content` to `path` through a temporary ".part" file beside it.
//! Fails with "Choose a file name" for a path without a file name, with
//! "Confirm overwrite: this file already exists" when something is there
//! and `overwrite` is false, else with the system's error text; the
//! destination is then as it was.
[[nodiscard]] std::expected<void, std::string> write_report_export(std::string_view path,
                                                                   std::span<const std::uint8_t> content,
                                                                   bool overwrite);

//! Checks and writes a CSV report: "Use a .csv filename", "Report is too
//! large to export", then the failures of write_report_export.
[[nodiscard]] std::expected<void, std::string> report_export_csv(std::string_view path, std::string_view csv,
                                                                 bool overwrite);

//! Checks and writes a PDF report: "Use a .pdf filename", "The report is
//! not a complete PDF" (it must begin "%PDF-" and end "%%EOF" and a line
//! feed), "Report is too large to export", then write_report_export's.
[[nodiscard]] std::expected<void, std::string> report_export_pdf(std::string_view path,
                                                                 std::span<const std::uint8_t> bytes, bool overwrite);

//! Checks and writes an SVG chart: "Invalid or oversized SVG chart" unless
//! the text begins "<svg" and is within its limit, "Use an .svg filename",
//! then write_report_export's.
[[nodiscard]] std::expected<void, std::string> chart_export(std::string_view path, std::string_view svg,
                                                            bool overwrite);

//! Checks and writes a PNG chart: "Use a .png filename", "The chart is not a
//! PNG image" without the PNG signature, "Chart image is too large to
//! export", then write_report_export's.
[[nodiscard]] std::expected<void, std::string> chart_export_png(std::string_view path,
                                                                std::span<const std::uint8_t> bytes, bool overwrite);

//! Whether something (a file or a folder) can be found at `path`; "Not an
//! export file" unless the extension is pdf, csv, svg or png in any ASCII
//! case. An unreadable or missing path is false.
[[nodiscard]] std::expected<bool, std::string> export_path_exists(std::string_view path);

}  // namespace qvl::store::tools
