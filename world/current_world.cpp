/*
 * Holds the record in a function-local static, empty until something fills it.
 */
#include "world/current_world.h"

CCurrentWorldParts& CurrentWorldParts() {
  static CCurrentWorldParts parts;
  return parts;
}
