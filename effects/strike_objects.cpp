#include <istream>
#include <ostream>

#include "effects/explosion.h"
#include "effects/push_circle.h"
#include "world/action_world.h"

CExplosion::CExplosion() {
  if (CClassCreator* creator = CExplosionFactory::Instance()) classGuid_ = creator->GetGuid();
  AttachCircle(0.0f, 0.0f, 0.001f);
  SetMask(kMask);
}

CClassCreator* CExplosionFactory::Instance() { return TClassFactory<CExplosion>::Instance(nullptr); }

CPushCircle::CPushCircle() {
  if (CClassCreator* creator = CPushCircleFactory::Instance()) classGuid_ = creator->GetGuid();
  AttachCircle(-700.0f, -700.0f, 0.5f)->SetHeight(3.0f);
  SetIgnoreMask(0x40);
}

bool CPushCircle::Save(std::ostream& out) {
  out.put('\0');
  return static_cast<bool>(out);
}

bool CPushCircle::Load(std::istream& in) {
  SetRemove(true);
  if (CCollidable* shape = GetShape()) shape->SetRemove(true);
  const int byte = in.get();
  return byte == 0;
}

CClassCreator* CPushCircleFactory::Instance() { return TClassFactory<CPushCircle>::Instance(nullptr); }
