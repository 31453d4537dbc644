#include "qvl/app/shell/window_titles.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/scoped_env.hpp"

namespace qvl::app {
namespace {

using Changes = std::vector<WindowTitles::Change>;

// Two trees of one name in two folders read apart by their folders, from
// the moment the second opens until one of them goes; windows of one tree
// and windows of differently named trees keep the title as made.
TEST(WindowTitles, TreesOfOneNameAreToldApartByTheirFolders) {
  testing::ScopedEnv home("HOME", "/home/ann");
  WindowTitles titles;
  const std::string smith = "Smith \u2014 Quorvel";
  const std::vector<std::string> main{"main"}, first{"tree-1"}, second{"tree-2"}, third{"tree-3"};
  EXPECT_EQ(titles.set(main, smith, "/home/ann/Trees/Smith/Smith.qvl"), (Changes{{"main", smith}}));
  // A second window of the same tree.
  EXPECT_EQ(titles.set(first, smith, "/home/ann/Trees/Smith/Smith.qvl"), (Changes{{"tree-1", smith}}));
  EXPECT_EQ(titles.set(third, "Jones \u2014 Quorvel", "/srv/Jones.qvl"), (Changes{{"tree-3", "Jones \u2014 Quorvel"}}));
  // Another tree of that name, outside the home folder.
  EXPECT_EQ(titles.set(second, smith, "/media/usb/Smith.qvl"),
            (Changes{{"main", "Smith (~/Trees/Smith) \u2014 Quorvel"},
                     {"tree-1", "Smith (~/Trees/Smith) \u2014 Quorvel"},
                     {"tree-2", "Smith (/media/usb) \u2014 Quorvel"}}));
  // A window without a tree reads as made.
  EXPECT_EQ(titles.set(third, "Quorvel", std::nullopt), (Changes{{"tree-3", "Quorvel"}}));
  EXPECT_EQ(titles.forget("tree-2"), (Changes{{"main", smith}, {"tree-1", smith}}));
  EXPECT_EQ(titles.forget("tree-1"), Changes{});
}

}  // namespace
}  // namespace qvl::app
