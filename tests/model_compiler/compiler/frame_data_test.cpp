// Frame files: what a sound one reads as, every check a damaged one fails (and a cut at every byte), and
// the normal makers: welding tolerance, flat shade, auto smooth and super smooth.
#include "model_compiler/frame_data.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/message_box.h"
#include "tests/model_compiler/compiler/model_bytes.h"

namespace {

using mbytes::Frame;

bool ReadFrame(const std::string& bytes, CFrameData& out) {
  std::istringstream in(bytes);
  return out.Read(in);
}

void ExpectVec(const CVector3D& v, float x, float y, float z, const std::string& what = "") {
  EXPECT_EQ(v.x, x) << what;
  EXPECT_EQ(v.y, y) << what;
  EXPECT_EQ(v.z, z) << what;
}

TEST(FrameFile, ReadsEverySection) {
  Frame f = mbytes::Cube(2);
  f.second = {7, 7};
  mbytes::Material red;
  red.colours[0] = 0.5f;
  f.materials.push_back(red);
  f.materialList[11] = 1;
  CFrameData frame;
  ASSERT_TRUE(ReadFrame(mbytes::FrameBytes(f), frame));
  EXPECT_EQ(frame.vertices.Size(), 8u);
  ExpectVec(frame.vertices.positions[7], 1, 1, 1);
  EXPECT_EQ(frame.triangles.corners, f.corners);
  EXPECT_EQ(frame.triangles.second, f.second);
  EXPECT_EQ(frame.uvs, f.uvs);
  ASSERT_EQ(frame.materials.size(), 2u);
  EXPECT_EQ(frame.materials[1].ambient.r, 0.5f);
  EXPECT_EQ(frame.materials[1].texture, nullptr);
  EXPECT_EQ(frame.materialList.values, f.materialList);
  EXPECT_EQ(frame.TriangleCount(), 12u);
}

TEST(FrameFile, DamagedFramesFailAndChangeNothing) {
  const Frame good = mbytes::Cube();
  struct Case {
    const char* what;
    void (*damage)(Frame&);
  } cases[] = {
      {"corner count not a multiple of 3", [](Frame& f) { f.corners.pop_back(); }},
      {"corner at the vertex count", [](Frame& f) { f.corners[7] = 8; }},
      {"corner far beyond", [](Frame& f) { f.corners[0] = 0xFFFFFFFF; }},
      {"UV list one value short", [](Frame& f) { f.uvs.pop_back(); }},
      {"UV list empty", [](Frame& f) { f.uvs.clear(); }},
      {"material list shorter than the triangles", [](Frame& f) { f.materialList.pop_back(); }},
      {"material index at the material count", [](Frame& f) { f.materialList[3] = 1; }},
      {"material index beyond the triangles", [](Frame& f) { f.materialList.push_back(5); }},
      {"no materials for the list", [](Frame& f) { f.materials.clear(); }},
  };
  for (const Case& c : cases) {
    Frame bad = good;
    c.damage(bad);
    CFrameData frame;
    frame.uvs = {42};
    EXPECT_FALSE(ReadFrame(mbytes::FrameBytes(bad), frame)) << c.what;
    EXPECT_EQ(frame.uvs, std::vector<float>{42}) << c.what;
    EXPECT_EQ(frame.vertices.Size(), 0u) << c.what;
  }
  // What the checks allow: a longer UV list and a longer material list with sound entries, unused vertices.
  Frame generous = good;
  generous.uvs.push_back(3);
  generous.materialList.push_back(0);
  generous.positions.push_back({9, 9, 9});
  generous.normals.push_back({0, 0, 1});
  generous.uvs.insert(generous.uvs.end(), {0, 0});
  CFrameData frame;
  EXPECT_TRUE(ReadFrame(mbytes::FrameBytes(generous), frame));
}

TEST(FrameFile, FalseCountsFailBeforeAnythingIsAllocated) {
  // Each count claims far more than the file holds.
  for (int section = 0; section < 5; ++section) {
    std::string bytes;
    const Frame f = mbytes::Cube();
    std::string sections[5];
    mbytes::Vertices(sections[0], f.positions, f.normals);
    mbytes::U32List(sections[1], f.corners);
    mbytes::U32List(sections[1], f.second);
    mbytes::F32List(sections[2], f.uvs);
    mbytes::U32(sections[3], 1);
    mbytes::MaterialBytes(sections[3], f.materials[0]);
    mbytes::U32List(sections[4], f.materialList);
    sections[section].replace(0, 4, "\xff\xff\xff\x7f");
    for (const std::string& s : sections) bytes += s;
    CFrameData frame;
    EXPECT_FALSE(ReadFrame(bytes, frame)) << section;
  }
}

TEST(FrameFile, EveryCutFails) {
  Frame f = mbytes::Cube(1, "Data/textures/none.tga");
  const std::string bytes = mbytes::FrameBytes(f);
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    CFrameData frame;
    ASSERT_FALSE(ReadFrame(bytes.substr(0, n), frame)) << n;
  }
  CFrameData frame;
  EXPECT_TRUE(ReadFrame(bytes, frame));
  msgbox::ClearRecorded();
}

