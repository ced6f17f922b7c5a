#pragma once
// The part of a world object by which it is listed with the terrain it stands on. The world lists it when
// it makes the object; the terrain detaches every reference when it goes, and a reference leaves the
// terrain's list by itself when its object goes.
#include "platform/ref_registry.h"

class CTerrainMaps;

class CTerrainRef : public CRefRegistrant<CTerrainMaps> {
 public:
  CTerrainRef() = default;
  ~CTerrainRef() override = default;

  // The terrain this reference is listed with, or null.
  CTerrainMaps* GetTerrain() const { return GetOwner(); }
};
