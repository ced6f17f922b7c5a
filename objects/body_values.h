#pragma once
// The body an item, an obstacle type or a character file gives: its radius, mass, model scale, drag and
// friction. Each key is served within one range whatever kind of file gives it, so that a crate, a gem and a
// piglet of the same size, weight and slowing are all drawn and pushed alike; only the value a file that
// gives no number falls back to is the kind's own.
#include <string>
#include <string_view>

enum class EBodyValue { kRadius, kMass, kModelScale, kDrag, kFriction };

// Serves `value`, read from `file` under `key`, within the range of `which`; said in a box with the caption
// as "<file>: <key> is <value>, but <owner> radius is 0.01 to ... units: ... is used.", `owner` being the
// kind's possessive ("an item's"). Not-a-number becomes `fallback`.
void ServeBodyValue(const std::string& caption, const std::string& file, std::string_view key, float& value,
                    EBodyValue which, std::string_view owner, double fallback);
