// Character choice before level selection, and the selectors and pickers in
// the level scene: the chosen character and player model, uniforms, clothes,
// boards, room colours, the in-level shop panel, the boss swap, the money
// display and a developer texture cycler.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/assets.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/graphic.hpp"

#include <string>
#include <vector>

namespace game {

using ObjectRefs = std::vector<eng::Ref<eng::GameObject>>;

namespace frontend_detail {
// Puts `material` on the renderer of every object in `objects`.
void put_material(ObjectRefs& objects, eng::Ref<eng::Material>& material);
}  // namespace frontend_detail

// Character buttons: 0 the boy, 1 the girl.
class assignchar : public eng::Behaviour {
 public:
  void SetCharacter(int key);
  static void reflect(eng::Reflector<assignchar>& r);
};

// Two-character screen: shows one figure and goes on; nothing is stored.
class charswap : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> pl1, pl2;
  void p1();
  void p2();
  static void reflect(eng::Reflector<charswap>& r);
};

// Character screen cameras: one figure and its button at a time.
class charcam : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> boydummy, girldummy;  // the animated display figures
  eng::Ref<eng::GameObject> camb, camg;         // not used
  eng::Ref<eng::GameObject> boycam, girlcam;
  eng::Ref<eng::GameObject> boybtn, girlbtn;
  void camboy();
  void camgirl();
  static void reflect(eng::Reflector<charcam>& r);
};

// Level scene: puts the chosen character ("char") into the scene.
class characterselection : public eng::Behaviour {
 public:
  ObjectRefs players;
  bool UseMyKey = false;
  int key = 0;
  eng::Ref<eng::GameObject> character;    // the player (with the animator)
  eng::Ref<eng::GameObject> aicharacter;  // the companion (with the animator)
  eng::Ref<eng::Avatar> boy, girl;
  void awake() override;
  static void reflect(eng::Reflector<characterselection>& r);
};

// Level scene: the first player model for level 1, the second for the others.
class playerSelect : public eng::Behaviour {
 public:
  ObjectRefs player;
  eng::Ref<eng::GameObject> character;  // with the animator
  std::vector<eng::Ref<eng::Avatar>> playervatar;
  void start() override;
  static void reflect(eng::Reflector<playerSelect>& r);
};

// Uniform picker: the chosen uniform is put on the player every frame.
class uniformselection : public eng::Behaviour {
 public:
  eng::Ref<eng::Material> ChanegMaterial, ChanegMaterial2, ChanegMaterial3;
  ObjectRefs PlayerMaterial;
  int a = 0;
  void start() override;
  void update() override;
  void uni();
  void uni2();
  void uni3();
  static void reflect(eng::Reflector<uniformselection>& r);

 private:
  void choose(int uniform);
  std::vector<eng::Ref<eng::Renderer>> renderers_;  // of PlayerMaterial, found when it starts
};

namespace frontend_detail {
// The two in-level dress pickers share their fields.
class DressPicker : public eng::Behaviour {
 public:
  eng::Ref<eng::Material> ChanegMaterial, ChanegMaterial2, ChanegMaterial1, ChanegMaterial3;
  eng::Ref<eng::GameObject> dummy, bag, contr;
  ObjectRefs PlayerMaterial;
  eng::Ref<eng::GameObject> shop;
  static void reflect(eng::Reflector<DressPicker>& r);

 protected:
  DressPicker() = default;
};
}  // namespace frontend_detail

class charactertexture : public frontend_detail::DressPicker {
 public:
  using reflect_base = frontend_detail::DressPicker;
  void dress1();
  void dress2();
  void btnexit();
  static void reflect(eng::Reflector<charactertexture>& r);
};

class charctext : public frontend_detail::DressPicker {
 public:
  using reflect_base = frontend_detail::DressPicker;
  void dress1();
  void btnexit();
  static void reflect(eng::Reflector<charctext>& r);
};

// The in-level shop panel: the level is frozen while it is open.
class charactercanvon : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> panel, popoupcanv;
  eng::Ref<eng::GameObject> timee, pausebtn, taskk, myshopbtn, coinimage;
  int s1 = 0;  // not read
  void shopbtn();
  void slectbtnfn();
  static void reflect(eng::Reflector<charactercanvon>& r);

 private:
  void show_hud_items(bool on);
};

// Board picker before the skateboarding run.
class skateboardselection : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> skateshow, skatecam, skatecanvas;
  eng::Ref<eng::Material> ChanegMaterial;
  ObjectRefs PlayerMaterial;
  eng::Ref<eng::Material> ChanegMaterial2;
  ObjectRefs PlayerMaterial2;
  eng::Ref<eng::Material> ChanegMaterial3;
  ObjectRefs PlayerMaterial3;
  eng::Ref<eng::GameObject> skates1, skates2, skates3;
  eng::Ref<eng::GameObject> gm;  // the level's manager object (with the HUD manager)
  void start() override;
  void skate1();
  void skate2();
  void skate3();
  static void reflect(eng::Reflector<skateboardselection>& r);

 private:
  void choose(ObjectRefs& renderers, eng::Ref<eng::Material>& material, eng::Ref<eng::GameObject>& board);
};

// Switches this object's renderer between designer materials. The button
// operation "start" is startbtn here (start is the lifecycle call).
class MaterialChange : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Material>> mats;
  int index = 0;
  void startbtn();
  void custom();
  void unlit();
  static void reflect(eng::Reflector<MaterialChange>& r);

 private:
  void put(std::size_t i);
};

// Room decoration: wall colour and sofa, each behind a yes/no question.
class texturechange : public eng::Behaviour {
 public:
  eng::Ref<eng::Material> ChanegMaterial, blue, Purple;
  ObjectRefs PlayerMaterial;
  eng::Ref<eng::GameObject> mainpanel, colorpanel;
  eng::Ref<eng::Material> sofa1, sofa2, sofa3;
  ObjectRefs sofamaterial;
  eng::Ref<eng::GameObject> mainsofapanel, sofacolorpanel;
  eng::Ref<eng::GameObject> hudmanager;  // not read
  void yesbtn();
  void nobtn();
  void donebtn();
  void white();
  void purple();
  void Bluee();
  void sofayes();
  void sofano();
  void sofadonebtn();
  void Sofa1();
  void Sofa2();
  void Sofa3();
  static void reflect(eng::Reflector<texturechange>& r);
};

// The figure turns into the boss when something enters the volume.
class avatarswap : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> character;  // with the animator
  eng::Ref<eng::Avatar> boss;
  eng::Ref<eng::GameObject> thug, dboss;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<avatarswap>& r);
};

// The shopping level's money display ("MoneyAmount").
class playertexturechange : public eng::Behaviour {
 public:
  static eng::Ref<playertexturechange> instance;
  int moneyAmount = 0;
  eng::Ref<eng::ui::Text> moneyAmountText, moneyAmountText1;
  void start() override;
  void update() override;
  static void reflect(eng::Reflector<playertexturechange>& r);
};

// Developer keys: T cycles a texture index, V stores it in "newTop".
class textureforplayer : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Texture>> textures;
  int currentTexture = 0;
  std::string thisOne;  // not read
  void update() override;
  static void reflect(eng::Reflector<textureforplayer>& r);
};

}  // namespace game
