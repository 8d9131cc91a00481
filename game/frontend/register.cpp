#include "game/frontend/frontend.hpp"

#include "game/frontend/freeplay.hpp"
#include "game/frontend/level_content.hpp"
#include "game/frontend/logins.hpp"
#include "game/frontend/menu.hpp"
#include "game/frontend/progress.hpp"
#include "game/frontend/selection.hpp"
#include "game/frontend/shop.hpp"

namespace game {

void register_frontend_classes() {
  eng::Registry& r = eng::Registry::global();
  // Menu, level selection and loading.
  r.add<menu>();
  r.add<levelmanager>();
  r.add<leveliconShow>();
  r.add<levelgenerator>();
  r.add<selectmode>();
  r.add<LoadingBarScript>();
  r.add<lvl>();
  r.add<changehouse>();
  r.add<skipbutton>();
  r.add<errorshow>();
  r.add<progresbar>();
  r.add<BuildManager>();
  // Character, outfit and board choice.
  r.add<TextureSelection>();
  r.add<assignchar>();
  r.add<charswap>();
  r.add<charcam>();
  r.add<characterselection>();
  r.add<playerSelect>();
  r.add<uniformselection>();
  r.add<charactertexture>();
  r.add<charctext>();
  r.add<charactercanvon>();
  r.add<skateboardselection>();
  r.add<MaterialChange>();
  r.add<texturechange>();
  r.add<avatarswap>();
  r.add<playertexturechange>();
  r.add<textureforplayer>();
  // Name entry, logins, settings, sharing and exit.
  r.add<nameenter>();
  r.add<login>();
  r.add<maillogin>();
  r.add<loginactivate>();
  r.add<mailbox>();
  r.add<MenuButton>();
  r.add<share>();
  r.add<exit>();
  r.add<exit1>();
  r.add<SceneExit>();
  r.add<FullScreenOption>();
  r.add<CursorLockHide>();
  // The free-play map and its managers.
  r.add<FreePlayMap>();
  r.add<FreePlayStation>();
  r.add<FreePlayGameManager>();
  r.add<FreePlayLevelManager>();
  // the map's stations panel, a page at a time
  r.add<StationPages>();
}

}  // namespace game
