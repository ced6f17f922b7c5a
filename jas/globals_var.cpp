#include <bit>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

#include "jas/globals.h"
#include "jas/numeric.h"

static_assert(std::endian::native == std::endian::little, "the binary block is copied as stored");
static_assert(sizeof(bool) == 1, "a bool variable is one byte of storage");

namespace {

// Storage of the code's type (an empty string, or 0), or a copy of `from` when given; null for codes
// outside 1-13.
void* NewStorage(std::uint32_t code, const void* from = nullptr) {
  return JasGlobalVisit(code, static_cast<void*>(nullptr), [from](auto stored) -> void* {
    using S = typename decltype(stored)::type;
    return from ? new S(*static_cast<const S*>(from)) : new S();
  });
}

void DeleteStorage(std::uint32_t code, void* p) {
  JasGlobalVisit(code, 0, [p](auto stored) {
    delete static_cast<typename decltype(stored)::type*>(p);
    return 0;
  });
}

// The value of codes 1-9 as the signed 32-bit integer the script form writes (unsigned 32-bit values
// keep their bits).
std::int32_t AsScriptInteger(std::uint32_t code, const void* p) {
  return JasGlobalVisit(code, std::int32_t{0}, [p](auto stored) {
    using S = typename decltype(stored)::type;
    if constexpr (std::is_integral_v<S>) return static_cast<std::int32_t>(*static_cast<const S*>(p));
    else return std::int32_t{0};
  });
}

// Double quotes, backslashes and NUL bytes get a backslash (a bare NUL would end the literal unread);
// every other byte, line breaks included, stays.
void WriteQuoted(std::ostream& out, const std::string& text) {
  out << '"';
  for (char c : text) {
    if (c == '"' || c == '\\' || c == '\0') out << '\\';
    out << c;
  }
  out << '"';
}

// A number as the script reader reads it back: finite values in the default six-digit form, the
// infinities as 1e999 and -1e999 (too large for a double, so read as infinite), not-a-number as +nan or
// -nan with its sign. The stream's own "inf" and "nan" would be names, and would stop the load there.
std::string ScriptNumber(double x) {
  if (std::isnan(x)) return std::signbit(x) ? "-nan" : "+nan";
  if (std::isinf(x)) return x < 0 ? "-1e999" : "1e999";
  return JasFormatNumber(x);
}

void WriteLittleEndian(std::ostream& out, std::uint64_t bits, int bytes) {
  char buffer[8];
  for (int i = 0; i < bytes; ++i) buffer[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
  out.write(buffer, bytes);
}

bool ReadLittleEndian(std::istream& in, std::uint64_t& bits, int bytes) {
  unsigned char buffer[8];
  in.read(reinterpret_cast<char*>(buffer), bytes);
  if (in.gcount() != bytes) return false;
  bits = 0;
  for (int i = 0; i < bytes; ++i) bits |= static_cast<std::uint64_t>(buffer[i]) << (8 * i);
  return true;
}

bool ReadZeroTerminated(std::istream& in, std::string& text) {
  text.clear();
  for (;;) {
    int c = in.get();
    if (c == std::char_traits<char>::eof()) return false;
    if (c == 0) return true;
    text.push_back(static_cast<char>(c));
  }
}

}  // namespace

const char* JasGlobalTypeName(std::uint32_t code) {
  static const char* const names[] = {nullptr,  "bool",          "char", "unsigned char", "short",
                                      "unsigned short", "int",   "unsigned int",  "long",
                                      "unsigned long",  "float", "double",        "long double", "string"};
  return code <= kJasGlobalString ? names[code] : nullptr;
}

CJasGlobalVar::CJasGlobalVar(const CJasGlobalVar& other) { *this = other; }

CJasGlobalVar::CJasGlobalVar(CJasGlobalVar&& other) noexcept
    : name_(std::move(other.name_)),
      storage_(other.storage_),
      type_(other.type_),
      save_(other.save_),
      written_(other.written_) {
  other.storage_ = nullptr;
  other.type_ = 0;
}

CJasGlobalVar& CJasGlobalVar::operator=(const CJasGlobalVar& other) {
  if (this == &other) return *this;
  FreeStorage();
  name_ = other.name_;
  type_ = other.type_;
  save_ = other.save_;
  written_ = other.written_;
  storage_ = (type_ & kJasGlobalOwnerBit) ? NewStorage(GetCode(), other.storage_) : nullptr;
  if (!storage_) type_ &= ~kJasGlobalOwnerBit;
  return *this;
}

CJasGlobalVar& CJasGlobalVar::operator=(CJasGlobalVar&& other) noexcept {
  if (this == &other) return *this;
  FreeStorage();
  name_ = std::move(other.name_);
  storage_ = other.storage_;
  type_ = other.type_;
  save_ = other.save_;
  written_ = other.written_;
  other.storage_ = nullptr;
  other.type_ = 0;
  return *this;
}

CJasGlobalVar::~CJasGlobalVar() { FreeStorage(); }

void CJasGlobalVar::FreeStorage() {
  if ((type_ & kJasGlobalOwnerBit) && storage_) DeleteStorage(GetCode(), storage_);
  storage_ = nullptr;
  type_ &= ~kJasGlobalOwnerBit;
}

void* CJasGlobalVar::GetStorage(std::uint32_t code) const {
  return code >= kJasGlobalBool && code <= kJasGlobalString ? storage_ : nullptr;
}

void CJasGlobalVar::SetType(std::uint32_t code) {
  FreeStorage();
  written_.reset();
  storage_ = NewStorage(code);
  type_ = (code & 0xffff) | (storage_ ? kJasGlobalOwnerBit : 0);
}

double CJasGlobalVar::GetNumber() const {
  if (!storage_) return 0.0;
  return JasGlobalVisit(GetCode(), 0.0, [this](auto stored) {
    using S = typename decltype(stored)::type;
    if constexpr (std::is_arithmetic_v<S>) return static_cast<double>(*static_cast<const S*>(storage_));
    else return 0.0;
  });
}

double CJasGlobalVar::GetWrittenNumber() const {
  const double held = GetNumber();
  if (!written_) return held;
  // Written into the storage since, through a pointer, the variable no longer holds what was written.
  const bool same = std::isnan(held) ? std::isnan(written_->second) : held == written_->second;
  return same ? written_->first : held;
}

void CJasGlobalVar::SetWrittenNumber(double written) { written_.emplace(written, GetNumber()); }

bool CJasGlobalVar::WriteScript(std::ostream& out) const {
  const std::uint32_t code = GetCode();
  // A variable without a value of one of the thirteen types has no script form.
  if (!save_ || !storage_ || !JasGlobalTypeName(code)) return true;
  out << "add_var( ";
  WriteQuoted(out, name_);
  out << ", \"" << JasGlobalTypeName(code) << "\", ";
  if (code == kJasGlobalString)
    WriteQuoted(out, *static_cast<const std::string*>(storage_));
  else if (code >= kJasGlobalFloat)
    out << ScriptNumber(GetNumber());
  else
    out << AsScriptInteger(code, storage_);
  out << " );\n";
  return true;
}

bool CJasGlobalVar::WriteBinary(std::ostream& out) const {
  if (!save_) return true;
  // A NUL inside the name or the text would end it early on reading: such a record cannot be saved.
  const bool text = GetCode() == kJasGlobalString && storage_ != nullptr;
  if (name_.find('\0') != std::string::npos ||
      (text && static_cast<const std::string*>(storage_)->find('\0') != std::string::npos)) {
    out.setstate(std::ios::failbit);
    return false;
  }
  out.write(name_.data(), static_cast<std::streamsize>(name_.size()));
  out.put('\0');
  const std::uint32_t code = GetCode();
  WriteLittleEndian(out, code, 4);
  if (code == kJasGlobalString) {
    const std::string& text = storage_ ? *static_cast<const std::string*>(storage_) : std::string();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.put('\0');
  } else if (std::size_t size = JasGlobalStorageSize(code)) {
    std::uint64_t bits = 0;
    if (storage_) {
      if (code == kJasGlobalBool)
        bits = *static_cast<const bool*>(storage_) ? 1 : 0;
      else
        std::memcpy(&bits, storage_, size);  // the host is little-endian, like the format
    }
    WriteLittleEndian(out, bits, static_cast<int>(size));
  }
  return !out.fail();
}

bool CJasGlobalVar::ReadBinary(std::istream& in) {
  std::string name;
  if (!ReadZeroTerminated(in, name)) return false;
  name_ = std::move(name);
  std::uint64_t code = 0;
  if (!ReadLittleEndian(in, code, 4)) return false;
  if (code < kJasGlobalBool || code > kJasGlobalString) return false;
  SetType(static_cast<std::uint32_t>(code));
  if (code == kJasGlobalString) return ReadZeroTerminated(in, *static_cast<std::string*>(storage_));
  const std::size_t size = JasGlobalStorageSize(static_cast<std::uint32_t>(code));
  std::uint64_t bits = 0;
  if (!ReadLittleEndian(in, bits, static_cast<int>(size))) return false;
  if (code == kJasGlobalBool)
    *static_cast<bool*>(storage_) = bits != 0;
  else
    std::memcpy(storage_, &bits, size);
  return true;
}