TEST(FrameFile, LoadFailsForAMissingFile) {
  CFrameData frame;
  EXPECT_FALSE(frame.Load("no/such/frame.frm"));
}

// A frame read from the description, or a failure.
CFrameData Loaded(const Frame& f) {
  CFrameData frame;
  EXPECT_TRUE(ReadFrame(mbytes::FrameBytes(f), frame));
  return frame;
}

TEST(FrameWeld, TolerancePerAxisIsStrict) {
  const float d = 0.00001f;
  Frame f;
  // Corners visit: origin, just inside on x, exactly the tolerance on y, inside on all three, far away,
  // then a point inside of the second welded point only.
  f.positions = {{0, 0, 0}, {d * 0.99f, 0, 0}, {0, d, 0}, {d / 2, -d / 2, d / 2}, {5, 5, 5}, {0, d * 1.5f, 0}};
  f.normals.assign(6, {0, 0, 1});
  f.uvs.assign(12, 0);
  f.corners = {0, 1, 2, 3, 4, 5};
  f.materials = {mbytes::Material()};
  f.materialList = {0, 0};
  for (PositionSearch search : {PositionSearch::Linear, PositionSearch::Grid}) {
    std::vector<CVector3D> welded;
    std::vector<std::uint32_t> corners;
    Loaded(f).WeldPositions(welded, corners, search);
    ASSERT_EQ(welded.size(), 3u);
    ExpectVec(welded[1], 0, d, 0);
    EXPECT_EQ(corners, (std::vector<std::uint32_t>{0, 0, 1, 0, 2, 1}));
  }
}

TEST(FrameWeld, UnusedVerticesAreLeftOutAndOrderFollowsTheCorners) {
  Frame f;
  f.positions = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 0, 0}};
  f.normals.assign(4, {0, 0, 1});
  f.uvs.assign(8, 0);
  f.corners = {2, 3, 0};
  f.materials = {mbytes::Material()};
  f.materialList = {0};
  std::vector<CVector3D> welded;
  std::vector<std::uint32_t> corners;
  Loaded(f).WeldPositions(welded, corners);
  ASSERT_EQ(welded.size(), 2u);
  ExpectVec(welded[0], 3, 0, 0);
  ExpectVec(welded[1], 1, 0, 0);
  EXPECT_EQ(corners, (std::vector<std::uint32_t>{0, 1, 1}));
}

TEST(FrameNormals, FlatShadeMakesOneVertexPerCorner) {
  Frame f = mbytes::Cube(2);
  f.positions.push_back({7, 7, 7});  // used by no triangle: dropped
  f.normals.push_back({0, 1, 0});
  f.uvs.insert(f.uvs.end(), {0.25f, 0.75f});
  CFrameData frame = Loaded(f);
  frame.FlatShade();
  ASSERT_EQ(frame.vertices.Size(), 36u);
  ASSERT_EQ(frame.vertices.normals.size(), 36u);
  ASSERT_EQ(frame.uvs.size(), 72u);
  for (std::uint32_t k = 0; k < 36; ++k) {
    EXPECT_EQ(frame.triangles.corners[k], k);
    const std::uint32_t v = f.corners[k];
    ExpectVec(frame.vertices.positions[k], f.positions[v].x, f.positions[v].y, f.positions[v].z);
    EXPECT_EQ(frame.uvs[2 * k], f.uvs[2 * v]);
    EXPECT_EQ(frame.uvs[2 * k + 1], f.uvs[2 * v + 1]);
  }
  // The cube's faces point out: bottom, top, -y, +y, -x, +x, two triangles each.
  const float expected[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int k = 0; k < 36; ++k) {
    const float* n = expected[k / 6];
    ExpectVec(frame.vertices.normals[k], n[0], n[1], n[2], std::to_string(k));
  }
  EXPECT_EQ(frame.triangles.second, f.second);
  EXPECT_EQ(frame.materialList.values, f.materialList);
}

