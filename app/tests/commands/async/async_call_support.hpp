// The command fixture with the program's worker pool installed: a call goes
// through the dispatcher to a worker, and the test waits for its one answer.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "commands/call_test_support.hpp"
#include "commands/command_test_support.hpp"
#include "qvl/app/commands/async/async_commands.hpp"
#include "qvl/app/commands/dispatcher.hpp"

namespace qvl::app::commands::testing {

// The answer of a call still on its way.
class PendingAnswer {
 public:
  PendingAnswer() : answer_(std::make_shared<std::promise<CommandAnswer>>()) {}
  CommandResponder responder() {
    return CommandResponder([answer = answer_](CommandAnswer given) { answer->set_value(std::move(given)); });
  }
  // The answer as `shown` writes it; a call that takes minutes has hung.
  std::string wait() {
    auto future = answer_->get_future();
    if (future.wait_for(std::chrono::minutes(2)) != std::future_status::ready) return "no answer";
    return shown(future.get());
  }

 private:
  std::shared_ptr<std::promise<CommandAnswer>> answer_;
};

class AsyncCommandTest : public CommandTest {
 protected:
  // Sends the call from `window` and gives its answer, without waiting.
  PendingAnswer send(std::string command, std::string json = "{}", std::string window = "main") {
    PendingAnswer pending;
    EXPECT_TRUE(invoke_handler(
        CommandCall{std::move(command), std::move(window), {std::move(json), std::nullopt}, pending.responder()}, app));
    return pending;
  }
  // Sends the call and waits for its answer.
  std::string call(std::string command, std::string json = "{}", std::string window = "main") {
    return send(std::move(command), std::move(json), std::move(window)).wait();
  }

  AsyncCommands async;  // ends before the state and the host its tasks use
};

}  // namespace qvl::app::commands::testing
