/*
 * Runs a console dialogue that turns model scripts into binary model files, one by name or a whole
 * folder at once. The dialogue first declares the folder globals, since each compile reads its
 * input and output folders back from that store. Success travels upward as a bool from the file
 * write through each compile to the dialogue, which makes it the exit status.
 */
#include "model_compiler/driver.h"

#include <sstream>
#include <vector>

#include "jas/globals.h"
#include "model_compiler/model_desc.h"
#include "model_compiler/model_errors.h"
#include "platform/ascii.h"
#include "platform/console_input.h"
#include "platform/file_handler.h"

namespace {

// A global the store does not hold gives an empty string, so the path built from it is the bare
// file name.
std::string FolderValue(const char* global) {
  const std::string* value = JasGlobalStore.GetString(global);
  return value ? *value : std::string();
}

bool WriteModelFile(const CModelDesc& desc, const std::string& path) {
  if (!CFileHandler::CanCreateFile(path)) {
    ConsoleLine("Error: could not create file: ");
    ConsoleLine("  " + path);
    return false;
  }
  // The whole file is made in memory and saved in one step: the stream is checked after the last byte,
  // the save checks every write and the close before it renames the new file over the old one.
  std::ostringstream bytes(std::ios::binary);
  // The && keeps a failed Write from reaching SaveFile, so a half-made model is never saved over
  // an existing file.
  if (!desc.Write(bytes) || !CFileHandler::SaveFile(path, bytes.str())) {
    ConsoleLine("Error writing model data to file.");
    return false;
  }
  return true;
}

}  // namespace

void DeclareCompilerFolders() {
  const std::pair<const char*, const char*> folders[] = {
      {"texture_path", "data/textures/"}, {"model_path", "data/models/"}, {"frame_path", "data/models/intermediate/"}};
  for (const auto& [name, value] : folders) {
    JasGlobalStore.DeclareString(name);
    if (std::string* storage = JasGlobalStore.Get<std::string>(name, kJasGlobalString)) *storage = value;
  }
}

// Lowercasing comes first so that the extension is found in any case: "Tank.JAS" becomes "tank",
// read from data/models/intermediate/tank.jas and written to data/models/tank.dam under the
// default folders.
bool CompileModel(std::string name) {
  name = AsciiLower(name);
  const std::size_t extension = name.rfind(".jas");
  if (extension != std::string::npos) name.resize(extension);
  ConsoleLine();
  ConsoleLine("Compiling " + name + ".");

  CModelDesc desc;
  if (!desc.Compile(FolderValue("frame_path") + name + ".jas")) {
    ConsoleLine("Error compiling " + name + ".jas.");
    ConsoleLine("  Compilation terminated.");
    return false;
  }
  if (!WriteModelFile(desc, FolderValue("model_path") + name + ".dam")) return false;
  ConsoleLine("Compilation complete.");
  return true;
}

bool CompileAllModels() {
  std::vector<CFileInfo> scripts;
  CFileHandler::FindFiles(scripts, FolderValue("frame_path"), "jas",
                          CFileHandler::kFindNested | CFileHandler::kFindDescend);
  if (scripts.empty()) {
    ConsolePrint("No compilation scripts could be found.");
    return false;
  }
  int failed = 0;
  // A failed script is only counted, and the remaining ones are still compiled.
  for (const CFileInfo& script : scripts)
    if (!CompileModel(script.name)) ++failed;
  if (failed > 0) {
    ConsoleLine((failed == 1 ? std::string("One model was ") : std::to_string(failed) + " models were ") +
                "not compiled successfully.");
    return false;
  }
  ConsoleLine();
  ConsoleLine("All models compiled successfully.");
  return true;
}

int RunCompilerDialogue() {
  DeclareCompilerFolders();
  // A script that builds the models learns from the status whether every one of them was made.
  bool allMade = true;
  for (;;) {
    ConsoleLine("Type \"cmplall\" to compile all models in the");
    ConsoleLine("  Data/models/intermediate/ directory.");
    ConsoleLine("Enter the name of a specific model to compile it.");
    std::string line;
    ConsoleReadLine(line);
    ConsoleLine();
    // The match is exact, so "CMPLALL" is taken as a model name.
    if (line == "cmplall") {
      allMade = CompileAllModels() && allMade;
      break;
    }
    // The compile stands left of && so that it runs even after an earlier model failed, while
    // allMade, once false, stays false.
    allMade = CompileModel(line) && allMade;
    ConsoleLine();
    const int key = ConsoleReadKey([] { ConsoleLine("Continue compiling (y/n)?"); });
    ConsoleLine();
    if (key != 'y' && key != 'Y') break;
    ConsolePrint("\n\n\n");
  }
  ConsoleLine();
  ConsoleReadKey([] { ConsoleLine("Press any key to exit."); });
  return allMade ? 0 : 1;
}
