// Obstacle types: the registry, reading a type's script and its checks, the icon size and the resources
// a type needs. Setting an obstacle up from its type is in obstacle.cpp, the palette icon in
// obstacle_icon.cpp.
#include "objects/obstacle_desc.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "jas/bindings.h"
#include "jas/framework.h"
#include "jas/globals.h"
#include "jas/served_value.h"
#include "objects/body_values.h"
#include "objects/obstacle.h"
#include "platform/ascii.h"
#include "platform/file_handler.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "render/model/model.h"
#include "render/model/model_desc.h"
#include "world/resource_list.h"

namespace {

// Owning pointers keep a description at one address while the vector grows, so the pointers handed
// out by Find and AtIndex stay valid until DeleteAll.
std::vector<std::unique_ptr<CObstacleDesc>>& Loaded() {
  static std::vector<std::unique_ptr<CObstacleDesc>> loaded;
  return loaded;
}

std::vector<std::string>& Queue() {
  static std::vector<std::string> pending;
  return pending;
}

// Each entry of deb_die_nums is the number of pieces of debris made when an obstacle of the type breaks: a
// billion held the game in one frame while it made them.
constexpr CServedRange kDebrisPieces{0, 64, "an obstacle breaks into", 1, "pieces of each kind of debris"};

}  // namespace

// True only when the name was newly queued. A type already in the registry is refused even if its
// load failed, so a file that failed is not queued again afterwards.
bool CObstacleDesc::Require(std::string typeName) {
  typeName = AsciiLower(std::move(typeName));
  if (!IsBareFileName(typeName) || Find(typeName) != nullptr) return false;
  if (std::find(Queue().begin(), Queue().end(), typeName) != Queue().end()) return false;
  Queue().push_back(std::move(typeName));
  return true;
}

void CObstacleDesc::LoadPending() {
  while (!Queue().empty()) {
    // The name is copied and popped before loading, because Load can call Require for debris
    // obstacles and push onto this same queue. The loop runs until those are done too; the last
    // name queued is loaded first.
    const std::string typeName = Queue().back();
    Queue().pop_back();
    auto desc = std::make_unique<CObstacleDesc>();
    // A type that fails to load still enters the registry, with loaded false, so it keeps an index
    // and Find returns it.
    desc->loaded = desc->Load(typeName);
    // The count before the push is the position the type is about to take, which is what AtIndex
    // looks up.
    desc->index = Count();
    Loaded().push_back(std::move(desc));
  }
}

// Obstacles and callers hold plain pointers to these descriptions, so none of those may be used
// after this. Names still queued stay queued.
void CObstacleDesc::DeleteAll() {
  while (!Loaded().empty()) Loaded().pop_back();
}

// The comparison is exact and the first match in load order wins. Names that came through Require
// are stored lower-cased.
CObstacleDesc* CObstacleDesc::Find(const std::string& typeName) {
  for (const auto& desc : Loaded())
    if (desc->name == typeName) return desc.get();
  return nullptr;
}

CObstacleDesc* CObstacleDesc::AtIndex(int i) {
  if (i < 0 || i >= Count()) return nullptr;
  return Loaded()[static_cast<std::size_t>(i)].get();
}

int CObstacleDesc::Count() { return static_cast<int>(Loaded().size()); }

const std::vector<std::string>& CObstacleDesc::Pending() { return Queue(); }

void CObstacleDesc::ShowError(const std::string& text) {
  ShowMessageBox("CObstacleDesc Error", text, MsgButtons::Ok, MsgIcon::Warning);
}

void CObstacleDesc::Complain(const std::string& text) const { ShowError("Obstacle Desc: " + name + "\n" + text); }

// Folder and name are joined as they are, so the global must end in a separator: "data/" and
// "crate" give "data/crate.jas".
std::string CObstacleDesc::FilePath() const {
  const std::string* folder = JasGlobalStore.GetString("path_obstacle");
  return (folder != nullptr ? *folder : std::string()) + name + ".jas";
}

