#include "platform/readable_text.h"

#include <cstddef>
#include <cstdint>

namespace {

bool Continues(std::string_view text, std::size_t at, unsigned char low = 0x80, unsigned char high = 0xBF) {
  if (at >= text.size()) return false;
  const auto b = static_cast<unsigned char>(text[at]);
  return b >= low && b <= high;
}

// The length of the well-formed UTF-8 sequence of a printable character that starts at `at`, 0 when there
// is none (a lone or stray byte, an overlong form, a surrogate, a code point past U+10FFFF, a C1 control).
std::size_t PrintableSequence(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (!Continues(text, at + 1)) return 0;
    // U+0080 to U+009F are the C1 controls.
    const std::uint32_t code = (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(text[at + 1]) & 0x3Fu);
    return code >= 0xA0 ? 2 : 0;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return Continues(text, at + 1, low, high) && Continues(text, at + 2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return Continues(text, at + 1, low, high) && Continues(text, at + 2) && Continues(text, at + 3) ? 4 : 0;
  }
  return 0;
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
