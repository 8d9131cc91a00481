/*
 * Drives the UI widgets through their setters, the event system's pointer calls and the on-screen
 * keyboard, then checks the values, notices and rects that come out. Each test builds its screen
 * under one canvas, at a scale where canvas units are pixels, so expected values can be worked out
 * from the coordinates used. Listeners push what they hear into a vector, and comparing that whole
 * vector shows missing, extra and misordered notices at once. Time passes only through the
 * fixture's frame and second steps, which the keyboard and fade tests need before they read a
 * result.
 */
#include "tests/ui/ui_fixture.hpp"

#include <cmath>
#include <limits>

namespace {

using eng::Vec2;
using namespace eng::ui;

class WidgetTest : public test::UiFixture {
 protected:
  // The base class is built before this initializer runs, so the world and the event system exist
  // by the time the canvas is made.
  eng::GameObject* c = canvas();
};

// --- Image fill ------------------------------------------------------------------

TEST_F(WidgetTest, FillAmountIsClampedOnEveryWrite) {
  Image* img = image(c, "bar", {100, 100});
  const float inf = std::numeric_limits<float>::infinity();
  // Infinities clamp to the nearer end like other out-of-range values, while NaN, which compares
  // false with both bounds, must read as 0.
  const struct {
    float written, read;
  } cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {1.7f, 1.0f},
               {inf, 1.0f},   {-inf, 0.0f}, {std::nanf(""), 0.0f}};
  for (const auto& k : cases) {
    img->set_fill_amount(k.written);
    EXPECT_EQ(img->fill_amount(), k.read) << "written " << k.written;
  }
  // A drain that overshoots lands on exactly 0, so "fill == 0" tests hold.
  img->set_fill_amount(0.01f);
  // Three steps of 0.004 from 0.01 would reach about -0.002, so the last write has to be clamped.
  for (int i = 0; i < 3; ++i) img->set_fill_amount(img->fill_amount() - 0.004f);
  EXPECT_EQ(img->fill_amount(), 0.0f);
  // A tap that overshoots stays at exactly 1.
  img->set_fill_amount(0.99f);
  // 0.99 + 0.05 is 1.04 before the clamp.
  img->set_fill_amount(img->fill_amount() + 0.05f);
  EXPECT_EQ(img->fill_amount(), 1.0f);
}

TEST_F(WidgetTest, FillAmountFromSceneDataAndBoundCallsIsClampedToo) {
  const eng::ClassInfo* info = eng::Registry::global().find("Image");
  ASSERT_NE(info, nullptr);
  Image* img = nullptr;
  {
    // The write below goes straight to the field's address and bypasses set_fill_amount. The value
    // is read only after the batch has closed, and by then 3.0 must read as 1.
    eng::World::Batch batch(world);
    img = make("loaded", c)->add_component<Image>();
    *static_cast<float*>(info->field("fillAmount")->address(img)) = 3.0f;
  }
  EXPECT_EQ(img->fill_amount(), 1.0f);

  eng::BoundCall call;
  call.component = img;
  // The op is looked up by name, the way a call stored as data finds its setter, so -2 has to pass
  // through the same clamp and read as 0.
  call.op = info->op("fillAmount");
  ASSERT_NE(call.op, nullptr);
  call.arg.kind = eng::ArgKind::Float;
  call.arg.f = -2.0f;
  EXPECT_TRUE(call.call());
  EXPECT_EQ(img->fill_amount(), 0.0f);
}

// --- Slider --------------------------------------------------------------------------

TEST_F(WidgetTest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
  auto* s = element(c, "slider", {400, 100}, {200, 20})->add_component<Slider>();
  s->set_min_value(0.0f);
  s->set_max_value(100.0f);
  std::vector<float> heard;
  // The listener reads the value back from the slider, so the new value must already be stored
  // when the notice goes out.
  s->onValueChanged.add_listener([&] { heard.push_back(s->value()); });

  s->set_value(150.0f);
  s->set_value(150.0f);  // clamped to the same value: no notice
  s->set_value(-3.0f);
  // The value is 0 here, already whole, so switching rounding on adds no notice.
  s->set_whole_numbers(true);
  s->set_value(41.6f);
  s->set_value(41.9f);  // rounds to 42 again
  s->set_max_value(30.0f);  // re-clamps
  // 150 is heard as 100, -3 as 0, 41.6 as 42, and lowering the maximum to 30 pulls 42 down to 30.
  // The two repeats add nothing.
  EXPECT_EQ(heard, (std::vector<float>{100.0f, 0.0f, 42.0f, 30.0f}));
  EXPECT_EQ(s->value(), 30.0f);
  EXPECT_FLOAT_EQ(s->normalized_value(), 1.0f);

  // The quiet setter stores the value but leaves the list of notices at four.
  s->set_value_without_notify(10.0f);
  EXPECT_EQ(heard.size(), 4u);
  EXPECT_EQ(s->value(), 10.0f);
}

