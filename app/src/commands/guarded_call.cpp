// The one place a command handler's exception is caught.
#include "qvl/app/commands/guarded_call.hpp"

#include <fmt/format.h>

#include <exception>

#include "qvl/app/updates/crash_reports.hpp"

namespace qvl::app::commands {

// Runs a handler and turns an exception into a crash record and an error answer, such as "undo
// failed: " followed by the exception's text. A handler may throw after it has answered, so the
// error is sent only while the responder is still pending.
void call_guarded(CommandCall& call, CommandHandler handler, const AppHandle& app) {
  try {
    handler(call, app);
  } catch (const std::exception& error) {
    updates::capture_panic({updates::PanicInfo::Payload::Formatted, error.what(), std::nullopt});
    if (call.responder.pending())
      call.responder.answer(CommandAnswer::error(fmt::format("{} failed: {}", call.command, error.what())));
  } catch (...) {
    updates::capture_panic({updates::PanicInfo::Payload::Other, {}, std::nullopt});
    if (call.responder.pending()) call.responder.answer(CommandAnswer::error(fmt::format("{} failed", call.command)));
  }
}

}  // namespace qvl::app::commands
