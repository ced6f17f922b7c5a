#pragma once
// Sequence scripts: the scripted part of global scripts, items and the script behaviour control. A
// script holds named sequences of operation texts, read from "#sequence" blocks; a stack of running
// sequences, the top one running; a wait record; and local variables of its own. Each tick runs
// operations of the top sequence, each in a fresh script context, until a wait blocks or 300 have run.
//
// Owners derive from it and override the virtual operations they need. An override of GetWaitState
// answers the base's result whenever that is not 0 and only then applies its own conditions; an
// override of RegisterBuiltins calls the base first and then adds its own built-ins.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "jas/globals.h"

class CJasContext;

// One named sequence: its operation texts and the index of the operation to run next.
struct CSequence {
  std::vector<std::string> operations;
  std::int32_t position = 0;
  std::string name;
};

// What a sequence waits for: mode 0 nothing, 1 a blocking wait of `time` seconds, 2 a time limit on an
// owner's own blocking conditions.
class CSequenceWait {
 public:
  virtual ~CSequenceWait() = default;
  // time (float32), then mode (int32). Save: false when the stream failed; Load: false when either
  // was cut short (the record then holds what was read).
  virtual bool Save(std::ostream& out);
  virtual bool Load(std::istream& in);
  virtual void Clear();

  float time = 0;
  std::int32_t mode = 0;
};

class CSequenceScript {
 public:
  // Operations one tick may run before the script is suspected of looping forever.
  static constexpr int kMaxOperationsPerTick = 300;

  CSequenceScript();
  // Copies stack, sequences, local variables and the wait record; the copy waits on its own record.
  CSequenceScript(const CSequenceScript& other);
  CSequenceScript& operator=(const CSequenceScript& other);
  // Not virtual: owners destroy a script as part of themselves.
  ~CSequenceScript();

  // Runs operations of the top sequence until a wait blocks, the top sequence has nothing to run, or
  // 300 operations have run ("Infinite Loop Suspected" then); then counts an active wait down by dt.
  virtual void Tick(float dt);
  // Replaces sequences and stack by those of the text (the stack then holds its first block); `source`
  // names the text in error captions. Local variables are kept. False after the reader's box.
  virtual bool LoadText(const std::string& text, const std::string& source);
  // The stack (names and positions), the wait record and the local variables.
  virtual bool Save(std::ostream& out);
  // The counterpart of Save onto the sequences loaded before; a saved name the text lacks becomes an
  // empty sequence. False when the block is damaged or cut short (what was read stays).
  virtual bool Load(std::istream& in);
  // Makes this the script the sequence built-ins act on and offers them in the context.
  virtual void RegisterBuiltins(CJasContext& context);
  // -1 blocked, 1 a time limit ran out, 0 otherwise.
  virtual int GetWaitState();

  // Runs one operation text in a fresh context with a cleared wait record.
  bool RunOperation(const std::string& text);

  std::vector<CSequence>& Stack() { return m_stack; }
  std::map<std::string, CSequence>& Sequences() { return m_sequences; }
  CJasGlobals& Locals() { return m_locals; }
  CSequenceWait& Wait() { return *m_wait; }

 protected:
  // An owner with a wait record of its own (a derived one) installs it; it must outlive the script's use.
  void InstallWait(CSequenceWait* wait) { m_wait = wait; }

 private:
  CSequenceWait* m_wait;
  std::vector<CSequence> m_stack;
  std::map<std::string, CSequence> m_sequences;
  CJasGlobals m_locals;
  CSequenceWait m_waitRecord;
};

// The script whose operation runs now (or ran last), which the sequence built-ins act on; null once
// that script is gone.
CSequenceScript* CurrentSequenceScript();
