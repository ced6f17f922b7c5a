// Random sequences of registry operations (add, move between owners, remove, assignment, destroying
// either side); after every step each slot must name its registry and its own index, and every member
// outside a registry must have no owner and index -1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/ref_registry.h"

namespace {

class Owner;
class Member : public CRefRegistrant<Owner> {};
class Owner : public CRefRegistry<Member, Owner> {};

constexpr int kOwners = 2;
constexpr int kMembers = 6;

void Check(std::unique_ptr<Owner> (&owners)[kOwners], std::unique_ptr<Member> (&members)[kMembers]) {
  int listed = 0;
  for (auto& o : owners) {
    if (!o) continue;
    for (int i = 0; i < o->GetSize(); ++i) {
      Member* m = o->GetMember(i);
      if (m == nullptr || m->GetOwner() != o.get() || m->GetIndex() != i) std::abort();
    }
    listed += o->GetSize();
  }
  int linked = 0;
  for (auto& m : members) {
    if (!m) continue;
    if (m->GetOwner() == nullptr) {
      if (m->GetIndex() != -1) std::abort();
    } else {
      ++linked;
      if (m->GetOwner()->GetMember(m->GetIndex()) != m.get()) std::abort();
    }
  }
  if (linked != listed) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<Owner> owners[kOwners];
  std::unique_ptr<Member> members[kMembers];
  for (auto& o : owners) o = std::make_unique<Owner>();
  for (auto& m : members) m = std::make_unique<Member>();
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const int op = data[i] % 8;
    const int mi = (data[i + 1] & 0x0F) % kMembers;
    const int oi = (data[i + 1] >> 4) % kOwners;
    const int other = (data[i] >> 3) % kMembers;
    Member* m = members[mi].get();
    Owner* o = owners[oi].get();
    switch (op) {
      case 0:  // add, leaving an old owner first as the callers do
        if (m && o && m->GetOwner() != o) {
          if (m->GetOwner() != nullptr) m->GetOwner()->Remove(m);
          o->Add(m);
        }
        break;
      case 1:
        if (o) o->Remove(m);
        break;
      case 2:
        if (m && members[other]) *m = *members[other];
        break;
      case 3: members[mi].reset(); break;
      case 4: members[mi] = std::make_unique<Member>(); break;
      case 5: owners[oi].reset(); break;
      case 6: owners[oi] = std::make_unique<Owner>(); break;
      case 7:
        if (o) o->DetachAll();
        break;
    }
    Check(owners, members);
  }
  return 0;
}
