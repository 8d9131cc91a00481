// Clip events: operations called by name at times of a state's clip.
#include "anim_fixture.hpp"

namespace {

using test::ControllerBuilder;
using test::when;

// Records the events it receives, with the frame they came in.
struct Listener : eng::Behaviour {
  // calls and frames_of grow together in note(), so the same index in both describes one call.
  std::vector<std::string> calls;
  std::vector<std::uint64_t> frames_of;
  // Starts at -1, a value no event here passes, so a call that never came shows.
  int last_int = -1;
  float last_float = -1;
  std::string last_string;
  void note(const char* what) {
    calls.push_back(what);
    // Reads the world's frame count during the call, which lets a test tell the exact frame of
    // delivery.
    frames_of.push_back(world().time().frame_count);
  }
  void step() { note("step"); }
  void hit(int n) {
    note("hit");
    last_int = n;
  }
  void blend(float f) {
    note("blend");
    last_float = f;
  }
  void say(std::string s) {
    note("say");
    last_string = std::move(s);
  }
  void boom() {
    // Noted before the failing line, so the call is on record even though it does not finish.
    note("boom");
    eng::Ref<eng::GameObject> none;
    none->set_active(false);  // a missing reference ends this call only
  }
  static void reflect(eng::Reflector<Listener>& r) {
    // The strings are the names that events use; an event reaches a method through this table, not
    // through its C++ name.
    r.op<&Listener::step>("step").op<&Listener::hit>("hit").op<&Listener::blend>("blend").op<&Listener::say>("say")
        .op<&Listener::boom>("boom");
  }
};

// A second class on the same object with only one of the operations.
struct Other : eng::Behaviour {
  int steps = 0;
  void step() { ++steps; }
  static void reflect(eng::Reflector<Other>& r) { r.op<&Other::step>("step"); }
};

// The fight combo as the player's fight clips drive it: a press starts the
// hook; "combo" near the end of a move chains the next one by the press count;
// "comboreset" at the end of the last clip clears the count.
struct Fighter : eng::Behaviour {
  // 0 means no move is running, 1 that the hook was started; each further press adds one. combo()
  // reads it to pick the next move.
  int combostep = 0;
  bool combopossible = false;
  eng::Animator* anim = nullptr;
  std::vector<std::string> moves;
  void start() override { anim = get_component<eng::Animator>(); }
  // Only the first press plays anything. Later ones are counted, and the running clip's "combo"
  // event acts on them.
  void fightbtn() {
    if (combostep == 0) {
      anim->play("KB_p_DoubleHooks");
      moves.push_back("KB_p_DoubleHooks");
      combostep = 1;
    } else {
      combopossible = false;
      ++combostep;
    }
  }
  // With a count of 1 there was no further press, so nothing is chained and the clip runs on to
  // its end. 2 leads to the elbow and 3 to the back kick.
  void combo() {
    if (combostep == 2) {
      anim->play("KB_m_ElbowRound_L");
      moves.push_back("KB_m_ElbowRound_L");
    } else if (combostep == 3) {
      anim->play("KB_m_BackKick_R");
      moves.push_back("KB_m_BackKick_R");
    }
  }
  void comboreset() {
    combostep = 0;
    combopossible = false;
  }
  void ComboPossible() { combopossible = true; }
  static void reflect(eng::Reflector<Fighter>& r) {
    r.op<&Fighter::fightbtn>("fightbtn").op<&Fighter::combo>("combo").op<&Fighter::comboreset>("comboreset")
        .op<&Fighter::ComboPossible>("ComboPossible");
  }
};

class EventsTest : public test::AnimFixture {
 protected:
  // Registers the classes before a test adds them as components, so that their operations can be
  // found by name.
  EventsTest() {
    eng::Registry::global().add<Listener>();
    eng::Registry::global().add<Other>();
    eng::Registry::global().add<Fighter>();
  }
};

TEST_F(EventsTest, AnEventFiresOnceInTheFrameItsTimeIsReached) {
  // 0.105 s falls inside the seventh frame (0.100 .. 0.1167).
  auto* a = animated(ControllerBuilder().state("Clip", 1.0f).event(0.105f, "step").state("Other", 1).build());
  auto* l = a->game_object().add_component<Listener>();
  const std::uint64_t first = world.time().frame_count;
  frames(60);
  ASSERT_EQ(l->calls, std::vector<std::string>{"step"});
  // The first frame runs with the count still at first, so the seventh carries first + 6.
  EXPECT_EQ(l->frames_of[0], first + 6);
  frames(60);  // the clip has ended and does not loop
  EXPECT_EQ(l->calls.size(), 1u);
}

TEST_F(EventsTest, ArgumentsFollowTheOperationsKind) {
  auto* a = animated(ControllerBuilder()
                         .state("Clip", 1.0f)
                         .event(0.0f, "hit", 7)
                         .event(0.2f, "blend", 0, 0.75f)
                         .event(0.3f, "say", 0, 0, "ouch")
                         .build());
  // Each event carries an int, a float and a string, and the parameter type of the receiving
  // operation decides which one is passed: hit gets the 7, blend the 0.75 and say the text.
  auto* l = a->game_object().add_component<Listener>();
  frames(1);
  EXPECT_EQ(l->calls, std::vector<std::string>{"hit"}) << "an event at time 0 fires as the state starts";
  EXPECT_EQ(l->last_int, 7);
  seconds(0.5f);
  EXPECT_EQ(l->calls, (std::vector<std::string>{"hit", "blend", "say"}));
  EXPECT_FLOAT_EQ(l->last_float, 0.75f);
  EXPECT_EQ(l->last_string, "ouch");
}

TEST_F(EventsTest, EveryBehaviourWithTheOperationReceivesIt) {
  auto* a = animated(ControllerBuilder().state("Clip", 1.0f).event(0.05f, "step").build());
  auto* l = a->game_object().add_component<Listener>();
  auto* o = a->game_object().add_component<Other>();
  frames(10);
  EXPECT_EQ(l->calls.size(), 1u);
  EXPECT_EQ(o->steps, 1);
}

TEST_F(EventsTest, LoopingStatesFireEachCycle) {
  auto* a = animated(ControllerBuilder().state("Walk", 0.5f, true).event(0.25f, "step").build());
  auto* l = a->game_object().add_component<Listener>();
  // The event is due at 0.25, 0.75, 1.25 and 1.75 s, well away from the end of the run, so
  // rounding of the frame times cannot change the count.
  seconds(2.0f);  // four cycles
  EXPECT_EQ(l->calls.size(), 4u);
}

TEST_F(EventsTest, PlayingPastAnEventSkipsIt) {
  auto* a = animated(ControllerBuilder().state("Idle", 1, true).state("Clip", 1.0f).event(0.2f, "step").build());
  auto* l = a->game_object().add_component<Listener>();
  // Starts half way through the 1 s clip, at 0.5 s. The event at 0.2 s is already behind, and the
  // clip does not loop back to it.
  a->play("Clip", 0, 0.5f);
  seconds(1.0f);
  EXPECT_TRUE(l->calls.empty());
}

TEST_F(EventsTest, ExitTimeEventsAndTransitionsAgree) {
  // Attack fires "hit" near its end, then returns to Idle; Idle's event never fires.
  auto* a = animated(ControllerBuilder()
                         .trigger("attack")
                         .state("Idle", 1.0f, true)
                         .event(0.9f, "boom")
                         .state("Attack", 0.5f)
                         .event(0.45f, "hit", 1)
                         .transition("Idle", "Attack", {when("attack")})
                         .transition("Attack", "Idle", {}, 0.0f, true, 1.0f)
                         .build());
  auto* l = a->game_object().add_component<Listener>();
  a->set_trigger("attack");
  // The attack fires at 0.45 s and ends at 0.5 s, which leaves Idle about 0.1 s, far short of its
  // own event at 0.9 s.
  seconds(0.6f);
  EXPECT_EQ(l->calls, std::vector<std::string>{"hit"});
  EXPECT_EQ(current(*a), "Idle");
}

TEST_F(EventsTest, AFailingReceiverEndsOnlyItsOwnCall) {
  auto* a = animated(ControllerBuilder().state("Clip", 1.0f).event(0.05f, "boom").event(0.1f, "step").build());
  auto* l = a->game_object().add_component<Listener>();
  frames(12);
  // The failure at 0.05 s is logged as one error, and the event at 0.1 s still arrives at the same
  // listener.
  EXPECT_EQ(l->calls, (std::vector<std::string>{"boom", "step"}));
  EXPECT_EQ(log.count(eng::LogLevel::Error), 1u);
}

TEST_F(EventsTest, AnEventWithoutReceiverWarnsOnce) {
  auto* a = animated(ControllerBuilder().state("Walk", 0.5f, true).event(0.1f, "footstep").build());
  // The event comes due four times, at 0.1, 0.6, 1.1 and 1.6 s, but the warning is given once.
  seconds(2.0f);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 1u);
  EXPECT_TRUE(log.contains("\"footstep\""));
  a->fireEvents = false;
}

