// The registry of model descriptions and the loading of one description from its file.
#include "render/model/model_desc.h"

#include <memory>

#include "jas/globals.h"
#include "platform/ascii.h"
#include "platform/input_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "render/model/model.h"

namespace {

struct Registry {
  // Descriptions unlink their models when they go at exit, which takes those models out of the
  // display-list registry: that registry must be made first, so that it goes last.
  Registry() { CDisplayListRegistry::Instance(); }

  std::vector<std::unique_ptr<CModelDesc>> loaded;  // in load order
  std::vector<std::string> requested;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

void ShowModelLoadingError(const std::string& text) {
  ShowMessageBox("MODEL LOADING ERROR", text, MsgButtons::Ok, MsgIcon::None);
}

}  // namespace

CModelDesc::~CModelDesc() { UnlinkAll(); }

bool CModelDesc::Request(std::string name) {
  name = AsciiLower(std::move(name));
  Registry& r = TheRegistry();
  for (const std::string& waiting : r.requested)
    if (waiting == name) return false;
  if (Find(name) != nullptr) return false;
  r.requested.push_back(std::move(name));
  return true;
}

void CModelDesc::LoadRequested() {
  Registry& r = TheRegistry();
  while (!r.requested.empty()) {
    const std::string name = std::move(r.requested.back());
    r.requested.pop_back();
    auto desc = std::make_unique<CModelDesc>();
    // A missing or broken file has shown its box; the description stays registered, empty.
    desc->Load(name);
    desc->index_ = static_cast<std::int32_t>(r.loaded.size());
    r.loaded.push_back(std::move(desc));
  }
}

CModelDesc* CModelDesc::Find(const std::string& name) {
  for (const std::unique_ptr<CModelDesc>& desc : TheRegistry().loaded)
    if (desc->name_ == name) return desc.get();
  return nullptr;
}

int CModelDesc::LoadedCount() { return static_cast<int>(TheRegistry().loaded.size()); }

CModelDesc* CModelDesc::GetLoaded(int index) {
  const Registry& r = TheRegistry();
  if (index < 0 || static_cast<std::size_t>(index) >= r.loaded.size()) return nullptr;
  return r.loaded[static_cast<std::size_t>(index)].get();
}

void CModelDesc::ResetRegistry() {
  Registry& r = TheRegistry();
  r.requested.clear();
  r.loaded.clear();
}

bool CModelDesc::Load(const std::string& name) {
  name_ = name;
  const std::string* folder = JasGlobalStore.Get<std::string>("path_model", kJasGlobalString);
  if (folder == nullptr) return false;  // the store has said so
  const std::string path = *folder + name + ".dam";
  // Names come from definition files: they stay inside the model folder.
  CInputFile file;
  if (IsPlainRelativeName(name)) file.Open(ResolvePath(path));
  if (!file.IsOpen()) {
    ShowModelLoadingError("Could Not Open File:\n  " + path);
    return false;
  }
  if (!Read(file)) {
    ShowModelLoadingError("Corrupt Model File:\n  " + path);
    return false;
  }
  return true;
}
