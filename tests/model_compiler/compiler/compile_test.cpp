// The compile step and the model file: a two-frame model compared byte for byte with a file put together
// independently, the frame checks with their exact console texts, material and list merging, and the
// compile state the script's built-ins leave.
#include <gtest/gtest.h>

#include <sstream>

#include "model_compiler/model_desc.h"
#include "platform/image_tga_writer.h"
#include "tests/model_compiler/compiler/compiler_fixture.h"

namespace {

using ctest::CompilerTest;
using mbytes::Frame;

// Neighbours of a model whose vertices all lie apart: for each edge the first other triangle holding both
// of its vertices.
std::vector<std::uint32_t> NeighboursByVertex(const std::vector<std::uint32_t>& corners) {
  // Corners holds three vertex indices per triangle, and the result gets one entry per edge in the
  // same order. An entry is the offset of the neighbour's first corner, three times its triangle
  // number, so triangle 4 is stored as 12. An edge without a neighbour keeps 0xFFFFFFFF.
  std::vector<std::uint32_t> out;
  for (std::size_t s = 0; s < corners.size(); s += 3)
    for (std::size_t e = 0; e < 3; ++e) {
      // The modulo closes the triangle: edge 2 runs from corner 2 back to corner 0.
      const std::uint32_t a = corners[s + e], b = corners[s + (e + 1) % 3];
      std::uint32_t found = 0xFFFFFFFF;
      for (std::size_t r = 0; r < corners.size() && found == 0xFFFFFFFF; r += 3) {
        if (r == s) continue;
        int hits = 0;
        for (std::size_t k = 0; k < 3; ++k) hits += (corners[r + k] == a) + (corners[r + k] == b);
        // An ordinary neighbour scores one hit for each end of the edge. When both ends are the
        // same vertex, a single matching corner would already score two, so such an edge is left
        // without a neighbour.
        if (hits >= 2 && a != b) found = static_cast<std::uint32_t>(r);
      }
      out.push_back(found);
    }
  return out;
}

// Sets the first three values in each of three groups of four (0 to 2, 4 to 6, 8 to 10). Values 3,
// 7 and 11 keep the defaults of mbytes::Material.
mbytes::Material Coloured(float r, float g, float b, const std::string& texture = "") {
  mbytes::Material m;
  m.texture = texture;
  for (int i = 0; i < 3; ++i) {
    m.colours[4 * i] = r;
    m.colours[4 * i + 1] = g;
    m.colours[4 * i + 2] = b;
  }
  return m;
}

std::vector<mbytes::Vec> Scaled(const std::vector<mbytes::Vec>& v, float s) {
  std::vector<mbytes::Vec> out;
  for (const mbytes::Vec& p : v) out.push_back({p.x * s, p.y * s, p.z * s});
  return out;
}

// Two cube frames that share triangles and texture coordinates but differ in positions, normals
// and material order. SetUp writes them to disk, the tests add the script, and Expected() builds
// by hand the model that the compiler should produce from them.
class TwoFrameModel : public CompilerTest {
 protected:
  void SetUp() override {
    DecodedImage checker;
    checker.width = checker.height = 2;
    checker.bytesPerPixel = 3;
    // Two by two pixels of three bytes each make these twelve values.
    checker.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::filesystem::create_directories("Data/textures");
    // The texture has to exist before a compile, because a material whose texture fails to load is
    // stored without its name. A failed ASSERT here also keeps the test body from running.
    ASSERT_TRUE(SaveTga("Data/textures/checker.tga", checker, false));

    a_ = mbytes::Cube(1, "Data/textures/checker.tga");
    b_ = mbytes::Cube(2);
    // Taking the positions from a_ makes frame b exactly twice frame a, and the constant normals
    // below show whether each frame keeps the normals of its own file.
    b_.positions = Scaled(a_.positions, 2);
    for (mbytes::Vec& n : b_.normals) n = {0, 1, 0};
    // Frame b lists its materials the other way round and gives half its triangles the textured one.
    b_.materials = {Coloured(1, 0, 0), a_.materials[0]};
    // Entries count within b_'s own materials, so triangles 0 to 5 take the textured one (1) and 6
    // to 11 the red one (0).
    b_.materialList = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    WriteFrame("cube_a", a_);
    WriteFrame("cube_b", b_);
  }

