// Scene dressing that carries no game rule: sounds set off by touch or time,
// spinning and rising props, spawned effects that clean themselves up, image
// fades, sky swaps, the drunk camera, the goggles button and the minimap's
// indoor and outdoor radar ranges.
#pragma once

#include "engine/anim/animation.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/assets.hpp"
#include "engine/render/particles.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/pool.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/widgets.hpp"

#include <cstddef>
#include <vector>

namespace game {

// ---- Sounds -----------------------------------------------------------------

// Plays `Audio` whenever anything enters the volume: at once, or `timer`
// seconds later when `delayTime` is set.
class SoundPlayer : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> Audio;
  bool delayTime = false;
  float timer = 0.0f;
  void on_trigger_enter(eng::Collider& other) override;
  void PlaySound();
  static void reflect(eng::Reflector<SoundPlayer>& r);
};

// Plays its own audio source once, `delayTime` seconds after it starts.
class AudioPlayer : public eng::Behaviour {
 public:
  float delayTime = 0.0f;
  eng::Ref<eng::AudioSource> audioFile;  // its own, taken when it starts
  float startTime = 0.0f;
  bool audioPlayed = false;
  void start() override;
  void update() override;
  static void reflect(eng::Reflector<AudioPlayer>& r);
};

// A rustle on every bump, never over itself.
class Cloth : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> cloth;
  void on_collision_enter(const eng::Collision& collision) override;
  static void reflect(eng::Reflector<Cloth>& r);
};

namespace effects_detail {
// A contact that lasts keeps beeping: once `after` seconds have passed since
// it began (strictly more when `strictly`), a new beep each time the last ends.
void keep_beeping(eng::AudioSource& beep, double began, double now, float after, bool strictly);
}  // namespace effects_detail

// A crash at the impact, then beeps while the contact lasts beyond 0.8 s.
class Collisions : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> crash;
  eng::Ref<eng::AudioSource> beep;
  bool collided = false;
  float timer = 0.0f;  // game time the contact began
  void on_collision_enter(const eng::Collision& collision) override;
  void on_collision_exit(const eng::Collision& collision) override;
  void update() override;
  static void reflect(eng::Reflector<Collisions>& r);
};

// Beeps while a contact lasts, from 1 s after it began.
class CollisionStay : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> beep;
  float StartTime = 0.0f;
  bool CollidCheck = false;
  void on_collision_enter(const eng::Collision& collision) override;
  void on_collision_exit(const eng::Collision& collision) override;
  void update() override;
  static void reflect(eng::Reflector<CollisionStay>& r);
};

// ---- Motion -----------------------------------------------------------------

// Turns about its own vertical axis, `speed` degrees a second.
class rotate : public eng::Behaviour {
 public:
  int speed = 0;
  void update() override;
  static void reflect(eng::Reflector<rotate>& r);
};

// Turns about its own vertical axis once a second.
class rotation : public eng::Behaviour {
 public:
  void update() override;
  static void reflect(eng::Reflector<rotation>& r);
};

// An on-screen spinner: turns its element about the screen's depth axis.
class revolveingg : public eng::Behaviour {
 public:
  float rotateSpeed = 200.0f;
  int spinSpeed = 30;  // not read
  void update() override;
  static void reflect(eng::Reflector<revolveingg>& r);
};

// A balloon: its body pushed along its own up direction at every physics step.
class balon : public eng::Behaviour {
 public:
  float thrust = 1.0f;
  eng::Ref<eng::Rigidbody> rb;  // its own, taken when it starts
  void start() override;
  void fixed_update() override;
  static void reflect(eng::Reflector<balon>& r);
};

// ---- Effects ----------------------------------------------------------------

// A sweep's dust: `dustefect` (an animation event) puts a copy of `effects`
// where `pos` stands. The copies are kept and used again: one that would
// remove itself (destroyeffect) is switched off after the same time instead.
class broomparticles : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> pos;
  eng::Ref<eng::Template> effects;
  void start() override;  // the first copy made ahead
  void dustefect();
  static void reflect(eng::Reflector<broomparticles>& r);

 private:
  eng::TemplatePool dust_;
  float lasts_ = -1.0f;  // seconds a copy is out (negative: it stays)
};

// Removes its object a second after it starts (put on spawned effects).
class destroyeffect : public eng::Behaviour {
 public:
  void start() override;
  static constexpr float kAfter = 1.0f;
  static void reflect(eng::Reflector<destroyeffect>& r);
};

namespace effects_detail {
// A projectile gone at its first collision; the shared part of the bullets.
class Projectile : public eng::Behaviour {
 public:
  void on_collision_enter(const eng::Collision& collision) override;
  static void reflect(eng::Reflector<Projectile>& r);

 protected:
  Projectile() = default;
};
}  // namespace effects_detail

// Gone `lifeTime` seconds after it starts, or at its first collision.
class Bullet : public effects_detail::Projectile {
 public:
  using reflect_base = effects_detail::Projectile;
  float lifeTime = 3.0f;
  void start() override;
  static void reflect(eng::Reflector<Bullet>& r);
};

