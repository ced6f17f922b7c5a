#pragma once
// Dialogue events: small scripted conversations read from .ded definitions. An event is a list of prompts,
// each a text shown to the player with optional actions and a list of responses; a response may carry a
// guard that decides whether it is offered, a text, actions and the name of the prompt it leads to. Every
// piece that can vary is JAS code kept as text and run in a fresh script context when it is needed, so
// texts and guards can follow script variables.
//
//   CVellEvent event;
//   if (event.ReadFile(path) && event.Begin())
//     ... show event.CurrentText() and event.Choices(); event.ChooseResponse(k) on the player's pick ...
//
// The event ends when a prompt offers no response or a response leads nowhere. An event that cannot run
// (no prompts, or a prompt whose code fails) counts as ended as well, so nobody waits on it for ever.
#include <iosfwd>
#include <string>
#include <vector>

// The heads the reader puts before an expression's body: a code that starts with one of them runs with
// the text or the number it yields bound.
inline const std::string kVellStringCode = "*str = ";
inline const std::string kVellNumberCode = "*num = ";

struct CVellResponse {
  std::string guardCode;   // "*num = " + the guard's body, or empty: always offered
  std::string targetCode;  // "*str = " + the response term's body, or empty: leads nowhere
  std::string textCode;    // "*str = " + the text's body
  std::string actionCode;  // statements, as written
};

struct CVellPrompt {
  std::string nameCode;    // "*str = " + the prompt term's body
  std::string textCode;    // "*str = " + the text's body, or empty
  std::string actionCode;  // statements run each time the prompt is shown
  std::vector<CVellResponse> responses;
};

// One response on offer for the prompt on show.
struct CVellChoice {
  std::string nextPrompt;  // empty: choosing it ends the event
  std::string text;
  int promptIndex = 0;
  int responseIndex = 0;
};

class CVellEvent {
 public:
  // Reads the definitions after any prompts already held; false after a reading error (reported under
  // "DED Parsing Error In " + the path or "from_stream"), with what was read so far kept.
  bool ReadFile(const std::string& path);
  bool ReadStream(std::istream& stream);

  // Starts at prompt 0.
  bool Begin();
  // Makes prompt i the one on show: its text, its actions, then the responses its guards let through.
  bool ShowPrompt(int index);
  // Shows the first prompt whose name evaluates to `name`; a name no prompt has is reported and the event
  // stays where it was.
  bool GoToPrompt(const std::string& name);
  // Runs the offered response's actions, then ends the event or shows the prompt it leads to.
  bool ChooseResponse(int choiceIndex);

  // The event as it stands: its definitions, the prompt on show with its evaluated text and choices, and
  // whether it has ended. A game saved while it waits for an answer goes on with it as it was, nothing of
  // it run again.
  bool Save(std::ostream& out) const;
  // False when the record is cut short or offers a choice that no response of the event backs; the event
  // is then left ended, offering nothing.
  bool Load(std::istream& in);

  const std::string& Name() const { return name_; }
  const std::string& CurrentText() const { return currentText_; }
  const std::vector<CVellChoice>& Choices() const { return choices_; }
  std::vector<CVellPrompt>& Prompts() { return prompts_; }
  const std::vector<CVellPrompt>& Prompts() const { return prompts_; }
  bool IsEnded() const { return ended_; }

 private:
  bool ShowPromptSteps(int index);

  std::string name_;
  std::vector<CVellPrompt> prompts_;
  std::string currentText_;
  std::vector<CVellChoice> choices_;
  bool ended_ = true;
};
