#pragma once
// The reader that carries out a script while it reads it: programs, items, container prefixes,
// statements, operands, calls and variable paths. It reads exactly as the grammar's elements do, one
// alternative after another, re-reading what a failed alternative read, and charges every attempt and
// every character to the run's budget just as they do; what it saves is the cost of doing so. Nothing it
// keeps changes what a script, a built-in or a person can observe: built-ins run exactly as often, with
// the same arguments and in the same order, and the work limit ends a run at the same point.
#include <cstddef>

#include "jas/call_site.h"
#include "jas/framework.h"
#include "jas/grammar.h"
#include "jas/text_cache.h"

// program -> {item} end, read from the input's position on the variables (and the tables shared with
// the run, when given): 1 when the script ran to its end, -1 when it stopped at an item that did not
// match or at the work limit (what ran before stays done). Null variables do not match.
// With `replay`, attempts recorded for this same text are taken over where their lookups still give the
// same answers; with `record`, the attempts that ran nothing are recorded into it (see text_cache.h).
// `compiled`, when given, learns how many items ran compiled and how many of those met a different
// answer and were read after all. Without `declaredOutlive`, the caller looks at no variable the run
// declared once it is over (it keeps only those the variables held before), so they need not be kept.
struct CJasCompiledCounts {
  std::size_t items = 0;
  std::size_t readAgain = 0;
};
// Whether runs of a text run its compiled items (on unless turned off; the differential fuzz target
// compares runs with and without them). Texts are compiled either way. Per thread.
void JasRunCompiledItems(bool on);

// `who`, when given, says who runs the text, for the reports of the built-ins the run calls.
int JasInterpretProgram(CJasInput& in, JasVarMap* variables, const CJasSharedLayers* shared,
                        const CJasTextRecord* replay = nullptr, CJasTextRecord* record = nullptr,
                        CJasCompiledCounts* compiled = nullptr, bool declaredOutlive = true,
                        const CJasRunName* who = nullptr);
