// The model-file element records: their byte layout, what a damaged record does (fails, changes nothing,
// allocates nothing on a false count), the vertex-list blend, and the GL colour state a material sets.
#include "render/model_records.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "platform/binary_stream.h"
#include "platform/message_box.h"
#include "platform/texture.h"
#include "render/draw_params.h"
#include "tests/render/render_test_util.h"
#include "tests/support/sized_gl_window.h"

namespace {

using rtest::ExpectVec;

// Encodes through the project's own little-endian writer, so a damaged record below can be put
// together from counts and values and then cut at any byte.
std::string U32(std::uint32_t v) {
  std::ostringstream out;
  WriteLeU32(out, v);
  return out.str();
}

std::string Floats(std::initializer_list<float> values) {
  std::ostringstream out;
  for (float v : values) WriteLeFloat(out, v);
  return out.str();
}

// A stream that cannot seek, as a pipe would be: the readers cannot ask it for its length.
class UnseekableBuffer : public std::streambuf {
 public:
  // The default seekoff of std::streambuf reports failure, so tellg on a stream over this buffer
  // gives -1. The default underflow reports the end of input, so a read past the last byte fails
  // instead of blocking.
  explicit UnseekableBuffer(std::string bytes) : bytes_(std::move(bytes)) {
    // The get area has to point into the member: the parameter has been moved from by now, and it
    // dies when the constructor returns.
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 private:
  std::string bytes_;
};

// Entry i has position (base + i, 1, 2), and all normals are (0, 0, base), so a value shows both
// its list and its index: Vertices(3, 5) ends with position (7, 1, 2).
CVertexList Vertices(int n, float base) {
  CVertexList list;
  for (int i = 0; i < n; ++i) {
    list.positions.emplace_back(base + static_cast<float>(i), 1, 2);
    list.normals.emplace_back(0, 0, base);
  }
  return list;
}

TEST(VertexListRecord, LayoutAndRoundTrip) {
  std::stringstream stream;
  const CVertexList written = Vertices(3, 5);
  ASSERT_TRUE(written.Write(stream));
  // A 4-byte count, then 24 bytes a vertex: three floats of position followed at once by three of
  // normal. Three vertices make 76 bytes.
  EXPECT_EQ(stream.str().size(), 4u + 3 * 24);
  EXPECT_EQ(stream.str().substr(0, 4), U32(3));
  EXPECT_EQ(stream.str().substr(4, 24), Floats({5, 1, 2, 0, 0, 5}));
  CVertexList read = Vertices(10, 0);  // longer than the record: keeps exactly the record's entries
  ASSERT_TRUE(read.Read(stream));
  ASSERT_EQ(read.Size(), 3u);
  ASSERT_EQ(read.normals.size(), 3u);
  ExpectVec(read.positions[2], {7, 1, 2});
  ExpectVec(read.normals[1], {0, 0, 5});
}

TEST(VertexListRecord, EmptyRecordEmptiesTheList) {
  std::istringstream in(U32(0));
  CVertexList read = Vertices(4, 0);
  ASSERT_TRUE(read.Read(in));
  EXPECT_EQ(read.Size(), 0u);
  EXPECT_TRUE(read.normals.empty());
}

TEST(VertexListRecord, DamagedRecordsFailAndChangeNothing) {
  // One whole vertex, 24 bytes. The cases below claim two vertices where one is present, stop at
  // byte 23 of 24, or claim about 4.29 billion vertices, which would be some 103 GB.
  const std::string oneVertex = Floats({1, 2, 3, 4, 5, 6});
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"count cut short", U32(1).substr(0, 3)},
      {"count beyond the bytes left", U32(2) + oneVertex},
      {"vertex cut short", U32(1) + oneVertex.substr(0, 23)},
      {"the largest count", U32(0xffffffffu) + oneVertex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.bytes);
    CVertexList list = Vertices(2, 9);
    EXPECT_FALSE(list.Read(in));
    EXPECT_EQ(list.Size(), 2u);
    ExpectVec(list.positions[1], {10, 1, 2});
    EXPECT_TRUE(in.fail());

    // The same from a stream that cannot tell its length: the read runs into its end.
    UnseekableBuffer buffer(c.bytes);
    std::istream pipe(&buffer);
    // The list is the one the first read failed on. It still holds its two entries, so this check
    // also covers a second failure on the same object.
    EXPECT_FALSE(list.Read(pipe));
    EXPECT_EQ(list.Size(), 2u);
  }
}

