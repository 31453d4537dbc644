// The usage events of bringing GEDCOM into a tree ("gedcom_imported" and
// "gedcom_import_failed"), shared by the import, merge and migration
// commands. The file's GEDCOM version is worked out again for the event;
// neither the path nor anything else of the file leaves the machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvl::app::updates {

//! The `gedcom_version` property of the file at `path`: the version a
//! GEDCOM file declares, trimmed and cut to 16 characters; "zip" for a ZIP
//! archive; "unknown" for anything else or a file that cannot be read.
std::string gedcom_version_property(const std::string& path);

//! Records "gedcom_imported" {how, gedcom_version, people, citations,
//! errors}, negative counts sent as 0. Returns at once, without reading the
//! file, while usage sharing is off.
void track_gedcom_imported(std::string_view how, const std::string& path, std::int64_t people, std::int64_t citations,
                           std::uint64_t errors);

//! Records "gedcom_import_failed" {how, gedcom_version}; nothing while usage
//! sharing is off.
void track_gedcom_import_failed(std::string_view how, const std::string& path);

}  // namespace qvl::app::updates
