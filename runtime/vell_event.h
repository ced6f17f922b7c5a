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

#include "jas/errors.h"

// The heads the reader puts before an expression's body: a code that starts with one of them runs with
// the text or the number it yields bound.
inline const std::string kVellStringCode = "*str = ";
inline const std::string kVellNumberCode = "*num = ";

// Where each code's body stands in the file it was read from (line 0: not known), so that a code that
// does not read is reported by the file's own line.
struct CVellResponse {
  std::string guardCode;   // "*num = " + the guard's body, or empty: always offered
  std::string targetCode;  // "*str = " + the response term's body, or empty: leads nowhere
  std::string textCode;    // "*str = " + the text's body
  std::string actionCode;  // statements, as written
  CJasTextPlace guardPlace, targetPlace, textPlace, actionPlace;
};

struct CVellPrompt {
  std::string nameCode;    // "*str = " + the prompt term's body
  std::string textCode;    // "*str = " + the text's body, or empty
  std::string actionCode;  // statements run each time the prompt is shown
  std::vector<CVellResponse> responses;
  CJasTextPlace namePlace, textPlace, actionPlace;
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
  // "DED Parsing Error In " + the path or "from_stream"), with what was read so far kept. The codes' runs
  // are named by the file, the prompt and the term, as
  //   Data/events/shop.ded #prompt "start" #response "bought" #guard
  // and a code that does not read is reported by the line of the file it stands on.
  bool ReadFile(const std::string& path);
  // A text that was written inside another file (a region's or a character's) names that file (`file`,
  // none: "from_stream") and starts where `place` says in it.
  bool ReadStream(std::istream& stream, const std::string& file = {}, CJasTextPlace place = {});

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
  // Where the definitions were written: the file and each code's place in it, the record that follows the
  // event's in a saved game, so that a conversation loaded names its mistakes as the one read. Load
  // before it, onto the same prompts; false, the places left unknown, when the record is cut short or does
  // not match the prompts.
  bool SaveOrigin(std::ostream& out) const;
  bool LoadOrigin(std::istream& in);

  const std::string& Name() const { return name_; }
  // The file the definitions were written in, as their codes' runs are named.
  const std::string& TextFile() const { return textFile_; }
  const std::string& CurrentText() const { return currentText_; }
  const std::vector<CVellChoice>& Choices() const { return choices_; }
  std::vector<CVellPrompt>& Prompts() { return prompts_; }
  const std::vector<CVellPrompt>& Prompts() const { return prompts_; }
  bool IsEnded() const { return ended_; }

 private:
  bool ShowPromptSteps(int index);
  // As GoToPrompt; a name no prompt has is reported with the place of the response of `from` that led
  // there, when given.
  bool GoToPrompt(const std::string& name, const CVellChoice* from);
  // Runs one code of prompt `prompt` (of its response `response` when that is not -1), named by the term
  // `term` it was written under; false when the run fails (its script error has been reported).
  bool RunCode(const std::string& code, CJasTextPlace place, int prompt, int response, const char* term,
               std::string* text = nullptr, double* number = nullptr) const;
  // What the run of such a code is called.
  std::string CodeName(int prompt, int response, const char* term) const;
  // Tells the terminal that the prompt could not be shown for a mistake of its codes, and what came of
  // the conversation.
  void SayPromptStopped(int prompt, const char* outcome) const;

  std::string name_;
  std::string textFile_;
  std::vector<CVellPrompt> prompts_;
  std::string currentText_;
  std::vector<CVellChoice> choices_;
  bool ended_ = true;
};