TEST(VertexListBlend, ClampsAndRefusesDifferentSizes) {
  const CVertexList a = Vertices(3, 0), b = Vertices(3, 10);
  const CVertexList beyond(a, b, 1.5f);
  const CVertexList before(a, b, -1);
  const CVertexList middle(a, b, 0.25f);
  // The comparisons are exact, not within a tolerance: a weight clamped to 1 has to give b's own
  // floats, and one clamped to 0 has to give a's.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(beyond.positions[i], b.positions[i]);
    EXPECT_EQ(beyond.normals[i], b.normals[i]);
    EXPECT_EQ(before.positions[i], a.positions[i]);
  }
  // Entry 1 is 1 in a and 11 in b, so a quarter of the way is 1 + 0.25 * 10 = 3.5. The normals go
  // from z = 0 to z = 10 and give 2.5, which a renormalised result would turn into 1.
  ExpectVec(middle.positions[1], {3.5f, 1, 2});
  ExpectVec(middle.normals[0], {0, 0, 2.5f});  // not renormalised
  // Written as try and catch because the message is checked as well as the type. FAIL returns from
  // the test when nothing is thrown, and an exception of another type passes this handler and
  // fails the test in gtest.
  try {
    CVertexList bad(Vertices(3, 0), Vertices(4, 0), 0.5f);
    FAIL() << "no error";
  } catch (const CVertexListSizeError& e) {
    EXPECT_STREQ(e.what(), "CVertexList ctor error: CVertexLists Dissimilar Sizes!");
  }
}

TEST(IndexRecords, TriangleListsAndIndexListRoundTrip) {
  CTriangleIndexList triangles;
  triangles.corners = {0, 1, 2, 2, 1, 3};
  triangles.second = {7, 8, 9, 10, 11, 12};
  CIndexList plain;
  plain.values = {4, 0xffffffffu};
  std::stringstream stream;
  ASSERT_TRUE(triangles.Write(stream));
  ASSERT_TRUE(plain.Write(stream));
  // The record opens with the number of corner indices, 6 for two triangles rather than 2, and the
  // first index follows. The second list comes after the corners with a count of its own.
  EXPECT_EQ(stream.str().substr(0, 8), U32(6) + U32(0));
  CTriangleIndexList readTriangles;
  CIndexList readPlain;
  ASSERT_TRUE(readTriangles.Read(stream));
  ASSERT_TRUE(readPlain.Read(stream));
  EXPECT_EQ(readTriangles.corners, triangles.corners);
  EXPECT_EQ(readTriangles.second, triangles.second);
  EXPECT_EQ(readPlain.values, plain.values);
}

TEST(IndexRecords, ASecondListCutShortFailsTheWholeRecord) {
  // The corners 1, 2, 3 are complete, but the second list claims two values and has one. The old
  // corner 5 must survive, so the reader may not store the first list before the second has
  // arrived.
  std::istringstream in(U32(3) + U32(1) + U32(2) + U32(3) + U32(2) + U32(9));
  CTriangleIndexList list;
  list.corners = {5};
  EXPECT_FALSE(list.Read(in));
  EXPECT_EQ(list.corners, std::vector<std::uint32_t>{5});
  EXPECT_TRUE(list.second.empty());
}

// Sixteen floats, 64 bytes: ambient, diffuse, specular and emission in that order, each as red,
// green, blue, alpha.
const std::string kColours = Floats({0.1f, 0.2f, 0.3f, 0.4f, 1, 0.5f, 0.25f, 0.75f, 0.9f, 0.8f, 0.7f, 0.6f, 0, 0, 0.5f, 1});

