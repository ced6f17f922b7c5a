#pragma once
// Obstacle types: one per kind of obstacle (a crate, a rock, a bush), each described by the JAS script
// path_obstacle + name + ".jas", which assigns the keys below. The types live in one program-wide list
// whose positions are the type indices the editor, obs_make, debris and views pass. Levels queue the
// names they need (Require) and load them at once (LoadPending: the name queued last first, every type at
// the next index, also one whose load failed; such a type makes no obstacle and draws no icon).
//
//   CObstacleDesc::Require("crate");
//   CObstacleDesc::LoadPending();
//   if (CObstacleDesc* crate = CObstacleDesc::Find("crate")) world->MakeObstacle(x, y, crate->index);
#include <cstdint>
#include <string>
#include <vector>

class CModelDesc;
class CObstacle;
class CResourceList;

struct CObstacleVertex {
  float x = 0, y = 0;
};

class CObstacleDesc {
 public:
  virtual ~CObstacleDesc() = default;

  // ---- the registry ----
  // Queues the name, A-Z lower-cased; false when it is queued or loaded already, or is not a bare file
  // name (names come from level files, scripts and other types and become paths).
  static bool Require(std::string name);
  // While names wait: takes the last, loads it and appends the type at the next index, whatever its
  // load gave. Names a load queues (obstacle debris) are loaded by the same call.
  static void LoadPending();
  // Deletes every type, the last first. The queue stays.
  static void DeleteAll();
  // The type of exactly that name, or null.
  static CObstacleDesc* Find(const std::string& name);
  // The type at that index, or null.
  static CObstacleDesc* AtIndex(int index);
  static int Count();
  // The names waiting to be loaded, in queue order.
  static const std::vector<std::string>& Pending();

  // ---- one type ----
  // Runs the script and checks what it set; every problem is shown under "CObstacleDesc Error". Fields
  // set before a failing step keep their values.
  bool Load(const std::string& typeName);
  // The definition file the type is read from: path_obstacle, the name and ".jas".
  std::string FilePath() const;
  // A new obstacle of this type at (x, y), not yet in any world; null for a type whose load failed.
  CObstacle* MakeObstacle(float x, float y);
  // Sets a new (or freshly read) obstacle up from this type: shape, body, mobility, life, light holder,
  // model and animation.
  void SetupObstacle(CObstacle* obstacle, float x, float y);
  // Adds the model (its file name without folders) and the obstacle debris types to the list.
  void CollectResources(CResourceList& list) const;
  // atan(r x iconSizeRate) / 1.570796, squared, at most 1, where r is the larger of the model's x and y
  // sizes times the model scale.
  float ComputeIconSize() const;
  // The model as a palette icon in the unit square of the current transform, lit by a lamp of its own;
  // nothing for a type whose load failed.
  void DrawIcon();
  // A warning box with the text, captioned "CObstacleDesc Error".
  static void ShowError(const std::string& text);

  const std::string& GetName() const { return name; }
  // The larger of the model's x and y sizes times the model scale; 0 without a model.
  float ModelRadius() const;

  float iconSizeRate = 2.5f;
  std::int32_t index = -1;
  std::string name;
  // Whether Load succeeded.
  bool loaded = false;
  std::int32_t shapeKind = 0;
  float rad = 0.5f;
  std::vector<CObstacleVertex> vertices;
  std::int32_t random_rot = 0;
  float height = 0.0f;
  std::int32_t is_physical = 1;
  std::int32_t is_mobile = 1;
  float mass = 1.0f;
  float elasticity = 0.0f;
  float hardness = 0.0f;
  float drag = 0.0f;
  float s_fric = 0.5f;
  float k_fric = 0.05f;
  float stretchiness = 2.0f;
  float life = 100.0f;
  float hide_life = -1.0f;
  float hide_time = 0.0f;
  float col_dam_ignore = 1.0f;
  float col_dam_cap = 1000.0f;
  std::vector<std::string> damage_sounds;
  std::vector<float> deb_time_ls, deb_time_hs;
  std::vector<float> deb_life_ls, deb_life_hs;
  std::vector<float> deb_speed_ls, deb_speed_hs;
  std::vector<std::int32_t> deb_die_nums;
  // One per debris entry: 'i' item, 'p' particle, 'o' obstacle, 0 unrecognised.
  std::vector<char> debrisKinds;
  std::vector<std::string> deb_names;
  std::int32_t is_light_hoarder = 0;
  float light_offset_x = 0.0f, light_offset_y = 0.0f, light_offset_z = 0.0f;
  float start_light = 0.0f;
  float max_light = 100.0f;
  float min_glow_light = 0.0f;
  float light_range = 25.0f;
  float light_attract = 1.0f;
  float emission_rate = 0.0f;
  float gfx_light_offset = 0.0f;
  float light_softness = 0.0f;
  // 1 damage, 2 idle.
  std::int32_t animType = 1;
  CModelDesc* model = nullptr;
  std::string modelName;
  float vis_res_model_scale = 1.0f;
  std::int32_t vis_res_model_outlines = 1;
  std::int32_t vis_res_model_sphere_map = 0;
  float iconSize = 1.0f;

 private:
  // Steps of Load after the script ran; false stops the load.
  bool ReadDebris(const std::vector<std::string>& types);
  bool ReadShape(std::string shape, const std::vector<float>& xs, const std::vector<float>& ys);
  bool ReadModel(const std::string& modelKey, std::string animKey);
  void CheckAnimations() const;
  // "Obstacle Desc: " + name + "\n" + text, shown.
  void Complain(const std::string& text) const;
};
