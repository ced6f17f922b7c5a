#include "frontend/first_level_mode.h"

#include "jas/globals.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/sys/input.h"
#include "runtime/action_scripts.h"
#include "shell/frame_loop.h"
#include "shell/game_mode_manager.h"
#include "world/resource_catalogue.h"

CFirstLevelMode::CFirstLevelMode(CAudioSystem* audio) : universe_(audio) {}

CFirstLevelMode::~CFirstLevelMode() {
  if (CActionWorld::Current == &World()) CActionWorld::Current = nullptr;
}

bool CFirstLevelMode::Begin() {
  CActionWorld& world = World();
  CActionWorld::Current = &world;
  world.LoadTypeDescriptions(GetResourceCatalogue());
  const std::string* level = JasGlobalStore.GetString("sp_start_level");
  if (level == nullptr || !world.LoadLevel(*level, "")) {
    ShowMessageBox("Level Loading Errror!", "Failed Loading Starting Level: " + (level ? *level : std::string()),
                   MsgButtons::Ok, MsgIcon::None);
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
  ActionScripts::QueueLoad("main");
  if (!world.levelScriptName.empty()) ActionScripts::QueueLoad(world.levelScriptName);
  input::ShowCursor(false);
  cursorHidden_ = true;
  return true;
}

bool CFirstLevelMode::End() {
  CActionWorld& world = World();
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
  float x = static_cast<float>(terrain.GetCols()) * terrain.GetCellWidth() / 2;
  float y = static_cast<float>(terrain.GetRows()) * terrain.GetCellHeight() / 2;
  if (!world.GetSpawns().empty()) {
    x = world.GetSpawns().front().x;
    y = world.GetSpawns().front().y;
  }
  CCameraController& camera = world.GetCamera();
  camera.mode = CCameraController::kFixedBase;
  camera.basePoint = CVector3D(x, y, terrain.GetGroundHeight(x, y));
  if (const float* height = JasGlobalStore.Get<float>("cam_play_screen_height", kJasGlobalFloat))
    camera.viewHeight = *height;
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
