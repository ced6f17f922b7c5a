#include "frontend/playing_game_mode.h"

#include <algorithm>
#include <cmath>

#include "characters/character.h"
#include "frontend/game_mode_manager.h"
#include "jas/globals.h"
#include "platform/camera.h"
#include "platform/file_handler.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/sys/events.h"
#include "platform/sys/input.h"
#include "runtime/action_scripts.h"
#include "world/action_universe.h"
#include "world/action_world.h"
#include "world/camera_controller.h"
#include "world/save_folder.h"

std::vector<CPlayingGameMode*> CPlayingGameMode::Active;

namespace {

std::string StringGlobal(const char* name) {
  const std::string* value = JasGlobalStore.GetString(name);
  return value != nullptr ? *value : std::string();
}

// The clock window at the bottom centre of the screen.
void PlaceClock(CActionClock& clock) {
  const float w = static_cast<float>(CCamera3D::GetScreenWidth());
  const float h = static_cast<float>(CCamera3D::GetScreenHeight());
  clock.y = h - clock.height;
  clock.x = (w - clock.width) * 0.5f;
}

// Bisection steps of the share of the map's correction that keeps the player in view: a thousandth of a
// correction of several units is far below a pixel.
constexpr int kShareSteps = 12;

// Whether the character's whole body would show on the screen with the camera's base point at `base`, at
// least CPlayingGameMode::kEdgeMargin pixels clear of the screen's edges, and overlap none of the panels'
// boxes (boxes that only touch it leave it whole).
bool BodyInView(const CCameraController& camera, const CVector3D& base, CCharacter& character,
                const std::vector<std::array<float, 4>>& panels) {
  constexpr float m = CPlayingGameMode::kEdgeMargin;
  float box[4];
  if (!camera.ScreenBoxFrom(base, character.GetWorldMin(), character.GetWorldMax(), box) || box[0] < m ||
      box[1] < m || box[2] > static_cast<float>(CCamera3D::GetScreenWidth()) - m ||
      box[3] > static_cast<float>(CCamera3D::GetScreenHeight()) - m)
    return false;
  for (const std::array<float, 4>& panel : panels)
    if (box[0] < panel[2] && panel[0] < box[2] && box[1] < panel[3] && panel[1] < box[3]) return false;
  return true;
}

}  // namespace

CPlayingGameMode::CPlayingGameMode(CActionUniverse* session, const std::string& name, bool isNewGame)
    : saveName(name), newGame(isNewGame), universe(session) {}

CPlayingGameMode::~CPlayingGameMode() {
  // A mode deleted without its End (a failed push) must not stay listed.
  std::erase(Active, this);
}

CActionWorld& CPlayingGameMode::World() const { return universe->GetWorld(); }

bool CPlayingGameMode::Begin() {
  Active.push_back(this);
  begun_ = true;
  CActionWorld& world = World();
  // Shown in messages and handed to scripts as the system writes paths, whatever the settings use.
  savePath = NormalizeSlashes(StringGlobal("curr_directory") + StringGlobal("path_save") + saveName + "/");

  if (newGame) {
    // Only a saved game's own folder may be emptied: a name that leads anywhere else starts nothing.
    if (!IsOwnSaveFolder(savePath)) {
      worldSpoiled_ = true;
      ShowMessageBox("Game Starting Error!", "Not A Save Folder: " + savePath, MsgButtons::Ok, MsgIcon::None);
      return false;
    }
    CFileHandler::CreateDirectory(savePath, true);
    ActionScripts::QueueLoad("main");
    player = world.MakeCharacter(0);
    if (player == nullptr) return false;
    player->LoadNpc("player");
    player->customName = saveName;
    // A new game's player enters at the first spawn point, standing on the ground there with its whole body,
    // as large as its .npc file made it.
    if (!world.GetSpawns().empty()) {
      const CSpawnPoint spawn = world.SpawnPlace(world.GetSpawns().front(), 0.5f * player->GetShapeSize());
      player->SetPosition(spawn.x, spawn.y);
      player->SetBaseHeight(world.GetTerrain().GetGroundHeight(spawn.x, spawn.y));
    }
    if (!world.levelScriptName.empty()) ActionScripts::QueueLoad(world.levelScriptName);
  } else {
    if (!world.LoadGame(savePath) || (player = world.FindCharacter("player")) == nullptr) {
      worldSpoiled_ = true;
      // A load given up for the game's quit is no error: nothing to say, and the game ends as asked (the
      // saved game as it was), back where it was started from if it went on.
      if (QuitAsked()) {
        player = nullptr;
        RequestPop();
        return true;
      }
      ShowMessageBox("Game Loading Error!", "Failed Loading Saved Game: " + ResolvePath(savePath), MsgButtons::Ok,
                     MsgIcon::None);
      return false;
    }
    player->customName = saveName;
  }

  world.playing = true;
  world.ShowTerrain(true);
  world.ShowObstacles(true);
  world.spawnsShown = false;
  world.lightIconsShown = false;
  world.obstacleShapesShown = false;
  CTerrainMaps& terrain = world.GetTerrain();
  terrain.SetSplatPreview(false);
  terrain.SetSplatBaking(false);

  CActionClock& clock = world.GetClock();
  PlaceClock(clock);
  // The clock is shown and runs while the game is played: the screen holds it beside the HUD.
  Screen().AddChild(&clock);
  hud.x = 0;
  hud.y = static_cast<float>(CCamera3D::GetScreenHeight()) - hud.height;
  hud.SetFromCharacter(*player);
  hud.y = static_cast<float>(CCamera3D::GetScreenHeight()) - hud.height;
  hud.shown = true;
  Screen().AddChild(&hud);
  input::ShowCursor(false);
  cursorHidden_ = true;
  ActionScripts::Update(0.05f);
  return true;
}

