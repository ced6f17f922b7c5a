#include "runtime/sequence_script.h"

#include <limits>
#include <sstream>

#include "platform/binary_stream.h"
#include "platform/message_box.h"
#include "runtime/context.h"
#include "runtime/sequence_builtins.h"
#include "runtime/sequence_reader.h"

namespace {

CSequenceScript*& Current() {
  static CSequenceScript* current = nullptr;
  return current;
}

}  // namespace

CSequenceScript* CurrentSequenceScript() { return Current(); }

void SetCurrentSequenceScript(CSequenceScript* script) { Current() = script; }

bool CSequenceWait::Save(std::ostream& out) {
  WriteLeFloat(out, time);
  WriteLeS32(out, mode);
  return !out.fail();
}

bool CSequenceWait::Load(std::istream& in) { return ReadLeFloat(in, time) && ReadLeS32(in, mode); }

void CSequenceWait::Clear() {
  time = 0;
  mode = 0;
}

CSequenceScript::CSequenceScript() : m_wait(&m_waitRecord) {}

CSequenceScript::CSequenceScript(const CSequenceScript& other)
    : m_wait(&m_waitRecord),
      m_stack(other.m_stack),
      m_sequences(other.m_sequences),
      m_locals(other.m_locals),
      m_source(other.m_source),
      m_textFile(other.m_textFile),
      m_textPlace(other.m_textPlace) {
  m_waitRecord.time = other.m_wait->time;
  m_waitRecord.mode = other.m_wait->mode;
}

CSequenceScript& CSequenceScript::operator=(const CSequenceScript& other) {
  if (this == &other) return *this;
  m_stack = other.m_stack;
  m_sequences = other.m_sequences;
  m_locals = other.m_locals;
  m_source = other.m_source;
  m_textFile = other.m_textFile;
  m_textPlace = other.m_textPlace;
  m_waitRecord.time = other.m_wait->time;
  m_waitRecord.mode = other.m_wait->mode;
  m_wait = &m_waitRecord;
  return *this;
}

CSequenceScript::~CSequenceScript() {
  // A later built-in call must not reach a script that is gone.
  if (Current() == this) Current() = nullptr;
}

void CSequenceScript::Tick(float dt) {
  int count = 0;
  for (;;) {
    if (m_stack.empty()) break;
    if (GetWaitState() < 0) break;
    if (count++ >= kMaxOperationsPerTick) break;
    CSequence& top = m_stack.back();
    // A block without operations (or a saved entry whose sequence the text lacks) has nothing to run:
    // the script is finished for this tick. A negative position (a damaged save, or a jump made outside
    // a tick) starts the sequence over.
    if (top.operations.empty()) break;
    if (top.position < 0 || static_cast<std::size_t>(top.position) >= top.operations.size()) top.position = 0;
    const std::size_t at = static_cast<std::size_t>(top.position);
    const std::string text = top.operations[at];
    RunOperation(text, OperationName(top), at < top.places.size() ? top.places[at] : CJasTextPlace{});
    // The operation may have jumped, pushed or popped: the increment goes to whatever is on top now.
    if (!m_stack.empty() && m_stack.back().position < std::numeric_limits<std::int32_t>::max())
      ++m_stack.back().position;
  }
  if (count > kMaxOperationsPerTick && !m_stack.empty()) {
    // A sequence that never waits reaches the limit in every tick: its box comes once, naming it, and the
    // terminal counts the ticks after.
    const std::string name = OperationName(m_stack.back());
    ShowBoxOnce("sequence loop\n" + name, "Script Error In " + name, "Infinite Loop Suspected");
  }
  if (m_wait->mode != 0) m_wait->time -= dt;
}

bool CSequenceScript::LoadText(const std::string& text, const std::string& source) {
  RunOperation("");
  m_source = source;
  std::istringstream in(text);
  CSequenceReader reader(*this, source);
  reader.SetStartPlace(m_textPlace);
  return reader.ReadStream(in);
}

bool CSequenceScript::Save(std::ostream& out) {
  WriteLeS32(out, static_cast<std::int32_t>(m_stack.size()));
  for (const CSequence& entry : m_stack) {
    WriteCString(out, entry.name);
    WriteLeS32(out, entry.position);
  }
  if (!m_wait->Save(out)) return false;
  return m_locals.SaveBinary(out) && !out.fail();
}

bool CSequenceScript::Load(std::istream& in) {
  std::int32_t count = 0;
  // Each entry takes at least its name's NUL and its position; no script pushes deeper than the limit, and
  // each entry holds a copy of its sequence, so a damaged block must not make more.
  if (!ReadLeCount(in, count, 5) || static_cast<std::size_t>(count) > kMaxStackDepth) return false;
  m_stack.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    std::string name;
    if (!ReadCString(in, name)) return false;
    CSequence& sequence = m_sequences[name];
    sequence.name = name;
    m_stack.push_back(sequence);
    if (!ReadLeS32(in, m_stack.back().position)) return false;
  }
  if (!m_wait->Load(in)) return false;
  // The table reads a stream at its end as an empty table; here its count is always written.
  if (in.peek() == std::char_traits<char>::eof()) return false;
  return m_locals.LoadBinary(in);
}

void CSequenceScript::RegisterBuiltins(CJasContext& context) {
  SetCurrentSequenceScript(this);
  context.ShareTable(SequenceBuiltinTable());
}

int CSequenceScript::GetWaitState() {
  if (m_wait->mode == 1 && m_wait->time > 0) return -1;
  if (m_wait->mode == 2 && m_wait->time <= 0) return 1;
  return 0;
}

std::string CSequenceScript::OperationName(const CSequence& sequence) const {
  const std::string& text = TextName();
  return (text.empty() ? std::string() : text + " ") + "#sequence \"" + sequence.name + "\"";
}

bool CSequenceScript::RunOperation(const std::string& text, const std::string& name, CJasTextPlace place) {
  CJasContext context;
  context.SetName(name, place);
  m_wait->Clear();
  RegisterBuiltins(context);
  // Read in place: the text stays with the caller for the whole run (a tick runs a copy of the operation,
  // which the operation's built-ins cannot reach).
  return context.Run(std::string_view(text));
}
