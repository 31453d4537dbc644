#include "qvl/app/shell/entry.hpp"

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
  testing::internal::CaptureStderr();
  int status = qvl::app::run_process(Args{"quorvel", "tree.qvl", "--smoke"});
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
}

TEST(ProcessEntry, SmokeMustMatchWholeAndCaseSensitive) {
  EXPECT_EQ(qvl::app::run_process(Args{"quorvel", "--SMOKE"}), 0);
  EXPECT_EQ(qvl::app::run_process(Args{"quorvel", "--smoke-test"}), 0);
}

}  // namespace

namespace {

TEST(ProcessEntry, IdentityPrintsTheBuildVariantOnOneLine) {
  testing::internal::CaptureStdout();
  int status = qvl::app::run_process(Args{"quorvel", "--smoke", "identity"});
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(out.starts_with(R"({"app_name":"Quorvel","debug_assertions":)")) << out;
  EXPECT_TRUE(
      out.ends_with(R"("identifier":"org.quorvel.app","library_folder":"Quorvel",)"
                    R"("updater_endpoint":"https://updates.quorvel.org/latest.json","updates":true,)"
                    R"("variant":"production","vessel_identifier":"org.quorvel.app","vessel_product":"Quorvel"})"
                    "\n"))
      << out;
}

}  // namespace
