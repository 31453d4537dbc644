/*
 * Passes argument lists, program name first, through the process entry and compares what comes
 * back. Some tests run the whole entry and look at its exit status and the text it prints, which
 * is captured around the call; others ask the parsing functions directly and check the options,
 * the files or the error text. A captured stream has to be fetched after each run, because the
 * test library allows one capture of a stream at a time. The self-check arguments and the ordinary
 * command line are parsed by separate functions, so the rules for "--" are checked on both.
 */
#include "qvl/app/shell/entry.hpp"
#include "qvl/app/updates/service_settings.hpp"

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
  // The text is not compared here, but the call is needed: it ends the capture, and a later test
  // could not start its own otherwise.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
}

TEST(ProcessEntry, SmokeMustMatchWholeAndCaseSensitive) {
  EXPECT_FALSE(qvl::app::smoke_arguments(Args{"quorvel", "--SMOKE"}));
  EXPECT_FALSE(qvl::app::smoke_arguments(Args{"quorvel", "--smoke-test"}));
  // What follows the flag is handed on and what precedes it is left out: "a" is dropped, "b" and
  // "c" remain.
  const Args given{"quorvel", "a", "--smoke", "b", "c"};
  auto smoke = qvl::app::smoke_arguments(given);
  ASSERT_TRUE(smoke);
  EXPECT_EQ(Args(smoke->begin(), smoke->end()), (Args{"b", "c"}));
}

TEST(ProcessEntry, TheCommandLineGivesThePortAndTheBrowserChoice) {
  auto line = qvl::app::parse_command_line(Args{"quorvel", "tree.qvl", "--port", "8123", "--no-browser"});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->port, 8123);
  EXPECT_FALSE(line->open_browser);
  EXPECT_FALSE(line->native);
  auto plain = qvl::app::parse_command_line(Args{"quorvel"});
  ASSERT_TRUE(plain);
  // Port 0 stands for "no port given". It cannot be confused with a given one, since the argument
  // "0" is refused below.
  EXPECT_EQ(plain->port, 0);
  EXPECT_TRUE(plain->open_browser);
  EXPECT_TRUE(plain->native);
  auto browser = qvl::app::parse_command_line(Args{"quorvel", "--browser", "tree.qvl"});
  ASSERT_TRUE(browser);
  // Asking for the browser turns the native window off but still opens a browser, unlike the first
  // command line, where both are off.
  EXPECT_FALSE(browser->native);
  EXPECT_TRUE(browser->open_browser);
  auto help = qvl::app::parse_command_line(Args{"quorvel", "tree.qvl", "--help"});
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->help);
  EXPECT_FALSE(help->version);
  auto version = qvl::app::parse_command_line(Args{"quorvel", "--version"});
  ASSERT_TRUE(version);
  EXPECT_TRUE(version->version);
  // Options are matched whole and in their exact case, and a value joined with "=" is not
  // understood, so "--port=80" is reported as one unknown option.
  for (const std::string unknown : {"--frobnicate", "-x", "--Help", "--port=80"}) {
    auto refused = qvl::app::parse_command_line(Args{"quorvel", "tree.qvl", unknown});
    ASSERT_FALSE(refused) << unknown;
    EXPECT_EQ(refused.error(), "unknown option " + unknown);
  }
  // The port may be missing, lie just outside the range on either side (0 and 65536), or have
  // trailing characters; each gives the same text.
  for (const Args& bad : {Args{"quorvel", "--port"}, Args{"quorvel", "--port", "0"}, Args{"quorvel", "--port", "65536"},
                          Args{"quorvel", "--port", "80x"}}) {
    auto refused = qvl::app::parse_command_line(bad);
    ASSERT_FALSE(refused) << bad.back();
    EXPECT_EQ(refused.error(), "--port needs a port number from 1 to 65535");
  }
}

// "-h" is the short help; after "--" every argument is a file, even one
// that looks like an option, and "--smoke" there is no self-check.
TEST(ProcessEntry, TheCommandLineKeepsItsFilesAndEndsItsOptionsAtTwoDashes) {
  struct Case {
    Args arguments;
    Args files;
    bool help;
  };
  // In the second row "8123" is used up as the port's value and does not become a file. In the
  // last row the first "--" ends the options and the second is an ordinary file name.
  const std::vector<Case> cases{
      {{"quorvel", "-h"}, {}, true},
      {{"quorvel", "family.ged", "--port", "8123", "tree.qvl"}, {"family.ged", "tree.qvl"}, false},
      {{"quorvel", "--", "-odd.qvl", "--help", "--smoke"}, {"-odd.qvl", "--help", "--smoke"}, false},
      {{"quorvel", "--browser", "--", "--"}, {"--"}, false},
  };
  for (const auto& given : cases) {
    auto line = qvl::app::parse_command_line(given.arguments);
    ASSERT_TRUE(line) << given.arguments.back();
    EXPECT_EQ(line->files, given.files) << given.arguments.back();
    EXPECT_EQ(line->help, given.help) << given.arguments.back();
  }
  EXPECT_FALSE(qvl::app::smoke_arguments(Args{"quorvel", "--", "--smoke", "self-test"}));
  // A lone dash is refused as an option, not taken as a file.
  auto refused = qvl::app::parse_command_line(Args{"quorvel", "-"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "unknown option -");
}

}  // namespace

namespace {

TEST(ProcessEntry, IdentityPrintsTheBuildVariantOnOneLine) {
  testing::internal::CaptureStdout();
  int status = qvl::app::run_process(Args{"quorvel", "--smoke", "identity"});
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  // The value of "debug_assertions" differs between builds, so the line is compared up to that
  // value and again from "identifier" onwards.
  EXPECT_TRUE(out.starts_with(R"({"app_name":"Quorvel","debug_assertions":)")) << out;
  // The update service is in the build only with a key to check releases.
  const bool has_updates = qvl::app::updates::build_service_settings().has_update_service();
  // The expected "updates" value comes from the same build settings, so the test holds for builds
  // with and without the update service.
  EXPECT_TRUE(
      out.ends_with(R"("identifier":"org.quorvel.app","library_folder":"Quorvel",)"
                    R"("updater_endpoint":"https://updates.quorvel.org/latest.json","updates":)" +
                    std::string(has_updates ? "true" : "false") +
                    ","
                    R"("variant":"production","vessel_identifier":"org.quorvel.app","vessel_product":"Quorvel"})"
                    "\n"))
      << out;
}

}  // namespace
