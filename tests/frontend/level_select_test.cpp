// The level-selection screen (first run, lock pictures, the gate of the level
// icons, setupLevel, the back key), the level carousel and list, and the
// level scene's content selectors.
#include "frontend_fixture.hpp"

#include "game/frontend/level_content.hpp"
#include "game/frontend/menu.hpp"

namespace {

using game::keys::key;
using game::keys::openlevel;

// Builds a level-selection screen and reads back what its start did to the icons. The start runs
// in the first frame, not in screen_with(), so a test stores its keys and adjusts the lists before
// calling frames(1). The fixture owns the sprites and the screen is handed plain pointers to them,
// so they have to live as long as the pictures are compared. The three lists only grow: a test
// that builds a second screen has to empty them itself.
class LevelSelectTest : public test::FrontendFixture {
 protected:
  // A level-selection screen with `icons` level buttons, each an image with a
  // label as its first child, and pictures for `pictures` levels.
  game::levelmanager* screen_with(int icons, int pictures) {
    container = make("Levels");
    for (int i = 0; i < icons; ++i) {
      eng::GameObject* icon = make("Level" + std::to_string(i + 1), container);
      icon->add_component<eng::ui::Image>();
      labels.emplace_back(make("Label", icon));
    }
    // Counted apart from the icons, so a test can give a screen fewer pictures than levels.
    for (int i = 0; i < pictures; ++i) {
      sprites.push_back(std::make_unique<eng::Sprite>());
      sprites.back()->name = "icon" + std::to_string(i + 1);
      locks.push_back(std::make_unique<eng::Sprite>());
      locks.back()->name = "lock" + std::to_string(i + 1);
    }
    auto* lm = make_with<game::levelmanager>("LevelSelection");
    lm->container = container;
    for (auto& s : sprites) lm->levelIcons.emplace_back(s.get());
    for (auto& s : locks) lm->lockImage.emplace_back(s.get());
    return lm;
  }
  // Takes an index from 0, while the sprite names count from 1: picture(0) of an open first level
  // is "icon1".
  std::string picture(int i) const {
    // screen_with() gives the images no sprite, so "(scene look)" means the start assigned nothing
    // to this icon.
    const eng::Sprite* s = container->transform().child(i)->game_object().get_component<eng::ui::Image>()->sprite.get();
    return s ? s->name : "(scene look)";
  }

