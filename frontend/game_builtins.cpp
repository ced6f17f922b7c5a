// The game built-ins: scripts move the player to another place or level (teleport_player), restart the
// game in a level (repaint), save and load the game (game_save, game_load), leave it (game_quit) and show
// or hide the HUD (HUD_set_visible). They act on the running playing mode, the last entry of
// CPlayingGameMode::Active, and on the current world.
#include <string>

#include "characters/character.h"
#include "frontend/playing_game_mode.h"
#include "jas/errors.h"
#include "jas/framework.h"
#include "runtime/builtin_registry.h"
#include "world/action_world.h"

namespace {

// The running playing mode, or none after "JAS <name>: No Playing Game Mode Specified.".
CPlayingGameMode* ActivePlayingMode(const std::string& name) {
  if (CPlayingGameMode::Active.empty()) {
    ReportJasError("JAS " + name + ": No Playing Game Mode Specified.");
    return nullptr;
  }
  return CPlayingGameMode::Active.back();
}

CActionWorld* CurrentWorld(const std::string& name) {
  CActionWorld* world = CActionWorld::Current.Get();
  if (world == nullptr) ReportJasError("JAS " + name + ": No Vell World Specified.");
  return world;
}

bool RefuseArgs(const CJasCall& call, const std::string& name) {
  if (call.args.empty()) return false;
  ReportJasError("JAS " + name + ": Requires 0 Args.");
  return true;
}

// teleport_player and repaint (level name, x, y): a level change when the name is another level's, or
// always for repaint, then the player at (x, y) on the ground plane; the world carries it over.
int MovePlayer(CJasCall& call, const std::string& name) {
  static const std::int32_t masks[] = {kJasString, kJasNumber, kJasNumber};
  if (CheckJasArgs(call, name, 3, 3, masks) != 1) return -1;
  CPlayingGameMode* mode = ActivePlayingMode(name);
  if (mode == nullptr) return -1;
  CActionWorld* world = CurrentWorld(name);
  if (world == nullptr) return -1;
  CCharacter* player = world->FindCharacter("player");
  if (player == nullptr) {
    ReportJasError("JAS " + name + ": No Player Character Specified.");
    return -1;
  }
  const std::string level = call.args[0].GetString();
  const bool repaint = name == "repaint";
  if (level != world->levelName || repaint) {
    player->SetCollides(false);
    if (CCollidable* shape = player->GetShape()) shape->SetCollides(false);
    world->pendingLevel.nextLevel = level;
    world->pendingLevel.saveFolder = mode->savePath;
    world->pendingLevel.newGame = repaint;
  }
  player->SetPosition3D(static_cast<float>(call.args[1].GetNumber()), static_cast<float>(call.args[2].GetNumber()),
                        0.0f);
  call.result.SetNumber(1);
  return 1;
}

int TeleportPlayer(CJasCall& call) { return MovePlayer(call, "teleport_player"); }
int Repaint(CJasCall& call) { return MovePlayer(call, "repaint"); }

// game_save saves now (1 when it did, 0 when the world refused); game_load loads at the mode's next update.
int SaveOrLoad(CJasCall& call, const std::string& name) {
  if (RefuseArgs(call, name)) return -1;
  CPlayingGameMode* mode = ActivePlayingMode(name);
  if (mode == nullptr) return -1;
  CActionWorld* world = CurrentWorld(name);
  if (world == nullptr) return -1;
  if (name == "game_save") {
    // A world a failed load left half-made is no game to save.
    call.result.SetNumber(!mode->IsWorldSpoiled() && world->SaveGame(mode->savePath, "") ? 1 : 0);
  } else {
    mode->pendingLoad = true;
    call.result.SetNumber(1);
  }
  return 1;
}

int GameSave(CJasCall& call) { return SaveOrLoad(call, "game_save"); }
int GameLoad(CJasCall& call) { return SaveOrLoad(call, "game_load"); }

int GameQuit(CJasCall& call) {
  if (RefuseArgs(call, "game_quit")) return -1;
  CPlayingGameMode* mode = ActivePlayingMode("game_quit");
  if (mode == nullptr) return -1;
  mode->RequestPop();
  call.result.SetNumber(1);
  return 1;
}

int HudSetVisible(CJasCall& call) {
  static const std::int32_t masks[] = {kJasNumber};
  if (CheckJasArgs(call, "HUD_set_visible", 1, 1, masks) != 1) return -1;
  CPlayingGameMode* mode = ActivePlayingMode("HUD_set_visible");
  if (mode == nullptr) return -1;
  mode->Hud().shown = call.args[0].GetNumber() != 0.0;
  call.result.SetNumber(1);
  return 1;
}

const CActionBuiltInRegistrar RegisterGameBuiltins{{TeleportPlayer, "teleport_player"}, {Repaint, "repaint"},
                                                   {GameSave, "game_save"},             {GameLoad, "game_load"},
                                                   {GameQuit, "game_quit"},             {HudSetVisible, "HUD_set_visible"}};

}  // namespace
