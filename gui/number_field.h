#pragma once
// An entry field for a number: it takes the main keyboard's digit keys, shows a bound variable and, on
// Enter or when it loses the focus, writes the entered value back into it, clamped to a range. The owner
// sets the fields directly, then calls SetValue with the variable's present value.
#include "gui/text_edit.h"

// How a number field writes its bound variable; 2, 4 and 6 to 8 act as 1, 3 and 5, and any other kind
// writes nothing.
enum NumberFieldKind : int {
  kNumberNone = 0,
  kNumberInt8 = 1,   // truncated toward zero
  kNumberInt16 = 3,  // truncated toward zero
  kNumberInt32 = 5,  // truncated toward zero
  kNumberFloat = 9,
  kNumberDouble = 10,
};

class CNumberField : public CTextEdit {
 public:
  CNumberField() = default;

  // "%.3f" with show decimals, else the integer part of "%f" (12.75 shows as 12, -0.4 as -0). The cursor
  // stays where it was as far as the new text reaches.
  void SetValue(double value);
  // Reads the text as a number (not a number reads 0), clamps it (with minimum > maximum the minimum
  // wins), shows it and writes it to the bound variable as the value kind says.
  void Commit();
  bool LoseFocus() override;

  void* boundVariable = nullptr;
  int valueKind = kNumberNone;
  // An owner that sets no range gets the whole range of a double.
  double maximum = 1.7976931348623157e308;
  double minimum = -1.7976931348623157e308;
  bool showDecimals = false;

 protected:
  // The main keyboard's digit keys, and the editing keys; not Enter, which also answers a dialog.
  bool TakesKey(int key) const override;
  // A digit key inserts its digit, Shift or not; Enter commits.
  void TypeKey(const KeyPress& press) override;
  // Digit keys pressed with no reported press in ascending order, then such an Enter.
  void TypeUnreportedKeys() override;
};