TEST(MaterialRecord, UntexturedMaterialReadsItsFourColours) {
  // The name ends with a zero byte, so a lone zero is an empty name and means no texture. The
  // trailing word shows that the read stops right after the colours, at byte 65.
  std::istringstream in(std::string(1, '\0') + kColours + "next");
  CMaterial material;
  material.texture = reinterpret_cast<CTexture*>(&material);  // anything: the read must clear it
  ASSERT_TRUE(material.Read(in));
  EXPECT_EQ(material.texture, nullptr);
  EXPECT_EQ(material.ambient, CColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(material.diffuse, CColorRGBA(1, 0.5f, 0.25f, 0.75f));
  EXPECT_EQ(material.specular, CColorRGBA(0.9f, 0.8f, 0.7f, 0.6f));
  EXPECT_EQ(material.emission, CColorRGBA(0, 0, 0.5f, 1));
  std::string rest;
  in >> rest;
  EXPECT_EQ(rest, "next");
}

TEST(MaterialRecord, RecordRoundTripWithItsName) {
  CMaterial material;
  material.diffuse = {0.5f, 0.5f, 0.5f, 0.5f};
  std::stringstream stream;
  ASSERT_TRUE(material.Write(stream, "Data\\textures\\rock.tga"));
  // The name's 22 characters, its terminating zero and the 64 bytes of colours.
  EXPECT_EQ(stream.str().size(), 22u + 1 + 64);
  CMaterial read;
  std::string name;
  ASSERT_TRUE(read.ReadRecord(stream, name));
  EXPECT_EQ(name, "Data\\textures\\rock.tga");
  EXPECT_EQ(read.diffuse, material.diffuse);
  EXPECT_EQ(read.texture, nullptr);
}

TEST(MaterialRecord, DamagedOrHostileRecordsFail) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut inside the name", "Data/tex"},
      {"cut inside the colours", std::string(1, '\0') + kColours.substr(0, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.bytes);
    CMaterial material;
    EXPECT_FALSE(material.Read(in));
    // White is the ambient colour of a new material. The second case holds all of ambient and
    // diffuse and half of specular, 40 bytes, yet ambient stays white: no colour is stored until
    // all four are read.
    EXPECT_EQ(material.ambient, CColorRGBA(1, 1, 1, 1));
  }
}

// A texture that is missing, or whose name may not be used as a path (never opened), costs the texture
// only: the material reads, untextured, and the box names the texture.
TEST(MaterialRecord, ATextureThatCannotBeLoadedLeavesTheMaterialUntextured) {
  for (const char* name : {"Data/textures/no_such_texture.tga", "../../secret.tga", "/etc/passwd"}) {
    SCOPED_TRACE(name);
    // Cleared for each name, so that the count of one box below belongs to this name alone.
    msgbox::ClearRecorded();
    // The terminator is added as a char; the literal "\0" would count as an empty C string and add
    // nothing.
    std::istringstream in(std::string(name) + '\0' + kColours);
    CMaterial material;
    EXPECT_TRUE(material.Read(in));
    EXPECT_EQ(material.texture, nullptr);
    EXPECT_EQ(material.diffuse, CColorRGBA(1, 0.5f, 0.25f, 0.75f)) << "the colours stand";
    ASSERT_EQ(msgbox::Recorded().size(), 1u);
    EXPECT_EQ(msgbox::Recorded()[0].text, std::string("Could not open texture file ") + name);
  }
  msgbox::ClearRecorded();
}

TEST(ColourRecord, ShortColourFailsAndKeepsTheColour) {
  CColorRGBA c(1, 2, 3, 4);
  // Three of the four floats are there, and even these must not reach the colour.
  std::istringstream in(Floats({5, 6, 7}));
  EXPECT_FALSE(c.Read(in));
  EXPECT_EQ(c, CColorRGBA(1, 2, 3, 4));
}

class MaterialApplyTest : public SizedGlWindow {
 protected:
  MaterialApplyTest() : SizedGlWindow(64, 64) {}
  static CColorRGBA Material(GLenum slot) {
    float v[4];
    // GL answers this query for one face at a time, so the back face needs its own call where a
    // test looks at it.
    glGetMaterialfv(GL_FRONT, slot, v);
    return CColorRGBA(v[0], v[1], v[2], v[3]);
  }
  static GLint BoundTexture() {
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
  }
};

