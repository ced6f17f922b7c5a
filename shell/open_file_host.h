#pragma once
// The game's open-file dialog registered with the file helper: while the program runs, the editor's file
// choosers show the GUI's dialog over the game's screen, in its own frames of the game window.

// Registers the dialog (at start-up) and takes it away again (at shut-down).
void InstallGameOpenFileDialog();
void RemoveGameOpenFileDialog();
