#include "platform/readable_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

bool Continues(std::string_view text, std::size_t at, unsigned char low = 0x80, unsigned char high = 0xBF) {
  if (at >= text.size()) return false;
  const auto b = static_cast<unsigned char>(text[at]);
  return b >= low && b <= high;
}

// The runs of code points that are printable text: assigned, and a letter, mark, number, punctuation,
// symbol or space. Format characters (U+202E turns the rest of a terminal's line around), private use,
// separators of lines and paragraphs and unassigned code points are not.
struct CodeRun {
  std::uint32_t first;
  std::uint32_t last;
};
constexpr CodeRun kPrintableRuns[] = {
#include "platform/printable_ranges.inc"
};

bool IsPrintable(std::uint32_t code) {
  const auto after = std::upper_bound(std::begin(kPrintableRuns), std::end(kPrintableRuns), code,
                                      [](std::uint32_t c, const CodeRun& run) { return c < run.first; });
  return after != std::begin(kPrintableRuns) && code <= std::prev(after)->last;
}

// The length of the well-formed UTF-8 sequence of a printable character that starts at `at`, 0 when there
// is none (a lone or stray byte, an overlong form, a surrogate, a code point past U+10FFFF, a character
// that is not printable text).
std::size_t PrintableSequence(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (!Continues(text, at + 1)) return 0;
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    if (!Continues(text, at + 1, low, high) || !Continues(text, at + 2)) return 0;
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    if (!Continues(text, at + 1, low, high) || !Continues(text, at + 2) || !Continues(text, at + 3)) return 0;
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
  return IsPrintable(code) ? length : 0;
}

void AppendEscape(std::string& out, unsigned char b) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 0x0F];
}

}  // namespace

std::string ReadableText(std::string_view text, std::string_view kept) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 0x20 && b < 0x7F) || (b < 0x80 && kept.find(c) != std::string_view::npos)) {
      out += c;
      ++i;
      continue;
    }
    if (const std::size_t length = b >= 0x80 ? PrintableSequence(text, i) : 0; length > 0) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    AppendEscape(out, b);
    ++i;
  }
  return out;
}

std::string ReadableName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    const bool atEnd = i == 0 || i + 1 == name.size();
    if (b < 0x20 || b >= 0x7F || b == '\\' || (b == ' ' && atEnd))
      AppendEscape(out, b);
    else
      out += name[i];
  }
  return out;
}
