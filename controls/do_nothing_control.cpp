/*
 * Registers, during static initialisation, the maker that creates the do-nothing control.
 */
#include "controls/do_nothing_control.h"

namespace {

TControlMaker<CDoNothingControl> g_maker(kDoNothingControl);

}  // namespace
