/*
 * Checks how the game hands things to the system: web addresses to an opener program, and share
 * intents to an activity. The address tests swap the process launcher for one that records its
 * arguments, so they start nothing and can inspect exactly what would have run. The real launcher
 * is tried separately with a harmless program. The store address comes from an environment
 * variable with a built-in default, and the share test sends that address as its text.
 */
#include "engine/platform/share.hpp"
#include "tests/support/fixture.hpp"

#include <cstdlib>
#include <memory>

namespace {

// Sees every launch instead of starting anything.
struct FakeLauncher : eng::ProcessLauncher {
  std::vector<std::vector<std::string>> launches;
  // Set to false to make the launcher report a failed start; the call is still recorded.
  bool succeed = true;
  bool launch(const std::vector<std::string>& argv) override {
    launches.push_back(argv);
    return succeed;
  }
};

class UrlTest : public test::WorldFixture {
 protected:
  UrlTest() {
    auto fake = std::make_unique<FakeLauncher>();
    // Taken before the move, because the opener owns the launcher afterwards. The pointer stays
    // usable as long as the service does.
    launcher = fake.get();
    opener = &world.add_service<eng::UrlOpener>(std::move(fake));
  }
  FakeLauncher* launcher;
  eng::UrlOpener* opener;
};

TEST_F(UrlTest, WebAddressesGoToTheSystemOpenerAsOneArgument) {
  // The address holds characters that a shell would act on (`&`, `;`, `$(...)` and backquotes);
  // they must arrive unchanged in a single argument.
  const std::string url = "https://store.example.com/apps/details?id=a.b&x=$(reboot);`id`";
  EXPECT_TRUE(opener->open_url(url));
  ASSERT_EQ(launcher->launches.size(), 1u);
  EXPECT_EQ(launcher->launches[0], (std::vector<std::string>{"xdg-open", url})) << "no shell: the address is one argument";
  // The scheme is matched without regard to case.
  EXPECT_TRUE(opener->open_url("HTTP://example.com"));
  EXPECT_EQ(launcher->launches.size(), 2u);
}

TEST_F(UrlTest, AnythingButAWebAddressIsRefusedAndStartsNothing) {
  const char* refused[] = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "mailto:someone@example.com",
      "ftp://example.com/file",
      "example.com",
      "",
      "https://",
      "https:///path",
      "https://exa mple.com",
      "https://example.com/\nrm -rf",
      "--help",
      "http:/example.com",
  };
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    // Cleared per address, so the count of one below belongs to this address alone.
    log.clear();
    EXPECT_FALSE(opener->open_url(url));
    EXPECT_EQ(log.count(eng::LogLevel::Warning), 1u);
  }
  EXPECT_TRUE(launcher->launches.empty()) << "the launcher was never called";
}

TEST_F(UrlTest, AFailedLaunchReportsFalse) {
  launcher->succeed = false;
  EXPECT_FALSE(opener->open_url("https://example.com"));
}

TEST(SystemLauncher, StartsAProgramWithoutAShell) {
  eng::SpawnLauncher launcher;
  EXPECT_TRUE(launcher.launch({"true"}));
  // A program that cannot be started and an empty argument list both come back as false, not as an
  // exception.
  EXPECT_FALSE(launcher.launch({"/nonexistent/program-that-is-not-there"}));
  EXPECT_FALSE(launcher.launch({}));
}

TEST(StorePage, IsADeploymentSettingWithADefault) {
  // A value set in the environment of the test run would hide the default.
  unsetenv("MISSION_STORE_URL");
  EXPECT_EQ(eng::store_page_url(), eng::kDefaultStorePageUrl);
  EXPECT_TRUE(eng::is_web_address(eng::store_page_url()));
  setenv("MISSION_STORE_URL", "https://example.org/our-game", 1);
  EXPECT_EQ(eng::store_page_url(), "https://example.org/our-game");
  // The environment is shared by the whole process, so the variable must not leak into later
  // tests.
  unsetenv("MISSION_STORE_URL");
}

class ShareTest : public test::WorldFixture {};

TEST_F(ShareTest, ASendIntentCarriesSubjectAndTextToTheActivity) {
  auto& activity = world.add_service<eng::Activity>();
  eng::Intent intent;
  intent.set_action(eng::Intent::ACTION_SEND).set_type("text/plain");
  intent.put_extra(eng::Intent::EXTRA_SUBJECT, "Hi Guys Download This Game At");
  intent.put_extra(eng::Intent::EXTRA_TEXT, eng::store_page_url());
  activity.start_activity(intent);
  ASSERT_EQ(activity.started().size(), 1u);
  const eng::Intent& sent = activity.started()[0];
  EXPECT_EQ(sent.action(), "android.intent.action.SEND");
  EXPECT_EQ(sent.type(), "text/plain");
  EXPECT_EQ(sent.extra(eng::Intent::EXTRA_SUBJECT), "Hi Guys Download This Game At");
  EXPECT_EQ(sent.extra(eng::Intent::EXTRA_TEXT), eng::store_page_url());
  EXPECT_FALSE(sent.has_extra("missing"));
  EXPECT_TRUE(log.contains("Hi Guys Download This Game At"));
  // Only the local intent is changed. The subject and the replaced text still make two extras; a
  // third would mean the key was added twice.
  intent.put_extra(eng::Intent::EXTRA_TEXT, "again");
  EXPECT_EQ(intent.extras().size(), 2u) << "put_extra replaces the same key";
}

}  // namespace
