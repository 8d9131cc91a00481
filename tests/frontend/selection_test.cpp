// Character choice and the in-level character, model, uniform, colour and
// money selectors.
#include "frontend_fixture.hpp"

#include "game/frontend/selection.hpp"

namespace {

// Checks the components that choose a character, model, uniform, dress, room colour or money
// display. Most of them turn a number, either stored or implied by the button, into an index that
// selects which object is shown or which material or avatar is worn. The tests set the store
// before the component starts, because several read it then, and afterwards compare objects,
// renderers and store. Some choices act within the call, others are applied again in each frame,
// and the tests run frames only where that matters.
class SelectionTest : public test::FrontendFixture {
 protected:
  SelectionTest() {
    boy.name = "boy";
    girl.name = "girl";
  }
  eng::Animator* animated(const std::string& name) { return make(name)->add_component<eng::Animator>(); }
  // The uniform selector with its three materials (m0 to m2), worn by one body (`renderer`).
  game::uniformselection* uniforms() {
    auto* u = make_with<game::uniformselection>();
    u->ChanegMaterial = &m0;
    u->ChanegMaterial2 = &m1;
    u->ChanegMaterial3 = &m2;
    eng::GameObject* body = make("Body");
    renderer = body->add_component<eng::MeshRenderer>();
    u->PlayerMaterial = {body};
    return u;
  }
  eng::Avatar boy, girl;
  eng::Material m0, m1, m2;
  eng::MeshRenderer* renderer = nullptr;
};

TEST_F(SelectionTest, CharacterButtonsStoreTheChoice) {
  for (int choice : {0, 1}) {
    SCOPED_TRACE(choice);
    // Each choice runs in a new world, so the scene reached in the first round cannot satisfy the
    // check in the second.
    eng::World w;
    auto& sm = w.add_service<eng::SceneManager>(w, test::empty_scenes());
    auto* a = w.create_object("Choice")->add_component<game::assignchar>();
    a->SetCharacter(choice);
    w.step();
    EXPECT_EQ(store().get_int(game::keys::character), choice);
    EXPECT_EQ(sm.active_scene_name(), "levelselecion");
  }
}

TEST_F(SelectionTest, CharacterInTheLevel) {
  struct Case {
    int stored;
    std::vector<bool> shown;
    const char* player_avatar;
    const char* companion_avatar;
  };
  // The stored number n shows entries n and 3 - n of the four: 0 gives entries 0 and 3, and 1
  // gives entries 1 and 2. The avatars are shared out the same way, with the companion getting the
  // one the player did not take.
  const Case cases[] = {
      {0, {true, false, false, true}, "boy", "girl"},
      {1, {false, true, true, false}, "girl", "boy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    store().set_int(game::keys::character, c.stored);
    eng::GameObject* o = make("Characters");
    // The object stays inactive while its fields are filled in. Switching it on then runs the
    // selector at once with everything wired, so the results can be checked without running a
    // frame.
    o->set_active(false);
    auto* cs = o->add_component<game::characterselection>();
    cs->players = objects(4, false, "player");
    eng::Animator* player = animated("Player");
    eng::Animator* companion = animated("Companion");
    cs->character = &player->game_object();
    cs->aicharacter = &companion->game_object();
    cs->boy = &boy;
    cs->girl = &girl;
    o->set_active(true);
    EXPECT_EQ(shown(cs->players), c.shown);
    ASSERT_NE(player->get_avatar(), nullptr);
    EXPECT_EQ(player->get_avatar()->name, c.player_avatar);
    EXPECT_EQ(companion->get_avatar()->name, c.companion_avatar);
  }
}

TEST_F(SelectionTest, UnknownCharacterStopsTheSelector) {
  // With four entries the valid indices are 0 to 3. For 7 the selector must show none of them and
  // log the name of the field and the bad index.
  store().set_int(game::keys::character, 7);
  eng::GameObject* o = make("Characters");
  o->set_active(false);
  auto* cs = o->add_component<game::characterselection>();
  cs->players = objects(4, false, "player");
  o->set_active(true);
  EXPECT_EQ(shown(cs->players), std::vector<bool>(4, false));
  EXPECT_TRUE(log.contains("field 'players' has no entry 7"));
}

TEST_F(SelectionTest, PlayerModelByLevel) {
  // Level 1 uses the first model. Levels 2 and 11 both use the second, so the level number is not
  // itself the index into the two models.
  const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {11, 1}};
  for (auto [level, model] : cases) {
    SCOPED_TRACE(level);
    store().set_int(game::keys::key, level);
    auto* ps = make_with<game::playerSelect>();
    ps->player = objects(2, false, "model");
    eng::Animator* anim = animated("Character");
    ps->character = &anim->game_object();
    ps->playervatar = {&boy, &girl};
    frames(1);
    std::vector<bool> expected(2, false);
    expected[static_cast<std::size_t>(model)] = true;
    EXPECT_EQ(shown(ps->player), expected);
    EXPECT_EQ(anim->get_avatar(), model == 0 ? &boy : &girl);
  }
}

TEST_F(SelectionTest, DisplayFigureCamerasSwap) {
  auto* cc = make_with<game::charcam>();
  cc->boydummy = animated("BoyDummy");
  cc->girldummy = animated("GirlDummy");
  cc->boycam = make("BoyCam");
  cc->girlcam = make("GirlCam");
  cc->boybtn = make("BoyBtn");
  cc->girlbtn = make("GirlBtn");
  // Each camera method shows its own side's camera and button, hides the other side's, and sets
  // the flag on its own figure's animator. The boy's method is called second to show that the swap
  // can be undone.
  cc->camgirl();
  EXPECT_TRUE(cc->girldummy->get_bool("girl"));
  EXPECT_FALSE(cc->boycam->active_self());
  EXPECT_FALSE(cc->boybtn->active_self());
  EXPECT_TRUE(cc->girlcam->active_self());
  cc->camboy();
  EXPECT_TRUE(cc->boydummy->get_bool("boy"));
  EXPECT_TRUE(cc->boybtn->active_self());
  EXPECT_FALSE(cc->girlbtn->active_self());
}

TEST_F(SelectionTest, UniformIsResetOnStartAndWornEveryFrame) {
  // A leftover choice of 2 is stored first, so that the 0 read after one frame proves the reset at
  // start.
  store().set_int(game::keys::uniform, 2);
  auto* u = uniforms();
  frames(1);
  EXPECT_EQ(store().get_int(game::keys::uniform), 0);
  EXPECT_EQ(renderer->shared_material(), &m0);
  // The button stores its number within the call, while the material is put on by the per-frame
  // work. That is why the material forced on next is replaced by the third one after a frame.
  u->uni3();
  EXPECT_EQ(store().get_int(game::keys::uniform), 2);
  renderer->set_shared_material(&m1);  // something else changes it: the choice comes back
  frames(1);
  EXPECT_EQ(renderer->shared_material(), &m2);
}

TEST_F(SelectionTest, EachUniformButtonWearsItsOwnMaterial) {
  auto* u = uniforms();
  frames(1);
  struct Case {
    void (game::uniformselection::*button)();
    int stored;
    eng::Material* worn;
  };
  // The first uniform is already worn after the opening frame, so its button comes last. Pressed
  // first, it would pass even if it did nothing.
  for (const Case& c : {Case{&game::uniformselection::uni2, 1, &m1}, Case{&game::uniformselection::uni3, 2, &m2},
                        Case{&game::uniformselection::uni, 0, &m0}}) {
    (u->*c.button)();
    frames(1);
    EXPECT_EQ(store().get_int(game::keys::uniform), c.stored);
    EXPECT_EQ(u->a, c.stored);
    EXPECT_EQ(renderer->shared_material(), c.worn) << "uniform " << c.stored;
  }
}

TEST_F(SelectionTest, TwoCharacterSwapShowsOneFigureStoresNothingAndGoesOn) {
  with_empty_scenes();
  auto* swap = make_with<game::charswap>();
  swap->pl1 = make("First");
  swap->pl2 = make("Second");
  swap->p2();
  EXPECT_FALSE(swap->pl1->active_self());
  EXPECT_TRUE(swap->pl2->active_self());
  swap->p1();
  EXPECT_TRUE(swap->pl1->active_self());
  EXPECT_FALSE(swap->pl2->active_self());
  EXPECT_EQ(scene_after_frame(), "levelselecion");
  // Unlike assignchar, this component goes on to the level selection without writing the character
  // key, so a later reader finds no choice from it.
  EXPECT_FALSE(store().has_key(game::keys::character));
}

TEST_F(SelectionTest, DressPickersPutTheirMaterialOnEveryPartAndClose) {
  eng::Material first, second, other;
  std::vector<eng::MeshRenderer*> parts;
  // Wires a picker for the checks below. The two unused slots get a third material, so a picker
  // reading the wrong slot would be noticed, and the controls start hidden, so that giving them
  // back can be seen.
  auto dressed = [&](game::frontend_detail::DressPicker& d) {
    d.ChanegMaterial = &first;
    d.ChanegMaterial2 = &second;
    d.ChanegMaterial1 = d.ChanegMaterial3 = &other;  // not used
    d.shop = make("Shop");
    d.contr = make("Controls");
    d.contr->set_active(false);
    // The list is shared by both pickers, so it is emptied to make wearing() look only at the
    // parts of the current one.
    parts.clear();
    d.PlayerMaterial.clear();
    for (const char* n : {"Top", "Legs"}) {
      eng::GameObject* o = make(n);
      parts.push_back(o->add_component<eng::MeshRenderer>());
      d.PlayerMaterial.emplace_back(o);
    }
  };
  auto wearing = [&](eng::Material* m) {
    for (auto* r : parts)
      if (r->shared_material() != m) return false;
    return true;
  };
  auto* t = make_with<game::charactertexture>();
  dressed(*t);
  // The second dress goes on before the first, so each press has to change the material that is
  // worn.
  t->dress2();
  EXPECT_TRUE(wearing(&second));
  t->dress1();
  EXPECT_TRUE(wearing(&first));
  t->btnexit();
  EXPECT_FALSE(t->shop->active_self());
  EXPECT_FALSE(t->contr->active_self()) << "charactertexture leaves the controls alone";

  auto* c = make_with<game::charctext>();
  dressed(*c);
  c->dress1();
  EXPECT_TRUE(wearing(&first));
  c->btnexit();
  EXPECT_FALSE(c->shop->active_self());
  EXPECT_TRUE(c->contr->active_self()) << "charctext gives the controls back";
}

TEST_F(SelectionTest, RoomColourAndMaterialSwitch) {
  eng::Material white, purple, blue;
  auto* t = make_with<game::texturechange>();
  t->ChanegMaterial = &white;
  t->Purple = &purple;
  t->blue = &blue;
  eng::GameObject* wall = make("Wall");
  auto* r = wall->add_component<eng::MeshRenderer>();
  t->PlayerMaterial = {wall};
  t->purple();
  t->Bluee();
  EXPECT_EQ(r->shared_material(), &blue) << "the last choice stays";

  auto* mc = wall->add_component<game::MaterialChange>();
  mc->mats = {&white, &purple, &blue};
  // With index 2, unlit() gives entry 1, startbtn() entry 2 and custom() entry 0. The wall is
  // already blue, the last entry, so in this order each call must bring a visible change.
  mc->index = 2;
  mc->unlit();
  EXPECT_EQ(r->shared_material(), &purple);
  mc->startbtn();
  EXPECT_EQ(r->shared_material(), &blue);
  mc->custom();
  EXPECT_EQ(r->shared_material(), &white);
}

TEST_F(SelectionTest, MoneyDisplayFollowsTheStore) {
  auto* p = make_with<game::playertexturechange>();
  p->moneyAmountText = make("a")->add_component<eng::ui::Text>();
  p->moneyAmountText1 = make("b")->add_component<eng::ui::Text>();
  frames(1);
  EXPECT_EQ(game::playertexturechange::instance.get(), p);
  EXPECT_EQ(p->moneyAmountText->text, "0");
  // The new amount is written straight to the store and no method is called, so the display can
  // only pick it up by reading the store in its frame work.
  store().set_int(game::keys::MoneyAmount, 40);
  frames(1);
  EXPECT_EQ(p->moneyAmount, 40);
  EXPECT_EQ(p->moneyAmountText1->text, "40");
}

TEST_F(SelectionTest, DeveloperTextureKeys) {
  auto* t = make_with<game::textureforplayer>();
  std::vector<std::unique_ptr<eng::Texture>> tex(3);
  for (auto& x : tex) {
    x = std::make_unique<eng::Texture>();
    t->textures.emplace_back(x.get());
  }
  frames(1);
  // The index goes from 0 to 1, 2 and back to 0 over three presses. Each press has one frame down
  // and one frame up, so that the next counts as a new press.
  for (int i = 0; i < 3; ++i) {
    key_down(eng::Key::T);
    frames(1);
    key_up(eng::Key::T);
    frames(1);
  }
  EXPECT_EQ(t->currentTexture, 0) << "wraps after the last texture";
  key_down(eng::Key::T);
  frames(1);
  key_down(eng::Key::V);
  frames(1);
  // One more press after the wrap makes the index 1, and V stores that index.
  EXPECT_EQ(store().get_int(game::keys::newTop), 1);
}

}  // namespace
