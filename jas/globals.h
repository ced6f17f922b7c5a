#pragma once
// Typed global variables: tables of named values of thirteen C types, each table with its own
// recursive lock. JasGlobalStore is the program-wide table (folders, tuning values, switches);
// other subsystems keep tables of their own. A table is saved as an add_var script or as a binary
// block, and read by name and C type through pointers into each variable's own storage.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

struct CJasCall;

// C-type codes of a global variable. 0: no type yet.
inline constexpr std::uint32_t kJasGlobalBool = 1;
inline constexpr std::uint32_t kJasGlobalChar = 2;
inline constexpr std::uint32_t kJasGlobalUnsignedChar = 3;
inline constexpr std::uint32_t kJasGlobalShort = 4;
inline constexpr std::uint32_t kJasGlobalUnsignedShort = 5;
inline constexpr std::uint32_t kJasGlobalInt = 6;
inline constexpr std::uint32_t kJasGlobalUnsignedInt = 7;
inline constexpr std::uint32_t kJasGlobalLong = 8;           // 32 bits, as on the game's original target
inline constexpr std::uint32_t kJasGlobalUnsignedLong = 9;   // 32 bits
inline constexpr std::uint32_t kJasGlobalFloat = 10;
inline constexpr std::uint32_t kJasGlobalDouble = 11;
inline constexpr std::uint32_t kJasGlobalLongDouble = 12;    // stored as a double
inline constexpr std::uint32_t kJasGlobalString = 13;
inline constexpr std::uint32_t kJasGlobalOwnerBit = 0x10000;

// "bool", "char", ..., "string"; null for codes outside 1-13.
const char* JasGlobalTypeName(std::uint32_t code);

// The one mapping from C-type codes to the types that hold them: calls f(std::type_identity<S>{}) with
// S the storage type of `code` (bool, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, float,
// double or std::string; long is 32 bits and long double a double, as on the game's original target)
// and returns its result; `otherwise` for codes outside 1-13.
template <class R, class F>
constexpr R JasGlobalVisit(std::uint32_t code, R otherwise, F&& f) {
  switch (code) {
    case kJasGlobalBool: return f(std::type_identity<bool>{});
    case kJasGlobalChar: return f(std::type_identity<std::int8_t>{});
    case kJasGlobalUnsignedChar: return f(std::type_identity<std::uint8_t>{});
    case kJasGlobalShort: return f(std::type_identity<std::int16_t>{});
    case kJasGlobalUnsignedShort: return f(std::type_identity<std::uint16_t>{});
    case kJasGlobalInt:
    case kJasGlobalLong: return f(std::type_identity<std::int32_t>{});
    case kJasGlobalUnsignedInt:
    case kJasGlobalUnsignedLong: return f(std::type_identity<std::uint32_t>{});
    case kJasGlobalFloat: return f(std::type_identity<float>{});
    case kJasGlobalDouble:
    case kJasGlobalLongDouble: return f(std::type_identity<double>{});
    case kJasGlobalString: return f(std::type_identity<std::string>{});
    default: return otherwise;
  }
}

// Bytes of storage for codes 1-12, 0 otherwise.
constexpr std::size_t JasGlobalStorageSize(std::uint32_t code) {
  return JasGlobalVisit(code, std::size_t{0}, [](auto stored) {
    using S = typename decltype(stored)::type;
    if constexpr (std::is_arithmetic_v<S>) return sizeof(S);
    else return std::size_t{0};
  });
}

// Whether a pointer to T may look at the storage of a variable of C-type code `code`: a string only for
// code 13, a bool only for code 1, otherwise a number type of the storage's size and kind (integer or
// floating point). A bool holds nothing but 0 and 1, so no other type may write into one.
template <class T>
constexpr bool JasGlobalTypeFits(std::uint32_t code) {
  return JasGlobalVisit(code, false, [](auto stored) {
    using S = typename decltype(stored)::type;
    if constexpr (std::is_same_v<S, std::string> || std::is_same_v<S, bool> || std::is_same_v<T, bool>)
      return std::is_same_v<T, S>;
    else if constexpr (std::is_arithmetic_v<T>)
      return sizeof(T) == sizeof(S) && std::is_floating_point_v<T> == std::is_floating_point_v<S>;
    else
      return false;
  });
}

