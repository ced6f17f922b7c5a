#pragma once
// The reader of region files (.drd): terms that choose a category of the region (char_over, char_enter,
// char_exit with a character name expression; char_examine, continuous) and terms that add actions to it
// (action: JAS code; begin: the text of a dialogue event). A dialogue event is made of '#' terms of its
// own, so it stands between "##begin" and "##end" lines after an event term, which switches the reader
// to terms marked "##" until the end.
//
//   #char_enter "player";
//   #action sound_play("chime");
//   #event
//   ##begin
//   #prompt "hello"; ...
//   ##end
#include <string>
#include <vector>

#include "jas/ded_reader.h"

class CRegion;
struct CRegionAction;

class CRegionReader : public CDedReader {
 public:
  // Boxes of this reader name the path in their caption.
  CRegionReader(const std::string& path, CRegion* region);

  // Term names are compared without regard to ASCII letter case.
  bool ParseTerm(const std::string& termName, const std::string& body) override;

 private:
  // The string the body gives as "*s=" + body; false (after its box) when the expression does not run.
  bool ReadCharacterName(const std::string& term, const std::string& body, std::string& name);

  std::string path_;
  CRegion* region_;
  std::vector<CRegionAction>* category_ = nullptr;  // where action and begin terms go; none at first
};

// A region file's name as levels and the editor store it: a plain relative name with '/' between folders
// only (no "..", no leading '/', no '\' or ':', no empty folder, no control bytes).
bool IsRegionSourceName(const std::string& name);
