/*
 * Checks which element the event system picks for a pointer and which handlers then run, through
 * clicks, drags, drops, the draw list and the outline marks made from it. Small behaviours write
 * the events they receive into one shared log, so a test can compare the exact order as a list of
 * "name:event" strings. Their log pointer must be set before the first event, as they use it
 * unchecked. In the drag tests the slot reparents the picture on a drop, and the picture then
 * looks at its parent to decide whether to go back. Most tests call the event system directly; the
 * last one goes through the input service and world steps.
 */
#include "engine/input/input.hpp"
#include "engine/ui/input_pointer.hpp"
#include "tests/ui/ui_fixture.hpp"

#include <functional>

namespace {

using eng::Vec2;
using eng::Vec3;
using namespace eng::ui;

// Logs every pointer event it receives as "name:event".
class Recorder : public eng::Behaviour,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler,
                 public DropHandler {
 public:
  test::EventLog* log = nullptr;
  std::string name;
  void on_pointer_down(PointerEventData&) override { log->add(name, "down"); }
  void on_pointer_up(PointerEventData&) override { log->add(name, "up"); }
  void on_pointer_click(PointerEventData&) override { log->add(name, "click"); }
  void on_begin_drag(PointerEventData&) override { log->add(name, "begin"); }
  void on_drag(PointerEventData&) override { log->add(name, "drag"); }
  void on_end_drag(PointerEventData&) override { log->add(name, "end"); }
  void on_drop(PointerEventData&) override { log->add(name, "drop"); }
};

// A picture that can be dragged onto a slot: it stops blocking the pointer
// while dragged, so the slot under it receives the drop.
class Picture : public eng::Behaviour, public BeginDragHandler, public DragHandler, public EndDragHandler {
 public:
  test::EventLog* log = nullptr;
  // World position and parent as they were when the drag began; the end of the drag compares and
  // restores against them.
  Vec3 old_position{0};
  eng::Ref<eng::Transform> old_parent;
  // When false, the picture keeps blocking raycasts during the drag and so stays the element under
  // the pointer.
  bool pass_through = true;
  Vec2 press_position{0};
  void on_begin_drag(PointerEventData& e) override {
    log->add(game_object().name, "begin");
    old_position = transform().position();
    old_parent = transform().parent();
    press_position = e.press_position;
    // Needs a CanvasGroup on the same object. Without this step the picture, which follows the
    // pointer, would be hit instead of the slot below it.
    if (pass_through) get_component<CanvasGroup>()->blocksRaycasts = false;
  }
  void on_drag(PointerEventData& e) override {
    log->add(game_object().name, "drag");
    transform().set_position(Vec3(e.position.x, e.position.y, 0));
  }
  // Relies on the drop having been delivered already: a slot that took the picture has changed its
  // parent, so an unchanged parent means no slot took it and it returns to its old position.
  // Blocking is restored in either case, or the picture could not be picked up again.
  void on_end_drag(PointerEventData&) override {
    log->add(game_object().name, "end");
    get_component<CanvasGroup>()->blocksRaycasts = true;
    if (transform().parent() == old_parent.get()) transform().set_position(old_position);
  }
};

class Slot : public eng::Behaviour, public DropHandler {
 public:
  test::EventLog* log = nullptr;
  std::string dropped;
  std::string under_pointer;
  // Takes the dragged object as its child and centres it by zeroing the local position. The name
  // under the pointer is recorded too, to show that the raycast reached the slot and not the
  // picture.
  void on_drop(PointerEventData& e) override {
    log->add(game_object().name, "drop");
    dropped = e.pointer_drag->name;
    under_pointer = e.pointer_current->name;
    e.pointer_drag->transform().set_parent(&transform());
    e.pointer_drag->transform().set_local_position(Vec3(0, 0, 0));
  }
};

// Drags its content, like a scroll view.
class Scroller : public eng::Behaviour, public BeginDragHandler, public DragHandler, public EndDragHandler {
 public:
  // The entries use the fixed name "scroller", whatever the object is called.
  test::EventLog* log = nullptr;
  void on_begin_drag(PointerEventData&) override { log->add("scroller", "begin"); }
  void on_drag(PointerEventData&) override { log->add("scroller", "drag"); }
  void on_end_drag(PointerEventData&) override { log->add("scroller", "end"); }
};

// A target for calls bound in scene data.
class ClickProbe : public eng::Behaviour {
 public:
  // One list shared by all probes, so the order of calls across several targets can be read and
  // the entries outlive a destroyed target. It also outlives a test, so it must be cleared before
  // use.
  static std::vector<int>& heard() {
    static std::vector<int> h;
    return h;
  }
  void hit(int v) { heard().push_back(v); }
  // Registers the method under the name by which a bound call looks it up.
  static void reflect(eng::Reflector<ClickProbe>& r) { r.op<&ClickProbe::hit>("hit"); }
};

class EventTest : public test::UiFixture {
 protected:
  // Puts a recorder on the object that writes to the fixture's log under the given name, which
  // need not be the object's own.
  Recorder* recorder(eng::GameObject* o, const std::string& name) {
    auto* r = o->add_component<Recorder>();
    r->log = &events;
    r->name = name;
    return r;
  }
  // Taps the button's centre once and returns how often it clicked. The listener holds a reference
  // to the local counter, so it has to be removed before returning; listeners added earlier by
  // code go with it.
  int clicks(Button* b) {
    int n = 0;
    b->onClick.add_listener([&n] { ++n; });
    es.tap(center_of(b->game_object()));
    b->onClick.remove_all_listeners();
    return n;
  }
  std::string raycast_name(Vec2 at) {
    eng::GameObject* o = es.raycast(at);
    return o ? o->name : "(none)";
  }
  test::EventLog events;
};

// --- Buttons -------------------------------------------------------------------------

TEST_F(EventTest, ClickRunsSceneCallsThenListenersInOrderSkippingDestroyedTargets) {
  // The class has to be registered first, since the calls below take their operation from its
  // class info.
  const eng::ClassInfo& info = eng::Registry::global().add<ClickProbe>();
  eng::GameObject* c = canvas();
  Button* b = button(c, "ok", {640, 360});
  eng::GameObject* targets[3];
  for (int i = 0; i < 3; ++i) {
    targets[i] = make("target" + std::to_string(i));
    eng::BoundCall call;
    call.component = targets[i]->add_component<ClickProbe>();
    call.op = info.op("hit");
    // The argument is passed as an integer to match the probe's method; the targets get 1, 2 and
    // 3, so each number heard names its target.
    call.arg.kind = eng::ArgKind::Int;
    call.arg.i = i + 1;
    b->onClick.calls.push_back(call);
  }
  b->onClick.add_listener([] { ClickProbe::heard().push_back(10); });
  b->onClick.add_listener([] { ClickProbe::heard().push_back(20); });
  ClickProbe::heard().clear();

  es.tap({640, 360});
  EXPECT_EQ(ClickProbe::heard(), (std::vector<int>{1, 2, 3, 10, 20}));

  // The bound call to this target stays in the button's list. Only its 2 may vanish from the
  // result, and the error log must stay empty, so a dead target is skipped silently.
  world.destroy(targets[1]);
  frames(1);
  ClickProbe::heard().clear();
  es.tap({640, 360});
  EXPECT_EQ(ClickProbe::heard(), (std::vector<int>{1, 3, 10, 20}));
  EXPECT_EQ(log.count(eng::LogLevel::Error), 0u);
}

// Each case changes one thing about a plain button and gives two expected results, because a tap
// has to find the button by raycast while press() acts on the button itself. Covering it, or
// disabling its canvas, therefore stops the tap but not press().
TEST_F(EventTest, NoClickWhileNotInteractableInactiveOrCovered) {
  struct Case {
    const char* name;
    std::function<void(eng::GameObject* canvas, Button* b)> setup;
    int taps;   // clicks from a tap
    int press;  // whether press() clicks
  };
  const Case cases[] = {
      {"plain button", [](eng::GameObject*, Button*) {}, 1, 1},
      {"not interactable", [](eng::GameObject*, Button* b) { b->interactable = false; }, 0, 0},
      {"object inactive", [](eng::GameObject*, Button* b) { b->game_object().set_active(false); }, 0, 0},
      {"button disabled", [](eng::GameObject*, Button* b) { b->set_enabled(false); }, 0, 0},
      {"canvas disabled",
       [](eng::GameObject* c, Button*) { c->get_component<Canvas>()->set_enabled(false); }, 0, 1},
      {"group above not interactable",
       [](eng::GameObject* c, Button*) { c->add_component<CanvasGroup>()->interactable = false; }, 0, 0},
      {"group above not interactable, button's group ignores it",
       [](eng::GameObject* c, Button* b) {
         // The canvas group switches off everything below it, but the button's own group cuts that
         // inheritance, so both ways of clicking work again.
         c->add_component<CanvasGroup>()->interactable = false;
         b->game_object().add_component<CanvasGroup>()->ignoreParentGroups = true;
       },
       1, 1},
      {"button's own group lets the pointer through",
       [](eng::GameObject*, Button* b) { b->game_object().add_component<CanvasGroup>()->blocksRaycasts = false; },
       0, 1},
      {"covered by a panel whose group blocks",
       [this](eng::GameObject* c, Button*) {
         // The panel is made after the button and so is drawn over it; its image takes the hit at
         // the button's centre.
         image(c, "panel", {640, 360}, {400, 400})->game_object().add_component<CanvasGroup>();
       },
       0, 1},
      {"covered by a panel whose group does not block",
       [this](eng::GameObject* c, Button*) {
         image(c, "panel", {640, 360}, {400, 400})->game_object().add_component<CanvasGroup>()->blocksRaycasts = false;
       },
       1, 1},
      {"covered by a canvas drawn above",
       [this](eng::GameObject*, Button*) { image(canvas("popup", 10), "shade", {640, 360}, {1280, 720}); },
       0, 1},
      {"covered by a panel that is not a raycast target",
       [this](eng::GameObject* c, Button*) { image(c, "panel", {640, 360}, {400, 400})->raycastTarget = false; },
       1, 1},
  };
  for (const Case& k : cases) {
    eng::GameObject* c = canvas("screen");
    Button* b = button(c, "button", {640, 360});
    k.setup(c, b);
    int n = 0;
    b->onClick.add_listener([&n] { ++n; });
    es.tap({640, 360});
    EXPECT_EQ(n, k.taps) << k.name;
    // Runs after the tap count was compared, since a successful press() also runs the listener and
    // raises n.
    EXPECT_EQ(b->press() ? 1 : 0, k.press) << k.name << " (press)";
    // Clears the whole world between cases; a leftover popup canvas or panel would cover the next
    // button. The frame lets the destruction finish before new objects are made.
    for (eng::GameObject* o : world.objects()) world.destroy(o);
    frames(1);
  }
}

// The raycast hits the label, which has no click handler of its own, so the click must travel up
// to the button that is its parent.
TEST_F(EventTest, ALabelOnAButtonClicksTheButton) {
  eng::GameObject* c = canvas();
  Button* b = button(c, "buy", {300, 300}, {200, 60});
  make("label", &b->game_object())->add_component<Text>()->text = "Buy";
  EXPECT_EQ(raycast_name({300, 300}), "label");
  EXPECT_EQ(clicks(b), 1);
}

// The button handles presses but not drags, so a drag that starts on it goes to the scroller above
// it in the hierarchy.
TEST_F(EventTest, ReleasingOffTheButtonOrDraggingItsScrollerCancelsTheClick) {
  eng::GameObject* c = canvas();
  eng::GameObject* scroller = element(c, "scroller", {640, 360}, {600, 600});
  scroller->add_component<Scroller>()->log = &events;
  Button* b = button(scroller, "item", {640, 360});
  int n = 0;
  b->onClick.add_listener([&n] { ++n; });

  // Released elsewhere.
  es.pointer_down({640, 360});
  // The release is far from the press without a move in between, yet it counts as movement and
  // starts a drag.
  es.pointer_up({100, 100});
  EXPECT_EQ(n, 0);
  events.events.clear();  // that was a drag of the scroller
  // A small move stays a tap.
  es.pointer_down({640, 360});
  // The pointer moves by (5, 2), about 5.4 pixels, which is below the drag threshold.
  es.pointer_move({645, 362});
  es.pointer_up({645, 362});
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(events.events.empty());
  // Dragging the scroller from the button: the button's press is cancelled.
  es.pointer_down({640, 360});
  // A move of 60 pixels passes the threshold, so the scroller gets its begin and first drag within
  // this one call.
  es.pointer_move({640, 420});
  EXPECT_FALSE(es.pointer().pointer_press);
  EXPECT_FALSE(es.pointer().eligible_for_click);
  // Coming back to the starting point before the release must not revive the click; it only adds
  // the second drag entry.
  es.pointer_move({640, 360});
  es.pointer_up({640, 360});
  EXPECT_EQ(n, 1);
  EXPECT_EQ(events.events, (std::vector<std::string>{"scroller:begin", "scroller:drag", "scroller:drag", "scroller:end"}));
}

// --- Which element gets the event ------------------------------------------------------

TEST_F(EventTest, TheTopmostElementGetsTheEvent) {
  // Image a covers x 350 to 650 and b covers 450 to 750, so x 560 lies on both and x 400 on a
  // alone.
  eng::GameObject* back = canvas("back", 0);
  Image* a = image(back, "a", {500, 400}, {300, 300});
  Image* b = image(back, "b", {600, 400}, {300, 300});
  recorder(&a->game_object(), "a");
  recorder(&b->game_object(), "b");
  Image* child = image(&a->game_object(), "a.child", {450, 400}, {50, 50});

  EXPECT_EQ(raycast_name({560, 400}), "b");  // later sibling draws over
  EXPECT_EQ(raycast_name({400, 400}), "a");  // only a there
  // Sibling order decides between overlapping images of one canvas, so moving a to the end puts
  // it, together with its child, above b.
  a->transform().set_as_last_sibling();
  EXPECT_EQ(raycast_name({560, 400}), "a");
  EXPECT_EQ(raycast_name({450, 400}), "a.child");  // a child draws over its parent
  child->raycastTarget = false;
  EXPECT_EQ(raycast_name({450, 400}), "a");

  // Canvases: higher sorting order first, then the one enabled last.
  eng::GameObject* front = canvas("front", 1);
  image(front, "front", {600, 400}, {100, 100});
  eng::GameObject* late = canvas("late", 0);
  image(late, "late", {600, 400}, {200, 200});
  EXPECT_EQ(raycast_name({600, 400}), "front");
  // The front image ends at x 650 and the late one at 700, so this point misses the higher canvas
  // and falls to the next.
  EXPECT_EQ(raycast_name({690, 400}), "late");
  // Changing the order on a live canvas must affect the very next raycast, with no frame stepped
  // in between.
  front->get_component<Canvas>()->sortingOrder = -1;
  EXPECT_EQ(raycast_name({600, 400}), "late");

  // The event reaches only the topmost element's handlers.
  late->set_active(false);
  front->set_active(false);
  // Image b also lies under this point, but a was moved above it, so b's recorder must stay
  // silent.
  es.tap({560, 400});
  EXPECT_EQ(events.events, (std::vector<std::string>{"a:down", "a:up", "a:click"}));
}

TEST_F(EventTest, AHandlerThatFailsEndsOnlyItself) {
  class Broken : public eng::Behaviour, public PointerDownHandler {
   public:
    // Left empty on purpose, so that using it in the handler fails.
    eng::Ref<Image> missing;
    void on_pointer_down(PointerEventData&) override { missing->color.a = 0; }
  };
  eng::GameObject* c = canvas();
  Image* img = image(c, "img", {640, 360});
  img->game_object().add_component<Broken>();
  // Added after the failing behaviour on the same object: its "down" shows that the remaining
  // handlers still run, and the "up" and "click" that the press survives. The failure is logged
  // exactly once.
  recorder(&img->game_object(), "img");
  es.tap({640, 360});
  EXPECT_EQ(events.events, (std::vector<std::string>{"img:down", "img:up", "img:click"}));
  EXPECT_EQ(log.count(eng::LogLevel::Error), 1u);
}

// --- Drag and drop ------------------------------------------------------------------------

class DragDropTest : public EventTest {
 protected:
  // The slot is made before the picture and so lies below it in drawing order, which is why the
  // picture has to let the pointer through while it is dragged.
  void SetUp() override {
    eng::GameObject* c = canvas();
    eng::GameObject* slot_obj = &image(c, "slot", {900, 300}, {150, 150})->game_object();
    slot = slot_obj->add_component<Slot>();
    slot->log = &events;
    eng::GameObject* pic = &image(c, "apple", {200, 200}, {100, 100})->game_object();
    pic->add_component<CanvasGroup>();
    picture = pic->add_component<Picture>();
    picture->log = &events;
  }
  Slot* slot = nullptr;
  Picture* picture = nullptr;
};

TEST_F(DragDropTest, DropComesBeforeEndDragAndGoesToTheSlotUnderThePointer) {
  // Three moves give three drag entries, with the begin ahead of the first.
  es.drag({200, 200}, {900, 300}, 3);
  EXPECT_EQ(events.events,
            (std::vector<std::string>{"apple:begin", "apple:drag", "apple:drag", "apple:drag", "slot:drop", "apple:end"}));
  EXPECT_EQ(slot->dropped, "apple");
  EXPECT_EQ(slot->under_pointer, "slot");
  EXPECT_EQ(picture->press_position, Vec2(200, 200));
  // The picture stays with the slot because the end handler found a changed parent; had the end
  // come before the drop, it would have jumped back first.
  EXPECT_EQ(picture->transform().parent(), &slot->transform());
  EXPECT_NEAR(center_of(picture->game_object()).x, 900, 1e-3f);
  EXPECT_TRUE(picture->get_component<CanvasGroup>()->blocksRaycasts);
}

TEST_F(DragDropTest, ADropOutsideAnySlotSendsNoDropAndThePictureGoesBack) {
  // The slot covers x 825 to 975 and y 225 to 375, so this release misses it.
  es.drag({200, 200}, {600, 600}, 2);
  EXPECT_EQ(events.events, (std::vector<std::string>{"apple:begin", "apple:drag", "apple:drag", "apple:end"}));
  EXPECT_NEAR(center_of(picture->game_object()).x, 200, 1e-3f);
  EXPECT_NEAR(center_of(picture->game_object()).y, 200, 1e-3f);
}

TEST_F(DragDropTest, APictureThatStillBlocksThePointerHidesTheSlot) {
  // The release is at the slot's centre, but the raycast returns the picture, and neither it nor
  // its canvas takes drops.
  picture->pass_through = false;
  es.drag({200, 200}, {900, 300}, 2);
  EXPECT_EQ(events.events, (std::vector<std::string>{"apple:begin", "apple:drag", "apple:drag", "apple:end"}));
  EXPECT_EQ(picture->transform().parent(), picture->old_parent.get());
}

TEST_F(DragDropTest, MovesBelowTheDragThresholdDoNotDrag) {
  es.pointer_down({200, 200});
  // The distance from the press is about 7.1 pixels here and 11 at the next move, so the threshold
  // must lie between the two. It is measured from the press point, not from the previous move.
  es.pointer_move({205, 205});
  EXPECT_TRUE(events.events.empty());
  es.pointer_move({200, 211});
  EXPECT_EQ(events.events, (std::vector<std::string>{"apple:begin", "apple:drag"}));
  EXPECT_TRUE(es.pointer().dragging);
  es.pointer_up({200, 211});
  EXPECT_FALSE(es.pointer().dragging);
  // The release must also forget the dragged object, not just clear the flag.
  EXPECT_FALSE(es.pointer().pointer_drag);
}

// --- Draw list ------------------------------------------------------------------------------

TEST_F(EventTest, DrawListFollowsSortingOrderThenHierarchy) {
  eng::GameObject* hud = canvas("hud", 0);
  eng::GameObject* popup = canvas("popup", 5);
  image(popup, "popup.bg", {640, 360});
  Image* first = image(hud, "hud.first", {100, 100});
  image(&first->game_object(), "hud.first.child", {100, 100});
  image(hud, "hud.second", {200, 100});
  // A canvas inside a canvas: its image is expected at its place in the outer hierarchy, after the
  // second image and before the popup.
  eng::GameObject* nested = element(hud, "hud.nested", {300, 300}, {50, 50});
  nested->add_component<Canvas>();
  image(nested, "hud.nested.img", {300, 300});
  Image* hidden = image(hud, "hud.hidden", {400, 100});
  hidden->game_object().set_active(false);

  std::vector<std::string> names;
  // Collects a fresh list on each call, so later changes to canvases show up without stepping a
  // frame.
  auto read = [&] {
    std::vector<DrawItem> items;
    es.collect_draw_list(items);
    names.clear();
    for (const DrawItem& d : items) names.push_back(d.graphic->game_object().name);
  };
  read();
  EXPECT_EQ(names, (std::vector<std::string>{"hud.first", "hud.first.child", "hud.second", "hud.nested.img", "popup.bg"}));
  // Disabling the nested canvas removes its image while the rest of the outer canvas stays, and
  // the negative order moves the popup to the front of the list, which is drawn first.
  nested->get_component<Canvas>()->set_enabled(false);
  popup->get_component<Canvas>()->sortingOrder = -1;
  read();
  EXPECT_EQ(names, (std::vector<std::string>{"popup.bg", "hud.first", "hud.first.child", "hud.second"}));
}

// A text needs an outline unless the topmost image drawn before it, under the middle of its rect,
// is opaque enough and differs enough in brightness. Each text is named after its situation, so
// the expected list reads as the set of rules.
TEST_F(EventTest, TextsOverTheWorldOrOnABackingOfTheirOwnBrightnessAreMarkedForAnOutline) {
  const eng::Color dark(0.1f, 0.1f, 0.15f, 1.0f), yellow(0.95f, 0.8f, 0.2f, 1.0f);
  eng::GameObject* hud = canvas("hud", 0);
  eng::GameObject* popup = canvas("popup", 5);
  // Texts are white unless a colour is given, and 200 x 40 in size.
  auto text = [&](eng::GameObject* parent, const std::string& name, eng::Vec2 at, eng::Color color = {1, 1, 1, 1}) {
    element(parent, name, at, {200, 40})->add_component<Text>()->color = color;
  };
  text(hud, "caption", {640, 680});                         // over the 3D view
  image(hud, "panel", {200, 200}, {300, 200})->color = dark;
  text(hud, "on.panel", {200, 200});
  text(hud, "beside.panel", {200, 330});                    // the rect's middle is off the panel
  Image* glass = image(hud, "glass", {900, 200}, {300, 200});
  glass->color = dark;
  glass->color.a = 0.3f;                                    // see-through: no backing
  text(hud, "on.glass", {900, 200});
  text(hud, "under.popup", {640, 400});                     // drawn before the popup: the popup is over it
  image(popup, "popup.bg", {640, 400}, {400, 300})->color = dark;
  text(popup, "on.popup", {640, 400});
  image(popup, "yellow.button", {1100, 600})->color = yellow;
  text(popup, "white.on.yellow", {1100, 600});              // too little contrast
  image(popup, "yellow.button2", {1100, 450})->color = yellow;
  text(popup, "dark.on.yellow", {1100, 450}, dark);
  // The topmost backing counts: a dark badge on the yellow button.
  image(popup, "yellow.button3", {1100, 300})->color = yellow;
  // The badge is narrower than the text, 60 against 200, but lies under the middle of the text's
  // rect, so it counts as the backing and hides the yellow below it.
  image(popup, "badge", {1100, 300}, {60, 60})->color = dark;
  text(popup, "on.badge", {1100, 300});

  std::vector<DrawItem> items;
  es.collect_draw_list(items);
  // Works on the collected list, whose drawing order tells what lies below a text and what comes
  // after it.
  mark_outlined_texts(items);
  std::vector<std::string> outlined;
  for (const DrawItem& d : items)
    if (d.outline) outlined.push_back(d.graphic->game_object().name);
  EXPECT_EQ(outlined, (std::vector<std::string>{"caption", "beside.panel", "on.glass", "under.popup", "white.on.yellow"}));
  // Black and white give the largest ratio, (1 + 0.05) / (0 + 0.05) = 21, and equal colours give
  // 1.
  EXPECT_NEAR(contrast_ratio({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0f, 1e-3f);
  EXPECT_NEAR(contrast_ratio(yellow, yellow), 1.0f, 1e-6f);
}

// --- The input module drives the pointer -----------------------------------------------------

TEST(EventInputTest, ThePointerOfTheInputModuleClicksButtons) {
  eng::World world;
  eng::ui::register_ui_classes();
  eng::Input& input = world.add_service<eng::Input>(world);  // before the event system
  EventSystem& es = event_system(world);
  connect_input(es, input);
  eng::GameObject* c = world.create_object("canvas");
  c->add_component<Canvas>();
  eng::GameObject* o = world.create_object("button", &c->transform());
  o->add_component<RectTransform>()->set_layout({0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 200}, {100, 100});
  o->add_component<Image>();
  auto* b = o->add_component<Button>();
  int n = 0;
  b->onClick.add_listener([&n] { ++n; });

  // Queued events take effect in the next step, so the screen size must be processed before the
  // button's place is read; otherwise the taps would aim at the old position.
  input.push(eng::InputEvent::screen_size(1920, 1080));
  world.step();
  EXPECT_EQ(es.screen_width(), 1920);
  const Vec2 at = o->get_component<RectTransform>()->screen_rect().center();
  EXPECT_NEAR(at.x, 450, 1e-3f);  // 300 canvas units at 1.5 pixels each
  // Press and release go into separate steps to show that the press alone does not click; the
  // click comes with the release over the same button.
  input.push(eng::InputEvent::pointer_down(0, at.x, at.y));
  world.step();
  EXPECT_TRUE(es.pointer().pressed);
  EXPECT_EQ(n, 0);
  input.push(eng::InputEvent::pointer_up(0, at.x, at.y));
  world.step();
  EXPECT_EQ(n, 1);
}

}  // namespace
