// The region object: construction, its record, the trigger cycle, its actions with this_x and this_y,
// and what the interact skill asks of it.
#include "objects/region.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <memory>
#include <ostream>

#include "characters/character.h"
#include "collision/collision_world.h"
#include "collision/rigid_body.h"
#include "jas/errors.h"
#include "platform/binary_stream.h"
#include "render/random.h"
#include "runtime/context.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"
#include "world/class_guids.h"

namespace {

// The region whose actions run, for this_x and this_y.
CRegion* CurrentRegion = nullptr;

// Puts the region of an enclosing run back when a run ends.
class CCurrentRegionScope : public CJasContext::CRunScope {
 public:
  explicit CCurrentRegionScope(CRegion* region) : previous_(CurrentRegion) { CurrentRegion = region; }
  ~CCurrentRegionScope() override { CurrentRegion = previous_; }

 private:
  CRegion* previous_;
};

int RegionCoordinate(CJasCall& call, bool x) {
  if (!call.args.empty()) {
    ReportJasError(x ? "JAS this_x: Requires Exactly 0 Args." : "JAS this_y: Requires Exactly 0 Args.");
    return -1;
  }
  const CVector2D centre = CurrentRegion != nullptr ? CurrentRegion->GetCentre() : CVector2D();
  call.result.SetNumber(x ? centre.x : centre.y);
  return 1;
}

int ThisX(CJasCall& call) { return RegionCoordinate(call, true); }
int ThisY(CJasCall& call) { return RegionCoordinate(call, false); }

// Far outside any level, so that a region still being drawn meets nothing.
const std::vector<float> kPlaceholder = {-1000.0f, -1000.0f, -1001.0f, -1000.0f, -1000.0f, -1001.0f};
constexpr float kPlaceholderReference[2] = {-1000.0f, -1001.0f};

constexpr float kPhysicalMass = 1e11f;
constexpr float kPhysicalDrag = 5.0f;
constexpr std::size_t kVertexBytes = 9;
constexpr std::size_t kSparkles = 3;
constexpr int kSparkleTries = 102;

CRegion* RegionOf(CCollidable* c) {
  if (c == nullptr || (c->GetMask() & CRegion::kRegionBit) == 0) return nullptr;
  CWorldObject* owner = nullptr;
  if (auto* polygon = dynamic_cast<CAttachedPolygon*>(c))
    owner = polygon->GetOwner();
  else if (auto* circle = dynamic_cast<CAttachedCircle*>(c))
    owner = circle->GetOwner();
  return dynamic_cast<CRegion*>(owner);
}

CInteractTarget* RegionInteractTarget(CCollidable* c) { return RegionOf(c); }

// Registered before any level is read.
const bool kRegionRegistered = CRegionFactory::Instance(&kRegionClassGuid) != nullptr;

// A random fraction in [0, 1] in steps of 0.001.
float Fraction() { return static_cast<float>(GameRandom::Draw() % 1001) * 0.001f; }

template <class Trigger>
Trigger* FirstMatching(std::vector<Trigger>& triggers, const std::string& name) {
  for (Trigger& t : triggers)
    if (t.name.empty() || t.name == name) return &t;
  return nullptr;
}

}  // namespace

const CJasSharedTable& RegionBuiltinTable() {
  static const CJasSharedTable table{{ThisX, "this_x"}, {ThisY, "this_y"}};
  return table;
}

CClassCreator* CRegionFactory::Instance(const GUID* guid) { return TClassFactory<CRegion>::Instance(guid); }

CRegion::CRegion() {
  (void)kRegionRegistered;
  RegisterCasterOnce<CInteractTarget, &RegionInteractTarget>();
  SetMask(kRegionMask);
  SetDynamic(false);
  AttachPolygon(kPlaceholderReference, kPlaceholder);
}

CRegion::~CRegion() {
  if (CurrentRegion == this) CurrentRegion = nullptr;
}

