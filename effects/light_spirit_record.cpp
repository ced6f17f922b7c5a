// The light holder's record inside its owner's record: its light values and place, then its lamp.
#include <istream>
#include <ostream>

#include "effects/light_spirits.h"
#include "platform/binary_stream.h"

bool CLightSpiritSet::Save(std::ostream& out) const {
  for (float v : {totalLight, maxLight, range, attraction, reserved, position[0], position[1], position[2], glowLevel,
                  height})
    WriteLeFloat(out, v);
  return static_cast<bool>(out) && lamp.Save(out);
}

bool CLightSpiritSet::Load(std::istream& in) {
  float total = 0;
  if (!ReadLeFloat(in, total)) return false;
  // What the spirits added is not stored: the light starts as the whole saved total.
  totalLight = light = total;
  extraLight = 0;
  orbitalLight = 0;
  for (float* v : {&maxLight, &range, &attraction, &reserved, &position[0], &position[1], &position[2], &glowLevel,
                   &height})
    if (!ReadLeFloat(in, *v)) return false;
  return lamp.Load(in);
}