// The code a C++ type stands for: bool 1, signed char and char 2, unsigned char 3, 16-bit 4 and 5,
// 32-bit int 6 and 7, float 10, double 11, std::string 13; 0 for anything else.
template <class T>
constexpr std::uint32_t JasGlobalCodeOf() {
  if constexpr (std::is_same_v<T, std::string>) return kJasGlobalString;
  else if constexpr (std::is_same_v<T, bool>) return kJasGlobalBool;
  else if constexpr (std::is_same_v<T, float>) return kJasGlobalFloat;
  else if constexpr (std::is_same_v<T, double>) return kJasGlobalDouble;
  else if constexpr (std::is_integral_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4)) {
    constexpr std::uint32_t base = sizeof(T) == 1 ? kJasGlobalChar : sizeof(T) == 2 ? kJasGlobalShort : kJasGlobalInt;
    return std::is_signed_v<T> ? base : base + 1;
  } else return 0;
}

// One global variable: a name, storage of its C type (a separate allocation, so pointers into it survive
// changes of the table around it) and a save flag.
class CJasGlobalVar {
 public:
  CJasGlobalVar() = default;
  explicit CJasGlobalVar(std::string name) : name_(std::move(name)) {}
  CJasGlobalVar(const CJasGlobalVar& other);
  CJasGlobalVar(CJasGlobalVar&& other) noexcept;
  CJasGlobalVar& operator=(const CJasGlobalVar& other);
  CJasGlobalVar& operator=(CJasGlobalVar&& other) noexcept;
  ~CJasGlobalVar();

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::uint32_t GetTypeWord() const { return type_; }
  std::uint16_t GetCode() const { return static_cast<std::uint16_t>(type_ & 0xffff); }
  std::uint8_t GetSaveFlag() const { return save_; }
  void SetSaveFlag(std::uint8_t flag) { save_ = flag ? 1 : 0; }

  // Releases owned storage; the type word keeps its code.
  void FreeStorage();
  // The storage for any code 1-13 (the code picks the caller's pointer type; it is not compared with
  // this variable's code); null for other codes.
  void* GetStorage(std::uint32_t code) const;
  // New zeroed storage (an empty string for 13) of the code's type, owned; the old storage is freed.
  void SetType(std::uint32_t code);
  // SetType, then the value. A value whose type does not fit the code is not stored.
  template <class T>
  void SetValue(std::uint32_t code, const T& value) {
    SetType(code);
    if (JasGlobalTypeFits<T>(code)) *static_cast<T*>(GetStorage(code)) = value;
  }
  // The value as a double: integers by their signedness, floats widened; 0.0 for strings and no type.
  double GetNumber() const;
  // The number a script's add_var gave, before it was stored in the variable's type (an "int" holds 1e38
  // as -1 and not-a-number as 0), while the variable holds what that stored; otherwise GetNumber.
  double GetWrittenNumber() const;
  // Keeps `written` as the number the value held now was stored from. SetType forgets it.
  void SetWrittenNumber(double written);

  // This variable's add_var line (nothing for save flag 0). Always true.
  bool WriteScript(std::ostream& out) const;
  // This variable's record of the binary block (nothing for save flag 0). False when the stream failed.
  bool WriteBinary(std::ostream& out) const;
  // One record of the binary block. False for a name or value cut short by the end of the stream and
  // for a code outside 1-13. The save flag is not touched.
  bool ReadBinary(std::istream& in);

 private:
  std::string name_;
  void* storage_ = nullptr;
  std::uint32_t type_ = 0;
  std::uint8_t save_ = 1;
  // The number as written and the value it was stored as (see GetWrittenNumber).
  std::optional<std::pair<double, double>> written_;
};

class CJasGlobals {
 public:
  CJasGlobals() = default;
  CJasGlobals(const CJasGlobals& other);
  CJasGlobals& operator=(const CJasGlobals& other);
  ~CJasGlobals() = default;

  // The table's recursive lock, for callers of Add and Find (std::lock_guard<CJasGlobals> works).
  void lock() { lock_.lock(); }
  void unlock() { lock_.unlock(); }