void CRegion::AttachToCollisionWorld(CCollisionWorld* world) {
  if (GetShape() != nullptr) world->AddObject(GetShape());
}

bool CRegion::IsPhysical() const { return GetShape() != nullptr && GetShape()->GetRigidBody() != nullptr; }

void CRegion::RebuildShape() {
  CCollidable* shape = GetShape();
  if (shape == nullptr) return;
  AddRigidBody();
  CRigidBody* body = shape->GetRigidBody();
  body->SetMass(kPhysicalMass);
  body->SetRestitution(0.0f);
  SetDrag(kPhysicalDrag);
  SetFriction(0.0f);
  SetRollingFriction(0.0f);
  if (CCollisionWorld* world = shape->GetWorld()) world->AddBody(shape);
}

CVector2D CRegion::GetCentre() const {
  if (vertices.empty()) return {};
  CVector2D sum;
  for (const CVector2D& v : vertices) sum.Add(v);
  const float k = 1.0f / static_cast<float>(vertices.size());
  return {sum.x * k, sum.y * k};
}

void CRegion::RenewOutline() {
  if (vertices.size() < 3) return;
  std::vector<float> points;
  points.reserve(vertices.size() * 2);
  for (const CVector2D& v : vertices) {
    points.push_back(v.x);
    points.push_back(v.y);
  }
  const float reference[2] = {vertices.back().x, vertices.back().y};
  if (SetPolygonOutline(reference, points)) SetMoved(true);
}

bool CRegion::Save(std::ostream& out) {
  // The count is 16 bits: an outline beyond it would be written cut and read back as garbage.
  if (vertices.size() > 0xFFFF) return false;
  WriteLeU16(out, static_cast<std::uint16_t>(vertices.size()));
  out.put(0);
  out.put(IsPhysical() ? 1 : 0);
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    WriteLeFloat(out, vertices[i].x);
    WriteLeFloat(out, vertices[i].y);
    out.put(i < selected.size() && selected[i] == 1 ? 1 : 0);
  }
  WriteCString(out, sourceName);
  return true;
}

bool CRegion::Load(std::istream& in) {
  std::uint16_t n = 0;
  std::uint8_t flags[2];
  if (!ReadLeU16(in, n) || !ReadBytes(in, flags, sizeof flags)) return false;
  // A count larger than the bytes left can hold, or vertices cut short, is a damaged record: refused
  // before anything is made.
  std::vector<std::uint8_t> bytes;
  if (!ReadItemBytes(in, n, kVertexBytes, bytes)) return false;
  if (flags[1] != 0) RebuildShape();
  vertices.resize(n);
  selected.resize(n);
  selectedCount = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = bytes.data() + i * kVertexBytes;
    vertices[i] = CVector2D(LoadLeFloat(p), LoadLeFloat(p + 4));
    // Only 1 means selected; any other byte is read as 0 (and written so), so that the count and the
    // flags agree through every later edit.
    selected[i] = p[8] == 1 ? 1 : 0;
    selectedCount += selected[i];
  }
  closed = true;
  RenewOutline();

  // A stream that ends before the name's first character gives an empty name; one that ends inside it
  // is a cut record.
  sourceName.clear();
  std::string name;
  if (in.peek() == std::char_traits<char>::eof()) {
    in.clear(in.rdstate() & ~std::ios::eofbit);
    return true;
  }
  if (!ReadCString(in, name)) return false;
  if (name.empty()) return true;
  return LoadSourceFile(name);
}

void CRegion::OnOverlap(CCollidable* other) {
  if (IsPhysical() || other == nullptr || (other->GetMask() & CCharacter::kCharacterBit) == 0) return;
  CCharacter* character = CCharacter::FromCollidable(other);
  if (character == nullptr) return;
  if (CRegionOverTrigger* over = FirstMatching(overTriggers, character->name); over != nullptr && over->timer <= 0.0f) {
    over->timer = over->interval;
    RunActions(over->actions);
  }
  if (CRegionCharTrigger* trigger = FirstMatching(charTriggers, character->name))
    trigger->reported.push_back(character->GetHandle());
}

