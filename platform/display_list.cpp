/*
 * Ties each object's compiled lists to the GL context generation they were made in, so they are
 * deleted or reported live only while that generation is current. The registry applies deletion
 * and rebuilding to its members by index.
 */
#include "platform/display_list.h"

#include <GL/gl.h>

#include "platform/sys/gl_window.h"

CDisplayList::~CDisplayList() { DeleteLists(); }

void CDisplayList::DeleteLists() {
  // Lists of a context that is gone are only forgotten: their names may belong to something else now.
  if (count_ != 0 && generation_ != 0 && generation_ == glwin::ContextGeneration())
    glDeleteLists(static_cast<GLuint>(listBase_), count_);
  // Reset so that a rebuild after DeleteAll finds nothing left to delete.
  listBase_ = 0;
  count_ = 0;
  generation_ = 0;
}

bool CDisplayList::HasLiveLists() const {
  return count_ != 0 && generation_ != 0 && generation_ == glwin::ContextGeneration();
}

void CDisplayList::Rebuild() {
  DeleteLists();
  if (!glwin::GlContextExists()) return;
  Build(listBase_, count_);
  // Stamped after Build; until then generation 0 marks the lists as not live.
  generation_ = glwin::ContextGeneration();
}

CDisplayListRegistry& CDisplayListRegistry::Instance() {
  static CDisplayListRegistry registry;
  return registry;
}

void CDisplayListRegistry::DeleteAll() {
  CDisplayListRegistry& r = Instance();
  for (int i = 0; i < r.GetSize(); ++i) r.GetMember(i)->DeleteLists();
}

void CDisplayListRegistry::RebuildAll() {
  CDisplayListRegistry& r = Instance();
  for (int i = 0; i < r.GetSize(); ++i) r.GetMember(i)->Rebuild();
}