// Gone at its first collision.
class BulletsDamage : public effects_detail::Projectile {
 public:
  using reflect_base = effects_detail::Projectile;
  int Damage = 34;  // not read
  static void reflect(eng::Reflector<BulletsDamage>& r);
};

// Removes its object once its particle system has no particles left.
class ParticleSystemAutoDestroy : public eng::Behaviour {
 public:
  eng::Ref<eng::ParticleSystem> ps;  // its own, taken when it starts
  void start() override;
  void update() override;
  static void reflect(eng::Reflector<ParticleSystemAutoDestroy>& r);
};

// Plays the default clip of `obj`'s animation whenever anything enters.
class AnimationPlayer : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> obj;
  eng::Ref<eng::Animation> anim;  // obj's, taken when it starts
  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<AnimationPlayer>& r);
};

// A button whose press plays an animation and then takes the button away.
class play_anim_on_ui_button : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Button> Text;
  eng::Ref<eng::Animator> ani;
  eng::Ref<eng::ui::Canvas> yourcanvas;
  void start() override;
  void Press();
  static void reflect(eng::Reflector<play_anim_on_ui_button>& r);
};

namespace effects_detail {
// An image faded whenever the behaviour is enabled, from `from` to its
// opposite over 0.4 s; FadeoutImage fades it out over 2 s.
class ImageFade : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Image> fadeimage;
  void on_enable() override;
  void FAdeimagein();
  void FadeoutImage();
  static void reflect(eng::Reflector<ImageFade>& r);

 protected:
  explicit ImageFade(float from) : from_(from) {}

 private:
  float from_;
};
}  // namespace effects_detail

// Fades its image in (transparent to opaque) whenever it is enabled.
class fadein : public effects_detail::ImageFade {
 public:
  using reflect_base = effects_detail::ImageFade;
  fadein() : ImageFade(0.0f) {}
  static void reflect(eng::Reflector<fadein>&) {}
};

// Fades its image out (opaque to transparent) whenever it is enabled.
class fadeout : public effects_detail::ImageFade {
 public:
  using reflect_base = effects_detail::ImageFade;
  fadeout() : ImageFade(1.0f) {}
  static void reflect(eng::Reflector<fadeout>&) {}
};

// ---- View -------------------------------------------------------------------

// Makes `secondskybox` the scene's sky when it starts.
class changeskybox : public eng::Behaviour {
 public:
  eng::Ref<eng::Material> secondskybox;
  void start() override;
  static void reflect(eng::Reflector<changeskybox>& r);
};

// Gives each of `chmats` the texture of `chtexts` at the same index.
class lvl1scr : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Material>> chmats;
  std::vector<eng::Ref<eng::Texture>> chtexts;
  void start() override;
  static void reflect(eng::Reflector<lvl1scr>& r);
};

// Fades the scene's sky one way over 5 s and back over the next 5 s, through
// its "_FadeRate" property.
class FadeSkybox : public eng::Behaviour {
 public:
  eng::Ref<eng::Material> skyBoxMat;  // the scene's sky, taken when it starts
  float timer = 0.0f;
  void start() override;
  void update() override;
  static void reflect(eng::Reflector<FadeSkybox>& r);

 private:
  std::size_t fade_rate_ = 0;  // the property's index in the material
};

// Switches `cam` off and the drunk view on when it starts.
class cameraefectlvl1 : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> cam;
  void start() override;
  // The view it made drunk goes back to normal with it (the scene's end).
  void on_destroy() override;
  static void reflect(eng::Reflector<cameraefectlvl1>& r);

 private:
  bool started_ = false;
};

// The goggles button: usable 3 s out of every 18; a press gives 3 s of the
// drunk view with `myparticle` on.
class gogles : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Button> goglebtn;
  eng::Ref<eng::GameObject> myparticle;
  eng::Ref<eng::GameObject> canv;
  static gogles* instance;
  void start() override;
  void on_destroy() override;
  void gogle();
  static void reflect(eng::Reflector<gogles>& r);

  static constexpr float kUsable = 3.0f;
  static constexpr float kResting = 15.0f;
  static constexpr float kEffect = 3.0f;

 private:
  eng::Routine availability();
  eng::Routine goggles_on();
};

namespace effects_detail {
// Sets the radar radius of the HUD's minimap when the player enters.
class RadarRange : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> rad;  // carries the HUD
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<RadarRange>& r);

 protected:
  explicit RadarRange(float radius) : radius_(radius) {}

 private:
  float radius_;
};
}  // namespace effects_detail

// Indoors: the radar shows 20 units around the player.
class radiuschanger : public effects_detail::RadarRange {
 public:
  using reflect_base = effects_detail::RadarRange;
  static constexpr float kRadius = 20.0f;
  radiuschanger() : RadarRange(kRadius) {}
  static void reflect(eng::Reflector<radiuschanger>&) {}
};

// Outdoors: the radar shows 150 units around the player.
class radiusoutdoor : public effects_detail::RadarRange {
 public:
  using reflect_base = effects_detail::RadarRange;
  static constexpr float kRadius = 150.0f;
  radiusoutdoor() : RadarRange(kRadius) {}
  static void reflect(eng::Reflector<radiusoutdoor>&) {}
};

}  // namespace game
