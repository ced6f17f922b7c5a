#pragma once
// The console model compiler: it asks for one model name, or "cmplall" for every model script in the
// frame folder, compiles, writes the .dam files and reports on the console. Its folders are three JAS
// string globals:
//
//   texture_path  "data/textures/"             (declared; no step reads it)
//   model_path    "data/models/"               where the .dam files go
//   frame_path    "data/models/intermediate/"  model scripts (.jas) and frame files (.frm)
//
// Paths are folder + name + extension, relative to the working folder, in any letter case ("data/" finds
// "Data/", also for the folder of a file being made).
#include <string>

// Declares the three folder globals with their defaults.
void DeclareCompilerFolders();

// Compiles the model of that name (letters lowered, a trailing ".jas" and what follows it dropped) from
// frame_path + name + ".jas" and writes model_path + name + ".dam". The file is written under a
// temporary name and renamed into place, so a failed write keeps the file there was.
bool CompileModel(std::string name);

// Compiles every model script of the frame folder and its sub-folders (by bare name, from the frame
// folder itself), in name order, then sums up.
bool CompileAllModels();

// The console dialogue; returns the program's exit status: 0 when every compile asked for made its model,
// 1 when any failed (a "cmplall" that found no script too).
int RunCompilerDialogue();
