#pragma once
// Sequence scripts: the scripted part of global scripts, items and the script behaviour control. A
// script holds named sequences of operation texts, read from "#sequence" blocks; a stack of running
// sequences, the top one running; a wait record; and local variables of its own. Each tick runs
// operations of the top sequence, each in a fresh script context, until a wait blocks or 300 have run.
//
// Owners derive from it and override the virtual operations they need. An override of GetWaitState
// answers the base's result whenever that is not 0 and only then applies its own conditions; an
// override of RegisterBuiltins calls the base first and then adds its own built-ins.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jas/errors.h"
#include "jas/globals.h"

class CJasContext;

// One named sequence: its operation texts and the index of the operation to run next, with where each
// operation stands in the file it was read from (none for an operation given otherwise).
struct CSequence {
  std::vector<std::string> operations;
  std::int32_t position = 0;
  std::string name;
  std::vector<CJasTextPlace> places;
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
  // Sequences the stack may hold: seq_push refuses to go deeper (a sequence that pushes itself would
  // otherwise grow the game without end). No real script comes near it.
  static constexpr std::size_t kMaxStackDepth = 256;
  // Local variables a script may hold: lvar refuses to make more (a script that makes a new name in
  // every operation would otherwise grow the game, and slow every lookup, without end).
  static constexpr std::size_t kMaxLocals = 10000;

  CSequenceScript();
  // Copies stack, sequences, local variables and the wait record; the copy waits on its own record.
  CSequenceScript(const CSequenceScript& other);
  CSequenceScript& operator=(const CSequenceScript& other);
  // Not virtual: owners destroy a script as part of themselves.
  ~CSequenceScript();

  // Runs operations of the top sequence until a wait blocks, the top sequence has nothing to run, or
  // 300 operations have run ("Infinite Loop Suspected" then, once for the sequence, later ticks that
  // reach the limit only counted: the game stays playable); then counts an active wait down by dt.
  virtual void Tick(float dt);
  // Replaces sequences and stack by those of the text (the stack then holds its first block); `source`
  // names the text in error captions and in the names of its operations' runs. Local variables are kept.
  // False after the reader's box.
  virtual bool LoadText(const std::string& text, const std::string& source);
  // The file the text the next LoadText reads comes from (with the term it stands in, when it is a part of
  // a larger file) and where it stands there: what the runs of its operations are named by.
  void SetTextOrigin(std::string file, CJasTextPlace place) {
    m_textFile = std::move(file);
    m_textPlace = place;
  }
  // The file the text came from, else its source name.
  const std::string& TextName() const { return m_textFile.empty() ? m_source : m_textFile; }
  // The stack (names and positions), the wait record and the local variables.
  virtual bool Save(std::ostream& out);
  // The counterpart of Save onto the sequences loaded before; a saved name the text lacks becomes an
  // empty sequence. False when the block is damaged or cut short (what was read stays), or holds a stack
  // deeper than a script can push.
  virtual bool Load(std::istream& in);
  // Makes this the script the sequence built-ins act on and offers them in the context.
  virtual void RegisterBuiltins(CJasContext& context);
  // -1 blocked, 1 a time limit ran out, 0 otherwise.
  virtual int GetWaitState();

  // Runs one operation text in a fresh context with a cleared wait record; the run carries `name` (see
  // OperationName) and where the text stands in its file, for the report of a mistake.
  bool RunOperation(const std::string& text, const std::string& name = {}, CJasTextPlace place = {});
  // What a run of the sequence's operations is called: the text's file (or source) and the sequence, as
  //   Data/scripts/meadow.gus #sequence "dawn"
  std::string OperationName(const CSequence& sequence) const;
  const std::string& Source() const { return m_source; }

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
  std::string m_source;
  std::string m_textFile;
  CJasTextPlace m_textPlace;
};

// The script whose operation runs now (or ran last), which the sequence built-ins act on; null once
// that script is gone.
CSequenceScript* CurrentSequenceScript();
