// Reads arbitrary text as a dialogue event, begins it and plays it through: the first byte says how many
// choices to make (up to 15), the next bytes which ones, the rest is the .ded text. After every step an
// ended event offers nothing and a running one offers something, and every offered choice names a
// response the event holds. Headless: boxes are recorded and cleared after each input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/message_box.h"
#include "runtime/action_scripts.h"
#include "runtime/vell_event.h"

namespace {

void Check(const CVellEvent& event) {
  if (event.IsEnded() != event.Choices().empty()) std::abort();
  for (const CVellChoice& choice : event.Choices()) {
    if (choice.promptIndex < 0 || static_cast<std::size_t>(choice.promptIndex) >= event.Prompts().size()) std::abort();
    const auto& responses = event.Prompts()[static_cast<std::size_t>(choice.promptIndex)].responses;
    if (choice.responseIndex < 0 || static_cast<std::size_t>(choice.responseIndex) >= responses.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MORVANE_HEADLESS", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t steps = std::min<std::size_t>(data[0] & 0x0f, size - 1);
  const std::uint8_t* picks = data + 1;
  const std::string text(reinterpret_cast<const char*>(data + 1 + steps), size - 1 - steps);
  {
    CVellEvent event;
    std::istringstream in(text);
    event.ReadStream(in);
    event.Begin();
    Check(event);
    for (std::size_t i = 0; i < steps; ++i) {
      // Mostly offered choices, now and then one out of range.
      const int pick = picks[i] == 0xff ? -1 : picks[i] % 8;
      CVellEvent copy = event;  // the conversation window plays its own copy
      copy.ChooseResponse(pick);
      Check(copy);
      event = copy;
    }
  }
  ActionScripts::Reset();
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
