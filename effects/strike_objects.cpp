/*
 * Sets up a push circle with its creator's class GUID, shape and ignore mask, and handles its
 * one-byte record, flagging a loaded circle for removal before the byte is read.
 */
#include <istream>
#include <ostream>

#include "effects/push_circle.h"
#include "world/action_world.h"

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
  // At the end of the stream this is -1, so a missing byte fails the load.
  const int byte = in.get();
  return byte == 0;
}

CClassCreator* CPushCircleFactory::Instance() { return TClassFactory<CPushCircle>::Instance(nullptr); }