bool CObstacleDesc::Load(const std::string& typeName) {
  // Set before anything can fail, as FilePath, Complain and Find use it, also for a type that did
  // not load.
  name = typeName;
  if (JasGlobalStore.GetString("path_obstacle") == nullptr) return false;

  // These locals hold raw script values until the Read methods turn them into fields; a script
  // that leaves out anim_type gets "damage".
  std::string shape, animKey = "damage", modelKey;
  std::vector<std::string> types;
  std::vector<float> xs, ys;
  // Each binding ties a script name to the address of a field or local. RunFile fills them, so the
  // checks and conversions must come after it.
  CJasBindings b;
  BindJasLong(b, "random_rot", &random_rot);
  BindJasFloat(b, "height", &height);
  BindJasLong(b, "is_physical", &is_physical);
  BindJasLong(b, "is_mobile", &is_mobile);
  BindJasFloat(b, "mass", &mass);
  BindJasFloat(b, "elasticity", &elasticity);
  BindJasFloat(b, "hardness", &hardness);
  BindJasFloat(b, "drag", &drag);
  BindJasFloat(b, "s_fric", &s_fric);
  BindJasFloat(b, "k_fric", &k_fric);
  BindJasFloat(b, "stretchiness", &stretchiness);
  BindJasFloat(b, "life", &life);
  BindJasFloat(b, "hide_life", &hide_life);
  BindJasFloat(b, "hide_time", &hide_time);
  BindJasFloat(b, "col_dam_ignore", &col_dam_ignore);
  BindJasFloat(b, "col_dam_cap", &col_dam_cap);
  BindJasStringVector(b, "damage_sounds", &damage_sounds);
  BindJasFloatVector(b, "deb_time_ls", &deb_time_ls);
  BindJasFloatVector(b, "deb_time_hs", &deb_time_hs);
  BindJasFloatVector(b, "deb_life_ls", &deb_life_ls);
  BindJasFloatVector(b, "deb_life_hs", &deb_life_hs);
  BindJasFloatVector(b, "deb_speed_ls", &deb_speed_ls);
  BindJasFloatVector(b, "deb_speed_hs", &deb_speed_hs);
  BindJasIntVector(b, "deb_die_nums", &deb_die_nums);
  BindJasStringVector(b, "deb_types", &types);
  BindJasStringVector(b, "deb_names", &deb_names);
  BindJasLong(b, "is_light_hoarder", &is_light_hoarder);
  BindJasFloat(b, "light_offset_x", &light_offset_x);
  BindJasFloat(b, "light_offset_y", &light_offset_y);
  BindJasFloat(b, "light_offset_z", &light_offset_z);
  BindJasFloat(b, "start_light", &start_light);
  BindJasFloat(b, "max_light", &max_light);
  BindJasFloat(b, "min_glow_light", &min_glow_light);
  BindJasFloat(b, "light_range", &light_range);
  BindJasFloat(b, "light_attract", &light_attract);
  BindJasFloat(b, "emission_rate", &emission_rate);
  BindJasFloat(b, "gfx_light_offset", &gfx_light_offset);
  BindJasFloat(b, "light_softness", &light_softness);
  BindJasString(b, "shape", &shape);
  BindJasFloat(b, "rad", &rad);
  BindJasFloatVector(b, "vert_x", &xs);
  BindJasFloatVector(b, "vert_y", &ys);
  BindJasString(b, "anim_type", &animKey);
  BindJasString(b, "vis_res_model", &modelKey);
  BindJasFloat(b, "vis_res_model_scale", &vis_res_model_scale);
  BindJasLong(b, "vis_res_model_outlines", &vis_res_model_outlines);
  BindJasLong(b, "vis_res_model_sphere_map", &vis_res_model_sphere_map);
  CJasFramework framework;
  const std::string path = FilePath();
  if (!framework.RunFile(path, b, "")) return false;
  static const std::string kCaption = "CObstacleDesc Error";
  for (std::int32_t& pieces : deb_die_nums) ServeField(kCaption, path, "deb_die_nums", pieces, kDebrisPieces);
  constexpr std::string_view kOwner = "an obstacle's";
  ServeBodyValue(kCaption, path, "vis_res_model_scale", vis_res_model_scale, EBodyValue::kModelScale, kOwner, 1);
  ServeBodyValue(kCaption, path, "mass", mass, EBodyValue::kMass, kOwner, 1);
  ServeBodyValue(kCaption, path, "drag", drag, EBodyValue::kDrag, kOwner, 0);
  ServeBodyValue(kCaption, path, "s_fric", s_fric, EBodyValue::kFriction, kOwner, 0.5);
  ServeBodyValue(kCaption, path, "k_fric", k_fric, EBodyValue::kFriction, kOwner, 0.05);

  if (!ReadDebris(types) || !ReadShape(shape, xs, ys)) return false;
  // Only a circle has a radius.
  if (shapeKind == kShapeCircle) ServeBodyValue(kCaption, path, "rad", rad, EBodyValue::kRadius, kOwner, 0.5);
  if (!ReadModel(modelKey, animKey)) return false;
  // ReadModel must have succeeded first, as this check and the icon size both use the model.
  // Missing animations only raise a complaint and do not fail the load.
  CheckAnimations();
  iconSize = ComputeIconSize();
  // A polygon of fewer than three points contains nothing and meets nothing: it fails as a shape without
  // size does.
  const bool flat = shapeKind == kShapePolygon && vertices.size() < 3;
  // The size comes from the model's extents, not the collision shape, so a model without extent
  // fails here. The negated test also refuses a NaN, which a plain <= 0 would let through.
  if (!(iconSize > 0.0f) || flat) {
    Complain("Are shape dimensions valid?");
    return false;
  }
  return true;
}