void CRegion::UpdateTriggers(float dt) {
  UpdateMotion(dt);
  for (CRegionOverTrigger& over : overTriggers) over.timer -= dt;
  // By index: the actions may not add triggers, but nothing here relies on that.
  for (std::size_t t = 0; t < charTriggers.size(); ++t) {
    std::vector<CObjectHandle> reported = std::move(charTriggers[t].reported);
    charTriggers[t].reported.clear();
    std::sort(reported.begin(), reported.end());
    reported.erase(std::unique(reported.begin(), reported.end()), reported.end());
    const std::vector<CObjectHandle> inside = std::move(charTriggers[t].inside);
    charTriggers[t].inside = reported;
    std::size_t i = 0, r = 0;
    while (i < inside.size() || r < reported.size()) {
      if (r == reported.size() || (i < inside.size() && inside[i] < reported[r])) {
        ++i;
        RunActions(charTriggers[t].exitActions);
      } else if (i == inside.size() || reported[r] < inside[i]) {
        ++r;
        RunActions(charTriggers[t].enterActions);
      } else {
        ++i;
        ++r;
      }
    }
  }
}

bool CRegion::RunActions(const std::vector<CRegionAction>& list) {
  // A copy: an action may read a file into this region, which may move the list it came from.
  const std::vector<CRegionAction> actions = list;
  for (const CRegionAction& action : actions) {
    if (action.kind == CRegionAction::kScript) {
      CJasContext context;
      context.AddRunScope(std::make_unique<CCurrentRegionScope>(this));
      context.ShareTable(RegionBuiltinTable());
      context.SetName(action.name, action.place);
      if (!context.Run(action.text) || context.LastRunFailed()) return false;
    } else if (action.kind == CRegionAction::kEvent) {
      if (CActionWorld* world = CActionWorld::Current) world->QueueEvent(action.text, false, action.name, action.place);
    }
  }
  return true;
}

float CRegion::GetDistance(const CVector3D& point) {
  const float dx = point.x - GetX();
  const float dy = point.y - GetY();
  return std::sqrt(dx * dx + dy * dy + point.z * point.z) - GetShapeSize() / 2.0f;
}

void CRegion::Highlight(float probability) {
  if (examineActions.empty()) return;
  if (static_cast<float>(GameRandom::Draw() % 1000) * 0.001f >= probability) return;
  CActionWorld* world = CLevelObject::GetWorld();
  const CAttachedPolygon* polygon = GetPolygon();
  if (world == nullptr || polygon == nullptr) return;
  const float left = polygon->GetMinX(), bottom = polygon->GetMinY();
  const float width = polygon->GetMaxX() - left, height = polygon->GetMaxY() - bottom;
  for (std::size_t s = 0; s < kSparkles; ++s) {
    CParticleRef sparkle = world->MakeParticles("sparkle_01");
    float x = 0, y = 0;
    bool inside = false;
    for (int tries = 0; tries < kSparkleTries && !inside; ++tries) {
      x = left + Fraction() * width;
      y = bottom + Fraction() * height;
      inside = ContainsPoint(x, y);
    }
    if (!inside) return;
    // Sparkles float one to two units over the ground, wherever the level's ground lies.
    const CTerrainMaps* terrain = GetTerrain();
    const float ground = terrain != nullptr ? terrain->GetGroundHeight(x, y) : 0.0f;
    const float z = ground + 1.0f + Fraction();
    const float spin = (0.5f - Fraction()) * 30.0f;
    if (CParticle* particle = sparkle.GetParticle()) {
      particle->position = CVector3D(x, y, z);
      particle->spin = spin;
    }
  }
}

bool CRegion::Examine() { return !examineActions.empty() && RunActions(examineActions); }