bool CPlayingGameMode::End() {
  CActionWorld& world = World();
  if (!worldSpoiled_) world.SaveGame(savePath, "");
  world.playing = false;
  world.GetIndicators().Clear();
  world.GetScreenEffects().KillAll();
  while (!Active.empty() && Active.back() != this) Active.pop_back();
  if (!Active.empty()) Active.pop_back();
  ActionScripts::Reset();
  world.GetTerrain().SetSplatBaking(true);
  if (Screen().Contains(&hud)) Screen().RemoveChild(&hud);
  if (Screen().Contains(&world.GetClock())) Screen().RemoveChild(&world.GetClock());
  if (cursorHidden_) input::ShowCursor(true);
  cursorHidden_ = false;
  return true;
}

void CPlayingGameMode::KeepCameraInMap() {
  CActionWorld& world = World();
  CCameraController& camera = world.GetCamera();
  const CTerrainMaps& terrain = world.GetTerrain();
  const int w = CCamera3D::GetScreenWidth();
  const int h = CCamera3D::GetScreenHeight();
  // The view's corners on the plane the player stands on, where the screen shows its ground: under a level
  // whose ground stands high, the plane z = 0 is met far beyond what the screen shows.
  const float z = camera.basePoint.z;
  CVector3D corners[4];
  camera.ScreenToPlane(corners[0], 0, 0, z);
  camera.ScreenToPlane(corners[1], w, 0, z);
  camera.ScreenToPlane(corners[2], 0, h, z);
  camera.ScreenToPlane(corners[3], w, h, z);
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
  float d[2] = {0.0f, 0.0f};
  for (int axis = 0; axis < 2; ++axis) {
    const float edge = size[axis] - 2.0f;
    if (lo[axis] < 0.0f) d[axis] = -lo[axis];
    if (edge < hi[axis]) d[axis] += edge - hi[axis];
    if (hi[axis] - lo[axis] > edge) d[axis] = edge * 0.5f - *target[axis];
  }
  // The map gives way to the player: near a side, a correction that would take its body off the screen, up
  // to the screen's edge or under a panel is cut back to the largest share of it that keeps the body whole
  // and seen.
  if (player != nullptr) {
    const CVector3D base = camera.basePoint;
    PanelBoxes(panels_);
    const auto shown = [&](float share) {
      return BodyInView(camera, CVector3D(base.x + d[0] * share, base.y + d[1] * share, base.z), *player,
                        panels_);
    };
    if (!shown(1.0f)) {
      float kept = 0.0f, lost = 1.0f;
      for (int step = 0; step < kShareSteps; ++step) {
        const float share = (kept + lost) * 0.5f;
        (shown(share) ? kept : lost) = share;
      }
      d[0] *= kept;
      d[1] *= kept;
    }
  }
  if (std::fabs(d[0]) < 0.00001f && std::fabs(d[1]) < 0.00001f) return;
  *target[0] += d[0];
  *target[1] += d[1];
  if (const float* height = JasGlobalStore.Get<float>("cam_play_screen_height", kJasGlobalFloat))
    camera.viewHeight = *height;
}

void CPlayingGameMode::PanelBoxes(std::vector<std::array<float, 4>>& boxes) {
  boxes.clear();
  // Read along the links, not with the list's cursor, which belongs to the GUI pass's walks.
  for (const auto* node = Screen().DrawList().GetHead(); node != nullptr; node = node->next) {
    const auto* element = static_cast<const CGuiElement*>(node->item);
    boxes.push_back({element->ToScreenX(0), element->ToScreenY(0), element->ToScreenX(element->width),
                     element->ToScreenY(element->height)});
  }
  if (Screen().Contains(&hud)) {
    std::array<float, 4> money;
    hud.MoneyBox(money.data());
    boxes.push_back(money);
  }
}

bool CPlayingGameMode::Draw() {
  CActionWorld& world = World();
  if (player != nullptr) {
    CCameraController& camera = world.GetCamera();
    camera.mode = CCameraController::kFixedBase;
    camera.basePoint = CVector3D(player->GetX(), player->GetY(), player->GetZ());
    if (const float* height = JasGlobalStore.Get<float>("cam_play_screen_height", kJasGlobalFloat))
      camera.viewHeight = *height;
    camera.SetupView();
    KeepCameraInMap();
  }
  world.Draw();
  return true;
}

bool CPlayingGameMode::Update(float dt) {
  CActionWorld& world = World();
  if (pendingLoad) {
    // A load that fails has already taken the old level apart: what is left is not the game to save.
    if (!world.LoadGame(savePath)) worldSpoiled_ = true;
    pendingLoad = false;
  }
  ActionScripts::Update(dt);
  PlaceClock(world.GetClock());
  universe->Update(dt);
  player = world.FindCharacter("player");
  if (player != nullptr) hud.SetFromCharacter(*player);

  if (Keyboard().IsPressed(KEY_ESCAPE)) {
    input::ShowCursor(true);
    MsgBoxRequest question;
    question.caption = "Vell";
    question.text = "Are you sure you want to quit?";
    question.buttons = MsgButtons::YesNo;
    question.icon = MsgIcon::Question;
    question.defaultAnswer = MsgAnswer::Yes;
    if (ShowMessageBox(question) == MsgAnswer::Yes) RequestPop();
    input::ShowCursor(false);
  }
  return true;
}

void CPlayingGameMode::RequestPop() {
  if (Manager() != nullptr) Manager()->RequestPop();
}
