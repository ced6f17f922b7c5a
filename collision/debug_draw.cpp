/*
 * Keeps one program-wide sink pointer; installing another replaces it without deleting the old
 * one.
 */
#include "collision/debug_draw.h"

namespace {
CCollisionDebugDraw* sink = nullptr;
}

void SetCollisionDebugDraw(CCollisionDebugDraw* s) { sink = s; }
CCollisionDebugDraw* GetCollisionDebugDraw() { return sink; }
