// The backup inspection command.
#include "qvl/app/commands/settings/backup_info_commands.hpp"

#include "qvl/app/backup/verify.hpp"

namespace qvl::app::commands {

std::expected<backup::Manifest, std::string> backup_info(std::string path) { return backup::backup_info(path); }

}  // namespace qvl::app::commands
