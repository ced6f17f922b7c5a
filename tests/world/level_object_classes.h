#pragma once
// Level-object classes of the tests: a thing with a one-float record that notes its attach hooks, and a
// class that refuses every world. Each registers under a GUID of its own, as a real class does.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/binary_stream.h"
#include "world/action_world.h"

namespace leveltest {

inline constexpr GUID kThingGuid{0x7E57A001, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr GUID kRefuserGuid{0x7E57A002, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

class CThing : public TClassObject<CThing> {
 public:
  void AttachToCollisionWorld(CCollisionWorld*) override { hooks.push_back("collision"); }
  void AttachToScene(CScene*) override { hooks.push_back("scene"); }
  void AttachToLightSpirits(CLightSpiritManager*) override { hooks.push_back("light spirits"); }
  void AttachToModelBodies(CModelBodyRegistry*) override { hooks.push_back("model bodies"); }
  void AttachToViewHandler(CViewHandler*) override { hooks.push_back("view handler"); }
  bool Save(std::ostream& out) override {
    WriteLeFloat(out, value);
    return static_cast<bool>(out);
  }
  bool Load(std::istream& in) override { return ReadLeFloat(in, value); }
  CResourceList GetRequiredResources() override {
    CResourceList list;
    list.Add("model", "thing");
    return list;
  }

  float value = 0;
  static inline std::vector<std::string> hooks;
};

class CRefuser : public TClassObject<CRefuser> {
 public:
  ~CRefuser() override { ++deleted; }
  bool Save(std::ostream&) override { return true; }
  bool Load(std::istream&) override { return true; }
  bool JoinClassList(CActionWorld*) override { return false; }
  static inline int deleted = 0;
};

inline const bool kRegistered = TClassFactory<CThing>::Instance(&kThingGuid) != nullptr &&
                                TClassFactory<CRefuser>::Instance(&kRefuserGuid) != nullptr;

}  // namespace leveltest
