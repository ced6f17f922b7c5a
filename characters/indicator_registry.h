#pragma once
// The screen indicators shown over a character (the play screens' markers) register with the character;
// when it goes, every registered indicator is detached, which is how the indicator manager learns that
// its character is gone.
#include "platform/ref_registry.h"

class CIndicatorRegistry;

// The part of a screen indicator by which it hangs on a character.
class CIndicatorAnchor : public CRefRegistrant<CIndicatorRegistry> {
 public:
  ~CIndicatorAnchor() override = default;
  CIndicatorRegistry* GetAnchorRegistry() const { return GetOwner(); }
};

class CIndicatorRegistry : public CRefRegistry<CIndicatorAnchor, CIndicatorRegistry> {
 public:
  CIndicatorRegistry() = default;
  ~CIndicatorRegistry() override = default;
};
