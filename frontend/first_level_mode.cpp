#include "frontend/first_level_mode.h"

#include <algorithm>
#include <filesystem>

#include "characters/character.h"
#include "jas/globals.h"
#include "platform/camera.h"
#include "platform/file_handler.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "shell/frame_loop.h"
#include "shell/game_mode_manager.h"
#include "platform/sys/input.h"
#include "runtime/action_scripts.h"
#include "world/resource_catalogue.h"

CFirstLevelMode::CFirstLevelMode(CAudioSystem* audio) : universe_(audio) {}

CFirstLevelMode::~CFirstLevelMode() {
  if (CActionWorld::Current == &World()) CActionWorld::Current = nullptr;
}

bool CFirstLevelMode::StartGame() {
  CActionWorld& world = World();
  const std::string* root = JasGlobalStore.GetString("curr_directory");
  const std::string* saves = JasGlobalStore.GetString("path_save");
  savePath_ = (root != nullptr ? *root : std::string()) + (saves != nullptr ? *saves : std::string()) + kSaveName + "/";

  std::error_code error;
  if (std::filesystem::is_regular_file(ResolvePath(savePath_ + "lump.sav"), error)) {
    if (world.LoadGame(savePath_) && world.FindCharacter("player") != nullptr) return true;
    // The folder as the file system names it: the game's root ends in the scripts' "\" separator.
    ShowMessageBox("Game Loading Error!", "Failed Loading Saved Game: " + ResolvePath(savePath_), MsgButtons::Ok,
                   MsgIcon::None);
    return false;
  }

  const std::string* level = JasGlobalStore.GetString("sp_start_level");
  if (level == nullptr || !world.LoadLevel(*level, "")) {
    ShowMessageBox("Level Loading Errror!", "Failed Loading Starting Level: " + (level ? *level : std::string()),
                   MsgButtons::Ok, MsgIcon::None);
    return false;
  }
  CFileHandler::CreateDirectory(savePath_, true);
  ActionScripts::QueueLoad("main");
  if (!world.levelScriptName.empty()) ActionScripts::QueueLoad(world.levelScriptName);

  CCharacter* player = world.MakeCharacter(0);
  player->LoadNpc("player");
  player->customName = kSaveName;
  if (!world.GetSpawns().empty()) {
    const CSpawnPoint& spawn = world.GetSpawns().front();
    player->SetPosition(spawn.x, spawn.y);
    player->SetBaseHeight(world.GetTerrain().GetGroundHeight(spawn.x, spawn.y));
  }
  return true;
}

bool CFirstLevelMode::Begin() {
  CActionWorld& world = World();
  CActionWorld::Current = &world;
  world.LoadTypeDescriptions(GetResourceCatalogue());
  if (!StartGame()) {
    SetExitFailure();
    if (Manager() != nullptr) Manager()->RequestPop();
    return true;
  }
  // The ground's tile textures: gfx_terrain_detail x 255 texels each way, in tiles of 256.
  if (const int* detail = JasGlobalStore.Get<int>("gfx_terrain_detail", kJasGlobalInt))
    world.GetTerrain().SetTextureDetail(*detail * 255, *detail * 255, 256);
  world.playing = true;
  world.ShowTerrain(true);
  world.ShowObstacles(true);
  world.spawnsShown = false;
  world.obstacleShapesShown = false;
  world.lightIconsShown = false;
  input::ShowCursor(false);
  cursorHidden_ = true;
  return true;
}

bool CFirstLevelMode::End() {
  CActionWorld& world = World();
  if (world.playing) world.SaveGame(savePath_, "");
  world.playing = false;
  world.GetIndicators().Clear();
  world.GetScreenEffects().KillAll();
  ActionScripts::Reset();
  world.UnloadTypeDescriptions(GetResourceCatalogue());
  if (cursorHidden_) input::ShowCursor(true);
  cursorHidden_ = false;
  return true;
}

void CFirstLevelMode::PointCamera() {
  CActionWorld& world = World();
  const CTerrainMaps& terrain = world.GetTerrain();
  CCameraController& camera = world.GetCamera();
  camera.mode = CCameraController::kFixedBase;
  if (const float* height = JasGlobalStore.Get<float>("cam_play_screen_height", kJasGlobalFloat))
    camera.viewHeight = *height;

  const CCharacter* player = world.FindCharacter("player");
  if (player == nullptr) {
    float x = static_cast<float>(terrain.GetCols()) * terrain.GetCellWidth() / 2;
    float y = static_cast<float>(terrain.GetRows()) * terrain.GetCellHeight() / 2;
    if (!world.GetSpawns().empty()) {
      x = world.GetSpawns().front().x;
      y = world.GetSpawns().front().y;
    }
    camera.basePoint = CVector3D(x, y, terrain.GetGroundHeight(x, y));
    return;
  }

  // Follow the player, then move the view back inside the map where it shows ground beyond it.
  camera.basePoint = CVector3D(player->GetX(), player->GetY(), player->GetZ());
  camera.SetupView();
  const int w = CCamera3D::GetScreenWidth();
  const int h = CCamera3D::GetScreenHeight();
  CVector3D corners[4];
  camera.ScreenToGround(corners[0], 0, 0);
  camera.ScreenToGround(corners[1], w, 0);
  camera.ScreenToGround(corners[2], 0, h);
  camera.ScreenToGround(corners[3], w, h);
  float lo[2] = {corners[0].x, corners[0].y};
  float hi[2] = {corners[0].x, corners[0].y};
  for (const CVector3D& c : corners) {
    lo[0] = std::min(lo[0], c.x);
    lo[1] = std::min(lo[1], c.y);
    hi[0] = std::max(hi[0], c.x);
    hi[1] = std::max(hi[1], c.y);
  }
  const float size[2] = {static_cast<float>(terrain.GetCols()) * terrain.GetCellWidth(),
                         static_cast<float>(terrain.GetRows()) * terrain.GetCellHeight()};
  float* target[2] = {&camera.basePoint.x, &camera.basePoint.y};
  for (int axis = 0; axis < 2; ++axis) {
    const float edge = size[axis] - 2.0f;
    float d = 0.0f;
    if (lo[axis] < 0.0f) d = -lo[axis];
    if (edge < hi[axis]) d += edge - hi[axis];
    if (hi[axis] - lo[axis] > edge) d = edge * 0.5f - *target[axis];
    *target[axis] += d;
  }
}

bool CFirstLevelMode::Draw() {
  PointCamera();
  World().Draw();
  return true;
}

bool CFirstLevelMode::Update(float dt) {
  ActionScripts::Update(dt);
  universe_.Update(dt);
  if (Keyboard().IsPressed(KEY_ESCAPE) && Manager() != nullptr) Manager()->RequestPop();
  return true;
}
