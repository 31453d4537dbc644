// The web-link commands through their bodies, and the two rules that decide
// which addresses reach the browser.
#include "qvl/app/commands/attachments/web_link_commands.hpp"

#include <gtest/gtest.h>

#include "commands/command_test.hpp"

namespace qvl::app::commands {
namespace {

using core::TargetKind;

// Checks which addresses may be opened, first through the two rules alone and then through the
// commands. is_openable_web_link judges a stored address as it stands, and open_web_link hands it
// on unchanged. person_search_address accepts only https addresses on a few named hosts and
// answers with a normalised form, or with nothing. The command tests save, list and delete links
// of one person and read from the host which addresses were handed over.
TEST(WebLinkRules, OpenableStoredAddresses) {
  struct Case {
    const char* address;
    bool openable;
  };
  const Case cases[] = {
      {"https://example.org/a", true},
      {"HTTP://Example.org", true},  // the scheme test ignores ASCII case
      {"http://x", true},
      {"https://", false},
      {"http:///example.org", false},
      {"mailto:ann@example.org", false},
      {"ftp://example.org", false},
      {"https://exa mple.org", false},
      {"https://example.org/\xC2\xA0", false},  // no-break space
      {"https://example.org/\x7F", false},
      {"https://example.org/\xC2\x85", false},  // U+0085, a C1 control
  };
  for (const Case& c : cases) EXPECT_EQ(is_openable_web_link(c.address), c.openable) << c.address;
}

TEST(WebLinkRules, PersonSearchAddresses) {
  struct Case {
    std::string text;
    const char* opened;  // "" when refused
  };
  // Accepted addresses come back normalised: the host in lower case, port 443 dropped, backslashes
  // turned into slashes, and quotes and non-ASCII bytes percent-encoded. In /a/./b/../c the dot
  // goes away and the two dots cancel b, which leaves /a/c. The host has to match as a whole, so
  // leaving out www, adding a suffix or naming it only in the path is refused. So are another
  // port, user information, even with an empty name, and a missing scheme.
  const Case cases[] = {
      {"https://www.familysearch.org/search?q=Ann", "https://www.familysearch.org/search?q=Ann"},
      {"HTTPS://WWW.Geneanet.ORG", "https://www.geneanet.org/"},
      {"https://www.filae.com:443/a/./b/../c#top", "https://www.filae.com/a/c#top"},
      {"https:\\\\www.ancestry.com\\x?n=\"A\"", "https://www.ancestry.com/x?n=%22A%22"},
      {"https://%77ww.ancestry.com/", "https://www.ancestry.com/"},
      {"https://www.ancestry.com/caf\xC3\xA9", "https://www.ancestry.com/caf%C3%A9"},
      {"http://www.familysearch.org/", ""},
      {"https://www.familysearch.org:8443/", ""},
      {"https://ann@www.familysearch.org/", ""},
      {"https://:secret@www.familysearch.org/", ""},
      {"https://familysearch.org/", ""},
      {"https://www.familysearch.org.evil.example/", ""},
      {"https://evil.example/www.familysearch.org", ""},
      {"https://www.familysearch.org/a b", ""},
      {"www.familysearch.org", ""},
      {"https://www.familysearch.org/" + std::string(2048 - 29 + 1, 'a'), ""},  // 2049 bytes
  };
  for (const Case& c : cases) {
    const auto opened = person_search_address(c.text);
    EXPECT_EQ(opened.value_or(""), c.opened) << c.text;
  }
  // The prefix is 29 bytes long, so 2019 letters bring the address to exactly 2048, the longest
  // one accepted; the last case above has one more. It is already in normal form and comes back
  // unchanged.
  const std::string longest = "https://www.familysearch.org/" + std::string(2048 - 29, 'a');  // 2048 bytes
  EXPECT_EQ(person_search_address(longest).value_or(""), longest);
}

class WebLinkCommands : public testing::CommandTest {
 protected:
  // Both links are addresses that open_web_link refuses. They go in through SQL, since
  // save_web_link would turn away the second one for its space.
  void SetUp() override {
    exec(
        "INSERT INTO person(id, guid) VALUES(1, 'g1');"
        "INSERT INTO web_link(id, target_kind, target_id, title, url, link_order) VALUES"
        " (1, 'person', 1, 'Mail', 'mailto:ann@example.org', 0),"
        " (2, 'person', 1, 'Spaced', 'https://exa mple.org', 1)");
  }
  const store::LinkTarget ann{TargetKind::Person, 1};
};

TEST_F(WebLinkCommands, SaveListDeleteAnnounce) {
  auto id = save_web_link(std::nullopt, ann, " Census ", "example.org/c", state, app);
  ASSERT_TRUE(id) << id.error();
  // An id makes this an edit. No target is given, and the link stays with its person, as the
  // listed record below shows.
  auto edited = save_web_link(*id, std::nullopt, "Census", "https://example.org/d", state, app);
  ASSERT_TRUE(edited) << edited.error();
  EXPECT_EQ(*edited, *id);
  auto links = list_web_links(ann, state);
  ASSERT_TRUE(links) << links.error();
  // The new link follows the two seeded ones, so it is the last in the list and has id 3.
  EXPECT_EQ(testing::wire(links->back()),
            R"({"id":3,"target":{"kind":"person","id":1},"title":"Census","url":"https://example.org/d"})");
  ASSERT_TRUE(delete_web_link(*id, state, app));
  EXPECT_EQ(history(), "Add web link;Edit web link;Delete web link");
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>(3, changed()[0])));
}

TEST_F(WebLinkCommands, OpenHandsOnlyCheckedAddressesToTheHost) {
  // The capitals in the scheme and host show below that a stored address reaches the host exactly
  // as it was saved.
  exec("INSERT INTO web_link(id, target_kind, target_id, title, url) VALUES (5, 'person', 1, 'Up', 'HTTPS://Ex.org')");
  ASSERT_TRUE(open_web_link(5, state, app));
  ASSERT_TRUE(open_web_search("https://www.geneanet.org/fonds?nom=Smith", app));
  struct Case {
    std::int64_t id;
    std::string error;
  };
  // The first two ids are the seeded links, and the answer repeats the address so that the user
  // can copy it. No link has id 9.
  const Case cases[] = {
      {1, "Quorvel only opens http and https links. Copy this address to open it yourself: mailto:ann@example.org"},
      {2, "Quorvel only opens http and https links. Copy this address to open it yourself: https://exa mple.org"},
      {9, "The web link no longer exists in this tree"},
  };
  for (const Case& c : cases) {
    auto refused = open_web_link(c.id, state, app);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), c.error);
  }
  // The site is an accepted one, but port 80 is not the default port of https.
  auto search = open_web_search("https://www.geneanet.org:80/", app);
  ASSERT_FALSE(search);
  EXPECT_EQ(search.error(), "Quorvel only opens person searches on FamilySearch, Geneanet, Filae and Ancestry.");
  // Only the two accepted addresses were handed over, in the order of the calls; the four refusals
  // left nothing here.
  EXPECT_EQ(host.opened(), (std::vector<std::string>{"HTTPS://Ex.org", "https://www.geneanet.org/fonds?nom=Smith"}));
  EXPECT_TRUE(events().empty());
}

