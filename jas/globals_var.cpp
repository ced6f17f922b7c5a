#include <bit>
#include <cstring>
#include <istream>
#include <ostream>

#include "jas/globals.h"
#include "jas/numeric.h"

static_assert(std::endian::native == std::endian::little, "the binary block is copied as stored");

namespace {

bool IsNumberCode(std::uint32_t code) { return code >= kJasGlobalBool && code <= kJasGlobalLongDouble; }

void* NewStorage(std::uint32_t code) {
  switch (code) {
    case kJasGlobalBool: return new bool(false);
    case kJasGlobalChar: return new std::int8_t(0);
    case kJasGlobalUnsignedChar: return new std::uint8_t(0);
    case kJasGlobalShort: return new std::int16_t(0);
    case kJasGlobalUnsignedShort: return new std::uint16_t(0);
    case kJasGlobalInt:
    case kJasGlobalLong: return new std::int32_t(0);
    case kJasGlobalUnsignedInt:
    case kJasGlobalUnsignedLong: return new std::uint32_t(0);
    case kJasGlobalFloat: return new float(0.0f);
    case kJasGlobalDouble:
    case kJasGlobalLongDouble: return new double(0.0);
    case kJasGlobalString: return new std::string();
    default: return nullptr;
  }
}

void DeleteStorage(std::uint32_t code, void* p) {
  switch (code) {
    case kJasGlobalBool: delete static_cast<bool*>(p); break;
    case kJasGlobalChar: delete static_cast<std::int8_t*>(p); break;
    case kJasGlobalUnsignedChar: delete static_cast<std::uint8_t*>(p); break;
    case kJasGlobalShort: delete static_cast<std::int16_t*>(p); break;
    case kJasGlobalUnsignedShort: delete static_cast<std::uint16_t*>(p); break;
    case kJasGlobalInt:
    case kJasGlobalLong: delete static_cast<std::int32_t*>(p); break;
    case kJasGlobalUnsignedInt:
    case kJasGlobalUnsignedLong: delete static_cast<std::uint32_t*>(p); break;
    case kJasGlobalFloat: delete static_cast<float*>(p); break;
    case kJasGlobalDouble:
    case kJasGlobalLongDouble: delete static_cast<double*>(p); break;
    case kJasGlobalString: delete static_cast<std::string*>(p); break;
    default: break;
  }
}

// The value of codes 1-9 as the signed 32-bit integer the script form writes.
std::int32_t AsScriptInteger(std::uint32_t code, const void* p) {
  switch (code) {
    case kJasGlobalBool: return *static_cast<const bool*>(p) ? 1 : 0;
    case kJasGlobalChar: return *static_cast<const std::int8_t*>(p);
    case kJasGlobalUnsignedChar: return *static_cast<const std::uint8_t*>(p);
    case kJasGlobalShort: return *static_cast<const std::int16_t*>(p);
    case kJasGlobalUnsignedShort: return *static_cast<const std::uint16_t*>(p);
    case kJasGlobalInt:
    case kJasGlobalLong: return *static_cast<const std::int32_t*>(p);
    default: return static_cast<std::int32_t>(*static_cast<const std::uint32_t*>(p));
  }
}

// Double quotes and backslashes get a backslash; every other byte, line breaks included, stays.
void WriteQuoted(std::ostream& out, const std::string& text) {
  out << '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out << '\\';
    out << c;
  }
  out << '"';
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

std::size_t JasGlobalStorageSize(std::uint32_t code) {
  static const std::size_t sizes[] = {0, 1, 1, 1, 2, 2, 4, 4, 4, 4, 4, 8, 8};
  return IsNumberCode(code) ? sizes[code] : 0;
}

CJasGlobalVar::CJasGlobalVar(const CJasGlobalVar& other) { *this = other; }

CJasGlobalVar::CJasGlobalVar(CJasGlobalVar&& other) noexcept
    : name_(std::move(other.name_)), storage_(other.storage_), type_(other.type_), save_(other.save_) {
  other.storage_ = nullptr;
  other.type_ = 0;
}

CJasGlobalVar& CJasGlobalVar::operator=(const CJasGlobalVar& other) {
  if (this == &other) return *this;
  FreeStorage();
  name_ = other.name_;
  type_ = other.type_;
  save_ = other.save_;
  const std::uint32_t code = GetCode();
  storage_ = (type_ & kJasGlobalOwnerBit) ? NewStorage(code) : nullptr;
  if (storage_ && other.storage_) {
    if (code == kJasGlobalString)
      *static_cast<std::string*>(storage_) = *static_cast<const std::string*>(other.storage_);
    else
      std::memcpy(storage_, other.storage_, JasGlobalStorageSize(code));
  }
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
  storage_ = NewStorage(code);
  type_ = (code & 0xffff) | (storage_ ? kJasGlobalOwnerBit : 0);
}

double CJasGlobalVar::GetNumber() const {
  if (!storage_) return 0.0;
  const std::uint32_t code = GetCode();
  switch (code) {
    case kJasGlobalBool: return *static_cast<const bool*>(storage_) ? 1.0 : 0.0;
    case kJasGlobalUnsignedInt:
    case kJasGlobalUnsignedLong: return *static_cast<const std::uint32_t*>(storage_);
    case kJasGlobalFloat: return *static_cast<const float*>(storage_);
    case kJasGlobalDouble:
    case kJasGlobalLongDouble: return *static_cast<const double*>(storage_);
    default: return IsNumberCode(code) ? AsScriptInteger(code, storage_) : 0.0;
  }
}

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
    out << JasFormatNumber(GetNumber());
  else
    out << AsScriptInteger(code, storage_);
  out << " );\n";
  return true;
}

bool CJasGlobalVar::WriteBinary(std::ostream& out) const {
  if (!save_) return true;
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
