// Reading an item's definition file (.itm): DED terms, of which the description so far takes the name.
#include "objects/item_desc.h"

#include <sstream>

#include "jas/bindings.h"
#include "jas/ded_reader.h"
#include "jas/globals.h"
#include "platform/ascii.h"
#include "platform/paths.h"
#include "runtime/context.h"

namespace {

class CItemReader : public CDedReader {
 public:
  explicit CItemReader(CItemDesc& desc) : desc_(desc) {}

  bool Open(const std::string& path) override {
    fileName_ = path;
    return CDedReader::Open(path);
  }
  bool Refuse(const std::string& path) {
    fileName_ = path;
    Error("Could Not Open File.");
    return false;
  }
  bool ParseTerm(const std::string& termName, const std::string& body) override {
    if (AsciiLower(termName) != "general") return true;
    std::string itemName = desc_.itemName;
    CJasContext context;
    BindJasString(context.Bindings(), "name", &itemName);
    context.Run(body);
    if (context.LastRunFailed()) {
      Error("Could Not Interpret General Item Info:\n" + body);
      return false;
    }
    desc_.itemName = itemName;
    return true;
  }

 private:
  CItemDesc& desc_;
};

}  // namespace

bool CItemDesc::Load(const std::string& name) {
  fileName = name;
  const std::string* folder = JasGlobalStore.GetString("path_item");
  const std::string path = (folder != nullptr ? *folder : std::string()) + name + ".itm";
  CItemReader reader(*this);
  // Item names come from scripts and records: they stay inside path_item.
  if (folder == nullptr || !IsPlainRelativeName(name)) return reader.Refuse(path);
  return reader.Open(path);
}
