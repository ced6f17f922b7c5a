#pragma once
// The models the generator makes. Each writes its frame files into Data/models/intermediate/ (named
// <model>_<pose>.frm, as the hand-written model scripts there name them) and its texture atlas as
// Data/textures/models/<model>.tga, the name its materials carry. All run from the game's root folder.
//
// Models stand on z = 0 with z up and face -y, as the game's objects do.
#include <string>
#include <vector>

#include "tools/frmgen/frame_writer.h"

inline const std::string kFrameFolder = "Data/models/intermediate/";
inline const std::string kTextureFolder = "Data/textures/models/";

// The frames of one model: writes each pose under the model's name.
class FrameSet {
 public:
  FrameSet(std::string modelName, const Model& model, std::vector<FrameMaterial> materials)
      : name_(std::move(modelName)), model_(model), materials_(std::move(materials)) {}
  bool Write(const std::string& pose, const std::vector<Affine>& transforms);
  bool ok() const { return ok_; }

 private:
  std::string name_;
  const Model& model_;
  std::vector<FrameMaterial> materials_;
  bool ok_ = true;
};

// The material of a model's atlas texture with the given reflection and emission.
FrameMaterial AtlasMaterial(const std::string& modelName, float reflection = 0.25f,
                            const CColorRGBA& emission = CColorRGBA(0, 0, 0, 1));

bool MakeHero();       // hero_01: the character body
bool MakeHand();       // hand_01: the player's drawn hand
bool MakeCreature();   // 50_01: the heavy creature
bool MakeBomb();       // bomb_01
bool MakeFlare();      // flare_01
bool MakeGem();        // gem_01: an item
bool MakeObstacles();  // rock_01, crate_01, barrel_01, bush_01, lamp_01
bool MakeSack();       // sack_01: a sack of grain
bool MakeSign();       // sign_01: a signpost
bool MakeTurret();     // turret_01: the bandits' gun post