  eng::GameObject* container = nullptr;
  std::vector<eng::Ref<eng::GameObject>> labels;
  std::vector<std::unique_ptr<eng::Sprite>> sprites, locks;
};

TEST_F(LevelSelectTest, FirstLaunchUnlocksOnlyLevelOne) {
  screen_with(4, 4);
  frames(1);
  // Nothing was stored beforehand, so both keys come from the start itself.
  EXPECT_EQ(store().get_int(openlevel), 1);
  EXPECT_EQ(store().get_int(key), 1);
  EXPECT_EQ(picture(0), "icon1");
  EXPECT_EQ(picture(1), "lock2");
  EXPECT_EQ(picture(3), "lock4");
  EXPECT_EQ(shown(labels), (std::vector<bool>{true, false, false, false}));
}

TEST_F(LevelSelectTest, LockPicturesFollowOpenLevel) {
  struct Case {
    int open;
    std::vector<std::string> pictures;
  };
  const Case cases[] = {
      {3, {"icon1", "icon2", "icon3", "lock4", "lock5"}},
      {5, {"icon1", "icon2", "icon3", "icon4", "icon5"}},
      {40, {"icon1", "icon2", "icon3", "icon4", "icon5"}},  // beyond the levels: all open
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    // screen_with() appends, so labels of the previous case's screen would stay in the list.
    labels.clear();
    // Has to come before the set_int calls: store() looks up the current prefs at each call.
    eng::ScopedPrefs fresh;
    store().set_int(openlevel, c.open);
    store().set_int(key, 2);
    auto* lm = screen_with(5, 5);
    frames(1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(picture(i), c.pictures[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(lm->level, 2);
    EXPECT_EQ(store().get_int(openlevel), c.open) << "an existing openlevel is never reset";
    // Takes the whole screen down between cases. The sprite lists go too, because screen_with()
    // passes on everything they hold and the old entries would come ahead of the new ones.
    world.destroy(&lm->game_object());
    world.destroy(container);
    sprites.clear();
    locks.clear();
    frames(1);
  }
}

TEST_F(LevelSelectTest, UnlockedIconsWithoutPictureKeepTheirLook) {
  store().set_int(openlevel, 3);
  screen_with(3, 1);  // pictures for level 1 only
  locks.clear();      // and no lock pictures needed: nothing is locked
  frames(1);
  EXPECT_EQ(picture(0), "icon1");
  EXPECT_EQ(picture(1), "(scene look)");
  EXPECT_EQ(picture(2), "(scene look)");
}

TEST_F(LevelSelectTest, SelectedLevelMissingIsNotRepaired) {
  // With openlevel present the first-run setup is skipped, and that setup is what would have
  // written the selected level. It therefore reads as 0 and the key stays absent.
  store().set_int(openlevel, 2);
  auto* lm = screen_with(2, 2);
  frames(1);
  EXPECT_EQ(lm->level, 0);
  EXPECT_FALSE(store().has_key(key));
}

TEST_F(LevelSelectTest, LockedIconDoesNothingUnlockedIconStoresAndGoesOn) {
  with_empty_scenes();
  auto* lm = screen_with(3, 3);
  frames(1);  // first run: only level 1
  lm->setLevel(2);
  // An empty name means no scene has been loaded. An accepted setLevel shows its scene after a
  // single frame, without the wait of setupLevel.
  EXPECT_EQ(scene_after_frame(), "");
  EXPECT_EQ(store().get_int(key), 1);
  lm->setLevel(1);
  EXPECT_EQ(scene_after_frame(), "characterselection");
  EXPECT_EQ(store().get_int(key), 1);
}

TEST_F(LevelSelectTest, SetupLevelWaitsHalfASecondThenLoads) {
  with_empty_scenes();
  store().set_int(openlevel, 4);
  auto* lm = screen_with(4, 4);
  frames(1);
  lm->setupLevel(5);  // locked
  lm->setupLevel(4);
  // The choice is stored at once; only the scene load waits.
  EXPECT_EQ(store().get_int(key), 4);
  // The two steps bracket the half second: nothing is loaded at 0.4 s, and at 0.6 s the load has
  // happened.
  seconds(0.4f);
  EXPECT_EQ(world.active_scene().name, "");
  seconds(0.2f);
  EXPECT_EQ(world.active_scene().name, "Loading");
}

TEST_F(LevelSelectTest, HoldingBackLoadsTheMenu) {
  with_empty_scenes();
  screen_with(1, 1);
  frames(2);
  key_down(eng::Key::Escape);
  EXPECT_EQ(scene_after_frame(), "Menu");
}

TEST_F(LevelSelectTest, BackHeldSinceBeforeTheScreenOpenedLoadsTheMenuToo) {
  // Held, not pressed: an escape that went down before the screen opened counts.
  with_empty_scenes();
  key_down(eng::Key::Escape);
  // This frame uses up the press, so the screen built next can only find the key held.
  frames(1);
  screen_with(1, 1);
  frames(1);
  EXPECT_EQ(scene_after_frame(), "Menu");
}

TEST_F(LevelSelectTest, MissingLockPictureEndsTheStartWithAClearError) {
  screen_with(3, 3);
  locks.pop_back();  // level 3 has no lock picture
  auto* lm = world.find("LevelSelection")->get_component<game::levelmanager>();
  // The screen has its own list, and the message counts that one. On a first run levels 2 and 3
  // are locked, which needs entries 1 and 2; with two entries left, entry 2 is the one missing.
  lm->lockImage.pop_back();
  frames(1);
  EXPECT_TRUE(log.contains("field 'lockImage' has no entry 2 (it has 2)")) << log.lines().back().text;
}

// --- carousel --------------------------------------------------------------------------

class CarouselTest : public test::FrontendFixture {
 protected:
  // Pages start hidden and are numbered from 0, so a stored level 3 opens page 2. The key must be
  // stored before the first frame, when the carousel picks its page.
  game::leveliconShow* carousel(int stored_key, int pages = 10) {
    store().set_int(key, stored_key);
    auto* c = make_with<game::leveliconShow>("Carousel");
    c->nextbutton = make("Next");
    c->previousbutton = make("Previous");
    c->playbutton = objects(pages, false, "page");
    return c;
  }
};

TEST_F(CarouselTest, LevelElevenOpensOnTheLastPage) {
  auto* c = carousel(11);
  frames(1);
  // 11 - 1 = 10 is one past the last index, 9, and is brought back to it. Level 12 gets no such
  // treatment, as LevelBeyondThePagesShowsNone checks.
  EXPECT_EQ(c->count, 9);
  EXPECT_TRUE(c->playbutton[9]->active_self());
  EXPECT_FALSE(c->nextbutton->active_self());
  EXPECT_TRUE(c->previousbutton->active_self());
  EXPECT_TRUE(log.contains("10"));
}

TEST_F(CarouselTest, FirstPageHidesPreviousAndPreviousDoesNothing) {
  auto* c = carousel(1);
  frames(1);
  EXPECT_FALSE(c->previousbutton->active_self());
  c->previous();
  // The count stays at 0 instead of going to -1, and the page stays visible.
  EXPECT_EQ(c->count, 0);
  EXPECT_TRUE(c->playbutton[0]->active_self());
}

TEST_F(CarouselTest, TurningShowsOnePageAtATime) {
  auto* c = carousel(3);
  frames(1);
  c->next();
  // Level 3 opened page 2, so one step on is 3 and two steps back give 1. Comparing the whole list
  // also catches a page left visible.
  EXPECT_EQ(c->count, 3);
  EXPECT_EQ(shown(c->playbutton), (std::vector<bool>{false, false, false, true, false, false, false, false, false, false}));
  c->previous();
  c->previous();
  EXPECT_EQ(c->count, 1);
  EXPECT_EQ(shown(c->playbutton), (std::vector<bool>{false, true, false, false, false, false, false, false, false, false}));
}

TEST_F(CarouselTest, NextOnTheLastPageKeepsIt) {
  auto* c = carousel(10);
  frames(1);
  c->next();  // no page 11: the carousel stays consistent
  EXPECT_EQ(c->count, 9);
  EXPECT_TRUE(c->playbutton[9]->active_self());
  c->previous();
  // One step back gives 8, which shows that the refused next() did not move the count to 10.
  EXPECT_EQ(c->count, 8);
  EXPECT_TRUE(c->playbutton[8]->active_self());
  EXPECT_FALSE(c->playbutton[9]->active_self());
}

TEST_F(CarouselTest, LevelBeyondThePagesShowsNone) {
  auto* c = carousel(12);
  frames(1);
  // Level 12 asks for index 11 of ten pages: the error is logged and no page is switched on.
  EXPECT_EQ(shown(c->playbutton), std::vector<bool>(10, false));
  EXPECT_TRUE(log.contains("field 'playbutton' has no entry 11"));
}

TEST_F(CarouselTest, TwoPageListShowsTheSecondPage) {
  auto* g = make_with<game::levelgenerator>("List");
  auto first = objects(5, true, "a");
  auto second = objects(5, false, "b");
  g->lv1 = first[0], g->lv2 = first[1], g->lv3 = first[2], g->lv4 = first[3], g->lv5 = first[4];
  g->lv6 = second[0], g->lv7 = second[1], g->lv8 = second[2], g->lv9 = second[3], g->lv10 = second[4];
  g->btnup = make("up");
  // Hidden first, so that the check below proves down() switched it on. No frame is run: down()
  // acts within the call.
  g->btnup->set_active(false);
  g->btndwn = make("down");
  g->down();
  EXPECT_EQ(shown(first), std::vector<bool>(5, false));
  EXPECT_EQ(shown(second), std::vector<bool>(5, true));
  EXPECT_TRUE(g->btnup->active_self());
  EXPECT_FALSE(g->btndwn->active_self());
}

// --- level content -------------------------------------------------------------------------

class LevelContentTest : public test::FrontendFixture {};

TEST_F(LevelContentTest, HouseByLevelGroup) {
  // -1: no house shown.
  const std::pair<int, int> cases[] = {{1, 0}, {4, 0}, {5, 1}, {8, 1}, {9, 2}, {10, 2}, {11, 2}, {12, 2}, {13, -1}, {0, -1}};
  // Each house covers four levels: 1 to 4 the first, 5 to 8 the second, 9 to 12 the third. Levels
  // 0 and 13 lie just outside and show none.
  for (auto [level, house] : cases) {
    SCOPED_TRACE(level);
    store().set_int(key, level);
    auto* h = make_with<game::changehouse>("Houses");
    h->houses = objects(3, false, "house");
    frames(1);
    std::vector<bool> expected(3, false);
    if (house >= 0) expected[static_cast<std::size_t>(house)] = true;
    EXPECT_EQ(shown(h->houses), expected);
    // objects() makes the houses without a parent, so destroying the component's object would not
    // take them along.
    for (auto& o : h->houses) world.destroy(o.get());
    world.destroy(&h->game_object());
    frames(1);
  }
}

TEST_F(LevelContentTest, LevelRootOfTheStoredOrOwnKey) {
  store().set_int(key, 3);
  {
    eng::GameObject* o = make("Content");
    // Kept inactive while the fields are filled, because the component reads them as it wakes.
    // Activating it picks the level root within the call, so no frame is needed.
    o->set_active(false);
    auto* l = o->add_component<game::lvl>();
    l->lvls = objects(4, false, "Level");
    o->set_active(true);  // wakes
    // Stored level 3 selects index 2, and objects() numbers names from 0, hence "Level2" in the
    // log.
    EXPECT_EQ(shown(l->lvls), (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(log.contains("Level2"));
  }
  {
    eng::GameObject* o = make("Content2");
    o->set_active(false);
    auto* l = o->add_component<game::lvl>();
    l->lvls = objects(4, false, "Mine");
    // The component's own key wins over the stored 3: key 1 selects index 0.
    l->UseMyKey = true;
    l->key = 1;
    o->set_active(true);
    EXPECT_EQ(shown(l->lvls), (std::vector<bool>{true, false, false, false}));
  }
}

TEST_F(LevelContentTest, LevelWithoutRootShowsNone) {
  store().set_int(key, 0);
  eng::GameObject* o = make("Content");
  o->set_active(false);
  auto* l = o->add_component<game::lvl>();
  l->lvls = objects(2, false, "Level");
  o->set_active(true);
  EXPECT_EQ(shown(l->lvls), (std::vector<bool>{false, false}));
  // Level 0 turns into index 0 - 1 = -1, which is reported like any other missing entry and leaves
  // the roots hidden.
  EXPECT_TRUE(log.contains("field 'lvls' has no entry -1"));
}

}  // namespace
