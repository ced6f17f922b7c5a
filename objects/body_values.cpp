#include "objects/body_values.h"

#include "jas/served_value.h"

namespace {

struct BodyRange {
  double low, high;
  // After the owner: "radius is".
  const char* what;
  const char* unit;
};

// ORDER EBodyValue
constexpr BodyRange kRanges[] = {
    // A radius of 0 or below gives a shape that is nothing or inside out (its body scaled by a negative
    // factor). The meadow's characters a hundred units wide pushed one another off the map, and the screen
    // that followed the player showed 97 % black; ten wide, as the screen, they shoved the player into a
    // corner of the map with half the screen black beyond it.
    {0.01, 5, "radius is", "units"},
    // A mass of 0 or below is no mass a body can be pushed with.
    {0.001, 1e30, "mass is", ""},
    // A model drawn at 0 or below is nothing or inside out; at ten times its size a character fills the screen
    // and a crate half of it, at a hundred one model's side was all the screen showed.
    {0.01, 5, "model is drawn at", "times its size"},
    // Drag and friction slow a body down: below 0 they speed it up without end, and not-a-number takes its
    // place with it (the screen went black).
    {0, 100, "drag is", ""},
    {0, 100, "friction is", ""},
};

}  // namespace

void ServeBodyValue(const std::string& caption, const std::string& file, std::string_view key, float& value,
                    EBodyValue which, std::string_view owner, double fallback) {
  const BodyRange& range = kRanges[static_cast<int>(which)];
  const std::string what = std::string(owner) + " " + range.what;
  ServeField(caption, file, key, value, {range.low, range.high, what, fallback, range.unit});
}
