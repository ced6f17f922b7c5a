// The makers of the six kinds, registered once at static initialisation in this order.
#include "runtime/screen_effects/frame_buffer_effects.h"
#include "runtime/screen_effects/overlay_effects.h"

namespace {

struct CScreenEffectMakerRegistrar {
  CScreenEffectMakerRegistrar(std::initializer_list<const CScreenEffectMaker*> makers) {
    for (const CScreenEffectMaker* maker : makers) GetScreenEffectMakers().push_back(maker);
  }
};

// The makers live as long as the program.
const TScreenEffectMaker<CBlurEffect> blur("blur");
const TScreenEffectMaker<CBossPicEffect> bossPic("boss pic");
const TScreenEffectMaker<CBreakEffect> breakMaker("break");
const TScreenEffectMaker<CHeatEffect> heat("heat");
const TScreenEffectMaker<CWashEffect> wash("wash");
const TScreenEffectMaker<CWoozyEffect> woozy("woozy");

const CScreenEffectMakerRegistrar registrar{&blur, &bossPic, &breakMaker, &heat, &wash, &woozy};

}  // namespace
