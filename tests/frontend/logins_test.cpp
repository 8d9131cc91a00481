// Name entry, the login screens, the mailbox, and the small handlers:
// scene buttons, sharing, closing panels, back key, full screen, cursor.
#include "frontend_fixture.hpp"

#include "engine/physics/physics.hpp"
#include "game/frontend/logins.hpp"
#include "game/frontend/selection.hpp"
#include "game/frontend/settings.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "tests/support/hud_controls.hpp"

#include <tuple>
#include "game/level/level_manager.hpp"
#include "game/player/joystick.hpp"

namespace {

// Checks the name entry, login, mailbox and small handler components by acting as the player
// would. Each test builds a component on a bare object, wires its public fields to freshly made
// objects, calls the method a button would call, and reads back active flags, texts, stored values
// or the current scene. Running frames lets the component do its start and per-frame work, so a
// check before and after a frame separates immediate effects from polled ones. Where a component
// hides or returns the level's controls, the tests look at the shared HUD helper.
class NameEntryTest : public test::FrontendFixture {
 protected:
  game::nameenter* name_screen() {
    auto* n = make_with<game::nameenter>("NamePanel");
    n->txt = make("Typed")->add_component<eng::ui::Text>();
    n->txt->text = "Your name";
    n->textshow = make("Stored")->add_component<eng::ui::Text>();
    return n;
  }
};

TEST_F(NameEntryTest, TypedNameIsShownAfterTheWordNameAndSaved) {
  with_empty_scenes();
  auto* n = name_screen();
  frames(1);
  // The first frame copies the stored name into the label, and nothing is stored yet, so it ends
  // up empty.
  EXPECT_EQ(n->textshow->text, "");
  n->openkeyboard();
  ASSERT_TRUE(n->keyboardHandle);
  n->keyboardHandle->type("abc");
  // This frame runs with text typed but not submitted, so it shows that the per-frame check waits
  // for the submit and not for the first letter.
  frames(1);
  EXPECT_EQ(n->txt->text, "Your name") << "nothing is taken while the keyboard is up";
  n->keyboardHandle->submit();
  frames(1);
  EXPECT_EQ(n->naam, "abc");
  // The raw text goes to naam, while the label gets the word Name put straight in front with no
  // space: abc becomes Nameabc. savename() stores the label's text and not naam, so the prefix is
  // part of what the next visit reads back.
  EXPECT_EQ(n->txt->text, "Nameabc");
  EXPECT_FALSE(n->keyboardHandle);
  n->savename();
  EXPECT_EQ(store().get_string(game::keys::Name), "Nameabc");
  EXPECT_EQ(scene_after_frame(), "characterSelection");

  auto* again = name_screen();  // the next visit
  frames(1);
  EXPECT_EQ(again->textshow->text, "Nameabc");
}

// Unlike a submit, which fills the label and releases the handle, a cancel leaves both as they
// were. Two frames are run so that a reaction one frame late would also be caught.
TEST_F(NameEntryTest, DismissedKeyboardChangesNothing) {
  auto* n = name_screen();
  frames(1);
  n->openkeyboard();
  n->keyboardHandle->type("zed");
  n->keyboardHandle->cancel();
  frames(2);
  EXPECT_EQ(n->txt->text, "Your name");
  EXPECT_TRUE(n->keyboardHandle) << "the handle stays set";
}

TEST_F(NameEntryTest, SavingWithoutTypingStoresTheShownText) {
  auto* n = name_screen();
  frames(1);
  // savename() stores whatever the label shows. The prefix is added when typed text is accepted,
  // so the untouched placeholder is stored without it.
  n->savename();
  EXPECT_EQ(store().get_string(game::keys::Name), "Your name");
}

class LoginTest : public test::FrontendFixture {
 protected:
  // Both login components share the same base fields, so one template can wire either. The panel
  // that a right code opens differs between them and is left to the caller. The error panel starts
  // hidden, so that finding it shown proves a refusal.
  template <typename L>
  L* login_screen(const std::string& name) {
    auto* l = make_with<L>(name);
    l->loginscreen = make(name + "Panel");
    l->errorscreen = make(name + "Error");
    l->errorscreen->set_active(false);
    eng::GameObject* field = make(name + "Password");
    field->add_component<eng::ui::Image>();
    l->password = field->add_component<eng::ui::InputField>();
    return l;
  }
};

TEST_F(LoginTest, BothScreensAcceptExactlyTheAccessCode) {
  struct Case {
    const char* typed;
    bool accepted;
  };
  const Case cases[] = {
      {"850461", true}, {"850461 ", false}, {" 850461", false}, {"850462", false}, {"", false}, {"8504610", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Every case builds a fresh pair of screens, because an accepted code closes the login panel.
    // The log is emptied as well, so the count further down covers this case alone: 2 lines when
    // both screens accept, 0 when they refuse.
    log.clear();
    auto* a = login_screen<game::login>("Portal");
    a->assignment = make("Assignment");
    a->assignment->set_active(false);
    auto* m = login_screen<game::maillogin>("Mail");
    m->mail = make("Inbox");
    m->mail->set_active(false);
    // The casts give both screens one pointer type, so the checks on the shared panels are written
    // once. The panels particular to each screen are checked after the loop.
    for (game::frontend_detail::LoginScreen* l : {static_cast<game::frontend_detail::LoginScreen*>(a),
                                                 static_cast<game::frontend_detail::LoginScreen*>(m)}) {
      l->password->set_text(c.typed);
      l->savename();
      // A refusal shows the error and keeps the login panel open. An acceptance closes the login
      // panel and leaves the error hidden, so both flags are the opposite of accepted.
      EXPECT_EQ(l->errorscreen->active_self(), !c.accepted);
      EXPECT_EQ(l->loginscreen->active_self(), !c.accepted);
      EXPECT_EQ(l->password->text(), c.typed) << "the field keeps its text";
    }
    EXPECT_EQ(a->assignment->active_self(), c.accepted);
    EXPECT_EQ(m->mail->active_self(), c.accepted);
    EXPECT_EQ(log.count_containing("correct"), c.accepted ? 2u : 0u);
    // What was typed must not turn up in the log. An empty search text is found at position 0 of
    // any line, so the empty case has to be left out or it would fail on every line.
    if (*c.typed) {
      for (const auto& line : log.lines()) EXPECT_EQ(line.text.find(c.typed), std::string::npos) << line.text;
    }
  }
}

TEST_F(LoginTest, TheCodeIsASetting) {
  game::FrontendSettings s;
  s.access_code = "123456";
  // The override has to stay alive for both savename() calls. The code accepted by default is
  // refused while it is in force, which shows that the setting replaces the default and does not
  // add a second valid code.
  game::ScopedFrontendSettings use(s);
  auto* a = login_screen<game::login>("Portal");
  a->assignment = make("Assignment");
  a->password->set_text("850461");
  a->savename();
  EXPECT_TRUE(a->errorscreen->active_self());
  a->password->set_text("123456");
  a->savename();
  EXPECT_TRUE(a->assignment->active_self());
}

TEST_F(LoginTest, WrongCodesCanBeRetriedWithoutLimit) {
  auto* m = login_screen<game::maillogin>("Mail");
  m->mail = make("Inbox");
  m->mail->set_active(false);
  for (int i = 0; i < 20; ++i) {
    m->password->set_text("000000");
    m->savename();
  }
  m->password->set_text("850461");
  m->savename();
  EXPECT_TRUE(m->mail->active_self());
}

TEST_F(LoginTest, MailboxOpensTheMail) {
  auto* b = make_with<game::mailbox>();
  b->preemail = make("Preview");
  b->email = make("Mail");
  b->email->set_active(false);
  b->mails();
  EXPECT_FALSE(b->preemail->active_self());
  EXPECT_TRUE(b->email->active_self());
}

// The login screens and the mailbox hand the controls to the level's HUD.
class HudTest : public test::FrontendFixture {
 protected:
  bool controls_shown() const { return controls.shown(); }

  // The two pointers below are initialised from this member, and members are built in the order
  // they are declared. Moving it after them would make them read an object that does not exist
  // yet.
  test::HudControls controls{world};
  eng::GameObject* managers = controls.managers;
  game::HUD_PopupManager* hud = controls.hud;
};

TEST_F(HudTest, LoginHidesTheControlsAndMailboxGivesThemBack) {
  auto* l = make_with<game::maillogin>("MailLogin");
  l->gm = managers->get_component<game::GameManager>();
  l->temp = "Sign in to your mail";
  l->textshow = make("Prompt")->add_component<eng::ui::Text>();
  // Hiding the controls and copying temp into the label both happen in the component's frame work,
  // with no button pressed.
  frames(1);
  EXPECT_FALSE(controls_shown());
  EXPECT_EQ(l->textshow->text, "Sign in to your mail");

  auto* box = make_with<game::mailbox>();
  // The mailbox takes the managers object itself, whereas the login screen above takes the
  // GameManager component found on it. Its close() hides the box and shows the controls again,
  // undoing what the login screen did.
  box->gm = managers;
  box->emailbox = make("Mailbox");
  box->close();
  EXPECT_FALSE(box->emailbox->active_self());
  EXPECT_TRUE(controls_shown());
}

TEST_F(HudTest, InLevelShopFreezesTheLevel) {
  auto* c = make_with<game::charactercanvon>();
  c->panel = make("Panel");
  c->panel->set_active(false);
  c->popoupcanv = make("Popups");
  c->timee = make("Time"), c->pausebtn = make("PauseBtn"), c->taskk = make("Task");
  c->myshopbtn = make("ShopBtn"), c->coinimage = make("Coin");
  // No frame is run in this test, so the button methods must take effect within the call. The
  // component is not handed the managers object here, yet it still has to reach the controls.
  c->shopbtn();
  EXPECT_EQ(world.time().time_scale, 0.0f);
  EXPECT_TRUE(c->panel->active_self());
  EXPECT_FALSE(c->popoupcanv->active_self());
  EXPECT_FALSE(c->coinimage->active_self());
  EXPECT_FALSE(controls_shown());
  c->slectbtnfn();
  // Selecting undoes the freeze: the time scale goes from 0 back to 1, the panel closes, and both
  // the level's own display and the controls return.
  EXPECT_EQ(world.time().time_scale, 1.0f);
  EXPECT_FALSE(c->panel->active_self());
  EXPECT_TRUE(c->timee->active_self());
  EXPECT_TRUE(controls_shown());
}

TEST_F(HudTest, BoardPickerHidesTheControlsUntilABoardIsChosen) {
  auto* b = make_with<game::skateboardselection>();
  b->gm = managers;
  b->skateshow = make("Show"), b->skatecam = make("Cam"), b->skatecanvas = make("Canvas");
  // The three picker objects start hidden, so finding them shown after one frame proves that the
  // component opened them itself.
  for (auto* o : {&b->skateshow, &b->skatecam, &b->skatecanvas}) (*o)->set_active(false);
  eng::Material m1, m2, m3;
  b->ChanegMaterial = &m1, b->ChanegMaterial2 = &m2, b->ChanegMaterial3 = &m3;
  std::vector<eng::MeshRenderer*> boards;
  // Each board has its own list of parts and here gets one deck per list. The order of the loop
  // makes boards[0] the part of the first list, boards[1] that of the second, and so on.
  for (auto* list : {&b->PlayerMaterial, &b->PlayerMaterial2, &b->PlayerMaterial3}) {
    eng::GameObject* o = make("Deck");
    boards.push_back(o->add_component<eng::MeshRenderer>());
    list->emplace_back(o);
  }
  b->skates1 = make("Board1"), b->skates2 = make("Board2"), b->skates3 = make("Board3");
  for (auto* o : {&b->skates1, &b->skates2, &b->skates3}) (*o)->set_active(false);
  frames(1);
  EXPECT_FALSE(controls_shown());
  EXPECT_TRUE(b->skatecanvas->active_self() && b->skatecam->active_self() && b->skateshow->active_self());
  // Choosing the second board puts the second material on the second list only, shows that board,
  // closes the three picker objects and gives the controls back, all without another frame.
  b->skate2();
  EXPECT_EQ(boards[1]->shared_material(), &m2);
  EXPECT_EQ(boards[0]->shared_material(), nullptr) << "only the chosen board's list";
  EXPECT_TRUE(b->skates2->active_self());
  EXPECT_FALSE(b->skates1->active_self());
  EXPECT_FALSE(b->skatecanvas->active_self() || b->skatecam->active_self() || b->skateshow->active_self());
  EXPECT_TRUE(controls_shown());
}

TEST_F(HudTest, RoomDecorationPanelsHideTheControlsWhileAChoiceIsOpen) {
  auto* t = make_with<game::texturechange>();
  t->mainpanel = make("WallQuestion"), t->colorpanel = make("WallColours");
  t->mainsofapanel = make("SofaQuestion"), t->sofacolorpanel = make("SofaChoices");
  t->colorpanel->set_active(false);
  t->sofacolorpanel->set_active(false);
  // One button press with the state expected after it: whether the question, the choices and the
  // controls are shown.
  struct Step {
    void (game::texturechange::*button)();
    bool question, choices, controls;
  };
  // Each question: yes opens the choices without controls, done closes them; no just closes.
  for (auto [question, choices, yes, no, done] :
       {std::tuple{&t->mainpanel, &t->colorpanel, &game::texturechange::yesbtn, &game::texturechange::nobtn,
                   &game::texturechange::donebtn},
        std::tuple{&t->mainsofapanel, &t->sofacolorpanel, &game::texturechange::sofayes, &game::texturechange::sofano,
                   &game::texturechange::sofadonebtn}}) {
    // The two steps run in order, since done closes what yes opened. After yes the values are
    // question closed, choices open, controls hidden; after done both panels are closed and the
    // controls are back.
    for (const Step& s : {Step{yes, false, true, false}, Step{done, false, false, true}}) {
      (t->*s.button)();
      EXPECT_EQ((*question)->active_self(), s.question);
      EXPECT_EQ((*choices)->active_self(), s.choices);
      EXPECT_EQ(controls_shown(), s.controls);
    }
    (*question)->set_active(true);
    // The done step has already brought the controls back, so they are hidden by hand here.
    // Otherwise the check after the no button would pass even if that button did nothing for them.
    hud->onhideControl();
    (t->*no)();
    EXPECT_FALSE((*question)->active_self());
    EXPECT_FALSE((*choices)->active_self());
    EXPECT_TRUE(controls_shown());
  }
}

// Walking into a volume opens the login panel; the boss swap works alike.
TEST_F(LoginTest, WalkingIntoTheVolumeOpensTheLogin) {
  eng::GameObject* volume = make("LoginVolume");
  volume->add_component<eng::BoxCollider>()->is_trigger = true;
  auto* activate = volume->add_component<game::loginactivate>();
  activate->login = make("LoginPanel");
  activate->login->set_active(false);
  // The avatar swap sits on the same volume as the login opener, so a single entry has to set off
  // both.
  auto* swap = volume->add_component<game::avatarswap>();
  eng::Avatar boss;
  boss.name = "boss";
  swap->boss = &boss;
  swap->character = make("Figure");
  auto* figure = swap->character->add_component<eng::Animator>();
  swap->thug = make("Thug");
  swap->dboss = make("Boss");
  swap->dboss->set_active(false);

  eng::GameObject* visitor = make("Player");
  // The visitor is moved away before it gets its collider and before any frame runs, so it does
  // not start out inside the volume.
  visitor->transform().set_position({0, 0, 10});
  visitor->add_component<eng::BoxCollider>();
  // A kinematic body is not moved by forces or gravity, so the visitor stays exactly where the
  // test puts it.
  visitor->add_component<eng::Rigidbody>()->is_kinematic = true;
  // These frames with the visitor outside show that the panel does not open by itself. The same
  // number is run again after the move, so the position is the only difference.
  frames(5);
  EXPECT_FALSE(activate->login->active_self());
  visitor->transform().set_position({0, 0, 0});
  frames(5);
  EXPECT_TRUE(activate->login->active_self());
  EXPECT_EQ(figure->get_avatar(), &boss);
  EXPECT_FALSE(swap->thug->active_self());
  EXPECT_TRUE(swap->dboss->active_self());
}

class HandlersTest : public test::FrontendFixture {};

TEST_F(HandlersTest, ClosingAPausingPanelResumesTheGame) {
  eng::GameObject* pause_panel = make("Pause");
  auto* e1 = pause_panel->add_component<game::exit1>();
  eng::GameObject* info = make("Info");
  auto* e = info->add_component<game::exit>();
  // Time is stopped by hand to stand for a paused game. Both components close the object they sit
  // on, but only exit1 also sets the time scale back to 1, so the order of the two calls matters
  // for the checks between them.
  world.time().time_scale = 0.0f;
  e->exitt();
  EXPECT_FALSE(info->active_self());
  EXPECT_EQ(world.time().time_scale, 0.0f) << "a plain close does not resume";
  e1->exitt();
  EXPECT_FALSE(pause_panel->active_self());
  EXPECT_EQ(world.time().time_scale, 1.0f);
}

TEST_F(HandlersTest, SceneButtonsAndBackKeys) {
  with_empty_scenes();
  auto* b = make_with<game::MenuButton>();
  b->SceneName = "select_map";
  b->ButtonClick();
  EXPECT_EQ(scene_after_frame(), "select_map");

  // No scene name is set on this one. Quitting on escape is part of its per-frame work and does
  // not go through ButtonClick().
  auto* quitter = make_with<game::MenuButton>();
  (void)quitter;
  frames(1);
  key_down(eng::Key::Escape);
  frames(1);
  EXPECT_TRUE(world.quit_requested());
}

TEST_F(HandlersTest, SchoolBackKeyGoesToTheSchoolMenu) {
  with_empty_scenes();
  make_with<game::SceneExit>();
  frames(1);
  key_down(eng::Key::Escape);
  EXPECT_EQ(scene_after_frame(), "SchoolSceneMenu");
}

TEST_F(HandlersTest, TheSchoolBackKeyActsOnAPressTheMenuButtonOnAHold) {
  // An escape that went down before these components came is held, not pressed.
  with_empty_scenes();
  key_down(eng::Key::Escape);
  frames(1);
  make_with<game::SceneExit>();
  frames(2);
  EXPECT_EQ(world.active_scene().name, "") << "SceneExit waits for a press";
  EXPECT_FALSE(world.quit_requested());
  // MenuButton is added only after SceneExit has been seen to ignore the held key, so the quit
  // request can come from no other component here.
  make_with<game::MenuButton>();
  frames(1);
  EXPECT_TRUE(world.quit_requested()) << "MenuButton quits while escape is held";
}

TEST_F(HandlersTest, ShareSendsTheStorePage) {
  auto* s = make_with<game::share>();
  s->shareus();
  ASSERT_EQ(activity->started().size(), 1u);
  const eng::Intent& intent = activity->started()[0];
  EXPECT_EQ(intent.action(), eng::Intent::ACTION_SEND);
  EXPECT_EQ(intent.type(), "text/plain");
  EXPECT_EQ(intent.extra(eng::Intent::EXTRA_SUBJECT), "Hi Guys Download This Game At");
  EXPECT_EQ(intent.extra(eng::Intent::EXTRA_TEXT), eng::store_page_url());
}

TEST_F(HandlersTest, F5TogglesFullScreen) {
  // A separate world is used so that its screen can start from a known size of 2400 by 1080, which
  // the second press must restore.
  eng::World w;
  auto& in = w.add_service<eng::Input>(w);
  auto& scr = w.add_service<eng::Screen>(w, eng::Resolution{2400, 1080});
  w.create_object("Options")->add_component<game::FullScreenOption>();
  // One press takes two steps, one with the key down and one with it released. Without the release
  // step the second call would not be a new press.
  auto press_f5 = [&] {
    eng::InputEvent e;
    e.type = eng::InputEvent::Type::KeyDown;
    e.key = eng::Key::F5;
    in.push(e);
    w.step();
    e.type = eng::InputEvent::Type::KeyUp;
    in.push(e);
    w.step();
  };
  w.step();
  ASSERT_TRUE(scr.full_screen());
  press_f5();
  EXPECT_FALSE(scr.full_screen());
  // Leaving full screen switches to a window of 1280 by 720, and going back restores the size the
  // screen was created with.
  EXPECT_EQ(scr.width(), 1280);
  EXPECT_EQ(scr.height(), 720);
  press_f5();
  EXPECT_TRUE(scr.full_screen());
  EXPECT_EQ(scr.width(), 2400);
  EXPECT_EQ(scr.height(), 1080);
}

TEST_F(HandlersTest, CursorIsHiddenAndLocked) {
  make_with<game::CursorLockHide>();
  frames(1);
  EXPECT_FALSE(input->cursor_visible());
  EXPECT_EQ(input->cursor_lock(), eng::CursorLock::Locked);
}

// The environment belongs to the whole process, so the variable is removed at the end to keep it
// from reaching other tests. The checks are EXPECT and not ASSERT, so a failure still gets to that
// clean-up. Each call reads the variable anew.
TEST_F(HandlersTest, SettingsComeFromTheEnvironment) {
  ::setenv(game::FrontendSettings::kAccessCodeVar, "246810", 1);
  EXPECT_EQ(game::FrontendSettings::from_environment().access_code, "246810");
  ::setenv(game::FrontendSettings::kAccessCodeVar, "", 1);
  EXPECT_EQ(game::FrontendSettings::from_environment().access_code, game::FrontendSettings::kDefaultAccessCode)
      << "an empty variable is ignored";
  ::unsetenv(game::FrontendSettings::kAccessCodeVar);
}

}  // namespace
