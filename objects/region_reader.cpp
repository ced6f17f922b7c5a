// Region files: CRegionReader and the region's operations that read a file into it or let the level
// designer choose one.
#include "objects/region_reader.h"

#include <sstream>

#include "jas/globals.h"
#include "objects/region.h"
#include "platform/ascii.h"
#include "platform/file_handler.h"
#include "platform/paths.h"
#include "runtime/context.h"

namespace {

// Starts with a line break because it is appended directly to the term's body.
const char kNoCategory[] = "\nGiven Before A Catagory Was Specified.";

}  // namespace

bool IsRegionSourceName(const std::string& name) {
  if (!IsPlainRelativeName(name)) return false;
  // The cast keeps bytes from 0x80 up from counting as control bytes where char is signed.
  for (char c : name)
    if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return name.back() != '/' && name.find("//") == std::string::npos;
}

CRegionReader::CRegionReader(const std::string& path, CRegion* region) : path_(path), region_(region) {
  fileName_ = path;
}

// The body is run as JAS code that assigns to s: the body "player"; becomes *s="player"; and name
// receives the string.
bool CRegionReader::ReadCharacterName(const std::string& term, const std::string& body, std::string& name) {
  CJasContext context;
  const std::string assign = "*s=";
  // The place is moved past the three added characters, so that a reported mistake points into the
  // file's own text.
  context.SetName(TermScriptName(term), JasPlaceAfter(BodyPlace(), assign.size()));
  std::istringstream in(assign + body);
  if (context.RunWithString(in, &name, "s") && !context.LastRunFailed()) return true;
  Error("Could Not Interpret Character Name For " + term + " Trigger:\n" + body);
  return false;
}

// Terms depend on their order: a category term sets category_, and the action and begin terms
// after it append there until another category term replaces it.
bool CRegionReader::ParseTerm(const std::string& termName, const std::string& body) {
  const std::string term = AsciiLower(termName);
  if (term == "char_over") {
    std::string name;
    if (!ReadCharacterName(term, body, name)) return false;
    CRegionOverTrigger& trigger = region_->overTriggers.emplace_back();
    trigger.name = name;
    // Points into an element of overTriggers, which the next emplace_back may move. That is
    // harmless only because category_ is set anew right after each such growth; keep the two
    // together.
    category_ = &trigger.actions;
    return true;
  }
  if (term == "char_enter" || term == "char_exit") {
    std::string name;
    if (!ReadCharacterName(term, body, name)) return false;
    CRegionCharTrigger* trigger = nullptr;
    // Enter and exit terms with the same name share one trigger, including one that the region
    // already had before this file.
    for (CRegionCharTrigger& t : region_->charTriggers)
      if (t.name == name) {
        trigger = &t;
        break;
      }
    if (trigger == nullptr) {
      trigger = &region_->charTriggers.emplace_back();
      trigger->name = name;
    }
    category_ = term == "char_enter" ? &trigger->enterActions : &trigger->exitActions;
    return true;
  }
  if (term == "char_examine") {
    category_ = &region_->examineActions;
    return true;
  }
  if (term == "continuous") {
    category_ = &region_->continuousActions;
    return true;
  }
  if (term == "action") {
    if (category_ == nullptr) {
      Error("Action Term:\n" + body + kNoCategory);
      return false;
    }
    category_->push_back({body, CRegionAction::kScript, TermScriptName(term), BodyPlace()});
    return true;
  }
  // An event or its text with no category to go to fails alike.
  if (term == "event" || term == "begin") {
    if (category_ == nullptr) {
      Error("Event Term:\n" + body + kNoCategory);
      return false;
    }
    // The event term adds no action; it only switches both strings to "\n##". The begin term then
    // sets the separator back and the end term the marker, so a complete event leaves both at
    // "\n#".
    if (term == "event") {
      marker_ = separator_ = "\n##";
    } else {
      category_->push_back({body, CRegionAction::kEvent, ScriptFile(), BodyPlace()});
      separator_ = "\n#";
    }
    return true;
  }
  if (term == "end") {
    marker_ = "\n#";
    return true;
  }
  Error("Could Not Interpret Term: " + term + ".");
  return false;
}

bool CRegion::LoadSourceFile(const std::string& name) {
  // Stored before anything can fail, so the region keeps the name even when its file does not
  // read.
  sourceName = name;
  const std::string* folder = JasGlobalStore.GetString("path_region");
  if (folder == nullptr) return false;
  CRegionReader reader(*folder + name + ".drd", this);
  // The name comes from a level file or a file dialog and becomes a path inside the region folder.
  if (!IsRegionSourceName(name)) {
    reader.Error("Could Not Open File.");
    return false;
  }
  return reader.Open(*folder + name + ".drd");
}

bool CRegion::ChooseSourceFile() {
  const std::string* folder = JasGlobalStore.GetString("path_region");
  if (folder == nullptr) return false;
  const std::string base = *folder;
  const std::string path =
      CFileHandler::OpenFileDialog("drd", "DRD Files (*.drd)\0*.drd\0", base, "Choose A Source File");
  if (path.empty()) return false;
  return LoadSourceFile(CFileHandler::NameInFolder(path, base));
}