  // Reads a_ and b_ at the time of the call, so a test that alters the frames first gets the
  // altered materials back in the result.
  mbytes::Model Expected() const {
    mbytes::Model m;
    m.castShadow = false;
    m.corners = a_.corners;
    m.neighbours = NeighboursByVertex(a_.corners);
    m.uvs = a_.uvs;
    // Materials are numbered over the whole model in the order they are first met: the textured
    // one from frame a is 0, the red one that frame b adds is 1.
    m.materials = {a_.materials[0], Coloured(1, 0, 0)};
    // Frame b's list is stored in the model's numbering: its local 1 becomes 0 and its local 0
    // becomes 1, which turns six ones and six zeros into six zeros and six ones.
    m.materialLists = {std::vector<std::uint32_t>(12, 0), {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}};
    // The corners, neighbours and texture coordinates are stored once for all frames; a frame has
    // just its positions, its normals and the index of its material list.
    m.frames = {{a_.positions, a_.normals, 0}, {b_.positions, b_.normals, 1}};
    // The doubled frame b decides the extents, not frame 0.
    m.extents[0] = m.extents[1] = m.extents[2] = 2;
    // Frames are numbered by first mention in the script, and naming cube_a again reuses frame 0,
    // hence 0, 1, 0. The durations are exact in binary, so rounding cannot upset the byte
    // comparison.
    m.animations = {{"spin", {0, 1, 0}, {0.5f, 0.25f, 0.125f}}, {"still", {1}, {1}}};
    return m;
  }