TEST_F(WidgetTest, SliderFollowsThePointerAndMovesItsFill) {
  eng::GameObject* o = element(c, "slider", {400, 100}, {200, 20});
  auto* s = o->add_component<Slider>();
  // The slider's own object has no graphic. This child covers the same rect and gives the pointer
  // something to hit, and the press must still reach the slider on the parent.
  image(o, "background", {400, 100}, {200, 20});
  auto* fill = make("fill", o)->add_component<RectTransform>();
  // With no size of its own the fill's rect is exactly its anchors, so moving the anchors alone
  // resizes it.
  fill->set_size_delta({0, 0});
  s->fillRect = fill;
  // Pressing at a quarter of the track and dragging to its end: no drag threshold for sliders.
  es.pointer_down({350, 100});
  // The track runs from x = 300 to 500, so 350 is 50 / 200 = 0.25. The next move, of only 2
  // pixels, must already count and gives 52 / 200 = 0.26.
  EXPECT_NEAR(s->value(), 0.25f, 1e-5f);
  es.pointer_move({352, 100});
  EXPECT_NEAR(s->value(), 0.26f, 1e-5f);
  // Far past the right end the drag still steers the slider, and the value stops at 1.
  es.pointer_move({900, 100});
  es.pointer_up({900, 100});
  EXPECT_EQ(s->value(), 1.0f);
  EXPECT_EQ(fill->anchor_max().x, 1.0f);
  s->set_value(0.5f);
  // Half of the 200 pixel track from its left end at 300 puts the fill's right edge at 400.
  EXPECT_NEAR(fill->screen_rect().max().x, 400.0f, 1e-3f);

  s->interactable = false;
  // On a live slider this tap at the left end would give 0, so an unchanged 0.5 shows that it was
  // ignored.
  es.tap({300, 100});
  EXPECT_EQ(s->value(), 0.5f);
}

// --- Drop-down list ----------------------------------------------------------------------

class DropdownTest : public WidgetTest {
 protected:
  // Every drop-down test starts with no options and the selection at 0. The background child is
  // what taps hit, and the listener is in place before the first change.
  void SetUp() override {
    eng::GameObject* o = element(c, "list", {640, 600}, {300, 40});
    image(o, "bg", {640, 600}, {300, 40});
    d = o->add_component<Dropdown>();
    caption = make("caption", o)->add_component<Text>();
    d->captionText = caption;
    d->onValueChanged.add_listener([this] { heard.push_back(d->value()); });
  }
  Dropdown* d = nullptr;
  Text* caption = nullptr;
  // Selections in the order they were announced. Tests clear it before the step whose notices they
  // count.
  std::vector<int> heard;
};

TEST_F(DropdownTest, SelectionIsClampedToTheOptionsAndNotifiedOnlyWhenItChanges) {
  d->set_value(2);  // no options yet: nothing happens
  EXPECT_EQ(d->value(), 0);
  d->add_options({"find the car", "drive home", "park"});
  EXPECT_EQ(caption->text, "find the car");

  // The rows run in order, each from the selection the one before left. With three options 7 lands
  // on 2, the last; 3 then also clamps to 2 and is silent, and -4 goes back to 0.
  const struct {
    int written, read;
    bool notified;
  } cases[] = {{1, 1, true}, {1, 1, false}, {7, 2, true}, {3, 2, false}, {-4, 0, true}, {0, 0, false}};
  for (const auto& k : cases) {
    heard.clear();
    d->set_value(k.written);
    EXPECT_EQ(d->value(), k.read) << "written " << k.written;
    EXPECT_EQ(heard.size(), k.notified ? 1u : 0u) << "written " << k.written;
  }
  EXPECT_EQ(caption->text, "find the car");
}

TEST_F(DropdownTest, RefillingTheListResetsTheSelectionQuietly) {
  d->add_options({"a", "b", "c"});
  d->set_value(2);
  // Drops the notice from selecting 2, so that whatever is heard later comes from the refill.
  heard.clear();
  // Clear, add, select the first: the selection went back to 0 with the
  // clear, so selecting 0 is no change and nobody is told.
  d->clear_options();
  EXPECT_EQ(d->value(), 0);
  EXPECT_EQ(caption->text, "");
  d->add_options({"x", "y"});
  d->set_value(0);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(caption->text, "x");
  d->set_value(1);
  // The one notice is the move from 0 to 1; clearing, adding and selecting 0 again stayed silent.
  EXPECT_EQ(heard, std::vector<int>{1});
  EXPECT_EQ(caption->text, "y");
  // An empty refill leaves no options.
  d->clear_options();
  d->add_options(std::vector<std::string>{});
  EXPECT_TRUE(d->options.empty());
  EXPECT_EQ(d->value(), 0);
}