  // Inserts a copy at its sorted place; false, nothing inserted, when the name is taken. Caller locks.
  bool Add(const CJasGlobalVar& record);
  bool Add(CJasGlobalVar&& record);
  // Caller locks; the pointer is valid until the table changes.
  CJasGlobalVar* Find(std::string_view name);
  const CJasGlobalVar* Find(std::string_view name) const;

  // These take the lock themselves.
  std::uint16_t GetType(std::string_view name);  // 0 when missing
  double GetNumber(std::string_view name);       // 0.0 for strings and missing names
  bool Remove(std::string_view name);
  void Clear();
  std::size_t Size();
  // "name: value,    " for every variable, in table order.
  void Print(std::ostream& out);

  // The binary block at the stream's position. SaveBinary: false when the stream failed.
  // LoadBinary reads the whole block aside and replaces the table only when all of it is sound: a count
  // larger than the bytes left, a record cut short, an unknown code or names out of order fail the load
  // and leave the table as it was. A stream already at its end is an empty block.
  bool SaveBinary(std::ostream& out);
  bool LoadBinary(std::istream& in);

  // The add_var script form, saved through a temporary file renamed into place. Every value loads back:
  // numbers keep six significant digits, infinities are written 1e999 and -1e999, not-a-number +nan or
  // -nan, and a string's quotes, backslashes and NUL bytes are escaped with a backslash.
  bool SaveScript(const std::string& path);
  // Runs the add_var script and adds its variables, replacing those of the same names. False when the
  // file does not open or PendingGlobalVarsReady is not set; script errors still commit what ran.
  bool LoadScript(const std::string& path);

  // A pointer into the variable's storage when it exists with exactly this code (and T fits it);
  // otherwise null and, once per name, the "Global Var Error" box.
  template <class T>
  T* Get(std::string_view name, std::uint32_t code) {
    return static_cast<T*>(JasGlobalTypeFits<T>(code) ? LookUp(name, code) : LookUp(name, 0));
  }
  // The same with the code that T stands for (see JasGlobalCodeOf).
  template <class T>
  T* Get(std::string_view name) {
    return Get<T>(name, JasGlobalCodeOf<T>());
  }
  std::string* GetString(std::string_view name) { return Get<std::string>(name, kJasGlobalString); }

  // A new variable of that code with no value yet (0, or an empty string); false, nothing changed and
  // no box, when the name is taken.
  template <class T>
  bool Declare(std::string name, std::uint32_t code, std::uint8_t saveFlag) {
    return JasGlobalTypeFits<T>(code) && DeclareCode(std::move(name), code, saveFlag);
  }
  bool DeclareDouble(std::string name, std::uint8_t saveFlag = 1) {
    return Declare<double>(std::move(name), kJasGlobalDouble, saveFlag);
  }
  bool DeclareString(std::string name, std::uint8_t saveFlag = 1) {
    return Declare<std::string>(std::move(name), kJasGlobalString, saveFlag);
  }
  bool DeclareInt(std::string name, std::uint8_t saveFlag = 1) {
    return Declare<std::int32_t>(std::move(name), kJasGlobalInt, saveFlag);
  }
  bool DeclareFloat(std::string name, std::uint8_t saveFlag = 1) {
    return Declare<float>(std::move(name), kJasGlobalFloat, saveFlag);
  }

 private:
  void* LookUp(std::string_view name, std::uint32_t code);
  bool DeclareCode(std::string name, std::uint32_t code, std::uint8_t saveFlag);
  std::vector<CJasGlobalVar>::iterator LowerBound(std::string_view name);
  // Adds the records that a settings script declared, replacing variables of their names (see
  // LoadScript). Caller locks.
  void AddDeclared(std::vector<CJasGlobalVar>& declared);

  std::vector<CJasGlobalVar> records_;
  std::recursive_mutex lock_;
};

// The program-wide table of JAS global variables.
extern CJasGlobals JasGlobalStore;

// The variables that add_var declares during the run of the current LoadScript, guarded by
// PendingGlobalVarsLock. LoadScript refuses to run until the entry point sets PendingGlobalVarsReady.
extern std::vector<CJasGlobalVar> PendingGlobalVars;
extern std::recursive_mutex PendingGlobalVarsLock;
extern std::atomic<bool> PendingGlobalVarsReady;

// The built-in add_var( name, [type name,] value ), registered only by LoadScript: appends one
// variable to PendingGlobalVars.
int JasAddVar(CJasCall& call);
