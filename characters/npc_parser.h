#pragma once
// The reader of character definition files (.npc): DED terms that name the character's general values,
// its damage and death scripts, its levelable attributes, its interaction, its punch and spell handlers
// and the controls it starts with. Script blocks (an interaction event, a control's own script) are framed
// by lines beginning with "##": while one is open the reader's marker and separator become "\n##".
#include <string>

#include "jas/ded_reader.h"

class CCharacter;

class CNpcParser : public CDedReader {
 public:
  enum Block {
    kNone = 0,
    kGeneral = 1,
    kScript = 2,  // on_damage, on_death
    kAttribute = 3,
    kInteraction = 4,
    kPunch = 5,
    kSpell = 6,
    kControl = 7,
  };
  enum ScriptMode { kNoScript = 0, kEventScript = 1, kControlScript = 2 };

  explicit CNpcParser(CCharacter* owner) : owner_(owner) {}

  // Keeps the path for the error captions, then reads the file term by term.
  bool Open(const std::string& path) override;
  // Reports the file as one that cannot be opened, opening nothing; false.
  bool Refuse(const std::string& path);
  // Reads term after term, then commits an attribute block still open when the text ends: the last
  // block of a file has no following term to commit it.
  bool ReadStream(std::istream& stream) override;
  bool ParseTerm(const std::string& term, const std::string& body) override;
  // Commits a pending attribute block when the current block is one, then sets the block.
  void SetBlock(int block);

  int GetBlock() const { return block_; }
  int GetScriptMode() const { return scriptMode_; }

 private:
  // Runs "*<variable>=" + body in a fresh context named after the term and reads the variable back; false
  // when the run fails.
  bool EvaluateString(const std::string& term, const std::string& body, std::string& target);
  bool EvaluateNumber(const std::string& term, const std::string& body, double& target);
  void CommitAttribute();

  int block_ = kNone;
  int scriptMode_ = kNoScript;
  std::string attributeName_;
  std::string attributeHelp_;
  double attributeBase_ = 0.0;
  double attributeStep_ = 0.0;
  CCharacter* owner_;
};
