// Helpers for tests of the command road: an application on the test host,
// calls whose answers are recorded, and the answer's wire text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qvl/app/commands/command_call.hpp"
#include "qvl/app/commands/frame.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"

namespace qvl::app::commands::testing {

// Every answer a call received, in order.
using Answers = std::shared_ptr<std::vector<CommandAnswer>>;

// A call of `command` from `window` with JSON arguments (or a byte body),
// and where its answers go.
inline std::pair<CommandCall, Answers> make_call(std::string command, std::string json = "{}",
                                                 std::optional<std::vector<std::uint8_t>> bytes = std::nullopt,
                                                 std::string window = "main") {
  auto answers = std::make_shared<std::vector<CommandAnswer>>();
  CommandCall call{std::move(command),
                   std::move(window),
                   {std::move(json), std::move(bytes)},
                   CommandResponder([answers](CommandAnswer answer) { answers->push_back(std::move(answer)); })};
  return {std::move(call), answers};
}

// An answer as a test reads it: "error: <text>", "bytes: <bytes as text>"
// or the JSON text.
inline std::string shown(const CommandAnswer& answer) {
  switch (answer.kind) {
    case CommandAnswer::Kind::Error: return "error: " + answer.body;
    case CommandAnswer::Kind::Bytes: return "bytes: " + std::string(answer.bytes.begin(), answer.bytes.end());
    case CommandAnswer::Kind::Json: break;
  }
  return answer.body;
}

// The process's state on the test host, as start-up leaves it.
struct TestApp {
  AppState state;
  host::FakeHost host;
  AppHandle app{state, host};
};

}  // namespace qvl::app::commands::testing
