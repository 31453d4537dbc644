// The reveal command.
#include "qvl/app/commands/settings/reveal_commands.hpp"

#include <fmt/format.h>

#include <filesystem>

#include "qvl/app/host/host.hpp"

namespace qvl::app::commands {

std::expected<void, std::string> reveal_path(std::string path, const AppHandle& app) {
  const std::filesystem::path target(path);
  std::error_code error;
  // A relative path is refused before the disk is touched. The error_code overload keeps a failed
  // lookup from throwing; a status that cannot be determined counts as not existing and gives the
  // same message.
  if (!target.is_absolute() || !std::filesystem::exists(std::filesystem::status(target, error)))
    return std::unexpected(fmt::format("{} could not be found.", path));
  auto shown = app.host.reveal_path(path);
  if (!shown) return std::unexpected(fmt::format("Cannot show {}: {}", path, shown.error()));
  return {};
}

}  // namespace qvl::app::commands