TEST(FrameNormals, AutoSmoothKeepsSeamsApartAndSuperSmoothJoinsThem) {
  // Two triangles folded along x = 0, the fold's vertices doubled as for a texture seam, plus a vertex
  // at a used position and one alone.
  Frame f;
  f.positions = {{0, 0, 0}, {0, 1, 0}, {-1, 0, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {-1, 0, 1}, {3, 3, 3}};
  f.normals.assign(8, {0, 0, 9});
  f.uvs.assign(16, 0);
  f.corners = {0, 2, 1, 3, 4, 5};
  f.materials = {mbytes::Material()};
  f.materialList = {0, 0};
  CFrameData autoSmooth = Loaded(f);
  autoSmooth.AutoSmooth();
  // A sum of one face normal is normalised once more.
  const CVector3D leftFace = FaceNormal(CVector3D(0, 0, 0), CVector3D(-1, 0, 1), CVector3D(0, 1, 0));
  const CVector3D rightFace = FaceNormal(CVector3D(0, 0, 0), CVector3D(0, 1, 0), CVector3D(1, 0, 1));
  const CVector3D left = UnitOrX(leftFace), right = UnitOrX(rightFace);
  ExpectVec(autoSmooth.vertices.normals[0], left.x, left.y, left.z);
  ExpectVec(autoSmooth.vertices.normals[3], right.x, right.y, right.z);
  ExpectVec(autoSmooth.vertices.normals[6], 1, 0, 0);  // no triangle
  ExpectVec(autoSmooth.vertices.normals[7], 1, 0, 0);

  for (PositionSearch search : {PositionSearch::Linear, PositionSearch::Grid}) {
    CFrameData superSmooth = Loaded(f);
    superSmooth.SuperSmooth(search);
    const CVector3D joined = UnitOrX(leftFace + rightFace);
    for (int v : {0, 1, 3, 4}) ExpectVec(superSmooth.vertices.normals[v], joined.x, joined.y, joined.z);
    ExpectVec(superSmooth.vertices.normals[2], left.x, left.y, left.z);
    ExpectVec(superSmooth.vertices.normals[6], left.x, left.y, left.z);  // unused, at a used position
    ExpectVec(superSmooth.vertices.normals[7], 0, 0, 9);                // unused and alone: the file's
    EXPECT_EQ(superSmooth.triangles.corners, f.corners);
  }
}

TEST(FrameNormals, ZeroAreaTrianglesGiveTheXAxis) {
  ExpectVec(FaceNormal(CVector3D(1, 1, 1), CVector3D(1, 1, 1), CVector3D(2, 2, 2)), 1, 0, 0);
  ExpectVec(FaceNormal(CVector3D(0, 0, 0), CVector3D(1, 0, 0), CVector3D(2, 0, 0)), 1, 0, 0);
  ExpectVec(UnitOrX(CVector3D(0, 0, 0)), 1, 0, 0);
  ExpectVec(UnitOrX(CVector3D(0, -3, 4)), 0, -0.6f, 0.8f);
}

TEST(FrameNormals, SuperSmoothTakesTheLastWeldedPositionAVertexMatches) {
  // Welded positions 0 and 1 lie 1.5 tolerances apart; a vertex halfway matches both and takes the later.
  const float d = 0.00001f;
  Frame f;
  f.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {d * 1.5f, 0, 0}, {1, 0, 1}, {0, 1, 1}, {d * 0.75f, 0, 0}};
  f.normals.assign(7, {0, 0, 0});
  f.uvs.assign(14, 0);
  f.corners = {0, 1, 2, 3, 4, 5};
  f.materials = {mbytes::Material()};
  f.materialList = {0, 0};
  for (PositionSearch search : {PositionSearch::Linear, PositionSearch::Grid}) {
    CFrameData frame = Loaded(f);
    frame.SuperSmooth(search);
    const CVector3D second = frame.vertices.normals[3];
    ExpectVec(frame.vertices.normals[6], second.x, second.y, second.z);
  }
}

}  // namespace
