#include "effects/projectile.h"

CClassCreator* CProjectileFactory::Instance() { return TClassFactory<CProjectile>::Instance(nullptr); }
