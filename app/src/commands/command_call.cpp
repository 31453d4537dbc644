// The one-shot responder of a command call.
#include "qvl/app/commands/command_call.hpp"

#include <cassert>
#include <utility>

namespace qvl::app::commands {

namespace {
// A call whose handler dropped its responder must still be answered, or
// the page's promise would wait for ever.
constexpr const char* unanswered_text = "the command ended without an answer";
}  // namespace

CommandResponder::CommandResponder(Sink sink) : sink_(std::move(sink)) {}

CommandResponder& CommandResponder::operator=(CommandResponder&& other) noexcept {
  if (this != &other) {
    if (sink_) answer(CommandAnswer::error(unanswered_text));
    sink_ = std::move(other.sink_);
    other.sink_ = nullptr;
  }
  return *this;
}

CommandResponder::~CommandResponder() {
  if (sink_) answer(CommandAnswer::error(unanswered_text));
}

void CommandResponder::answer(CommandAnswer result) {
  assert(sink_ && "a command call is answered once");
  auto sink = std::move(sink_);
  sink_ = nullptr;
  sink(std::move(result));
}

}  // namespace qvl::app::commands
