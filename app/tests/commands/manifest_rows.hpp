// The command manifest as the table-driven tests of the command road read
// it: one row per command with its kind, arguments and announcements.
#pragma once

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qvl/json/reader.hpp"

namespace qvl::app::commands::testing {

// One argument of a command: its key, value type and presence.
struct ManifestArgument {
  std::string key;
  std::string type;
  std::string presence;  // "required", "optional" or "defaulted"
};

// One command of the manifest.
struct ManifestCommand {
  std::string name;
  std::string kind;  // "inline", "sync" or "async"
  bool built = false;
  std::vector<ManifestArgument> args;
  std::vector<std::string> events;       // what a successful call may send
  std::optional<std::string> announcer;  // "handler" or "body", when it sends any
};

// Every command of app/commands/manifest.json in manifest order.
inline std::vector<ManifestCommand> manifest_commands() {
  std::ifstream in(std::string(QVL_SOURCE_DIR) + "/app/commands/manifest.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto manifest = json::parse(text);
  std::vector<ManifestCommand> commands;
  if (!manifest) return commands;
  for (const auto& row : (*manifest)["commands"]) {
    ManifestCommand command;
    command.name = row["name"].get<std::string>();
    command.kind = row["kind"].get<std::string>();
    command.built = row["built"].get<bool>();
    for (const auto& arg : row["args"])
      command.args.push_back({arg["key"].get<std::string>(), arg["type"].get<std::string>(),
                              arg.contains("presence") ? arg["presence"].get<std::string>() : "required"});
    if (row.contains("events"))
      for (const auto& event : row["events"]) command.events.push_back(event.get<std::string>());
    if (row.contains("announced_by")) command.announcer = row["announced_by"].get<std::string>();
    commands.push_back(std::move(command));
  }
  return commands;
}

}  // namespace qvl::app::commands::testing
