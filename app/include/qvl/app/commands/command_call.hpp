// One call of a command and its one answer. The bridge builds a call for
// each request of a window; the dispatcher moves it to exactly one handler
// or task, which answers it exactly once through its responder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvl::app::commands {

//! The answer of a call.
struct CommandAnswer {
  //! How the answer travels.
  enum class Kind : std::uint8_t {
    Json,   //!< success: `body` is compact JSON text
    Bytes,  //!< success: `bytes` is a raw byte result
    Error,  //!< failure: `body` is the error text (plain, not yet quoted)
  };
  Kind kind = Kind::Json;           //!< which of the three
  std::string body;                 //!< JSON text or error text
  std::vector<std::uint8_t> bytes;  //!< the byte result

  //! A success carrying compact JSON text.
  static CommandAnswer json(std::string text) { return {Kind::Json, std::move(text), {}}; }
  //! A success carrying raw bytes.
  static CommandAnswer raw(std::vector<std::uint8_t> data) { return {Kind::Bytes, {}, std::move(data)}; }
  //! A failure with the user's text.
  static CommandAnswer error(std::string text) { return {Kind::Error, std::move(text), {}}; }
};

//! The one-shot answer channel back to the calling window. Answering twice
//! is a programming error (asserted); dropping a responder unanswered
//! answers "the command ended without an answer" so no call hangs.
class CommandResponder {
 public:
  using Sink = std::function<void(CommandAnswer)>;

  CommandResponder() = default;
  explicit CommandResponder(Sink sink);
  CommandResponder(CommandResponder&& other) noexcept : sink_(std::move(other.sink_)) { other.sink_ = nullptr; }
  CommandResponder& operator=(CommandResponder&&) noexcept;
  CommandResponder(const CommandResponder&) = delete;
  CommandResponder& operator=(const CommandResponder&) = delete;
  ~CommandResponder();

  //! Sends the answer; the responder is spent afterwards.
  void answer(CommandAnswer answer);
  //! Whether the answer is still due.
  bool pending() const { return static_cast<bool>(sink_); }

 private:
  Sink sink_;  //!< empty once answered
};

//! The arguments as they came: JSON text (an object for every front-end
//! call) or a raw byte body.
struct CommandArguments {
  std::string json = "{}";                         //!< the JSON text; unused for a byte body
  std::optional<std::vector<std::uint8_t>> bytes;  //!< the raw byte body, when the call carried one
};

//! One call of a command, moved, never copied.
struct CommandCall {
  std::string command;         //!< the name exactly as sent
  std::string window;          //!< the calling window's label, from the host, never from the page
  CommandArguments arguments;  //!< what the page sent
  CommandResponder responder;  //!< where the answer goes
};

}  // namespace qvl::app::commands
