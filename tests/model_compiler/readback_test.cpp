// What the game makes of the compiler's files: a model compiled by the program reads back through the
// game's own reader with every value in place, every committed demo model loads with the animations its
// kind needs, and the demo models stand in a lit scene, posed by their animations, as a player sees them.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/texture.h"
#include "render/light.h"
#include "render/model/model.h"
#include "render/model/model_desc.h"
#include "tests/model_compiler/compiler/compiler_process.h"
#include "tests/model_compiler/compiler/model_bytes.h"
#include "tests/render/box_renderable.h"
#include "tests/render/model_test_support.h"
#include "tests/render/scene_fixture.h"

namespace {

namespace fs = std::filesystem;

// Loads model files through the game's CModelDesc and compares the result with what went in, first
// as data and last as pixels. A test fills its scratch folder, requests models by name, calls
// LoadRequested and then fetches the results with Find, in that order. The first test compiles two
// frames of its own and moves the result to where the reader looks, while the other two copy the
// committed demo models. Those two also release the demo textures by name at their end.
const fs::path kSource = MORVANE_SOURCE_DIR;

// The stream is a temporary that closes at the end of its statement, so the bytes are written out
// before the compiler starts. Binary mode keeps frame bytes unchanged.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The scratch folder of modeltest::ModelFolder is the game's root: its path_model is "models/".
class CompiledModels : public ::testing::Test {
 protected:
  // Copies the demo models with their textures, under the folder names the game's files use.
  void CopyDemoModels() {
    // The recursive copy creates its target folder but not that folder's parents, so Data/textures
    // has to exist first.
    fs::create_directories(folder_.Root() / "Data/textures");
    fs::copy(kSource / "Data/textures/models", folder_.Root() / "Data/textures/models", fs::copy_options::recursive);
    for (const auto& e : fs::directory_iterator(kSource / "Data/models"))
      if (e.path().extension() == ".dam") fs::copy_file(e.path(), folder_.Root() / "models" / e.path().filename());
  }

