#pragma once
// Numbers a person writes into the game's files (a setting, a key of a particle kind, a land type, an item,
// a character) that the game cannot serve as they stand: a value that would size memory or work without
// end, or that the drawing cannot use, is brought to the nearest value the game can serve, and said once,
// naming the file, the key and the value:
//   Data/particles/fire_01.jas: max_life is 1e+09, but a particle lives 0 to 600 seconds: 600 is used.
// Every setting and definition reader serves its values through these, so that each says it the same way.
#include <cstdint>
#include <string>
#include <string_view>

class CJasGlobals;

// The values of one key that the game serves. A value below `low` or above `high` becomes that end; one
// that has no nearest end (not a number, or text where a number belongs) becomes `fallback`. An end at
// infinity bounds nothing.
struct CServedRange {
  double low = 0.0;
  double high = 0.0;
  // What the range is, as the message says it, followed by " <low> to <high>" (" at least <low>", " at most
  // <high>" when one end is open) and the unit: "the terrain is drawn at".
  std::string_view what;
  double fallback = 0.0;
  // The unit of the ends, after them: "degrees"; none when empty.
  std::string_view unit = {};
};

// A number as the messages write it: whole numbers in full up to fifteen digits ("1000000000"), others
// with six significant digits ("0.25", "1e+38"), and "inf", "-inf" and "nan".
std::string ServedNumberText(double value);

// The value in range, as it stands or at the nearer end; the fallback for not-a-number.
double ServedWithin(double value, const CServedRange& range);

// Says once, for that file, key and value as shown, that it is served as `served`: a warning box with the
// caption and ServedValueMessage's text.
void SayServedValue(const std::string& caption, const std::string& file, std::string_view key,
                    std::string_view shown, const CServedRange& range, double served);

// The message that a value `shown` of `key` in `file` is served as `served`.
std::string ServedValueMessage(const std::string& file, std::string_view key, std::string_view shown,
                               const CServedRange& range, double served);

// The value as the game serves it. A value it does not serve as it stands is said in a warning box with
// the caption, once for that file, key and value (a definition read again for each object made from it
// says it once), and the served value is returned.
double ServeNumber(const std::string& caption, const std::string& file, std::string_view key, double value,
                   const CServedRange& range);

// The same for a key read into a float or a 32-bit integer, compared as the field holds it (a float read
// as 0.01 stands at the end 0.01 of its range): the field holds the served value afterwards.
void ServeField(const std::string& caption, const std::string& file, std::string_view key, float& value,
                const CServedRange& range);
void ServeField(const std::string& caption, const std::string& file, std::string_view key, std::int32_t& value,
                const CServedRange& range);

// A setting of a global table read from `file` (the settings script; globals_served.cpp): a number is served
// as the script wrote it (an "int" of 1e38 is told as 1e+38, not as the -1 it holds; not-a-number always takes
// the fallback) and written back in the variable's own type; text where a number belongs is replaced by a
// variable of type `code` (a C-type code of the store) holding the fallback. A missing setting is left to its readers, which say
// that it is missing. Said in a box captioned "Global Var Error".
void ServeGlobal(CJasGlobals& store, const std::string& file, std::string_view name, std::uint32_t code,
                 const CServedRange& range);

// A float setting the game cannot go without that the settings left out (or whose add_var was refused, as a
// misspelt type is): declared at the range's fallback and said once, as "<name> is missing". A setting that
// stands is left to ServeGlobal.
void ServeMissingGlobal(CJasGlobals& store, const std::string& file, std::string_view name,
                        const CServedRange& range);
