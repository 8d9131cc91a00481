/*
 * Turns button presses, stored choices and trigger hits into visible changes: objects switched on
 * or off, avatars swapped and materials replaced. The classes work alone and meet in a few shared
 * places. Prefs carry a choice from one scene to the next, as when SetCharacter() leaves the key
 * that characterselection reads in the level. The HUD popup manager has its controls hidden while
 * a picker or panel is open, so each way out has to show them again. put_material() does the
 * recolouring for the dress, board and room pickers, while uniformselection keeps its own renderer
 * list and repaints every frame.
 */
#include "game/frontend/selection.hpp"

#include "engine/input/input.hpp"
#include "game/frontend/detail.hpp"
#include "game/frontend/progress.hpp"
#include "game/level/hud_popup_manager.hpp"

#include <charconv>

namespace game {

using frontend_detail::load_scene;
using frontend_detail::prefs;
using frontend_detail::put_material;

namespace {

// The trigger names are made into parameters once and shared by all presses.
const eng::AnimParam kBoy("boy");
const eng::AnimParam kGirl("girl");

// Read at each call rather than kept, so it follows Instance when that changes. Instance must be
// set before a panel button is pressed.
HUD_PopupManager& hud_instance() { return *HUD_PopupManager::Instance; }

}  // namespace

// Every object in the list must carry a Renderer, as require() asks for one on each. They all end
// up sharing one material, so a later change to that material shows on all of them. An empty list
// does nothing.
void frontend_detail::put_material(ObjectRefs& objects, eng::Ref<eng::Material>& material) {
  for (auto& o : objects) eng::require<eng::Renderer>(o).set_shared_material(material.get());
}

// --- character choice -------------------------------------------------------------------

void assignchar::SetCharacter(int key) {
  // Stored before the scene changes, because characterselection::awake() reads this key in the
  // level: a 1 makes it show players[1] and give the player the girl avatar.
  prefs().set_int(keys::character, key);
  load_scene(world(), scenes::levelselecion);
}
void assignchar::reflect(eng::Reflector<assignchar>& r) { r.op<&assignchar::SetCharacter>("SetCharacter"); }

void charswap::p1() {
  // Both figures are set on each press, so the result does not depend on which one was showing.
  pl1->set_active(true);
  pl2->set_active(false);
  load_scene(world(), scenes::levelselecion);
}
void charswap::p2() {
  pl2->set_active(true);
  pl1->set_active(false);
  load_scene(world(), scenes::levelselecion);
}
void charswap::reflect(eng::Reflector<charswap>& r) {
  r.field<&charswap::pl1>("pl1").field<&charswap::pl2>("pl2").op<&charswap::p1>("p1").op<&charswap::p2>("p2");
}

// Fires the boy's animation and sets all four objects, so the result is the same whichever figure
// was on view. camgirl() is the exact mirror: an object added for one figure needs a line in both.
void charcam::camboy() {
  boydummy->set_trigger(kBoy);
  boycam->set_active(true);
  boybtn->set_active(true);
  girlcam->set_active(false);
  girlbtn->set_active(false);
}
void charcam::camgirl() {
  girldummy->set_trigger(kGirl);
  girlcam->set_active(true);
  girlbtn->set_active(true);
  boycam->set_active(false);
  boybtn->set_active(false);
}
void charcam::reflect(eng::Reflector<charcam>& r) {
  r.field<&charcam::boydummy>("boydummy")
      .field<&charcam::girldummy>("girldummy")
      .field<&charcam::camb>("camb")
      .field<&charcam::camg>("camg")
      .field<&charcam::boycam>("boycam")
      .field<&charcam::girlcam>("girlcam")
      .field<&charcam::boybtn>("boybtn")
      .field<&charcam::girlbtn>("girlbtn")
      .op<&charcam::camboy>("camboy")
      .op<&charcam::camgirl>("camgirl");
}

// --- the level's character and player model ----------------------------------------------------

void characterselection::awake() {
  // With UseMyKey set, the scene's own key picks the player object and the stored choice is
  // ignored. The avatars of the player and the companion then stay as the scene has them.
  if (UseMyKey) {
    eng::entry(players, key)->set_active(true);
    return;
  }
  // The stored choice is used directly as an index into players. For 0 or 1 the list needs at
  // least four entries, as entries 2 and 3 are switched too.
  const int chosen = prefs().get_int(keys::character);
  eng::GameObject& shown = *eng::entry(players, chosen);
  shown.set_active(true);
  eng::Log::info("{}", shown.name);
  // Choice 0 gives the player the boy avatar and the companion the girl, then switches players[3]
  // on and players[2] off. Choice 1 swaps both pairs, so the entries switched on are 0 and 3, or 1
  // and 2. Another valid index shows just its own entry and leaves the avatars alone.
  if (chosen == 0) {
    eng::require_in_children<eng::Animator>(character).set_avatar(boy.get());
    eng::require_in_children<eng::Animator>(aicharacter).set_avatar(girl.get());
    eng::entry(players, 3)->set_active(true);
    eng::entry(players, 2)->set_active(false);
  } else if (chosen == 1) {
    eng::require_in_children<eng::Animator>(character).set_avatar(girl.get());
    eng::require_in_children<eng::Animator>(aicharacter).set_avatar(boy.get());
    eng::entry(players, 2)->set_active(true);
    eng::entry(players, 3)->set_active(false);
  }
}
void characterselection::reflect(eng::Reflector<characterselection>& r) {
  r.field<&characterselection::players>("players")
      .field<&characterselection::UseMyKey>("UseMyKey")
      .field<&characterselection::key>("key")
      .field<&characterselection::character>("character")
      .field<&characterselection::aicharacter>("aicharacter")
      .field<&characterselection::boy>("boy")
      .field<&characterselection::girl>("girl");
}

void playerSelect::start() {
  // Level 1 gives model 0. Any other number gives model 1, so levels 2 and 7 look the same.
  const int model = levelmanager::GetLevel() == 1 ? 0 : 1;
  // One index serves both lists, so player and playervatar must be in the same order. The model
  // not chosen is left in whatever state the scene gave it.
  eng::entry(player, model)->set_active(true);
  eng::require_in_children<eng::Animator>(character).set_avatar(eng::entry(playervatar, model).get());
}
void playerSelect::reflect(eng::Reflector<playerSelect>& r) {
  r.field<&playerSelect::player>("player")
      .field<&playerSelect::character>("character")
      .field<&playerSelect::playervatar>("playervatar");
}

// --- uniforms ------------------------------------------------------------------------------------

void uniformselection::start() {
  // The level begins with uniform 0. Both the field, even if the scene gave it a value, and the
  // stored key are reset, so the two agree before the first press.
  a = 0;
  prefs().set_int(keys::uniform, 0);
  // The renderers are looked up once here so that update() need not do it per frame. Objects added
  // to PlayerMaterial later are not painted until start() runs again; clearing first keeps such a
  // rerun from listing them twice.
  renderers_.clear();
  for (auto& o : PlayerMaterial) renderers_.emplace_back(&eng::require<eng::Renderer>(o));
}

void uniformselection::update() {
  // Values 0, 1 and 2 map to ChanegMaterial, ChanegMaterial2 and ChanegMaterial3. The null for
  // other values is never applied, because the next line returns first and leaves the renderers as
  // they were.
  eng::Material* m = a == 0 ? ChanegMaterial.get() : a == 1 ? ChanegMaterial2.get() : a == 2 ? ChanegMaterial3.get() : nullptr;
  if (a < 0 || a > 2) return;
  for (auto& r : renderers_) r->set_shared_material(m);
}

// Records the choice and leaves the painting to the next update(). The field and the stored key
// are written together so that they stay equal.
void uniformselection::choose(int uniform) {
  a = uniform;
  prefs().set_int(keys::uniform, uniform);
}
// The button names count from one and the stored value from zero: uni3() stores 2.
void uniformselection::uni() { choose(0); }
void uniformselection::uni2() { choose(1); }
void uniformselection::uni3() { choose(2); }

void uniformselection::reflect(eng::Reflector<uniformselection>& r) {
  r.field<&uniformselection::ChanegMaterial>("ChanegMaterial")
      .field<&uniformselection::ChanegMaterial2>("ChanegMaterial2")
      .field<&uniformselection::ChanegMaterial3>("ChanegMaterial3")
      .field<&uniformselection::PlayerMaterial>("PlayerMaterial")
      .field<&uniformselection::a>("a")
      .op<&uniformselection::uni>("uni")
      .op<&uniformselection::uni2>("uni2")
      .op<&uniformselection::uni3>("uni3");
}

// --- dress pickers -------------------------------------------------------------------------------

void frontend_detail::DressPicker::reflect(eng::Reflector<DressPicker>& r) {
  // The fields of both pickers are listed once here. The derived classes name this one as
  // reflect_base and add just their own operations.
  r.field<&DressPicker::ChanegMaterial>("ChanegMaterial")
      .field<&DressPicker::ChanegMaterial2>("ChanegMaterial2")
      .field<&DressPicker::ChanegMaterial1>("ChanegMaterial1")
      .field<&DressPicker::ChanegMaterial3>("ChanegMaterial3")
      .field<&DressPicker::dummy>("dummy")
      .field<&DressPicker::bag>("bag")
      .field<&DressPicker::contr>("contr")
      .field<&DressPicker::PlayerMaterial>("PlayerMaterial")
      .field<&DressPicker::shop>("shop");
}

// The clothes change at once and are not written to prefs. Closing the shop with btnexit() leaves
// the last dress on.
void charactertexture::dress1() { put_material(PlayerMaterial, ChanegMaterial); }
void charactertexture::dress2() { put_material(PlayerMaterial, ChanegMaterial2); }
void charactertexture::btnexit() { shop->set_active(false); }
void charactertexture::reflect(eng::Reflector<charactertexture>& r) {
  r.op<&charactertexture::dress1>("dress1").op<&charactertexture::dress2>("dress2").op<&charactertexture::btnexit>("btnexit");
}

void charctext::dress1() { put_material(PlayerMaterial, ChanegMaterial); }
// Unlike the exit of charactertexture, this one also switches contr on when the shop closes.
void charctext::btnexit() {
  shop->set_active(false);
  contr->set_active(true);
}
void charctext::reflect(eng::Reflector<charctext>& r) {
  r.op<&charctext::dress1>("dress1").op<&charctext::btnexit>("btnexit");
}

// --- in-level shop panel -------------------------------------------------------------------------

void charactercanvon::show_hud_items(bool on) {
  // Opening and closing the shop share this list, so an item added here is both hidden and brought
  // back.
  coinimage->set_active(on);
  myshopbtn->set_active(on);
  timee->set_active(on);
  taskk->set_active(on);
  pausebtn->set_active(on);
}

// Must be paired with slectbtnfn(), which reverses each step. Without it the HUD items stay hidden
// and the time scale stays at 0.
void charactercanvon::shopbtn() {
  show_hud_items(false);
  hud_instance().onhideControl();
  panel->set_active(true);
  popoupcanv->set_active(false);
  frontend_detail::set_time_scale(world(), 0.0f);  // the level is frozen while shopping
}

void charactercanvon::slectbtnfn() {
  show_hud_items(true);
  hud_instance().onshowcontrol();
  panel->set_active(false);
  popoupcanv->set_active(true);
  // Sets the scale to exactly 1, whatever it was before the shop opened.
  frontend_detail::set_time_scale(world(), 1.0f);
}

void charactercanvon::reflect(eng::Reflector<charactercanvon>& r) {
  r.field<&charactercanvon::panel>("panel")
      .field<&charactercanvon::popoupcanv>("popoupcanv")
      .field<&charactercanvon::timee>("timee")
      .field<&charactercanvon::pausebtn>("pausebtn")
      .field<&charactercanvon::taskk>("taskk")
      .field<&charactercanvon::myshopbtn>("myshopbtn")
      .field<&charactercanvon::coinimage>("coinimage")
      .field<&charactercanvon::s1>("s1")
      .op<&charactercanvon::shopbtn>("shopbtn")
      .op<&charactercanvon::slectbtnfn>("slectbtnfn");
}

// --- boards --------------------------------------------------------------------------------------

void skateboardselection::start() {
  // Reaches the manager through gm instead of HUD_PopupManager::Instance, so it does not depend on
  // Instance being set by the time this runs.
  eng::require<HUD_PopupManager>(gm).onhideControl();
  skatecanvas->set_active(true);
  skatecam->set_active(true);
  skateshow->set_active(true);
}

void skateboardselection::choose(ObjectRefs& renderers, eng::Ref<eng::Material>& material,
                                 eng::Ref<eng::GameObject>& board) {
  // The material goes on before the board is switched on, so the board first appears in its chosen
  // look. The other two boards are not touched and keep their state.
  put_material(renderers, material);
  board->set_active(true);
  // From here the steps undo start(): the three picker objects go off and the controls come back.
  skatecanvas->set_active(false);
  skatecam->set_active(false);
  skateshow->set_active(false);
  eng::require<HUD_PopupManager>(gm).onshowcontrol();
}
// The renderer list, material and board of one number belong together, so a fourth board needs its
// own set of three.
void skateboardselection::skate1() { choose(PlayerMaterial, ChanegMaterial, skates1); }
void skateboardselection::skate2() { choose(PlayerMaterial2, ChanegMaterial2, skates2); }
void skateboardselection::skate3() { choose(PlayerMaterial3, ChanegMaterial3, skates3); }

void skateboardselection::reflect(eng::Reflector<skateboardselection>& r) {
  r.field<&skateboardselection::skateshow>("skateshow")
      .field<&skateboardselection::skatecam>("skatecam")
      .field<&skateboardselection::skatecanvas>("skatecanvas")
      .field<&skateboardselection::ChanegMaterial>("ChanegMaterial")
      .field<&skateboardselection::PlayerMaterial>("PlayerMaterial")
      .field<&skateboardselection::ChanegMaterial2>("ChanegMaterial2")
      .field<&skateboardselection::PlayerMaterial2>("PlayerMaterial2")
      .field<&skateboardselection::ChanegMaterial3>("ChanegMaterial3")
      .field<&skateboardselection::PlayerMaterial3>("PlayerMaterial3")
      .field<&skateboardselection::skates1>("skates1")
      .field<&skateboardselection::skates2>("skates2")
      .field<&skateboardselection::skates3>("skates3")
      .field<&skateboardselection::gm>("gm")
      .op<&skateboardselection::skate1>("skate1")
      .op<&skateboardselection::skate2>("skate2")
      .op<&skateboardselection::skate3>("skate3");
}

// --- material switch -----------------------------------------------------------------------------

void MaterialChange::put(std::size_t i) {
  eng::require<eng::Renderer>(game_object()).set_shared_material(eng::entry(mats, static_cast<long long>(i)).get());
}
// A negative index is turned into mats.size(), one past the last entry: with 3 materials, -1 asks
// for entry 3, which does not exist, and so never picks a real material by accident.
void MaterialChange::startbtn() { put(static_cast<std::size_t>(index < 0 ? mats.size() : index)); }
void MaterialChange::custom() { put(0); }
void MaterialChange::unlit() { put(1); }
void MaterialChange::reflect(eng::Reflector<MaterialChange>& r) {
  r.field<&MaterialChange::mats>("mats")
      .field<&MaterialChange::index>("index")
      .op<&MaterialChange::startbtn>("start")
      .op<&MaterialChange::custom>("custom")
      .op<&MaterialChange::unlit>("unlit");
}

// --- room decoration ------------------------------------------------------------------------------

void texturechange::yesbtn() {
  // The question panel gives way to the colour panel, and the controls stay hidden until
  // donebtn(). Both ways out, nobtn() and donebtn(), show the controls again; a new exit has to do
  // the same.
  hud_instance().onhideControl();
  mainpanel->set_active(false);
  colorpanel->set_active(true);
}
void texturechange::nobtn() {
  mainpanel->set_active(false);
  hud_instance().onshowcontrol();
}
void texturechange::donebtn() {
  colorpanel->set_active(false);
  hud_instance().onshowcontrol();
}
// The colour goes on at once and the panel stays open, so several can be tried before donebtn().
void texturechange::white() { put_material(PlayerMaterial, ChanegMaterial); }
void texturechange::purple() { put_material(PlayerMaterial, Purple); }
void texturechange::Bluee() { put_material(PlayerMaterial, blue); }
// The sofa follows the same steps as the walls but has its own panels and object list, so the two
// are coloured independently.
void texturechange::sofayes() {
  hud_instance().onhideControl();
  mainsofapanel->set_active(false);
  sofacolorpanel->set_active(true);
}
void texturechange::sofano() {
  hud_instance().onshowcontrol();
  mainsofapanel->set_active(false);
}
void texturechange::sofadonebtn() {
  sofacolorpanel->set_active(false);
  hud_instance().onshowcontrol();
}
void texturechange::Sofa1() { put_material(sofamaterial, sofa1); }
void texturechange::Sofa2() { put_material(sofamaterial, sofa2); }
void texturechange::Sofa3() { put_material(sofamaterial, sofa3); }

void texturechange::reflect(eng::Reflector<texturechange>& r) {
  r.field<&texturechange::ChanegMaterial>("ChanegMaterial")
      .field<&texturechange::blue>("blue")
      .field<&texturechange::Purple>("Purple")
      .field<&texturechange::PlayerMaterial>("PlayerMaterial")
      .field<&texturechange::mainpanel>("mainpanel")
      .field<&texturechange::colorpanel>("colorpanel")
      .field<&texturechange::sofa1>("sofa1")
      .field<&texturechange::sofa2>("sofa2")
      .field<&texturechange::sofa3>("sofa3")
      .field<&texturechange::sofamaterial>("sofamaterial")
      .field<&texturechange::mainsofapanel>("mainsofapanel")
      .field<&texturechange::sofacolorpanel>("sofacolorpanel")
      .field<&texturechange::hudmanager>("hudmanager")
      .op<&texturechange::yesbtn>("yesbtn")
      .op<&texturechange::nobtn>("nobtn")
      .op<&texturechange::donebtn>("donebtn")
      .op<&texturechange::white>("white")
      .op<&texturechange::purple>("purple")
      .op<&texturechange::Bluee>("Bluee")
      .op<&texturechange::sofayes>("sofayes")
      .op<&texturechange::sofano>("sofano")
      .op<&texturechange::sofadonebtn>("sofadonebtn")
      .op<&texturechange::Sofa1>("Sofa1")
      .op<&texturechange::Sofa2>("Sofa2")
      .op<&texturechange::Sofa3>("Sofa3");
}

// --- boss swap, money display, developer keys -----------------------------------------------------

void avatarswap::on_trigger_enter(eng::Collider&) {
  // The collider is not looked at, so whatever enters the volume causes the swap. A second entry
  // sets the same states again and changes nothing.
  eng::require_in_children<eng::Animator>(character).set_avatar(boss.get());
  thug->set_active(false);
  dboss->set_active(true);
}
void avatarswap::reflect(eng::Reflector<avatarswap>& r) {
  r.field<&avatarswap::character>("character")
      .field<&avatarswap::boss>("boss")
      .field<&avatarswap::thug>("thug")
      .field<&avatarswap::dboss>("dboss");
}

eng::Ref<playertexturechange> playertexturechange::instance;

void playertexturechange::start() {
  // If a second display starts, it takes over instance from the first.
  instance = this;
  moneyAmount = prefs().get_int(keys::MoneyAmount);
}

void playertexturechange::update() {
  // Prefs hold the real amount and this field is a copy refreshed each frame. Spending elsewhere
  // shows up without a notice, and a value written to the field alone is lost at the next update.
  moneyAmount = prefs().get_int(keys::MoneyAmount);
  // Written in place: no allocation per frame.
  char buf[16];
  // A 32-bit int needs at most 11 characters, as in -2147483648, so the buffer cannot run out and
  // the error code needs no check.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, moneyAmount);
  (void)ec;
  // to_chars writes no terminator, so the length has to come from the end pointer: 1250 gives 4.
  const std::size_t n = static_cast<std::size_t>(end - buf);
  moneyAmountText->text.assign(buf, n);
  moneyAmountText1->text.assign(buf, n);
}

void playertexturechange::reflect(eng::Reflector<playertexturechange>& r) {
  r.field<&playertexturechange::moneyAmount>("moneyAmount")
      .field<&playertexturechange::moneyAmountText>("moneyAmountText")
      .field<&playertexturechange::moneyAmountText1>("moneyAmountText1");
}

void textureforplayer::update() {
  auto* input = world().service<eng::Input>();
  if (!input) return;
  if (input->key_down(eng::Key::T)) {
    // With three textures, presses from 0 give 1, 2 and then 0 again. With an empty list the index
    // returns to 0 on each press.
    currentTexture += 1;
    if (currentTexture >= static_cast<int>(textures.size())) currentTexture = 0;
  }
  // Comes after the T step, so pressing both keys in one frame stores the new index.
  if (input->key_down(eng::Key::V)) prefs().set_int(keys::newTop, currentTexture);
  if (input->key_down(eng::Key::N)) (void)prefs().get_int(keys::newTop);
}

void textureforplayer::reflect(eng::Reflector<textureforplayer>& r) {
  r.field<&textureforplayer::textures>("textures")
      .field<&textureforplayer::currentTexture>("currentTexture")
      .field<&textureforplayer::thisOne>("thisOne");
}

}  // namespace game