TEST_F(DropdownTest, ShowHideAndPickingAnItem) {
  auto* list = make("template", &d->game_object())->add_component<RectTransform>();
  // Showing and hiding work by switching this object active and inactive, which is why the test
  // looks at its own active flag as well as the expanded state.
  d->listTemplate = list;
  d->add_options({"a", "b", "c"});
  d->show();
  EXPECT_TRUE(d->is_expanded());
  EXPECT_TRUE(list->game_object().active_self());
  // Picking an item both sets the value and closes the list, with no separate hide.
  d->select_item(2);
  EXPECT_EQ(d->value(), 2);
  EXPECT_FALSE(d->is_expanded());
  EXPECT_FALSE(list->game_object().active_self());
  // A tap on the caption opens it.
  es.tap({640, 600});
  EXPECT_TRUE(d->is_expanded());
  d->hide();
  // The list is hidden first, so a tap that still opened it would show in the check.
  d->interactable = false;
  es.tap({640, 600});
  EXPECT_FALSE(d->is_expanded());
}

// --- Text -----------------------------------------------------------------------------------

TEST_F(WidgetTest, RichTextMarkupIsNotShown) {
  Text* t = make("t", c)->add_component<Text>();
  // Known tags, with or without a value, vanish and leave their contents. Loose angle brackets, an
  // unknown tag and a tag never closed by a bracket stay as written.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"plain", "plain"},
      {"<b>Level</b> 3", "Level 3"},
      {"<color=#ff0000>Fail</color> <size=20>!</size>", "Fail !"},
      {"<i>a</i><b>b</b>", "ab"},
      {"1 < 2 > 0", "1 < 2 > 0"},
      {"<unknown>x", "<unknown>x"},
      {"unclosed <b", "unclosed <b"},
  };
  for (const auto& k : cases) {
    t->text = k.text;
    t->richText = true;
    EXPECT_EQ(t->shown_text(), k.shown) << k.text;
    // With markup off the same string must come back untouched, tags included. Each round sets the
    // flag on again before its first check.
    t->richText = false;
    EXPECT_EQ(t->shown_text(), k.text) << k.text;
  }
}

// --- Input field and keyboard ------------------------------------------------------------------

TEST_F(WidgetTest, InputFieldKeepsOneLineAndItsCharacterLimit) {
  eng::GameObject* o = element(c, "name", {640, 360}, {300, 40});
  auto* f = o->add_component<InputField>();
  auto* label = make("label", o)->add_component<Text>();
  auto* hint = make("hint", o)->add_component<Text>();
  f->textComponent = label;
  f->placeholder = hint;
  // The limit counts characters, not bytes: the accented word below has five characters in six
  // bytes and fits whole.
  f->characterLimit = 5;
  std::vector<std::string> heard;
  f->onValueChanged.add_listener([&] { heard.push_back(f->text()); });

  // The line feed and the carriage return are dropped rather than turned into spaces, which leaves
  // four characters, under the limit.
  f->set_text("ab\ncd\r");
  EXPECT_EQ(f->text(), "abcd");
  EXPECT_EQ(label->text, "abcd");
  EXPECT_FALSE(hint->enabled());
  f->set_text("h\xC3\xA9llo world");  // five characters, one of them two bytes
  EXPECT_EQ(f->text(), "h\xC3\xA9llo");
  f->set_text("h\xC3\xA9llo!");  // same after the limit: no notice
  f->set_text("");
  EXPECT_TRUE(hint->enabled());
  // Four writes give three notices, because the third is cut to the text already there. Notices
  // carry the text after the clean-up, not the text passed in.
  EXPECT_EQ(heard, (std::vector<std::string>{"abcd", "h\xC3\xA9llo", ""}));
}

TEST_F(WidgetTest, InputFieldEditsThroughTheOnScreenKeyboard) {
  eng::GameObject* o = element(c, "name", {640, 360}, {300, 40});
  // The graphic that lets the tap below find the field.
  image(o, "bg", {640, 360}, {300, 40});
  auto* f = o->add_component<InputField>();
  f->set_text("Al");
  std::vector<std::string> ended;
  f->onEndEdit.add_listener([&] { ended.push_back(f->text()); });

  es.tap({640, 360});
  ASSERT_TRUE(f->is_focused());
  ASSERT_TRUE(es.keyboard_visible());
  TouchScreenKeyboard* k = es.keyboard();
  EXPECT_EQ(k->text(), "Al");
  k->type("ex");
  // Typing changes only the keyboard's text; the field is checked after a frame has passed. The
  // submit, backspace and cancel steps wait in the same way.
  frames(1);
  EXPECT_EQ(f->text(), "Alex");
  k->submit();
  frames(1);
  EXPECT_FALSE(f->is_focused());
  EXPECT_EQ(ended, std::vector<std::string>{"Alex"});

  // Cancelling restores the text from before the edit.
  f->activate();
  es.keyboard()->backspace();
  frames(1);
  EXPECT_EQ(f->text(), "Ale");
  es.keyboard()->cancel();
  frames(1);
  EXPECT_EQ(f->text(), "Alex");
  // Cancelling ends the edit too, so it is announced a second time, with the restored text.
  EXPECT_EQ(ended, (std::vector<std::string>{"Alex", "Alex"}));
}