TEST_F(MaterialApplyTest, NormalAndHighlightPasses) {
  glEnable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  CMaterial material;
  material.ambient = {0.5f, 0.5f, 0.5f, 1};
  material.diffuse = {0.8f, 0.6f, 0.4f, 0.5f};
  material.specular = {0.1f, 0.2f, 0.3f, 1};
  material.emission = {0.25f, 0, 0, 1};
  material.texture = CreateAnonymousTexture(4, 4);
  CDrawParams params;
  params.ambientScale = 0.5f;
  params.alphaScale = 0.5f;
  material.Apply(nullptr, 0, params);
  EXPECT_EQ(Material(GL_AMBIENT), CColorRGBA(0.25f, 0.25f, 0.25f, 1));
  EXPECT_EQ(Material(GL_EMISSION), CColorRGBA(0.25f, 0, 0, 1));
  // The alpha is 0.5 * alphaScale 0.5 = 0.25. Ambient and emission keep alpha 1 above: alphaScale
  // reaches only the diffuse slot, and ambientScale leaves the ambient alpha alone.
  EXPECT_EQ(Material(GL_DIFFUSE), CColorRGBA(0.8f, 0.6f, 0.4f, 0.25f));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(BoundTexture(), static_cast<GLint>(material.texture->GetGLName()));

  // Highlight pass: the highlight texture and the specular colour in the diffuse slot.
  params.highlightTexture = CreateAnonymousTexture(8, 8);
  params.overrideEmission = true;
  params.overrideEmissionColour = {0, 1, 0, 1};
  material.Apply(nullptr, 1, params);
  EXPECT_EQ(BoundTexture(), static_cast<GLint>(params.highlightTexture->GetGLName()));
  // The alpha 0.5 is the specular alpha 1 times alphaScale 0.5; the diffuse colour would have
  // given 0.25, as in the pass before.
  EXPECT_EQ(Material(GL_DIFFUSE), CColorRGBA(0.1f, 0.2f, 0.3f, 0.5f));
  EXPECT_EQ(Material(GL_EMISSION), CColorRGBA(0, 1, 0, 1));

  // A negative specular scale leaves the diffuse slot alone in the highlight pass.
  params.specularScale = -1;
  material.Apply(nullptr, 1, params);
  // These are the values of the previous highlight pass. Had the scale been applied, red would be
  // -0.1.
  EXPECT_EQ(Material(GL_DIFFUSE), CColorRGBA(0.1f, 0.2f, 0.3f, 0.5f));

  // Untextured drawing unless an override texture is given.
  params.textured = false;
  material.Apply(nullptr, 0, params);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  params.overrideTexture = params.highlightTexture;
  material.Apply(nullptr, 0, params);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(BoundTexture(), static_cast<GLint>(params.highlightTexture->GetGLName()));
  ReleaseTexture(material.texture->GetName());
  ReleaseTexture(params.highlightTexture->GetName());
}

TEST_F(MaterialApplyTest, OnlyFrontFacesAndNothingForTheSameMaterialAgain) {
  glEnable(GL_LIGHTING);
  // Enabling GL_COLOR_MATERIAL at once copies the current colour into the tracked slots, by
  // default ambient and diffuse of both faces. Tracking only the front emission keeps the back
  // diffuse set below intact.
  glColorMaterial(GL_FRONT, GL_EMISSION);
  const float back[4] = {0.125f, 0.25f, 0.375f, 1};
  glMaterialfv(GL_BACK, GL_DIFFUSE, back);
  glEnable(GL_COLOR_MATERIAL);
  CMaterial material;
  material.diffuse = {0.5f, 0.5f, 0.5f, 1};
  CDrawParams params;
  material.Apply(nullptr, 0, params);
  EXPECT_EQ(Material(GL_DIFFUSE), CColorRGBA(0.5f, 0.5f, 0.5f, 1));
  float v[4];
  glGetMaterialfv(GL_BACK, GL_DIFFUSE, v);
  EXPECT_EQ(CColorRGBA(v[0], v[1], v[2], v[3]), CColorRGBA(0.125f, 0.25f, 0.375f, 1));

  // The previous material being this one, the colours set since stay.
  const float front[4] = {1, 0, 0, 1};
  // GL ignores glMaterialfv for a slot that is being tracked, so tracking is off while the red is
  // set.
  glDisable(GL_COLOR_MATERIAL);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, front);
  glEnable(GL_COLOR_MATERIAL);
  // A copy at another address: Apply has to compare what the materials hold, not their pointers,
  // to see that nothing changed.
  const CMaterial same = material;
  material.Apply(&same, 0, params);
  EXPECT_EQ(Material(GL_DIFFUSE), CColorRGBA(1, 0, 0, 1));
  // One differing colour in the previous material is enough for the colours to be set again, and
  // the grey replaces the red.
  CMaterial other = material;
  other.diffuse = {0, 1, 0, 1};
  material.Apply(&other, 0, params);
  EXPECT_EQ(Material(GL_DIFFUSE), CColorRGBA(0.5f, 0.5f, 0.5f, 1));
}

}  // namespace
