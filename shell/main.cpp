/*
 * Hands the whole run to RunGame and returns its status.
 */
#include "shell/frame_loop.h"

int main() { return RunGame(); }
