// The self-check's tree-and-GEDCOM mode: imports a GEDCOM file named by the
// caller into a tree file named by the caller, creating the tree on the
// first run and adding to it on later ones, and writes both GEDCOM versions
// beside the tree. Unlike the scratch modes it leaves its files in place.
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "qvl/app/shell/tree_file_hold.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "smoke/smoke_modes.hpp"

namespace qvl::app {
namespace {

void write_export(json::Writer& writer, const migrate::ExportSummary& summary) {
  writer.begin_object();
  writer.member("families", summary.families);
  writer.member("individuals", summary.individuals);
  writer.member("path", summary.path);
  writer.end_object();
}

// An export never replaces a file, yet a later run writes to the same two
// paths: the mode removes its own earlier output first. Only a regular file
// is removed; anything else there makes the export fail with its refusal.
void remove_earlier_export(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

}  // namespace

int smoke_tree_and_gedcom(const std::string& tree_path, const std::optional<std::string>& gedcom_path) {
  if (!gedcom_path || gedcom_path->empty()) return smoke_fail("smoke: missing gedcom path\n", 2);
  // A tree another Quorvel holds is left as it is.
  std::optional<TreeFileHold> hold;
  if (std::error_code error; std::filesystem::exists(tree_path, error)) {
    auto taken = TreeFileHold::take(tree_path);
    if (!taken) return smoke_fail("smoke: " + taken.error() + "\n");
    hold = std::move(*taken);
  }
  auto tree = store::create_tree(tree_path, "Smoke Test Tree");
  if (!tree) {
    auto opened = store::open_tree_file(tree_path);
    if (!opened)
      return smoke_fail(fmt::format("smoke: open {} failed: {} / {}\n", tree_path,
                                    store::format_store_error(tree.error()),
                                    store::format_store_error(opened.error())));
    tree = std::move(opened);
  }
  // The person who names the file on the command line has no preview to
  // agree in; naming it is the agreement to take its media where they lie.
  auto imported = migrate::import_gedcom_file(*tree, *gedcom_path, migrate::OutsideMedia::Followed);
  if (!imported) return smoke_fail(fmt::format("smoke: import failed: {}\n", imported.error()));

  migrate::ExportOptions gedcom551;
  gedcom551.gedcom7 = false;
  migrate::ExportOptions gedcom70;
  gedcom70.gedcom7 = true;
  const std::string path551 = tree_path + ".export-5.5.1.ged";
  const std::string path70 = tree_path + ".export-7.ged";
  remove_earlier_export(path551);
  remove_earlier_export(path70);
  auto first = migrate::export_gedcom_file(*tree, path551, gedcom551);
  auto second = migrate::export_gedcom_file(*tree, path70, gedcom70);
  if (!first) return smoke_fail(fmt::format("smoke: export failed: {}\n", first.error()));
  if (!second) return smoke_fail(fmt::format("smoke: export failed: {}\n", second.error()));

  json::Writer writer;
  writer.begin_object();
  writer.key("export_551");
  write_export(writer, *first);
  writer.key("export_70");
  write_export(writer, *second);
  write_import_and_counts(writer, *imported, *tree);
  writer.end_object();
  if (!print_result_line(writer.take())) return smoke_stopped;
  return 0;
}

}  // namespace qvl::app
