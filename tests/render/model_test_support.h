#pragma once
// What the model tests share: a scratch game folder whose path_model holds the models they write, and
// small builders of test models.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "jas/globals.h"
#include "platform/message_box.h"
#include "render/model/model.h"
#include "render/model/model_desc.h"
#include "tests/render/dam_writer.h"
#include "tests/render/placed_model.h"
#include "tests/support/scratch_root.h"

namespace modeltest {

// path_model names the scratch folder's "models/"; the registry and the boxes start empty.
class ModelFolder {
 public:
  ModelFolder() {
    JasGlobalStore.Remove("path_model");
    JasGlobalStore.DeclareString("path_model", 0);
    *JasGlobalStore.GetString("path_model") = "models/";
    std::filesystem::create_directories(root_ / "models");
    CModelDesc::ResetRegistry();
    msgbox::ClearRecorded();
  }
  ~ModelFolder() {
    CModelDesc::ResetRegistry();
    msgbox::ClearRecorded();
  }

  void WriteModel(const std::string& name, const std::string& bytes) const {
    std::ofstream out(root_ / "models" / (name + ".dam"), std::ios::binary);
    out << bytes;
  }
  // Writes, requests and loads the model; null only when the registry lost it.
  CModelDesc* Load(const std::string& name, const damtest::Model& model) const {
    WriteModel(name, damtest::Write(model));
    CModelDesc::Request(name);
    CModelDesc::LoadRequested();
    return CModelDesc::Find(name);
  }
  const ScratchRoot& Root() const { return root_; }

 private:
  ScratchRoot root_{"models"};
};

// The description read straight from the bytes (not registered).
inline bool ReadBytes(CModelDesc& desc, const std::string& bytes) {
  std::istringstream in(bytes);
  return desc.Read(in);
}

// A model of `count` triangles over three vertices, each triangle the same, for tables of materials.
inline damtest::Model Triangles(int count, int materials = 2) {
  damtest::Model m;
  damtest::Frame f;
  for (int i = 0; i < 3; ++i) {
    damtest::Vertex v;
    v.px = static_cast<float>(i == 1);
    v.py = static_cast<float>(i == 2);
    v.nz = 1;
    f.vertices.push_back(v);
    m.texCoords.insert(m.texCoords.end(), {v.px, v.py});
  }
  for (int t = 0; t < count; ++t) m.corners.insert(m.corners.end(), {0u, 2u, 1u});
  m.adjacency.assign(m.corners.size(), 0xFFFFFFFFu);
  m.materials.resize(static_cast<std::size_t>(materials));
  m.materialLists.push_back(std::vector<std::uint32_t>(static_cast<std::size_t>(count), 0));
  m.frames.push_back(f);
  damtest::SetExtents(m);
  return m;
}

}  // namespace modeltest
