// The typewriter label, the talking character and the press-and-hold slide
// button on a bare world (with physics and the UI event system).
#include "engine/anim/animator.hpp"
#include "engine/ui/ui.hpp"
#include "game/checkpoints/dialogue.hpp"
#include "game/checkpoints/portrait.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/physics_helpers.hpp"

namespace test {
namespace {

// The typewriter and portrait tests act when an object is switched on, so they check right after
// set_active without running a frame. Typing on, the talk volume and the held button need game
// time or physics steps.
class Dialogue : public WorldFixture {
 protected:
  Dialogue() { game::register_all_classes(); }
};

TEST_F(Dialogue, TypewriterTypesOneCharacterEveryEighthOfASecond) {
  eng::GameObject* o = make("Label");
  auto* label = o->add_component<eng::ui::Text>();
  label->text = "Run!";
  // Switched off while the behaviour is added, so that typing begins at set_active(true), with the
  // label's text already in place.
  o->set_active(false);
  o->add_component<game::typewriter>();
  o->set_active(true);
  EXPECT_EQ(label->text, "R") << "the first character at once";
  // Characters follow at 0.125 s and 0.25 s, so 0.26 s gives three in all. The extra 0.01 s keeps
  // the check clear of the boundary.
  seconds(0.125f * 2 + 0.01f);
  EXPECT_EQ(label->text, "Run");
  seconds(0.2f);
  EXPECT_EQ(label->text, "Run!");
}

TEST_F(Dialogue, TypewriterSwitchedOffHalfWayTypesItsWholeTextAgain) {
  eng::GameObject* o = make("Label");
  auto* label = o->add_component<eng::ui::Text>();
  label->text = "Hello world";
  auto* tw = o->add_component<game::typewriter>();
  // Here the object is already active, so typing starts when the behaviour is added: "H" at once,
  // then four more by 0.5 s. The sixth character would come at 0.625 s.
  seconds(0.55f);
  ASSERT_EQ(label->text, "Hello");
  o->set_active(false);
  seconds(1.0f);
  EXPECT_EQ(label->text, "Hello") << "typing stops with the object";
  o->set_active(true);
  EXPECT_EQ(label->text, "H") << "typed again from the start";
  EXPECT_EQ(tw->story, "Hello world") << "the rest of the text is not lost";
  // Eleven characters need ten intervals, 1.25 s, so 2 s is enough for the whole text.
  seconds(2.0f);
  EXPECT_EQ(label->text, "Hello world");

  // Once fully typed, showing it again takes the label's text as it is then.
  o->set_active(false);
  // The new text is picked up only because the last typing had finished. After an interrupted one
  // the label holds just a part, so the kept story is typed instead.
  label->text = "Bye";
  o->set_active(true);
  seconds(1.0f);
  EXPECT_EQ(label->text, "Bye");
}

TEST_F(Dialogue, TypingKeepsMultiByteCharactersWhole) {
  eng::GameObject* o = make("Label");
  auto* label = o->add_component<eng::ui::Text>();
  // In UTF-8 the first character takes two bytes and the second three. Cutting by bytes would show
  // a broken character after the first step.
  label->text = "é€x";
  o->add_component<game::typewriter>();
  EXPECT_EQ(label->text, "é");
  seconds(0.13f);
  EXPECT_EQ(label->text, "é€");
}

TEST_F(Dialogue, TalkTriggerTalksForThePlayerAndAnyLeavingStopsIt) {
  eng::GameObject* dummy = make("Dummy");
  auto* anim = dummy->add_component<eng::Animator>();
  eng::GameObject* volume = make("TalkVolume");
  // The volume stands away from the origin, where the player is created, and the dog starts at x =
  // 30, so neither is inside before it is moved in.
  volume->transform().set_position(eng::Vec3(0, 0, 10));
  volume->add_component<game::talktrigger>()->dummy = dummy;
  eng::GameObject* player = make("Player");
  player->set_tag(eng::Tag("Player"));
  eng::GameObject* dog = make("Dog");
  dog->transform().set_position(eng::Vec3(30, 0, 0));

  enter_trigger(world, *dog, *volume);
  EXPECT_FALSE(anim->get_bool("talk")) << "only the player starts the talk";
  enter_trigger(world, *player, *volume);
  EXPECT_TRUE(anim->get_bool("talk"));
  EXPECT_FALSE(anim->get_bool("notalk"));
  // The player is still inside when the dog leaves, so this shows that leaving is not checked for
  // who leaves, although entering is.
  leave_trigger(world, *dog, *volume);
  EXPECT_TRUE(anim->get_bool("notalk")) << "any collider leaving sends notalk";
}

TEST_F(Dialogue, SlideButtonMovesTwelveUnitsASecondToTheLeftWhileHeld) {
  eng::ui::EventSystem& es = eng::ui::event_system(world);
  eng::GameObject* canvas = make("Canvas");
  canvas->add_component<eng::ui::RectTransform>();
  canvas->add_component<eng::ui::Canvas>();
  eng::GameObject* button = make("Slide", canvas);
  auto* rt = button->add_component<eng::ui::RectTransform>();
  rt->set_anchors(eng::Vec2(0.0f), eng::Vec2(0.0f));
  rt->set_anchored_position(eng::Vec2(200.0f, 200.0f));
  rt->set_size_delta(eng::Vec2(100.0f, 100.0f));
  button->add_component<eng::ui::Image>();
  auto* slide = button->add_component<game::scriptext>();
  eng::GameObject* mover = make("Mover");
  // Turned by 90 degrees so that its own left differs from the world's left; movement along a
  // world axis would fail the check on direction.
  mover->transform().set_euler_angles(eng::Vec3(0, 90, 0));
  slide->player = mover;
  frames(1);

  const eng::Vec3 from = mover->transform().position();
  const eng::Vec3 left = -mover->transform().right();
  const eng::Vec2 at = rt->screen_rect().center();
  // Confirms that the point really hits the button; otherwise a press that reached nothing would
  // look like a fault in the movement.
  ASSERT_EQ(es.raycast(at), button);
  es.pointer_down(at);
  EXPECT_TRUE(slide->pressed);
  // 60 frames of 1/60 s are one second, so 12 units a second gives a distance of 12.
  frames(60);
  es.pointer_up(at);
  EXPECT_FALSE(slide->pressed);
  const eng::Vec3 moved = mover->transform().position() - from;
  EXPECT_NEAR(glm::length(moved), 12.0f, 1e-3f);
  // The distance and the part of it along the left are both 12, so there was no sideways or
  // vertical movement.
  EXPECT_NEAR(glm::dot(moved, left), 12.0f, 1e-3f) << "along its own left";
  frames(10);
  EXPECT_NEAR(glm::length(mover->transform().position() - from), 12.0f, 1e-3f) << "still once released";
}

}  // namespace
}  // namespace test