bool CObstacleDesc::ReadDebris(const std::vector<std::string>& types) {
  const std::size_t n = types.size();
  const std::size_t sizes[] = {deb_time_ls.size(),  deb_time_hs.size(),  deb_life_ls.size(), deb_life_hs.size(),
                               deb_speed_ls.size(), deb_speed_hs.size(), deb_die_nums.size(), deb_names.size()};
  for (std::size_t size : sizes) {
    // All eight lists must match deb_types in length, since SpawnDebris and Break use one index
    // across them. All of them empty is fine and means no debris.
    if (size == n) continue;
    ShowError("Debris vectors not all same length.");
    return false;
  }
  // An entry left at 0 has an unrecognized type: it raises a complaint, the load goes on, and
  // SpawnDebris makes nothing for it.
  debrisKinds.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string type = AsciiLower(types[i]);
    if (type == "item") {
      debrisKinds[i] = 'i';
    } else if (type == "particle") {
      debrisKinds[i] = 'p';
    } else if (type == "obstacle") {
      debrisKinds[i] = 'o';
      // Queues the other type so that the LoadPending loop loads it too; otherwise Find might give
      // SpawnDebris no type to make.
      Require(deb_names[i]);
    } else {
      Complain("Unrecognized debris type: " + type + ".");
    }
  }
  return true;
}

bool CObstacleDesc::ReadShape(std::string shape, const std::vector<float>& xs, const std::vector<float>& ys) {
  shape = AsciiLower(std::move(shape));
  if (shape == "polygon") {
    if (xs.size() != ys.size()) {
      Complain("\"vert_x\" and \"vert_y\" must be the same size.");
      return false;
    }
    shapeKind = kShapePolygon;
    vertices.clear();
    for (std::size_t i = 0; i < xs.size(); ++i) vertices.push_back({xs[i], ys[i]});
    return true;
  }
  if (shape == "circle") {
    shapeKind = kShapeCircle;
    return true;
  }
  Complain("\"shape\" string not recognized: \"" + shape + "\"");
  return false;
}

bool CObstacleDesc::ReadModel(const std::string& modelKey, std::string animKey) {
  modelName = modelKey;
  // Find can only count on the model once the request has been loaded, so these three calls keep
  // this order.
  CModelDesc::Request(modelKey);
  CModelDesc::LoadRequested();
  model = CModelDesc::Find(modelKey);
  if (model == nullptr) {
    Complain("Could not link with model: " + modelKey);
    return false;
  }
  animKey = AsciiLower(std::move(animKey));
  if (animKey == "damage") {
    animType = 1;
  } else if (animKey == "idle") {
    animType = 2;
  } else {
    Complain("\"anim_type\" string not recognized.");
    return false;
  }
  return true;
}

void CObstacleDesc::CheckAnimations() const {
  CModel probe;
  // Animations are looked up through a linked CModel, so a temporary one is linked for the checks
  // and unlinked below before it goes out of scope.
  model->Link(&probe);
  auto has = [&](const char* anim) { return probe.GetAnimationIndex(anim) >= 0; };
  // This depends on life and not on anim_type: an idle type that has life needs both animations.
  if (life > 0.0f && !has("damage")) Complain("Model representation requires \"damage\" animation.");
  if (animType == 2 && !has("idle")) Complain("Model representation requires \"idle\" animation.");
  if (hide_life > 0.0f && (!has("hide") || !has("unhide")))
    Complain("Model representation requires \"hide\" and \"unhide\" animations.");
  model->Unlink(&probe);
}

float CObstacleDesc::ModelRadius() const {
  if (model == nullptr) return 0.0f;
  return std::max(model->extents[0], model->extents[1]) * vis_res_model_scale;
}

float CObstacleDesc::ComputeIconSize() const {
  // The arc tangent squeezes any radius into 0 to 1, and squaring shrinks small ones further: a
  // product of 1 gives t = 0.5 and a size of 0.25. The divisor lies just under half of pi, so the
  // min keeps a huge model from passing 1.
  const float t = std::atan(ModelRadius() * iconSizeRate) / 1.570796f;
  return std::min(t * t, 1.0f);
}

void CObstacleDesc::CollectResources(CResourceList& list) const {
  if (model != nullptr)
    list.Add("model", CFileHandler::GetFileName(modelName));
  else
    Complain("Vis Rep type model, but no model could be found.");
  // Only debris obstacles are listed, by their type name; item and particle entries are passed
  // over.
  for (std::size_t i = 0; i < debrisKinds.size() && i < deb_names.size(); ++i)
    if (debrisKinds[i] == 'o') list.Add("obstacle", deb_names[i]);
}

CObstacle* CObstacleDesc::MakeObstacle(float x, float y) {
  // Types that failed to load can still be found in the registry, so they are refused here and the
  // caller must expect null.
  if (!loaded) return nullptr;
  auto* obstacle = new CObstacle;
  SetupObstacle(obstacle, x, y);
  return obstacle;
}
