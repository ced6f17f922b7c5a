// The console model compiler: model scripts and frame files in, .dam models out.
#include "model_compiler/driver.h"

int main() { return RunCompilerDialogue(); }