  Frame a_, b_;
};

TEST_F(TwoFrameModel, CompilesToTheBytesOfAnIndependentWriter) {
  WriteScript("twoframe", "// two frames, file normals\n"
                     "add_anim( \"spin\", \"cube_a\", 0.5, \"cube_b\", 0.25, \"cube_a\", 0.125 );\n"
                     "add_anim( \"still\", \"cube_b\", 1 );\n"
                     "normal_type( \"Default\" );\n"
                     "cast_shadow( 0 );\n");
  // The name is passed in mixed case and with its extension, while the script on disk is
  // twoframe.jas; the console text shows the plain lower-case name.
  const std::string out = Console([] { EXPECT_TRUE(CompileModel("TwoFrame.JAS")); });
  EXPECT_EQ(out, "\nCompiling twoframe.\nCompilation complete.\n");
  EXPECT_EQ(ModelFile("twoframe"), mbytes::ModelBytes(Expected()));
  EXPECT_TRUE(msgbox::Recorded().empty());
  // Writing again gives the same file.
  Console([] { EXPECT_TRUE(CompileModel("twoframe")); });
  // A second compile in the same process must start afresh: frames, materials or animations left
  // over from the first would change the bytes.
  EXPECT_EQ(ModelFile("twoframe"), mbytes::ModelBytes(Expected()));
}

TEST_F(TwoFrameModel, ATextureThatDoesNotLoadIsStoredWithoutAName) {
  // Both frames get the same missing name, so their textured materials still match and merge into
  // one, as Expected() assumes.
  a_.materials[0].texture = "Data/textures/missing.tga";
  b_.materials[1].texture = "Data/textures/missing.tga";
  WriteFrame("cube_a", a_);
  WriteFrame("cube_b", b_);
  WriteScript("twoframe", "add_anim( \"spin\", \"cube_a\", 0.5, \"cube_b\", 0.25, \"cube_a\", 0.125 );\n"
                     "add_anim( \"still\", \"cube_b\", 1 ); normal_type( \"default\" ); cast_shadow( 0 );\n");
  Console([] { EXPECT_TRUE(CompileModel("twoframe")); });
  mbytes::Model expected = Expected();
  // Expected() has copied the missing name from a_. Clearing it is the sole difference: the
  // material keeps its colours and its place in the lists.
  expected.materials[0].texture = "";
  EXPECT_EQ(ModelFile("twoframe"), mbytes::ModelBytes(expected));
  // This has to be an ASSERT, since the next line indexes the first recorded box.
  ASSERT_FALSE(msgbox::Recorded().empty());
  EXPECT_EQ(msgbox::Recorded()[0].caption, "Texture Loading Error");
}

TEST_F(CompilerTest, ScriptStateDecidesFlagNormalsAndFrames) {
  WriteFrame("box", mbytes::Cube());
  // The last two scripts first switch the shadow off: a call without arguments switches it on
  // again, while a string argument still ends in '0'. The 0.5 case shows that a fraction counts as
  // on and is not cut down to 0.
  struct Case {
    const char* script;
    char flag;
  } cases[] = {
      {"add_anim( \"a\", \"box\", 1 );", '1'},
      {"add_anim( \"a\", \"box\", 1 ); cast_shadow( 0 );", '0'},
      {"add_anim( \"a\", \"box\", 1 ); cast_shadow( 0.5 );", '1'},
      {"add_anim( \"a\", \"box\", 1 ); cast_shadow( 0 ); cast_shadow();", '1'},
      {"add_anim( \"a\", \"box\", 1 ); cast_shadow( 0 ); cast_shadow( \"no\" );", '0'},
  };
  for (const Case& c : cases) {
    WriteScript("flag", c.script);
    Console([] { EXPECT_TRUE(CompileModel("flag")); });
    const std::string file = ModelFile("flag");
    ASSERT_FALSE(file.empty()) << c.script;
    // The flag is the first byte of the model file, stored as the character '0' or '1'.
    EXPECT_EQ(file[0], c.flag) << c.script;
  }
}

// Compiles a script over frames made by the test and returns the console text.
class CompileErrors : public CompilerTest {
 protected:
  // Expects the compile to fail, so a script that should succeed has to call CompileModel itself.
  // The fixed name bad is the one that Failed() spells out.
  std::string Compile(const std::string& script) {
    WriteScript("bad", script);
    return Console([] { EXPECT_FALSE(CompileModel("bad")); });
  }
  // Gives the whole console output around the detail, so a comparison also catches extra or
  // missing lines.
  static std::string Failed(const std::string& detail) {
    return "\nCompiling bad.\n\nModel Loading Error: " + detail + "\nError compiling bad.jas.\n  Compilation terminated.\n";
  }
};

TEST_F(CompileErrors, FramesThatDoNotMatchFrameZero) {
  // Each variant below departs from the base in one respect, so that one particular check has to
  // report it.
  Frame base = mbytes::Cube();
  Frame moreVertices = base;  // one that no triangle uses
  moreVertices.positions.push_back({5, 5, 5});
  moreVertices.normals.push_back({0, 0, 1});
  // Nine vertices with two coordinates each need 18 values; the triangles stay those of the base.
  moreVertices.uvs.resize(18);
  Frame fewerTriangles = base;
  // Eleven triangles need 33 corners, and the material list is cut to match.
  fewerTriangles.corners.resize(33);
  fewerTriangles.materialList.resize(11);
  Frame otherCorners = base;
  // Swaps the last two corners of triangle 1: the counts and the vertices used stay the same, and
  // just the order differs.
  std::swap(otherCorners.corners[4], otherCorners.corners[5]);
  Frame otherUv = base;
  otherUv.uvs[7] = 0.5f;
  Frame longerUv = base;
  longerUv.uvs.push_back(0);
  longerUv.uvs.push_back(0);
  Frame otherMaterials = base;
  otherMaterials.materials.push_back(Coloured(0, 1, 0));
  otherMaterials.materialList[3] = 1;
  otherMaterials.second.clear();
  WriteFrame("base", base);
  WriteFrame("more_vertices", moreVertices);
  WriteFrame("fewer_triangles", fewerTriangles);
  WriteFrame("other_corners", otherCorners);
  WriteFrame("other_uv", otherUv);
  WriteFrame("longer_uv", longerUv);
  WriteFrame("other_materials", otherMaterials);

  struct Case {
    const char* frame;
    std::string message;
  } cases[] = {
      {"more_vertices", "The Number Of Vertices In Frame 2 Is Not\nConsistent With Frame 0.\n\nFrame 0 Has 8 Vertices.\nFrame 2 Has 9 Vertices."},
      {"fewer_triangles", "The Number Of Triangles In Frame 2 Is Not\nConsistent With Frame 0.\n\nFrame 0 Has 12 Triangles.\nFrame 2 Has 11 Triangles."},
      {"other_corners", "Triangle Index Info Inconsistent Between Frame 0 And Frame 2."},
      {"other_uv", "UV Coords Inconsistent Between Frame 0 And Frame 2."},
      // Frame 0 has no values to match frame 2's last two with.
      {"longer_uv", "UV Coords Inconsistent Between Frame 0 And Frame 2."},
  };
  // The faulty frame is named third and so is frame 2 in the messages. Frame 1 has other materials
  // and must pass before frame 2 is reported.
  for (const Case& c : cases)
    EXPECT_EQ(Compile(std::string("add_anim( \"a\", \"base\", 1, \"other_materials\", 1, \"") + c.frame +
                      "\", 1 ); normal_type( \"default\" );"),
              Failed(c.message))
        << c.frame;
  // Materials, material lists and the second list are not compared.
  WriteScript("good", "add_anim( \"a\", \"base\", 1, \"other_materials\", 1 ); normal_type( \"default\" );");
  Console([] { EXPECT_TRUE(CompileModel("good")); });
}

TEST_F(CompileErrors, MissingDamagedAndMisnamedFrames) {
  WriteFrame("base", mbytes::Cube());
  Frame cut = mbytes::Cube();
  ctest::WriteBytes(Intermediate("cut.frm"), mbytes::FrameBytes(cut).substr(0, 100));
  Frame wrongCorner = mbytes::Cube();
  // The cube has vertices 0 to 7, so 8 is the first index out of range.
  wrongCorner.corners[5] = 8;
  WriteFrame("wrong_corner", wrongCorner);
  const std::string script = "data/models/intermediate/bad.jas";
  struct Case {
    const char* frame;
  } cases[] = {{"missing"}, {"cut"}, {"wrong_corner"}, {"../intermediate/base"}};
  // The last name leads by its path to base.frm, which exists and loads under its plain name, yet
  // it must fail with the same message as a missing file.
  for (const Case& c : cases)
    EXPECT_EQ(Compile(std::string("add_anim( \"a\", \"base\", 1, \"") + c.frame + "\", 1 );"),
              Failed(std::string("Failed Loading data/models/intermediate/") + c.frame + ".frm For " + script + "."))
        << c.frame;
}

TEST_F(CompileErrors, ScriptsWithoutFramesOrThatCannotRun) {
  EXPECT_EQ(Compile("// nothing here\nnormal_type( \"flat shade\" );"),
            Failed("No Frames Named In data/models/intermediate/bad.jas."));
  // A script that cannot be opened prints two messages, the parser's and then the loader's, so
  // Failed() does not fit here.
  EXPECT_EQ(Console([] { EXPECT_FALSE(CompileModel("absent")); }),
            "\nCompiling absent.\n\nJAS Parsing Error: Could Not Open data/models/intermediate/absent.jas.\n"
            "\nModel Loading Error: Failed Parsing data/models/intermediate/absent.jas.\n"
            "Error compiling absent.jas.\n  Compilation terminated.\n");
  EXPECT_FALSE(std::filesystem::exists(Model("absent.dam")));
}

TEST_F(CompileErrors, AFailedCompileKeepsTheModelFileThereWas) {
  // The old bytes survive only if a failing compile leaves the output file unopened for writing or
  // puts its contents back.
  ctest::WriteBytes(Model("bad.dam"), "old model");
  Compile("add_anim( \"a\", \"nowhere\", 1 );");
  EXPECT_EQ(ModelFile("bad"), "old model");
}

TEST_F(CompilerTest, MaterialsAndListsAreStoredOnce) {
  // Three frames: two with the same assignment through differently ordered material lists, one other.
  Frame a = mbytes::Cube();
  a.materials = {Coloured(1, 0, 0), Coloured(0, 1, 0)};
  a.materialList = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  Frame b = a;
  b.materials = {Coloured(0, 1, 0), Coloured(1, 0, 0), Coloured(0, 0, 1)};
  // With b's own order, 1 is red and 0 is green, which is the same assignment as frame a's. Its
  // blue material is used by no triangle.
  b.materialList = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
  Frame c = a;
  c.materials = {Coloured(0, 0, 1), Coloured(1, 0, 0)};
  c.materialList = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  WriteFrame("a", a);
  WriteFrame("b", b);
  WriteFrame("c", c);
  WriteScript("merge", "add_anim( \"x\", \"a\", 1, \"b\", 1, \"c\", 1 ); normal_type( \"default\" );");
  Console([] { EXPECT_TRUE(CompileModel("merge")); });
  mbytes::Model m;
  m.corners = a.corners;
  m.neighbours = NeighboursByVertex(a.corners);
  m.uvs = a.uvs;
  m.materials = {Coloured(1, 0, 0), Coloured(0, 1, 0), Coloured(0, 0, 1)};
  // Frames a and b share list 0. In frame c, local 1 is red (0 in the model) and local 0 is blue
  // (2), giving eleven zeros and a 2.
  m.materialLists = {{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}};
  m.frames = {{a.positions, a.normals, 0}, {b.positions, b.normals, 0}, {c.positions, c.normals, 1}};
  m.extents[0] = m.extents[1] = m.extents[2] = 1;
  m.animations = {{"x", {0, 1, 2}, {1, 1, 1}}};
  EXPECT_EQ(ModelFile("merge"), mbytes::ModelBytes(m));
}

// A description that has compiled nothing must still write a complete file, equal to that of a
// default mbytes::Model.
TEST(ModelWrite, EmptyDescriptionAndItsExtents) {
  CModelDesc desc;
  std::ostringstream out;
  ASSERT_TRUE(desc.Write(out));
  mbytes::Model empty;
  EXPECT_EQ(out.str(), mbytes::ModelBytes(empty));
}

// A frame without vertices still counts as a frame, so this compiles, unlike a script that names
// none. With no vertex to raise them, the extents stay at their starting value, and the one frame
// refers to one empty material list.
TEST_F(CompilerTest, FramesWithoutVerticesGiveTheStartingExtents) {
  Frame empty;
  WriteFrame("empty", empty);
  WriteScript("void", "add_anim( \"a\", \"empty\", 1 );");
  Console([] { EXPECT_TRUE(CompileModel("void")); });
  mbytes::Model m;
  m.frames = {{{}, {}, 0}};
  m.materialLists = {{}};
  m.extents[0] = m.extents[1] = m.extents[2] = -200000000.0f;
  m.animations = {{"a", {0}, {1}}};
  EXPECT_EQ(ModelFile("void"), mbytes::ModelBytes(m));
}

}  // namespace
