// The archive listing command.
#include "qvl/app/commands/backup/archive_commands.hpp"

namespace qvl::app::commands {

std::expected<backup::ArchiveInfo, std::string> archive_info(std::string path) {
  return backup::describe_archive(path);
}

}  // namespace qvl::app::commands
