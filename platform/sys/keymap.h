#pragma once
// From SDL scancodes to the key codes of the key arrays. Everything goes by key position (a US keyboard)
// except the letters, which follow the keyboard layout in use. Shift, Ctrl and Alt set both the generic
// code and their left or right one.

namespace keymap {

// The key code of a scancode, 0 for a key the arrays do not know. Letters by layout (by position when the
// layout's key is no Latin letter).
int KeyOfScancode(int scancode);

// A second code the scancode also sets (the generic Shift, Ctrl or Alt of a left or right one), else 0.
int GenericKeyOfScancode(int scancode);

// out[256] := the keys whose scancodes are down in state[0..count).
void Translate(const unsigned char* state, int count, unsigned char out[256]);

// The first scancode that gives the key by position, 0 when none; tests build scancode states with it.
int ScancodeOfKey(int key);

// The X keysyms of the keys that give this key code (letters by the layout's letter, the rest by their
// US meaning): how many were written to out[0..2). None for Shift, Ctrl, Alt and the Windows keys.
int KeysymsOfKey(int key, unsigned long out[2]);

}  // namespace keymap
