// The signals that end the program through its close steps, on the real
// program: SIGHUP, which a closed terminal or a dropped ssh session sends,
// ends it as SIGTERM does, with status 0; one started under nohup, with
// SIGHUP ignored, keeps ignoring it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "backup/backup_test_support.hpp"
#include "host/running_program.hpp"

namespace qvl::app::host {
namespace {

using namespace std::chrono_literals;
using testing::RunningProgram;

TEST(StopSignals, AHangUpRunsTheCloseStepsUnlessTheProgramWasStartedToIgnoreIt) {
  backup::testing::TempDir dir;
  {
    RunningProgram program({dir / "home", dir / "bin", {}, {}});
    ASSERT_NE(RunningProgram::port_of(program.launch_address()), 0);
    program.send(SIGHUP);
    EXPECT_EQ(program.exit_status(30s), 0);
  }
  struct sigaction ignored {
  }, before{};
  ignored.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGHUP, &ignored, &before), 0);
  RunningProgram program({dir / "home", dir / "bin", {}, {}});
  ASSERT_EQ(sigaction(SIGHUP, &before, nullptr), 0);
  ASSERT_NE(RunningProgram::port_of(program.launch_address()), 0);
  program.send(SIGHUP);
  EXPECT_EQ(program.exit_status(1s), std::nullopt);
  program.terminate();
  EXPECT_EQ(program.exit_status(30s), 0);
}

}  // namespace
}  // namespace qvl::app::host
