// The update check's rules without a server: version order, reading the
// release manifest, the signature check, the question's text and the
// thinning of progress events.
#include <gtest/gtest.h>

#include <vector>

#include "qvl/app/updates/release_signature.hpp"
#include "qvl/app/updates/semantic_version.hpp"
#include "qvl/app/updates/update_download_state.hpp"
#include "qvl/app/updates/update_flow.hpp"
#include "qvl/app/updates/updater.hpp"
#include "updates/release_signing.hpp"

namespace qvl::app::updates {
namespace {

TEST(UpdateRules, VersionOrder) {
  // Each version is lower than the next.
  const std::vector<std::string> ascending = {"0.4.9",         "0.5.0-alpha",   "0.5.0-alpha.1", "0.5.0-alpha.beta",
                                              "0.5.0-beta.2",  "0.5.0-beta.11", "0.5.0-rc.1",    "0.5.0",
                                              "0.5.0+build.1", "0.5.0+build.2", "0.5.1",         "0.10.0",
                                              "1.0.0"};
  // Comparing neighbours is enough for the whole list, as long as the order is transitive: 13
  // versions make 12 pairs. A version added to the list must go in at its place in the order.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    auto lower = parse_semantic_version(ascending[i]);
    auto higher = parse_semantic_version(ascending[i + 1]);
    // An assertion, because the next line dereferences both results.
    ASSERT_TRUE(lower && higher) << ascending[i] << " " << ascending[i + 1];
    // Numbers compare as numbers, not as text: beta.2 is below beta.11, and 0.5.1 below 0.10.0.
    // Build metadata counts as well, although Semantic Versioning leaves it out of precedence:
    // 0.5.0 < 0.5.0+build.1 < 0.5.0+build.2.
    EXPECT_LT(*lower, *higher) << ascending[i] << " < " << ascending[i + 1];
  }
  // Too few or too many parts, a "v" in front, a leading zero, an empty pre-release, an empty
  // identifier between dots and a part that is no number are each refused, not repaired.
  for (const char* bad : {"0.5", "0.5.0.1", "v0.5.0", "01.5.0", "0.5.0-", "0.5.0-a..b", "0.5.x"})
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
}

TEST(UpdateRules, ReleaseManifest) {
  const std::string entry = R"({"url":"https://h/q.deb","signature":"c2ln"})";
  struct Case {
    std::string manifest;
    std::string result;  // "none", the offered url, or "error:" and the text's start
  };
  // A platform entry is found under either Linux name, and an empty entry for another platform
  // does no harm. Without `platforms` the top-level url and signature count. A pub_date may be
  // absent, but one that cannot be read fails the whole manifest.
  const std::vector<Case> cases = {
      {R"({"version":"0.6.0","platforms":{"linux-x86_64-deb":)" + entry + "}}", "https://h/q.deb"},
      {R"({"version":"0.6.0","platforms":{"linux-x86_64":)" + entry + R"(,"windows-x86_64":{}}})", "https://h/q.deb"},
      {R"({"version":"0.6.0","url":"https://h/top.deb","signature":"s"})", "https://h/top.deb"},
      {R"({"version":"0.5.0","url":"https://h/top.deb","signature":"s"})", "none"},
      {R"({"version":"0.4.0","url":"https://h/top.deb","signature":"s"})", "none"},
      {R"({"version":"0.5.0-rc.1","url":"u","signature":"s"})", "none"},
      {R"({"version":"0.6.0","platforms":{"windows-x86_64-nsis":)" + entry + "}}",
       "error:None of the fallback platforms `[\"linux-x86_64-deb\", \"linux-x86_64\"]` were found"},
      {R"({"version":"0.6.0","pub_date":"2026-03-01T12:00:00Z","url":"u","signature":"s"})", "u"},
      {R"({"version":"0.6.0","pub_date":"2026-03-01T12:00:00.5+01:00","url":"u","signature":"s"})", "u"},
      {R"({"version":"0.6.0","pub_date":"yesterday","url":"u","signature":"s"})",
       "error:invalid value for `pub_date`: "},
      {R"({"notes":"x"})", "error:missing field `version`"},
      {R"({"version":"0.6.0"})", "error:missing field `url`"},
      {"not json", "error:"},
  };
  for (const auto& c : cases) {
    // 0.5.0 is the installed version, so only a higher one is an offer: 0.5.0 itself, 0.4.0 and
    // the pre-release 0.5.0-rc.1 all give "none".
    auto read = read_release_manifest(c.manifest, "0.5.0");
    if (c.result.starts_with("error:")) {
      ASSERT_FALSE(read) << c.manifest;
      // substr(6) drops "error:" and the rest is compared as a prefix. The bare "error:" of the
      // "not json" case therefore accepts whatever text the failure carries.
      EXPECT_TRUE(read.error().starts_with(c.result.substr(6))) << read.error();
    } else if (c.result == "none") {
      // Nothing to offer is a successful read that holds an empty optional, not an error.
      ASSERT_TRUE(read) << read.error();
      EXPECT_FALSE(*read) << c.manifest;
    } else {
      // The read can also fail this check by succeeding without an offer, so the error text is
      // asked for only when there is one.
      ASSERT_TRUE(read && *read) << c.manifest << (read ? "" : read.error());
      EXPECT_EQ((*read)->url, c.result);
    }
  }
}

TEST(UpdateRules, SignatureCheck) {
  testing::ReleaseSigner signer;
  // Signs just as well as the first signer, but its public key is not the one the cases verify
  // against.
  testing::ReleaseSigner other;
  const std::string key = signer.public_key_setting();
  const std::string data = "the package";
  const std::string comment = "timestamp:1767225600\tfile:quorvel.deb\tversion:0.6.0";
  struct Case {
    std::string signature;
    std::string error;  // empty: verifies
  };
  const std::vector<Case> cases = {
      {signer.sign(data, comment), ""},
      {signer.sign(data, comment, true), ""},
      {signer.sign("another package", comment), "The signature verification failed"},
      {other.sign(data, comment), "The signature was created with a different key than the one provided"},
      {signer.sign(data, comment, false, "Xy"), "Unexpected signature algorithm"},
      {signer.sign(data, "timestamp:1767225600\tfile:quorvel.deb"),
       "The signature's trusted comment does not name a version"},
      {signer.sign(data, "version:0.7.0"),
       "The update was signed for version 0.7.0 but the update endpoint announced version 0.6.0. The endpoint "
       "response may have been tampered with to force installing a different release."},
      {"***", "The signature could not be decoded from base64"},
      {testing::to_base64("one line only\n"), "The signature file could not be decoded"},
  };
  for (const auto& c : cases) {
    // 0.6.0 is the version the endpoint announced. A genuine signature over the right data still
    // fails when its trusted comment names 0.7.0 or no version at all.
    auto verified = verify_release_signature(data, c.signature, key, "0.6.0");
    if (c.error.empty())
      EXPECT_TRUE(verified) << verified.error();
    else
      EXPECT_EQ(verified ? std::string("verified") : verified.error(), c.error);
  }
  // The same mismatch from the other side: the signature is the expected one and the configured
  // key differs.
  EXPECT_EQ(verify_release_signature(data, signer.sign(data, comment), other.public_key_setting(), "0.6.0").error(),
            "The signature was created with a different key than the one provided");
  EXPECT_EQ(verify_release_signature(data, signer.sign(data, comment), "bad key", "0.6.0").error(),
            "The public key could not be decoded");
}

TEST(UpdateRules, QuestionText) {
  const std::string tail = "\n\nQuorvel will restart to finish the update. Your trees are saved.";
  const std::string head = "Quorvel 0.6.0 is available. You have 0.5.0.";
  // Exactly the longest notes that are shown uncut.
  const std::string n600(600, 'n');
  EXPECT_EQ(update_available_message("0.5.0", "0.6.0", std::nullopt), head + tail);
  // U+3000 is the ideographic space, so trimming has to know more than ASCII blanks. Notes that
  // are blank after it add no empty paragraph.
  EXPECT_EQ(update_available_message("0.5.0", "0.6.0", " \n\u3000 "), head + tail);
  // Trimming comes before counting: these are 604 characters with the blanks, yet no ellipsis is
  // added.
  EXPECT_EQ(update_available_message("0.5.0", "0.6.0", "\n " + n600 + " \n"), head + "\n\n" + n600 + tail);
  EXPECT_EQ(update_available_message("0.5.0", "0.6.0", n600 + "x"), head + "\n\n" + n600 + "\u2026" + tail);
  // Characters, not bytes, are counted.
  std::string accents;
  // 601 characters of two bytes each make 1,202 bytes. The cut keeps 600 characters, which is
  // 1,200 bytes, and never splits one.
  for (int i = 0; i < 601; ++i) accents += "\u00e9";
  EXPECT_EQ(update_available_message("0.5.0", "0.6.0", accents),
            head + "\n\n" + accents.substr(0, 1200) + "\u2026" + tail);
}

// Counts the events a download in equal chunks makes due.
std::vector<UpdateProgress> due_records(std::uint64_t size, std::uint64_t chunk,
                                        std::optional<std::uint64_t> announced) {
  UpdateDownloadState state("0.6.0");
  std::vector<UpdateProgress> due;
  // `chunk` must not be 0, or the loop would not end. The last chunk is cut to what is left of
  // `size`.
  for (std::uint64_t got = 0; got < size; got += chunk)
    if (state.apply_chunk(std::min(chunk, size - got), announced)) due.push_back(state.progress());
  return due;
}

TEST(UpdateRules, ProgressThinning) {
  const auto announced = due_records(1'000'000, 1'000, 1'000'000);
  // 1,000 chunks give one event for the first chunk (0.1 %) and one for each full percent from 1
  // to 100. The indexing below relies on this count.
  ASSERT_EQ(announced.size(), 101u);
  EXPECT_EQ(announced.front(), (UpdateProgress{"0.6.0", "downloading", 1'000, 1'000'000}));
  EXPECT_EQ(announced[1].received, 10'000u);
  EXPECT_EQ(announced.back().received, 1'000'000u);

  const auto unannounced = due_records(1'000'000, 1'000, std::nullopt);
  // The distance is counted from the last event, in whole chunks: 263,000 bytes, and 789,000 at
  // the third. A fourth would fall at 1,052,000, past the end, and the end itself makes no event
  // when the length is unknown.
  ASSERT_EQ(unannounced.size(), 3u);
  EXPECT_EQ(unannounced[0], (UpdateProgress{"0.6.0", "downloading", 263'000, std::nullopt}));
  EXPECT_EQ(unannounced[2].received, 789'000u);
  EXPECT_TRUE(due_records(200'000, 1'000, std::nullopt).empty());
  EXPECT_EQ(due_records(1'000'000, 1'000, 0).size(), 3u);  // a length of 0 is no length

  UpdateDownloadState huge("1.0.0");
  // Totals this large would overflow a percentage worked out as received * 100 in 64 bits.
  EXPECT_TRUE(huge.apply_chunk(UINT64_MAX - 1, UINT64_MAX));
  // A plain sum would wrap round to 3.
  EXPECT_TRUE(huge.apply_chunk(5, UINT64_MAX));  // saturates at the total: done
  EXPECT_EQ(huge.progress().received, UINT64_MAX);
}

}  // namespace
}  // namespace qvl::app::updates