  modeltest::ModelFolder folder_;
};

TEST_F(CompiledModels, AModelFromTheProgramReadsBackWhole) {
  // Two frames of a cube, the second twice the size with a second material on half its triangles.
  mbytes::Frame a = mbytes::Cube(1);
  mbytes::Frame b = a;
  // The corner list stays as copied from a, so corner k is the same cube corner in both frames and
  // the position check below can work out frame 1 from a.
  for (mbytes::Vec& p : b.positions) p = {p.x * 2, p.y * 2, p.z * 2};
  mbytes::Material red;
  red.colours[0] = red.colours[4] = 1;
  red.colours[1] = red.colours[2] = red.colours[5] = red.colours[6] = 0;
  b.materials = {red, a.materials[0]};
  // One entry per triangle, an index into this frame's own materials: six triangles keep the
  // cube's material (1) and six take red (0). In the compiled model cube_a's material comes first,
  // so red is 0 here but 1 there.
  b.materialList = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
  const fs::path frames = folder_.Root() / "data/models/intermediate";
  Write(frames / "cube_a.frm", mbytes::FrameBytes(a));
  Write(frames / "cube_b.frm", mbytes::FrameBytes(b));
  // Both animations name cube_b, yet it must be stored once, which is why two frames are expected
  // below and not three.
  Write(frames / "twoframe.jas",
        "add_anim( \"spin\", \"cube_a\", 0.5, \"cube_b\", 0.25 );\nadd_anim( \"still\", \"cube_b\", 1 );\n"
        "normal_type( \"flat shade\" );\ncast_shadow( 0 );\n");
  // The input answers the prompts in order: the model's name, n to the question about continuing,
  // and an empty line for the exit key.
  const ctest::CompilerRun run = ctest::RunCompiler(folder_.Root().Path(), "twoframe\nn\n\n");
  ASSERT_TRUE(run.EndedWith(0));
  ASSERT_NE(run.out.find("Compilation complete."), std::string::npos) << run.out;
  // The compiler writes into data/models but the reader looks in models/. A rename of a missing
  // file throws, so the checks before it are fatal ones.
  fs::rename(folder_.Root() / "data/models/twoframe.dam", folder_.Root() / "models/twoframe.dam");

  // Requested with capitals although the file and the later Find use lower case, so the load
  // succeeds only if the reader matches names without regard to case.
  CModelDesc::Request("TwoFrame");
  CModelDesc::LoadRequested();
  CModelDesc* desc = CModelDesc::Find("twoframe");
  ASSERT_NE(desc, nullptr);
  EXPECT_TRUE(msgbox::Recorded().empty());
  EXPECT_FALSE(desc->castShadow);
  ASSERT_EQ(desc->frames.size(), 2u);
  // Flat shading: a vertex per corner, the cube's outward face normals, positions as in the frames.
  ASSERT_EQ(desc->frames[0].vertices.Size(), 36u);
  EXPECT_EQ(desc->TriangleCount(), 12u);
  // Flat shading keeps the corners in order, so vertex k is corner k of the frame. Doubling a
  // float is exact, so the positions can be compared without a tolerance.
  for (std::size_t k = 0; k < 36; ++k) {
    const mbytes::Vec& p = a.positions[a.corners[k]];
    EXPECT_EQ(desc->frames[1].vertices.positions[k], CVector3D(2 * p.x, 2 * p.y, 2 * p.z)) << k;
  }
  EXPECT_EQ(desc->frames[0].vertices.normals[0], CVector3D(0, 0, -1));
  EXPECT_EQ(desc->texCoords.size(), 72u);
  // Every edge of the closed cube has a neighbour across it.
  for (std::uint32_t n : desc->Adjacency()) EXPECT_LT(n, 36u);
  // The frames bring three materials in total, but cube_b's second is cube_a's own and must be
  // merged with it, leaving two.
  ASSERT_EQ(desc->materials.size(), 2u);
  EXPECT_EQ(desc->materials[1].diffuse, CColorRGBA(1, 0, 0, 1));
  ASSERT_EQ(desc->materialLists.size(), 2u);
  EXPECT_EQ(desc->frames[1].materialList, 1u);
  EXPECT_EQ(desc->Runs().runCount, 3);  // one run in the first list, two in the second
  // Frame 0 is half this size, so 2 on each axis shows that the extents take in the larger frame
  // and not just the first.
  for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(desc->extents[axis], 2.0f);
  ASSERT_EQ(desc->animations.size(), 2u);
  EXPECT_EQ(desc->animations[0].name, "spin");
  // The sum of the key times in the script, 0.5 + 0.25. The keys are indices into the shared
  // frames, so "still" refers to frame 1.
  EXPECT_EQ(desc->animations[0].length, 0.75f);
  EXPECT_EQ(desc->animations[0].keys, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(desc->animations[1].keys, (std::vector<std::uint32_t>{1}));
}

TEST_F(CompiledModels, EveryDemoModelLoadsWithTheAnimationsOfItsKind) {
  CopyDemoModels();
  // The set shared by hero_01 and 50_01, put in front of their own entries in the loop below;
  // their rows in the table list just the extras.
  const std::vector<std::string> runs = {"breathe", "runf", "runb", "runl", "runr", "attack"};
  struct Case {
    const char* name;
    std::vector<std::string> animations;
    bool castsShadow;
  } cases[] = {
      {"hero_01", {"push", "shoot"}, true},   {"50_01", {}, true},     {"hand_01", {"idle", "make_fist", "fist"}, false},
      {"bomb_01", {"idle"}, true},            {"flare_01", {"idle"}, false}, {"gem_01", {"idle"}, true},
      {"rock_01", {"idle", "damage", "hide", "unhide"}, true}, {"crate_01", {"idle", "damage", "hide", "unhide"}, true},
      {"barrel_01", {"idle", "damage", "hide", "unhide"}, true}, {"bush_01", {"idle", "damage", "hide", "unhide"}, true},
      {"lamp_01", {"idle", "damage", "hide", "unhide"}, true},
      {"sack_01", {"breathe", "runf", "runb", "runl", "runr"}, true},
      {"sign_01", {"breathe", "runf", "runb", "runl", "runr"}, true},
      {"turret_01", {"breathe", "runf", "runb", "runl", "runr", "shoot"}, true},
  };
  for (const Case& c : cases) CModelDesc::Request(c.name);
  CModelDesc::LoadRequested();
  EXPECT_TRUE(msgbox::Recorded().empty());
  // Taken by value because the list of expected animations may grow here: hero_01 goes from 2
  // names to 8, 50_01 from none to 6.
  for (Case c : cases) {
    if (std::string(c.name) == "hero_01" || std::string(c.name) == "50_01") c.animations.insert(c.animations.begin(), runs.begin(), runs.end());
    CModelDesc* desc = CModelDesc::Find(c.name);
    ASSERT_NE(desc, nullptr) << c.name;
    ASSERT_FALSE(desc->frames.empty()) << c.name;
    EXPECT_EQ(desc->castShadow, c.castsShadow) << c.name;
    CPlacedModel model;
    ASSERT_TRUE(desc->Link(&model)) << c.name;
    for (const std::string& a : c.animations) EXPECT_GE(model.GetAnimationIndex(a), 0) << c.name << " " << a;
    // Together with the name checks above, the equal count also catches an animation that nobody
    // expected.
    EXPECT_EQ(desc->animations.size(), c.animations.size()) << c.name;
    for (const CMaterial& m : desc->materials) {
      ASSERT_NE(m.texture, nullptr) << c.name;
      EXPECT_EQ(std::string(m.texture->GetName()), std::string("Data/textures/models/") + c.name + ".tga");
    }
    // Undoes the Link before the placed model goes out of scope at the end of this pass.
    desc->Unlink(&model);
  }
  for (const auto& e : fs::directory_iterator(folder_.Root() / "Data/textures/models"))
    ReleaseTexture(("Data/textures/models/" + e.path().filename().string()).c_str());
}

class DemoScene : public SceneGlTest {
 protected:
  DemoScene() : SceneGlTest(800, 400) {}
  // Built after the scene of the base class and destroyed before it, as members of a derived class
  // are.
  modeltest::ModelFolder folder_;
};

// Draws the scene once with the bare floor and once with the models, then counts the pixels that
// differ inside each model's box on the screen. Camera and light must stay the same between the
// two pictures.
TEST_F(DemoScene, TheDemoModelsStandInALitSceneAndAnimate) {
  fs::create_directories(folder_.Root() / "Data/textures");
  fs::copy(kSource / "Data/textures/models", folder_.Root() / "Data/textures/models", fs::copy_options::recursive);
  for (const auto& e : fs::directory_iterator(kSource / "Data/models"))
    if (e.path().extension() == ".dam") fs::copy_file(e.path(), folder_.Root() / "models" / e.path().filename());
  // The scene strokes silhouettes with the game's own brush texture.
  fs::copy_file(kSource / "Data/textures/stroke_01.tga", folder_.Root() / "Data/textures/stroke_01.tga");
  // A row of models on a floor, each playing one of its animations part way through.
  const std::pair<const char*, const char*> row[] = {{"rock_01", "idle"},  {"crate_01", "damage"}, {"barrel_01", "idle"},
                                                     {"hero_01", "runf"}, {"50_01", "attack"},    {"bomb_01", "idle"},
                                                     {"gem_01", "idle"},  {"flare_01", "idle"},   {"hand_01", "fist"},
                                                     {"bush_01", "idle"}, {"lamp_01", "damage"}};
  for (const auto& [name, animation] : row) CModelDesc::Request(name);
  CModelDesc::LoadRequested();
  // Centred at z -0.5 with a half height of 0.5, so its top lies at z 0, the height the models are
  // set down on.
  CBoxRenderable floor{{0, 0, -0.5f}, {22, 8, 0.5f}, {0.55f, 0.6f, 0.5f, 1}};
  floor.subdivisions = 40;
  floor.castsShadows = false;
  scene_.AddRenderable(&floor);
  scene_.GetLightManager().SetAmbient({0.35f, 0.35f, 0.35f, 1}, 0);
  CLight sun;
  sun.position = {-6, -10, 14};
  sun.range = 60;
  scene_.GetLightManager().AddLight(&sun);
  scene_.lighting = true;
  LookFrom({-4.5f, -14, 5.5f}, {-4.5f, 0, 1.2f});

  DrawFrame();
  const std::vector<unsigned char> empty = Frame(0, 0, width_, height_);

  std::vector<std::unique_ptr<CPlacedModel>> models;
  // The left edge of the next model. One of width 0.8 starting at -14 is centred at -13.6, and
  // with the gap of 0.6 the next starts at -12.6.
  float x = -14;
  for (const auto& [name, animation] : row) {
    CModelDesc* desc = CModelDesc::Find(name);
    ASSERT_NE(desc, nullptr) << name;
    const float width = std::max(desc->extents[0], 0.8f);
    // Held by pointer so that a model keeps its address when the vector grows; both the
    // description and the scene are given that address.
    models.push_back(std::make_unique<CPlacedModel>());
    CPlacedModel& model = *models.back();
    ASSERT_TRUE(desc->Link(&model));
    const int track = model.GetAnimationIndex(animation);
    ASSERT_GE(track, 0) << name << " " << animation;
    model.BlendAnimation(track, 1, 0);
    model.SetAnimationTime(track, 0.3f, true);
    // Standing on the floor: the lowest point of its pose at the floor's top.
    model.UpdateWorldBox();
    // The model has not been moved yet, so its box is measured about the origin: a lowest point of
    // -0.4 means lifting it by 0.4. The pose must be set before the box is updated, or the height
    // would belong to another pose.
    model.MoveTo({x + width / 2, 0, -model.worldMin.z});
    x += width + 0.6f;
    scene_.AddRenderable(&model);
  }
  for (int frame = 0; frame < 3; ++frame) {
    DrawFrame();
    for (auto& m : models) m->Update(0.05f);
    scene_.Update(0.05f);
  }
  // Drawn once more because the loop ends with an update, which no picture shows yet.
  DrawFrame();
  SaveScreenshot("demo_models");
  // Each model changes a good part of the picture inside its own box.
  const std::vector<unsigned char> shown = Frame(0, 0, width_, height_);
  for (std::size_t i = 0; i < models.size(); ++i) {
    CPlacedModel& m = *models[i];
    // The models have moved on in their animations since they were placed, so the box is taken
    // again for the pose in the picture.
    m.UpdateWorldBox();
    // Starts inside out, so that the first corner on the screen replaces both ends.
    int x0 = width_, y0 = height_, x1 = 0, y1 = 0;
    for (int corner = 0; corner < 8; ++corner) {
      int sx = 0, sy = 0;
      // The bits of the corner number choose the side on x, y and z: corner 5 is the largest x,
      // the smallest y and the largest z.
      ToScreen({corner & 1 ? m.worldMax.x : m.worldMin.x, corner & 2 ? m.worldMax.y : m.worldMin.y,
                corner & 4 ? m.worldMax.z : m.worldMin.z}, &sx, &sy);
      x0 = std::min(x0, sx), y0 = std::min(y0, sy), x1 = std::max(x1, sx), y1 = std::max(y1, sy);
    }
    int changed = 0, area = 0;
    for (int y = std::max(0, y0); y <= std::min(height_ - 1, y1); ++y)
      for (int px = std::max(0, x0); px <= std::min(width_ - 1, x1); ++px) {
        // Four bytes a pixel, row after row: x 10, y 2 in a picture 800 wide is at byte 6440. The
        // fourth byte is not compared.
        const std::size_t at = (static_cast<std::size_t>(y) * width_ + px) * 4;
        int difference = 0;
        for (int c = 0; c < 3; ++c) difference += std::abs(int(shown[at + c]) - int(empty[at + c]));
        // The differences of the three colours are added up: 10 in each makes 30 and does not
        // count, 31 does.
        changed += difference > 30;
        ++area;
      }
    // More than a fifth of the box must differ. A model wholly outside the picture has area 0 and
    // fails too, since 0 is not greater than 0.
    EXPECT_GT(changed, area / 5) << row[i].first << ": " << changed << " of " << area;
  }
  for (const auto& e : fs::directory_iterator(folder_.Root() / "Data/textures/models"))
    ReleaseTexture(("Data/textures/models/" + e.path().filename().string()).c_str());
  ReleaseTexture("Data/textures/stroke_01.tga");
}

}  // namespace
