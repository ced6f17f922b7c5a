// Item descriptions: reading .itm files, the packed colour, the record inside saved objects and kill_this.
#include "objects/item_desc.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "jas/bindings.h"
#include "jas/ded_reader.h"
#include "jas/errors.h"
#include "jas/globals.h"
#include "objects/body_values.h"
#include "platform/ascii.h"
#include "platform/binary_stream.h"
#include "platform/paths.h"
#include "runtime/context.h"

namespace {

// Reads item definition files into CItemDesc, saves and restores them, and tracks which
// description kill_this marks. CItemDesc::Load checks the name and hands the path to CItemReader,
// whose ParseTerm either runs a term's body at once or keeps it as script text with its place.
// RegisterBuiltins makes a description the current one and gives the context a run scope that
// later puts the enclosing one back. The current pointer and the list of live scopes are static
// and own nothing, so a description clears itself from both when it is destroyed.
CItemDesc*& Current() {
  static CItemDesc* current = nullptr;
  return current;
}

// Puts the description of the enclosing run back when a run ends, so that a damage script started from
// inside another item's script leaves the outer kill_this on its own item. A description that goes takes
// itself out of the scopes that would restore it.
class CCurrentItemScope : public CJasContext::CRunScope {
 public:
  // The scope lists itself so that Forget can reach it while it waits to restore its pointer.
  explicit CCurrentItemScope(CItemDesc* previous) : previous_(previous) { Live().push_back(this); }
  ~CCurrentItemScope() override {
    Current() = previous_;
    std::vector<CCurrentItemScope*>& live = Live();
    live.erase(std::find(live.begin(), live.end(), this));
  }
  static void Forget(const CItemDesc* desc) {
    // Runs over the whole list, because one description may be the previous one of several nested
    // scopes.
    for (CCurrentItemScope* scope : Live())
      if (scope->previous_ == desc) scope->previous_ = nullptr;
  }

 private:
  static std::vector<CCurrentItemScope*>& Live() {
    static std::vector<CCurrentItemScope*> live;
    return live;
  }
  CItemDesc* previous_;
};

const CJasSharedTable& ItemBuiltinTable() {
  static const CJasSharedTable table{{ItemKillThis, "kill_this"}};
  return table;
}

bool IsBlank(const std::string& body) {
  return body.find_first_not_of(" \n\r\t") == std::string::npos;
}

class CItemReader : public CDedReader {
 public:
  explicit CItemReader(CItemDesc& desc) : desc_(desc) {}

  bool Open(const std::string& path) override {
    fileName_ = path;
    return CDedReader::Open(path);
  }
  // A name that may not become a path is reported as a file that does not open.
  bool Refuse(const std::string& path) {
    fileName_ = path;
    Error("Could Not Open File.");
    return false;
  }

  bool ParseTerm(const std::string& termName, const std::string& rawBody) override {
    const std::string term = AsciiLower(termName);
    // A body of spaces and line breaks becomes an empty string, so a script term with nothing in
    // it stores an empty script.
    const std::string body = IsBlank(rawBody) ? std::string() : rawBody;
    if (term == "general") {
      std::istringstream in(body);
      if (desc_.ReadGeneral(in, TermScriptName(term), BodyPlace())) return true;
      Error("Could Not Interpret General Item Info:\n" + body);
      return false;
    }
    if (term == "on_creation") {
      CJasContext context;
      // The built-ins go in before the run, so that kill_this in an on_creation body marks the
      // description being read.
      desc_.RegisterBuiltins(context);
      context.SetName(TermScriptName(term), BodyPlace());
      context.Run(std::string_view(body));
      if (!context.LastRunFailed()) return true;
      Error("Could Not Interpret Item #ON_CREATION Script:\n" + body);
      return false;
    }
    // Script bodies are only stored here, not run. A term that occurs twice keeps the text and the
    // place of the last one.
    if (std::string* script = ScriptOf(term)) {
      *script = body;
      desc_.scriptPlaces[term] = BodyPlace();
      return true;
    }
    Error(".itm Parser Could Not Interpret Term: " + term + ", With Contents:\n" + body);
    return false;
  }

 private:
  std::string* ScriptOf(const std::string& term) {
    if (term == "on_damage") return &desc_.damageScript;
    if (term == "on_pick_up") return &desc_.pickUpScript;
    if (term == "equip") return &desc_.equipScript;
    if (term == "unequip") return &desc_.unequipScript;
    return nullptr;
  }

  CItemDesc& desc_;
};

std::uint8_t PackChannel(float v) {
  // Written as a negated test so that NaN also becomes 0; converting NaN to an integer is
  // undefined.
  if (!(v >= 0.0f)) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  // Truncates: 0.5 gives 127.5, stored as 127, which unpacks to about 0.498.
  return static_cast<std::uint8_t>(v * 255.0f);
}

}  // namespace

void SetPackedColour(CColorRGBA& colour, std::int32_t packed) {
  // Opaque colours have the top bit set and are negative as signed numbers: -1 has all four bytes
  // at 255 and unpacks to opaque white.
  const auto bits = static_cast<std::uint32_t>(packed);
  auto channel = [bits](int shift) { return static_cast<float>((bits >> shift) & 0xFFu) / 255.0f; };
  colour = CColorRGBA(channel(0), channel(8), channel(16), channel(24));
}