namespace test {
namespace {

// A speaker picture's layer takes its person's colour each time it is shown
// (the outfit set of the moment), and the player's hair follows the character
// played.
TEST_F(Dialogue, APortraitLayerWearsItsMaterialsColourAndThePlayedCharactersHair) {
  eng::Texture set2;
  set2.color = eng::Color(0.5f, 0.4f, 0.3f, 1);
  eng::Material skin;
  skin.color = eng::Color(1, 0.5f, 1, 1);
  // The sprites stay empty because only their addresses are compared.
  eng::Sprite boy, girl;
  eng::GameObject* o = make("Hair");
  auto* image = o->add_component<eng::ui::Image>();
  image->sprite = &boy;
  image->color = eng::Color(1, 1, 1, 0.8f);
  // Kept off until the material and the girl's sprite are set, since the layer reads them when it
  // is shown.
  o->set_active(false);
  auto* layer = o->add_component<game::PortraitLayer>();
  layer->material = &skin;
  layer->girlSprite = &girl;
  struct Case {
    int character;           // 0 the boy, 1 the girl
    const eng::Texture* tex;  // the set's texture on the material
    eng::Color colour;
    const eng::Sprite* sprite;
  };
  // The expected colour is the material's times the texture's, channel by channel: (1, 0.5, 1)
  // times (0.5, 0.4, 0.3) gives (0.5, 0.2, 0.3). Without a texture the material's colour stands
  // alone. The third case goes back to the boy, whose sprite the layer must have kept from the
  // image, as only the girl's is given to it.
  for (const Case& c : {Case{0, nullptr, {1, 0.5f, 1, 0.8f}, &boy}, Case{1, &set2, {0.5f, 0.2f, 0.3f, 0.8f}, &girl},
                        Case{0, &set2, {0.5f, 0.2f, 0.3f, 0.8f}, &boy}}) {
    SCOPED_TRACE(c.character);
    prefs.prefs().set_int("char", c.character);
    skin.mainTexture = const_cast<eng::Texture*>(c.tex);
    o->set_active(true);
    EXPECT_NEAR(image->color.r, c.colour.r, 1e-5f);
    EXPECT_NEAR(image->color.g, c.colour.g, 1e-5f);
    EXPECT_NEAR(image->color.b, c.colour.b, 1e-5f);
    EXPECT_FLOAT_EQ(image->color.a, 0.8f) << "its own alpha";
    EXPECT_EQ(image->sprite.get(), c.sprite);
    // Switched off again so that the next round counts as a new showing and reads the preference
    // and the material afresh.
    o->set_active(false);
  }
}

}  // namespace
}  // namespace test