TEST_F(EventsTest, FightComboIsDrivenByClipEvents) {
  auto* a = animated(ControllerBuilder()
                         .state("Idle", 1.0f, true)
                         .state("KB_p_DoubleHooks", 1.0f)
                         .event(0.2f, "ComboPossible")
                         .event(0.8f, "combo")
                         .event(0.99f, "comboreset")
                         .state("KB_m_ElbowRound_L", 1.0f)
                         .event(0.8f, "combo")
                         .event(0.99f, "comboreset")
                         .state("KB_m_BackKick_R", 1.0f)
                         .event(0.99f, "comboreset")
                         .transition("KB_p_DoubleHooks", "Idle", {}, 0.0f, true, 1.0f)
                         .transition("KB_m_ElbowRound_L", "Idle", {}, 0.0f, true, 1.0f)
                         .transition("KB_m_BackKick_R", "Idle", {}, 0.0f, true, 1.0f)
                         .build(),
                     "player");
  auto* f = a->game_object().add_component<Fighter>();
  // start() has to run first: it looks up the animator that fightbtn() plays on.
  frames(1);

  // One press: the hook only.
  f->fightbtn();
  // play() switches the state at once, with no frame in between.
  EXPECT_EQ(current(*a), "KB_p_DoubleHooks");
  // At 0.8 s "combo" finds a count of 1 and chains nothing, at 0.99 s the count is cleared, and at
  // 1 s the exit transition returns to Idle.
  seconds(1.1f);
  EXPECT_EQ(f->moves, std::vector<std::string>{"KB_p_DoubleHooks"});
  EXPECT_EQ(f->combostep, 0);
  EXPECT_EQ(current(*a), "Idle");

  // Three presses during the hook: elbow at the hook's "combo", back kick at the elbow's.
  f->moves.clear();
  f->fightbtn();
  // Just past the hook's "ComboPossible" event at 0.2 s.
  seconds(0.3f);
  EXPECT_TRUE(f->combopossible);
  f->fightbtn();
  EXPECT_FALSE(f->combopossible);
  EXPECT_EQ(current(*a), "KB_p_DoubleHooks") << "a press during a move starts nothing by itself";
  // 0.9 s after the hook began: its "combo" at 0.8 s found a count of 2 and played the elbow. The
  // hook was left before its "comboreset" at 0.99 s, so the count survives.
  seconds(0.6f);
  EXPECT_EQ(current(*a), "KB_m_ElbowRound_L");
  // Raises the count to 3 about 0.1 s into the elbow, in time for the elbow's own "combo".
  f->fightbtn();
  // The elbow reaches 0.8 s during this wait and hands over to the back kick, which is about 0.2 s
  // in at the end.
  seconds(0.9f);
  EXPECT_EQ(current(*a), "KB_m_BackKick_R");
  // Takes the back kick to about 1.2 s, past its "comboreset" at 0.99 s and its exit at 1 s.
  seconds(1.0f);
  EXPECT_EQ(current(*a), "Idle");
  EXPECT_EQ(f->moves, (std::vector<std::string>{"KB_p_DoubleHooks", "KB_m_ElbowRound_L", "KB_m_BackKick_R"}));
  EXPECT_EQ(f->combostep, 0) << "the last clip's comboreset clears the count";
}

}  // namespace
