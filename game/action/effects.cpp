/*
 * Holds small behaviours that mostly work alone, reacting to a touch, a timer or their own start.
 * Many fetch a component or a world service in start() and use it in later callbacks, so start()
 * has to run first. The two contact beepers share one timing helper, the spinners share one
 * turning helper, and the fades and radar ranges are base classes set up by a constructor value.
 * The drunk view and the sky are world-wide state, so behaviours that touch them affect the whole
 * scene.
 */
#include "game/action/effects.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/camera_effects.hpp"
#include "engine/platform/minimap.hpp"
#include "engine/render/render.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/player/player_common.hpp"

#include <stdexcept>

namespace game {

namespace {

double game_time(const eng::Behaviour& b) { return b.world().time().time; }

eng::CameraEffects& camera_effects_of(const eng::Behaviour& b) {
  eng::CameraEffects* fx = b.world().service<eng::CameraEffects>();
  // Stops with a clear message instead of handing out a null reference; callers can use the result
  // without a test.
  if (!fx) throw std::runtime_error("the world has no camera effects");
  return *fx;
}

eng::RenderSettings& render_settings_of(const eng::Behaviour& b) {
  eng::RenderSettings* rs = b.world().service<eng::RenderSettings>();
  if (!rs) throw std::runtime_error("the world has no render settings");
  return *rs;
}

}  // namespace

// ---- Sounds -----------------------------------------------------------------

void SoundPlayer::on_trigger_enter(eng::Collider&) { PlaySound(); }

void SoundPlayer::PlaySound() {
  if (delayTime)
    Audio->play_delayed(timer);
  else
    Audio->play();
}

void SoundPlayer::reflect(eng::Reflector<SoundPlayer>& r) {
  r.field<&SoundPlayer::Audio>("Audio")
      .field<&SoundPlayer::delayTime>("delayTime")
      .field<&SoundPlayer::timer>("timer")
      .op<&SoundPlayer::PlaySound>("PlaySound");
}

void AudioPlayer::start() {
  audioFile = get_component<eng::AudioSource>();
  startTime = static_cast<float>(game_time(*this));
}

void AudioPlayer::update() {
  // `audioPlayed` makes this a one-shot. Even with a delay of 0 the sound waits for the first
  // update, since start() only notes the time.
  if (audioPlayed || game_time(*this) - startTime < delayTime) return;
  audioPlayed = true;
  audioFile->play();
}

void AudioPlayer::reflect(eng::Reflector<AudioPlayer>& r) {
  r.field<&AudioPlayer::delayTime>("delayTime")
      .field<&AudioPlayer::audioFile>("audioFile")
      .field<&AudioPlayer::startTime>("startTime")
      .field<&AudioPlayer::audioPlayed>("audioPlayed");
}

void Cloth::on_collision_enter(const eng::Collision&) {
  // A bump during the sound is ignored; it does not restart it.
  if (!cloth->is_playing()) cloth->play();
}

void Cloth::reflect(eng::Reflector<Cloth>& r) { r.field<&Cloth::cloth>("cloth"); }

void effects_detail::keep_beeping(eng::AudioSource& beep, double began, double now, float after, bool strictly) {
  const double held = now - began;
  // The two callers differ just at the limit: Collisions is still silent at exactly 0.8 s, while
  // CollisionStay beeps at exactly 1 s. Called on every update, the is_playing() test turns single
  // plays into a repeating beep.
  const bool long_enough = strictly ? held > after : held >= after;
  if (long_enough && !beep.is_playing()) beep.play();
}

void Collisions::on_collision_enter(const eng::Collision&) {
  crash->play();
  collided = true;
  // A new impact restarts the wait for the beep.
  timer = static_cast<float>(game_time(*this));
}

// This only prevents further beeps; one already sounding plays to its end.
void Collisions::on_collision_exit(const eng::Collision&) { collided = false; }

void Collisions::update() {
  if (collided) effects_detail::keep_beeping(*beep, timer, game_time(*this), 0.8f, true);
}

void Collisions::reflect(eng::Reflector<Collisions>& r) {
  r.field<&Collisions::crash>("crash")
      .field<&Collisions::beep>("beep")
      .field<&Collisions::collided>("collided")
      .field<&Collisions::timer>("timer");
}

void CollisionStay::on_collision_enter(const eng::Collision&) {
  CollidCheck = true;
  StartTime = static_cast<float>(game_time(*this));
}

void CollisionStay::on_collision_exit(const eng::Collision&) { CollidCheck = false; }

void CollisionStay::update() {
  if (CollidCheck) effects_detail::keep_beeping(*beep, StartTime, game_time(*this), 1.0f, false);
}

void CollisionStay::reflect(eng::Reflector<CollisionStay>& r) {
  r.field<&CollisionStay::beep>("beep")
      .field<&CollisionStay::StartTime>("StartTime")
      .field<&CollisionStay::CollidCheck>("CollidCheck");
}

// ---- Motion -----------------------------------------------------------------

namespace {
void spin(eng::Transform& t, const eng::Vec3& axis, float degrees_per_second, float dt) {
  // Scaling by `dt` keeps the speed independent of the frame rate: 200 degrees a second over 0.02
  // s turns 4 degrees. The axis is the object's own, so a tilted object spins about its tilted
  // axis.
  t.rotate(axis, degrees_per_second * dt, eng::Space::Self);
}
}  // namespace

void rotate::update() { spin(transform(), eng::math::kUp, static_cast<float>(speed), delta_time()); }
void rotate::reflect(eng::Reflector<rotate>& r) { r.field<&rotate::speed>("speed"); }

void rotation::update() { spin(transform(), eng::math::kUp, 360.0f, delta_time()); }
void rotation::reflect(eng::Reflector<rotation>&) {}

void revolveingg::update() { spin(transform(), eng::math::kForward, rotateSpeed, delta_time()); }
void revolveingg::reflect(eng::Reflector<revolveingg>& r) {
  r.field<&revolveingg::rotateSpeed>("rotateSpeed").field<&revolveingg::spinSpeed>("spinSpeed");
}

void balon::start() { rb = get_component<eng::Rigidbody>(); }
// The push follows the body's present up direction, so a tilted balloon is also driven sideways.
// It belongs in the physics step, where the force is applied once per step whatever the frame
// rate.
void balon::fixed_update() { rb->add_force(transform().up() * thrust); }
void balon::reflect(eng::Reflector<balon>& r) { r.field<&balon::thrust>("thrust").field<&balon::rb>("rb"); }

// ---- Effects ----------------------------------------------------------------

void broomparticles::start() {
  if (const eng::Template* t = effects.get()) dust_.reserve(world(), *t, 1);
}

// Takes a copy from the pool and, if its time is known, books its return. The first use of a copy
// with a destroyeffect strips that component and sets `lasts_` to 1 s. On later uses the component
// is gone, but `lasts_` still holds the time, so the copy is put back again. If no copy ever had
// one, `lasts_` stays at -1 and the copies stay out.
void broomparticles::dustefect() {
  const eng::Transform& at = *pos;
  eng::GameObject* dust = dust_.take(world(), *effects, at.position(), at.rotation());
  if (!dust) return;
  if (auto* self_removing = dust->get_component<destroyeffect>()) {
    // A copy made just now: put away here after its time instead of removed.
    self_removing->set_enabled(false);
    world().destroy(self_removing);
    lasts_ = destroyeffect::kAfter;
  }
  if (lasts_ > 0.0f) dust_.put_back(*this, *dust, lasts_);
}

void broomparticles::reflect(eng::Reflector<broomparticles>& r) {
  r.field<&broomparticles::pos>("pos").field<&broomparticles::effects>("effects").op<&broomparticles::dustefect>(
      "dustefect");
}

void destroyeffect::start() { world().destroy(&game_object(), kAfter); }
void destroyeffect::reflect(eng::Reflector<destroyeffect>&) {}

void effects_detail::Projectile::on_collision_enter(const eng::Collision&) { world().destroy(&game_object()); }
void effects_detail::Projectile::reflect(eng::Reflector<Projectile>&) {}

void Bullet::start() { world().destroy(&game_object(), lifeTime); }
void Bullet::reflect(eng::Reflector<Bullet>& r) { r.field<&Bullet::lifeTime>("lifeTime"); }

void BulletsDamage::reflect(eng::Reflector<BulletsDamage>& r) { r.field<&BulletsDamage::Damage>("Damage"); }

void ParticleSystemAutoDestroy::start() { ps = get_component<eng::ParticleSystem>(); }

void ParticleSystemAutoDestroy::update() {
  // Polled on every update, so the object lasts as long as its particles do, with no fixed time to
  // keep in step with the effect.
  if (!ps->is_alive()) world().destroy(&game_object());
}

void ParticleSystemAutoDestroy::reflect(eng::Reflector<ParticleSystemAutoDestroy>& r) {
  r.field<&ParticleSystemAutoDestroy::ps>("ps");
}

// `obj` must be set and carry an Animation by now; the result replaces anything loaded into
// `anim`.
void AnimationPlayer::start() { anim = obj->get_component<eng::Animation>(); }
void AnimationPlayer::on_trigger_enter(eng::Collider&) { anim->play(); }
void AnimationPlayer::reflect(eng::Reflector<AnimationPlayer>& r) {
  r.field<&AnimationPlayer::obj>("obj").field<&AnimationPlayer::anim>("anim");
}

void play_anim_on_ui_button::start() {
  // Held off so that the animation waits for Press().
  ani->set_enabled(false);
  yourcanvas->set_enabled(true);
}

void play_anim_on_ui_button::Press() {
  Text->set_enabled(true);
  ani->set_enabled(true);
  // The delay is a fixed second, whatever the length of the animation.
  world().destroy(Text.get(), 1.0f);
  yourcanvas->set_enabled(true);
}

void play_anim_on_ui_button::reflect(eng::Reflector<play_anim_on_ui_button>& r) {
  r.field<&play_anim_on_ui_button::Text>("Text")
      .field<&play_anim_on_ui_button::ani>("ani")
      .field<&play_anim_on_ui_button::yourcanvas>("yourcanvas")
      .op<&play_anim_on_ui_button::Press>("Press");
}

void effects_detail::ImageFade::on_enable() { FAdeimagein(); }

void effects_detail::ImageFade::FAdeimagein() {
  eng::Log::info("Faderin");
  eng::ui::Image& image = *fadeimage;
  // The starting alpha is set first, so that a repeated fade begins from the same point. With
  // `from_` 0 it runs from 0 to 1, with `from_` 1 from 1 to 0.
  image.set_renderer_alpha(from_);
  image.cross_fade_alpha(1.0f - from_, 0.4f);
}

void effects_detail::ImageFade::FadeoutImage() {
  eng::Log::info("Faderout");
  // No starting alpha is set here: the fade goes on from whatever the image shows now.
  fadeimage->cross_fade_alpha(0.0f, 2.0f);
}

void effects_detail::ImageFade::reflect(eng::Reflector<ImageFade>& r) {
  r.field<&ImageFade::fadeimage>("fadeimage")
      .op<&ImageFade::FAdeimagein>("FAdeimagein")
      .op<&ImageFade::FadeoutImage>("FadeoutImage");
}

// ---- View -------------------------------------------------------------------

void changeskybox::start() { render_settings_of(*this).skybox = secondskybox; }
void changeskybox::reflect(eng::Reflector<changeskybox>& r) { r.field<&changeskybox::secondskybox>("secondskybox"); }

void lvl1scr::start() {
  // Textures are matched by index, so `chtexts` needs an entry for each material; extra textures
  // go unused.
  for (std::size_t i = 0; i < chmats.size(); ++i) chmats[i]->mainTexture = eng::entry(chtexts, static_cast<long long>(i));
}

void lvl1scr::reflect(eng::Reflector<lvl1scr>& r) {
  r.field<&lvl1scr::chmats>("chmats").field<&lvl1scr::chtexts>("chtexts");
}

void FadeSkybox::start() {
  // Takes whichever sky is set at this moment. If a changeskybox starts later, this keeps fading
  // the earlier material.
  skyBoxMat = render_settings_of(*this).skybox;
  timer = 0.0f;
  // Looked up once, so that update() can write by index without searching for the name every
  // frame.
  fade_rate_ = skyBoxMat->property_index(eng::kSkyFadeRate);
}

void FadeSkybox::update() {
  timer += 0.2f * delta_time();
  eng::Material& sky = *skyBoxMat;
  // ping_pong folds the growing timer into 0..1. After 7 s the timer is 1.4 and the rate is 0.6,
  // on its way back down.
  sky.set_float_at(fade_rate_, eng::math::ping_pong(timer, 1.0f));
}

void FadeSkybox::reflect(eng::Reflector<FadeSkybox>& r) {
  r.field<&FadeSkybox::skyBoxMat>("skyBoxMat").field<&FadeSkybox::timer>("timer");
}

void cameraefectlvl1::start() {
  cam->set_active(false);
  camera_effects_of(*this).drunk_on();
  // Set last, after the call that throws without camera effects. on_destroy() then undoes only
  // what was really switched on.
  started_ = true;
}

void cameraefectlvl1::on_destroy() {
  if (started_) camera_effects_of(*this).drunk_off();
}

void cameraefectlvl1::reflect(eng::Reflector<cameraefectlvl1>& r) { r.field<&cameraefectlvl1::cam>("cam"); }

gogles* gogles::instance = nullptr;

void gogles::start() {
  // The latest one to start becomes the shared instance.
  instance = this;
  canv->set_active(true);
  goglebtn->set_interactable(true);
  start_routine(availability());
}

void gogles::on_destroy() {
  // An older object destroyed after a newer one has started must not clear the newer one's entry.
  if (instance == this) instance = nullptr;
}

// Runs on its own clock, whether or not the button is pressed. After a press at 1 s the button is
// off at once, the view is normal again at 4 s, and the button returns at 18 s.
eng::Routine gogles::availability() {
  for (;;) {
    goglebtn->set_interactable(true);
    co_await eng::wait_seconds(kUsable);
    goglebtn->set_interactable(false);
    co_await eng::wait_seconds(kResting);
  }
}

void gogles::gogle() {
  // Allows one press per window. As windows are 15 s apart and the effect lasts 3 s, one press's
  // effect ends before the next can begin.
  goglebtn->set_interactable(false);
  start_routine(goggles_on());
}

eng::Routine gogles::goggles_on() {
  camera_effects_of(*this).drunk_on();
  myparticle->set_active(true);
  co_await eng::wait_seconds(kEffect);
  myparticle->set_active(false);
  camera_effects_of(*this).drunk_off();
}

void gogles::reflect(eng::Reflector<gogles>& r) {
  r.field<&gogles::goglebtn>("goglebtn")
      .field<&gogles::myparticle>("myparticle")
      .field<&gogles::canv>("canv")
      .op<&gogles::gogle>("gogle");
}

void effects_detail::RadarRange::on_trigger_enter(eng::Collider& other) {
  if (!player_detail::is_player(other)) return;
  HUD_PopupManager& hud = eng::require<HUD_PopupManager>(rad);
  // Nothing restores the old radius on leaving; it holds until something sets another, such as a
  // second range volume.
  eng::require<eng::MinimapNavigation>(hud.Minimap).set_radar_radius(radius_);
}

void effects_detail::RadarRange::reflect(eng::Reflector<RadarRange>& r) { r.field<&RadarRange::rad>("rad"); }

}  // namespace game
