/*
 * Hands run_process whole argument lists, program name first, and checks the exit status: 2 with
 * the usage text for a smoke flag without a mode, 0 where no argument is exactly that flag.
 */
#include "qvl/app/entry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(ProcessEntry, SmokeWithoutModePrintsUsageAndReturnsTwo) {
  testing::internal::CaptureStderr();
  int status = qvl::app::run_process(Args{"quorvel", "--smoke"});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err,
            "usage: quorvel --smoke self-test | quorvel --smoke first-person | "
            "quorvel --smoke gedcom-exchange | quorvel --smoke <tree.db> <file.ged>\n");
}

TEST(ProcessEntry, ArgumentsBeforeSmokePlayNoPart) {
  // Captured only to keep the usage text out of the test's output.
  testing::internal::CaptureStderr();
  // The tree file stands before the flag, so it is not taken as the mode.
  int status = qvl::app::run_process(Args{"quorvel", "tree.qvl", "--smoke"});
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
}

TEST(ProcessEntry, SmokeMustMatchWholeAndCaseSensitive) {
  EXPECT_EQ(qvl::app::run_process(Args{"quorvel", "--SMOKE"}), 0);
  EXPECT_EQ(qvl::app::run_process(Args{"quorvel", "--smoke-test"}), 0);
}

}  // namespace
