#pragma once
// The program's one text renderer: 256 display lists that draw textured 16 x 16 quads from a 16 x 16-cell
// glyph texture, in two glyph sets of 128 glyphs for the characters 32 to 159. Set 0 is the bold caption
// set, drawn at 24 x 32 units with an advance of 13.5; set 1 is the plain set, 16 x 16 with an advance of
// 9. Text is drawn in the current colour, matrix, blending and depth state, one unit per pixel with y
// growing downwards; the top of a glyph cell is at the given y.

class CTexture;

// The font texture's path as the game names it.
inline constexpr char kFontTexturePath[] = "Data\\textures\\font.tga";

// Loads the font texture (never below half size). True also when the file fails to load: the font then
// draws untextured quads.
bool LoadFontTexture();
CTexture* FontTexture();

// Compiles the 256 glyph lists in the current context (list base + g draws glyph g and moves the modelview
// one advance on); DeleteFontLists removes them.
void BuildFontLists();
void DeleteFontLists();
// The first of the 256 lists, 0 when none are built.
unsigned FontListBase();

// Draws the bytes of the text literally, every glyph of it in one draw (the pixels are those of the glyph
// lists, which stay for code that calls them). A glyph set above 1 counts as 1, below 0 as 0; bytes
// outside 32 to 159 draw as a space.
void FontPrint(float x, float y, int glyphSet, const char* text);

// The width and height in pixels of what FontPrint draws for `length` characters in the glyph set (its
// quads from the first one's left to the last one's right, a whole cell high); 0 by 0 for no characters.
void FontTextSize(int glyphSet, unsigned length, float& width, float& height);

// Formats into 511 characters at most (longer results are cut) and draws the result as FontPrint does.
// The format is the program's own, never text from data: print data with FontPrint.
void FontPrintf(float x, float y, int glyphSet, const char* format, ...) __attribute__((format(printf, 4, 5)));
void FontPrintfInt(int x, int y, int glyphSet, const char* format, ...) __attribute__((format(printf, 4, 5)));
