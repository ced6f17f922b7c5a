// The compile step: run the model script, load its frames, check that they share one topology, and fill
// the description that the .dam file stores.
#include <algorithm>
#include <functional>
#include <memory>

#include "jas/bindings.h"
#include "jas/framework.h"
#include "jas/globals.h"
#include "model_compiler/edge_neighbours.h"
#include "model_compiler/frame_data.h"
#include "model_compiler/model_desc.h"
#include "model_compiler/model_errors.h"
#include "model_compiler/model_script.h"
#include "platform/paths.h"

namespace {

// Runs on each frame before the frames are compared. Flat shading replaces the vertices, corners
// and UVs, so the comparison and all later steps work on the rebuilt lists.
void MakeNormals(CFrameData& frame, int normalType, PositionSearch search) {
  switch (normalType) {
    case kNormalsFlatShade: frame.FlatShade(search); break;
    case kNormalsAutoSmooth: frame.AutoSmooth(); break;
    case kNormalsSuperSmooth: frame.SuperSmooth(search); break;
    default: break;  // the normals of the file
  }
}

// "The Number Of Vertices In Frame 2 Is Not" ... over five lines, the third empty.
std::string CountMessage(const char* what, std::size_t i, std::size_t first, std::size_t other) {
  const std::string n = std::to_string(i);
  return std::string("The Number Of ") + what + " In Frame " + n + " Is Not\nConsistent With Frame 0.\n\nFrame 0 Has " +
         std::to_string(first) + " " + what + ".\nFrame " + n + " Has " + std::to_string(other) + " " + what + ".";
}

// The first way frame i differs from frame 0, or an empty text.
std::string Inconsistency(const CFrameData& first, const CFrameData& frame, std::size_t i) {
  // The counts come first so that a differing size gets its own message rather than the general
  // one about indices. After flat shading the corners are simply 0, 1, 2, ... in each frame, so
  // the corner test then passes whenever the triangle counts agree.
  if (frame.vertices.Size() != first.vertices.Size())
    return CountMessage("Vertices", i, first.vertices.Size(), frame.vertices.Size());
  if (frame.TriangleCount() != first.TriangleCount())
    return CountMessage("Triangles", i, first.TriangleCount(), frame.TriangleCount());
  if (frame.triangles.corners != first.triangles.corners)
    return "Triangle Index Info Inconsistent Between Frame 0 And Frame " + std::to_string(i) + ".";
  // A frame 0 with fewer UV values has none to match the rest with: inconsistent too.
  const std::vector<float>& uvs = frame.uvs;
  // The size test must stay in front: std::equal reads as many values from frame 0 as this frame
  // has. Extra values in frame 0 are accepted, and its list is the one stored.
  if (first.uvs.size() < uvs.size() || !std::equal(uvs.begin(), uvs.end(), first.uvs.begin()))
    return "UV Coords Inconsistent Between Frame 0 And Frame " + std::to_string(i) + ".";
  return {};
}

template <class T, class Same>
std::uint32_t FindOrAppend(std::vector<T>& list, const T& item, Same same) {
  auto found = std::find_if(list.begin(), list.end(), [&](const T& x) { return same(x, item); });
  // insert returns a fresh iterator, which is needed because growing the list may invalidate the
  // old one. Items are only appended, so indices returned earlier stay valid.
  if (found == list.end()) found = list.insert(list.end(), item);
  return static_cast<std::uint32_t>(found - list.begin());
}

}  // namespace

bool CModelDesc::Compile(const std::string& scriptPath, PositionSearch search) {
  // The script functions write to one state shared by all compiles; without the reset, the frames
  // and animations of the previous model would carry over into this one.
  ResetModelScriptState();
  const CModelScriptState& script = ModelScriptState();
  {
    CJasFramework framework;
    AddModelScriptBuiltins(framework);
    CJasBindings noBindings;
    if (!framework.RunFile(scriptPath, noBindings, "")) {
      ReportModelError("Failed Parsing " + scriptPath + ".");
      return false;
    }
  }
  castShadow = script.castShadow;
  // Frame 0 is the reference for everything below, so at least one name is required before
  // loaded[0] is used.
  if (script.frameNames.empty()) {
    ReportModelError("No Frames Named In " + scriptPath + ".");
    return false;
  }
  const std::string* frameFolder = JasGlobalStore.GetString("frame_path");
  if (!frameFolder) return false;

  std::vector<CFrameData> loaded(script.frameNames.size());
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    const std::string& name = script.frameNames[i];
    const std::string path = *frameFolder + name + ".frm";
    // A frame name comes from the script: it may only name a file inside the frame folder.
    if (!IsPlainRelativeName(name) || !loaded[i].Load(path)) {
      ReportModelError("Failed Loading " + path + " For " + scriptPath + ".");
      return false;
    }
    MakeNormals(loaded[i], script.normalType, search);
  }
  const CFrameData& first = loaded[0];
  for (std::size_t i = 1; i < loaded.size(); ++i) {
    const std::string problem = Inconsistency(first, loaded[i], i);
    if (!problem.empty()) {
      ReportModelError(problem);
      return false;
    }
  }

  triangles.corners = first.triangles.corners;
  uvs = first.uvs;
  frames.resize(loaded.size());
  for (std::size_t i = 0; i < loaded.size(); ++i) frames[i].vertices = loaded[i].vertices;

  float low[3] = {100000000.0f, 100000000.0f, 100000000.0f};
  float high[3] = {-100000000.0f, -100000000.0f, -100000000.0f};
  for (const CModelFrame& frame : frames)
    for (const CVector3D& p : frame.vertices.positions) {
      const float v[3] = {p.x, p.y, p.z};
      for (int axis = 0; axis < 3; ++axis) {
        // Two separate tests, since the first position has to replace both start values. With x
        // values -2 and 5 the extent along x is 7.
        if (v[axis] < low[axis]) low[axis] = v[axis];
        if (v[axis] > high[axis]) high[axis] = v[axis];
      }
    }
  for (int axis = 0; axis < 3; ++axis) extents[axis] = high[axis] - low[axis];

  materials.clear();
  materialLists.clear();
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    // Maps this frame's material numbers to the shared list. If frame 0 has materials A, B and
    // frame 1 has B, C, frame 1 gets the map 1, 2 and its list 0, 0, 1 becomes 1, 1, 2. The lookup
    // stays in range because reading the frame checked each entry against its material count.
    std::vector<std::uint32_t> renumbered;
    for (const CMaterial& m : loaded[i].materials) renumbered.push_back(FindOrAppend(materials, m, std::equal_to<CMaterial>()));
    CIndexList list = loaded[i].materialList;
    for (std::uint32_t& entry : list.values) entry = renumbered[entry];
    // Lists are compared only after renumbering, when equal numbers mean equal materials; before
    // that, the same numbers in two frames could stand for different ones.
    frames[i].materialList =
        FindOrAppend(materialLists, list, [](const CIndexList& a, const CIndexList& b) { return a.values == b.values; });
  }

  // The frame numbers in the animations index script.frameNames, and frames was filled in that
  // same order, so they need no translation.
  animations = script.animations;

  std::vector<const std::vector<CVector3D>*> positions;
  // These point into frames, which must not be resized until the neighbours are found.
  for (const CModelFrame& frame : frames) positions.push_back(&frame.vertices.positions);
  // Matching goes by position, so flat-shaded triangles, which no longer share vertex indices,
  // still find their neighbours.
  triangles.second = EdgeNeighbours(CornerPositionClasses(triangles.corners, positions, search), search);
  return true;
}