TEST_F(WebLinkCommands, SearchNeedsNoTreeAndRefusalsChangeNothing) {
  unload_tree();
  // open_web_search takes no state, so it works without a tree, while open_web_link has to look up
  // its link in one.
  ASSERT_TRUE(open_web_search("https://www.filae.com/", app));
  auto no_tree = open_web_link(1, state, app);
  ASSERT_FALSE(no_tree);
  EXPECT_EQ(no_tree.error(), "no tree is open");
}

TEST_F(WebLinkCommands, RefusedSavesChangeNothing) {
  struct Case {
    std::optional<std::int64_t> id;
    std::optional<store::LinkTarget> target;
    const char* url;
    const char* error;
  };
  // A new link needs a record, and that record has to exist: 1 is the id of a person, not of a
  // fact. With an id the record may be left out, so the fourth refusal concerns the target and the
  // last one the link itself.
  const Case cases[] = {
      {std::nullopt, ann, "   ", "Web address is required"},
      {std::nullopt, ann, "a b", "A web address cannot contain spaces"},
      {std::nullopt, std::nullopt, "example.org", "Choose the record this web link belongs to"},
      {std::nullopt, store::LinkTarget{TargetKind::Fact, 1}, "example.org",
       "The selected record no longer exists in this tree"},
      {77, std::nullopt, "example.org", "The web link no longer exists in this tree"},
  };
  // The comparison at the end also covers the refused deletion after the loop.
  const std::string before = rows("SELECT * FROM web_link") + history();
  for (const Case& c : cases) {
    auto refused = save_web_link(c.id, c.target, "t", c.url, state, app);
    ASSERT_FALSE(refused) << c.error;
    EXPECT_EQ(refused.error(), c.error);
  }
  auto missing = delete_web_link(77, state, app);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "The web link no longer exists in this tree");
  EXPECT_EQ(rows("SELECT * FROM web_link") + history(), before);
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace qvl::app::commands
