#include "world/resource_catalogue.h"

#include <unordered_set>
#include <vector>

#include "jas/globals.h"
#include "platform/file_handler.h"

namespace {

struct CatalogueKind {
  const char* kind;
  const char* folder;
  const char* extensions;
  // Sounds and textures are named with their extension, the rest without.
  bool keepExtension;
};

constexpr CatalogueKind kKinds[] = {
    {"sound", "path_sound", "wav mp3", true},          {"texture", "path_texture", "bmp tga", true},
    {"model", "path_model", "dam", false},             {"particle", "path_particle", "jas", false},
    {"obstacle", "path_obstacle", "jas", false},       {"landtype", "path_land_type", "jas", false},
};

CResourceList& Catalogue() {
  static auto* catalogue = new CResourceList;
  return *catalogue;
}

void Build(CResourceList& catalogue) {
  InitResourceKinds(catalogue);
  std::vector<CFileInfo> files;
  for (const CatalogueKind& entry : kKinds) {
    const std::string* folder = JasGlobalStore.GetString(entry.folder);
    if (folder == nullptr) continue;
    files.clear();
    // A folder that cannot be listed has shown the listing's own box and gives no files.
    CFileHandler::FindFiles(files, *folder, entry.extensions, CFileHandler::kFindNested | CFileHandler::kFindDescend);
    // Names in listing order, each once (files of one name in different sub-folders are one entry); a set
    // beside the list keeps thousands of files from being compared with each other.
    std::vector<std::string>& names = *catalogue.GetKind(entry.kind);
    std::unordered_set<std::string> seen;
    for (const CFileInfo& file : files) {
      if (file.isDirectory) continue;
      std::string name = file.name;
      if (!entry.keepExtension) {
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
      }
      if (seen.insert(name).second) names.push_back(std::move(name));
    }
  }
}

}  // namespace

CResourceList& GetResourceCatalogue() {
  CResourceList& catalogue = Catalogue();
  if (catalogue.Kinds().empty()) Build(catalogue);
  return catalogue;
}

void ResetResourceCatalogueForTests() { Catalogue().Clear(); }
