// The runner of asynchronous commands: calls reach their handlers on a worker
// inside the calling window's scope, the scope is put back afterwards, and
// every call is answered exactly once, whatever its handler does.
#include "qvl/app/commands/async/async_commands.hpp"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "commands/command_test.hpp"
#include "commands/probe/probe_commands.hpp"
#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/shell/window_scope.hpp"

namespace qvl::app::commands {
namespace {

using testing::make_call;
using testing::shown;
using testing::TestApp;

// Hands small handlers to the asynchronous runner and reads the answers it collects, with one
// handler each for answering, throwing, throwing late and staying silent. make_call gives a call
// together with the place its answers arrive in, which outlives the call. The tests read that
// place only after the pool has ended, after finish() or after a call made on their own thread,
// since a worker may still be writing before that. The later tests cover AsyncCommands, which
// connects a pool with the dispatcher, through its running, finished and destroyed states.
void answers_its_scope(CommandCall& call, const AppHandle& /*app*/) {
  call.responder.answer(CommandAnswer::json('"' + window_scope_label().value_or("none") + '"'));
}
void throws(CommandCall& /*call*/, const AppHandle& /*app*/) { throw std::runtime_error("disk on fire"); }
// Tells whether the runner's error answer is held back once the handler has answered: the
// exception must not add a second one.
void throws_after_answering(CommandCall& call, const AppHandle& /*app*/) {
  call.responder.answer(CommandAnswer::json("1"));
  throw std::runtime_error("late");
}
// Returns without answering, so the answer the test expects has to come from outside the handler.
void forgets(CommandCall& /*call*/, const AppHandle& /*app*/) {}

TEST(AsyncRunner, AnswersEveryCallExactlyOnce) {
  struct Case {
    CommandHandler handler;
    const char* answer;
  };
  // All cases are called from window "tree-4", but only the first handler shows it. The texts are
  // compared in full, including the command name put before the exception's message.
  const Case cases[] = {
      {answers_its_scope, R"("tree-4")"},
      {throws, "error: probe_async failed: disk on fire"},
      {throws_after_answering, "1"},
      {forgets, "error: the command ended without an answer"},
  };
  TestApp app;
  // Declared outside the block so that the answers are still there once the pool has ended.
  std::vector<testing::Answers> answers;
  {
    WorkerPool pool;
    const AsyncRunner runner = worker_pool_runner(pool);
    for (const auto& c : cases) {
      auto [call, answered] = make_call("probe_async", "{}", std::nullopt, "tree-4");
      runner(std::move(call), c.handler, app.app);
      answers.push_back(answered);
    }
  }  // the pool's end waits for every task
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The size check gives "exactly once": 0 would be a lost answer and 2 a doubled one. It also
    // protects the call to front() below.
    ASSERT_EQ(answers[i]->size(), 1u) << cases[i].answer;
    EXPECT_EQ(shown(answers[i]->front()), cases[i].answer);
  }
}

TEST(AsyncRunner, PutsBackTheScopeItFound) {
  TestApp app;
  const WindowScope outer("main");
  auto [call, answers] = make_call("probe_async", "{}", std::nullopt, "tree-7");
  // Runs on this thread without a pool, so the outer scope "main" and the inner "tree-7" meet on
  // one thread and the answer can be read at once.
  run_async_call(call, answers_its_scope, app.app);
  EXPECT_EQ(shown(answers->front()), R"("tree-7")");
  EXPECT_EQ(window_scope_label(), "main");
}

TEST(AsyncRunner, LeavesTheWorkerWithoutAScope) {
  TestApp app;
  // With a single worker that may stay idle, the second task looks at the same thread that ran the
  // call. With more workers it could land on a fresh thread and prove nothing.
  WorkerPool pool({.max_workers = 1, .max_idle = 1});
  auto [call, answers] = make_call("probe_async", "{}", std::nullopt, "tree-7");
  worker_pool_runner(pool)(std::move(call), answers_its_scope, app.app);
  std::promise<std::optional<std::string>> after;
  ASSERT_TRUE(pool.submit("look", [&after] { after.set_value(window_scope_label()); }));
  EXPECT_EQ(after.get_future().get(), std::nullopt);
  pool.shutdown();
  EXPECT_EQ(shown(answers->front()), R"("tree-7")");
}

TEST(AsyncRunner, AnswersThatTheProgramClosesOnceThePoolIsDown) {
  TestApp app;
  WorkerPool pool;
  // A pool that is shut down takes no more tasks, so the runner has to answer by itself. The
  // answer is therefore there as soon as the runner returns.
  pool.shutdown();
  auto [call, answers] = make_call("probe_async", R"({"id":1})");
  worker_pool_runner(pool)(std::move(call), answers_its_scope, app.app);
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_EQ(shown(answers->front()), "error: Quorvel is closing");
}

TEST(AsyncCommands, RunsTheDispatchersAsynchronousCallsUntilFinished) {
  TestApp app;
  std::ostringstream said;
  testing::Answers first;
  {
    WorkerPool pool;
    AsyncCommands async(pool);
    auto [call, answers] = make_call("probe_async", R"({"id":21})");
    first = answers;
    EXPECT_TRUE(invoke_handler(std::move(call), app.app, probe::command_table()));
    // Waits for the running call, so its answer can be read without further waiting. The object
    // still exists afterwards but refuses calls, which the late call shows.
    async.finish(said);
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(shown(first->front()), "42");

    auto [late, late_answers] = make_call("probe_async", R"({"id":21})");
    EXPECT_TRUE(invoke_handler(std::move(late), app.app, probe::command_table()));
    ASSERT_EQ(late_answers->size(), 1u);
    EXPECT_EQ(shown(late_answers->front()), "error: Quorvel is closing");
  }
  // Now the AsyncCommands object is gone and the dispatcher has no runner left. The different
  // error text tells this state from a program that is closing.
  auto [after, after_answers] = make_call("probe_async", R"({"id":21})");
  EXPECT_TRUE(invoke_handler(std::move(after), app.app, probe::command_table()));
  EXPECT_EQ(shown(after_answers->front()), "error: probe_async is not available yet");
}

// A command that waits until the test lets it go.
std::promise<void>* blocked_started = nullptr;
// The handler is a plain function without captures, so it reaches the test's local promise and
// future through these pointers. They must be set before the call is sent.
std::shared_future<void>* blocked_release = nullptr;
void waits_for_the_test(CommandCall& call, const AppHandle& /*app*/) {
  blocked_started->set_value();
  blocked_release->wait();
  call.responder.answer(CommandAnswer::json("null"));
}

// A text sink that lets the blocked command go once the waiting text has
// been written out in full.
class ReleasingOnFlush : public std::stringbuf {
 public:
  explicit ReleasingOnFlush(std::promise<void>& release) : release_(release) {}

 protected:
  // Called when the stream is flushed. The flag is needed because setting a promise twice throws,
  // and the stream may be flushed more than once.
  int sync() override {
    if (!released_) release_.set_value();
    released_ = true;
    return 0;
  }

 private:
  std::promise<void>& release_;
  bool released_ = false;
};

TEST(AsyncCommands, NamesTheCommandsItWaitsFor) {
  TestApp app;
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  blocked_started = &started;
  blocked_release = &released;
  // The blocked command is let go only by a flush of this buffer. If finish() waited before
  // writing and flushing its message, the test would hang.
  ReleasingOnFlush buffer(release);
  std::ostream said(&buffer);

  WorkerPool pool;
  AsyncCommands async(pool);
  auto [call, answers] = make_call("choose_folder");
  run_async(std::move(call), waits_for_the_test, app.app);
  // Makes sure that the command is already running when finish() looks for commands to wait for.
  started.get_future().wait();
  async.finish(said);
  EXPECT_EQ(buffer.str(), "Waiting for the running commands to finish: choose_folder\n");
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_EQ(shown(answers->front()), "null");
}

}  // namespace
}  // namespace qvl::app::commands