std::int32_t GetPackedColour(const CColorRGBA& colour) {
  // Alpha is widened to unsigned before its shift, since 255 shifted by 24 does not fit a signed
  // 32-bit int.
  const std::uint32_t bits = PackChannel(colour.r) | (PackChannel(colour.g) << 8) |
                             (PackChannel(colour.b) << 16) | (static_cast<std::uint32_t>(PackChannel(colour.a)) << 24);
  return static_cast<std::int32_t>(bits);
}

CItemDesc* CurrentItemDesc() { return Current(); }

// With no current description the call still succeeds and yields 1, so the result does not tell a
// script whether anything was marked.
int ItemKillThis(CJasCall& call) {
  if (!call.args.empty()) {
    ReportJasError("JAS kill_this: Requires Exactly 0 Args.");
    return -1;
  }
  if (CItemDesc* desc = Current()) desc->removed = 1;
  call.result.SetNumber(1);
  return 1;
}

// Without both steps a scope ending later could make a destroyed description current again, and
// kill_this would write through it.
CItemDesc::~CItemDesc() {
  if (Current() == this) Current() = nullptr;
  CCurrentItemScope::Forget(this);
}

bool CItemDesc::Load(const std::string& name) {
  fileName = name;
  const std::string* folder = JasGlobalStore.GetString("path_item");
  // No separator is added, so path_item must bring its own: "items/" and "key" give
  // "items/key.itm".
  const std::string path = (folder != nullptr ? *folder : std::string()) + name + ".itm";
  // The path is set and the old places are dropped before the file is opened, so messages about a
  // failed reading already name the new file.
  filePath = path;
  scriptPlaces.clear();
  CItemReader reader(*this);
  // Item names come from levels, saves and scripts: they stay inside path_item.
  if (folder == nullptr || !IsPlainRelativeName(name)) return reader.Refuse(path);
  return reader.Open(path);
}

void CItemDesc::NameScript(CJasFramework& context, const std::string& term) const {
  const auto found = scriptPlaces.find(term);
  context.SetName(filePath + " #" + term, found != scriptPlaces.end() ? found->second : CJasTextPlace{});
}

bool CItemDesc::ReadGeneral(std::istream& body, const std::string& name, CJasTextPlace place) {
  CJasContext context;
  context.SetName(name, place);
  CJasBindings& b = context.Bindings();
  // The colour key is bound as one integer, so the body works on this packed copy. It starts from
  // the present colour, which stands in when the body does not set the key.
  std::int32_t packed = GetPackedColour(colour);
  BindJasString(b, "name", &itemName);
  BindJasString(b, "desc", &desc);
  BindJasLong(b, "stackable", &stackable);
  BindJasString(b, "model", &model);
  BindJasFloat(b, "model_scale", &modelScale);
  BindJasLong(b, "model_sphere_map", &sphereMap);
  BindJasString(b, "tex", &texture);
  BindJasFloat(b, "rad", &radius);
  BindJasFloat(b, "mass", &mass);
  BindJasFloat(b, "elasticity", &elasticity);
  BindJasFloat(b, "drag", &drag);
  BindJasFloat(b, "friction", &friction);
  BindJasFloat(b, "hardness", &hardness);
  BindJasFloat(b, "lifetime", &lifetime);
  BindJasLong(b, "player_only", &playerOnly);
  BindJasLong(b, "attracted", &attracted);
  BindJasLong(b, "color", &packed);
  context.Run(body);
  // A failed body leaves before the value checks and before the packed colour is applied.
  if (context.LastRunFailed()) return false;
  const std::string caption = "DED Parsing Error In " + filePath;
  constexpr std::string_view kOwner = "an item's";
  // The last argument of each call equals the member's default in the class (mass 10, friction 5);
  // keep the two in step.
  ServeBodyValue(caption, filePath, "rad", radius, EBodyValue::kRadius, kOwner, 1);
  ServeBodyValue(caption, filePath, "mass", mass, EBodyValue::kMass, kOwner, 10);
  ServeBodyValue(caption, filePath, "model_scale", modelScale, EBodyValue::kModelScale, kOwner, 1);
  ServeBodyValue(caption, filePath, "drag", drag, EBodyValue::kDrag, kOwner, 0.5);
  ServeBodyValue(caption, filePath, "friction", friction, EBodyValue::kFriction, kOwner, 5);
  SetPackedColour(colour, packed);
  // The alpha byte of the key is ignored: a packed value of 255 gives opaque red, although its top
  // byte is 0.
  colour.a = 1.0f;
  return true;
}

bool CItemDesc::Save(std::ostream& out) {
  // Only the name stands for the file's contents; values such as mass are not written, so a
  // restored item takes them from the .itm file as it is then.
  WriteCString(out, fileName);
  if (!CSequenceScript::Save(out)) return false;
  out.put('\0');
  return !out.fail();
}

bool CItemDesc::Load(std::istream& in) {
  *this = CItemDesc();
  std::string name;
  if (!ReadCString(in, name)) return false;
  // The file comes before the script state: reading it runs on_creation again, and the saved state
  // must be read after that.
  if (!Load(name)) return false;
  if (!CSequenceScript::Load(in)) return false;
  char end = 1;
  // A record that stops short fails at the read, and one that is out of step fails on a byte other
  // than 0.
  return in.get(end) && end == 0;
}

void CItemDesc::RegisterBuiltins(CJasContext& context) {
  CSequenceScript::RegisterBuiltins(context);
  // The scope must take the old pointer before the next line replaces it. If B's script starts
  // inside A's, the scope holds A, B becomes current, and A returns when B's run ends.
  context.AddRunScope(std::make_unique<CCurrentItemScope>(Current()));
  Current() = this;
  context.ShareTable(ItemBuiltinTable());
}