TEST_F(WidgetTest, KeyboardReportsVisibleDoneAndCancelled) {
  EXPECT_FALSE(es.keyboard_visible());
  // The reference keeps this keyboard readable after it closes, which the checks on its text and
  // status further down depend on.
  eng::Ref<TouchScreenKeyboard> first = es.open_keyboard("");
  EXPECT_TRUE(es.keyboard_visible());
  EXPECT_EQ(first->status(), TouchScreenKeyboard::Status::Visible);
  first->type("Sam");
  first->type("\xC3\xA9");
  first->backspace();  // the whole two-byte character
  EXPECT_EQ(first->text(), "Sam");
  // Submitting takes effect at once at this level, with no frame in between.
  first->submit();
  EXPECT_FALSE(es.keyboard_visible());
  EXPECT_TRUE(first->done());
  first->type("x");  // a closed keyboard takes no typing
  EXPECT_EQ(first->text(), "Sam");

  // Opening again while one is open cancels the open one.
  eng::Ref<TouchScreenKeyboard> second = es.open_keyboard("a");
  eng::Ref<TouchScreenKeyboard> third = es.open_keyboard("b");
  EXPECT_TRUE(second->canceled());
  EXPECT_TRUE(third->active());
  // Opening later keyboards does not disturb how an earlier one ended.
  EXPECT_TRUE(first->done());
  third->cancel();
  EXPECT_FALSE(es.keyboard_visible());
  // Cancelled and done are separate outcomes: a cancelled keyboard is closed but never reports
  // done.
  EXPECT_FALSE(third->done());
}

// --- Cross-fade and groups ----------------------------------------------------------------------

TEST_F(WidgetTest, CrossFadeAlphaRunsInScaledTime) {
  Image* img = image(c, "fade", {100, 100});
  img->set_renderer_alpha(0.0f);
  img->cross_fade_alpha(1.0f, 0.4f);
  EXPECT_TRUE(img->cross_fading());
  // Half of the 0.4 second fade. The tolerance leaves room for time advancing in whole frames.
  seconds(0.2f);
  EXPECT_NEAR(img->renderer_alpha(), 0.5f, 0.03f);
  world.time().time_scale = 0.0f;
  seconds(1.0f);
  EXPECT_NEAR(img->renderer_alpha(), 0.5f, 0.03f);
  world.time().time_scale = 1.0f;
  // 0.2 + 0.25 seconds of scaled time passes the 0.4 second end, so alpha must be exactly 1. The
  // paused second in between counts for nothing.
  seconds(0.25f);
  EXPECT_EQ(img->renderer_alpha(), 1.0f);
  EXPECT_FALSE(img->cross_fading());
  EXPECT_EQ(img->color.a, 1.0f);  // the colour is left alone

  // Real time runs on while the game is paused.
  world.time().time_scale = 0.0f;
  img->cross_fade_alpha(0.0f, 0.5f, true);
  seconds(0.6f);
  EXPECT_EQ(img->renderer_alpha(), 0.0f);
}

TEST_F(WidgetTest, CanvasGroupAlphaIsClampedAndMultiplies) {
  auto* outer = c->add_component<CanvasGroup>();
  eng::GameObject* panel = element(c, "panel", {640, 360}, {200, 200});
  auto* inner = panel->add_component<CanvasGroup>();
  Image* img = panel->add_component<Image>();
  outer->set_alpha(2.0f);
  EXPECT_EQ(outer->alpha(), 1.0f);
  outer->set_alpha(0.5f);
  inner->set_alpha(0.5f);
  img->color.a = 0.8f;
  std::vector<DrawItem> items;
  es.collect_draw_list(items);
  ASSERT_EQ(items.size(), 1u);
  // 0.8 from the colour times 0.5 from each of the two groups is 0.2.
  EXPECT_NEAR(items[0].alpha, 0.2f, 1e-6f);
  inner->ignoreParentGroups = true;
  // The vector is reused without being cleared, so the call must replace its contents for the
  // first item to be the new one. Without the outer group the alpha is 0.8 x 0.5 = 0.4.
  es.collect_draw_list(items);
  EXPECT_NEAR(items[0].alpha, 0.4f, 1e-6f);
}

}  // namespace
