#include <iostream>

#include "jas/bindings.h"
#include "jas/builtins_core.h"
#include "jas/errors.h"
#include "jas/program.h"
#include "jas/run_observer.h"
#include "platform/binary_stream.h"
#include "platform/input_file.h"
#include "platform/paths.h"

bool CJasFramework::Run(std::istream& in, CJasBindings& bindings, std::string containerName) {
  return RunFrom(&in, {}, bindings, containerName);
}

bool CJasFramework::Run(std::string_view text, CJasBindings& bindings, std::string containerName) {
  return RunFrom(nullptr, text, bindings, containerName);
}

namespace {

thread_local const CJasFramework* t_running = nullptr;

// Makes an environment the running one for the length of its run, then puts back the one it interrupted.
class CRunningEnvironment {
 public:
  explicit CRunningEnvironment(const CJasFramework* environment) : outer_(t_running) { t_running = environment; }
  ~CRunningEnvironment() { t_running = outer_; }
  CRunningEnvironment(const CRunningEnvironment&) = delete;
  CRunningEnvironment& operator=(const CRunningEnvironment&) = delete;

 private:
  const CJasFramework* outer_;
};

}  // namespace

const CJasFramework* JasRunningEnvironment() { return t_running; }

bool CJasFramework::RunFrom(std::istream* in, std::string_view text, CJasBindings& bindings,
                            const std::string& containerName) {
  const CRunningEnvironment running(this);
  // A built-in may start a run of the environment that runs it: this run changes its variables.
  JasReachEnvironment(&m_variables);
  // The run's external map: it holds the bound variables when they go into a container.
  JasVarMap external;
  m_lastRunFailed = false;
  if (containerName.empty()) {
    bindings.BindAll(m_variables);
  } else {
    if (!IsValidContainerName(containerName)) {
      ReportJasError("Invalid External Container Name.");
      return false;
    }
    bindings.BindAll(external);
    // A borrowed Container on the external map: the run owns the map, the variable only refers to it.
    JasDefineVariable(m_variables, containerName).Value().BorrowContainer(&external);
  }
  ShareTable(JasCoreBuiltinTable());

  // A stream that cannot be read (a folder opened as a file) is a script that does not match.
  std::string read;
  bool readable = true;
  if (in != nullptr) {
    readable = ReadRestOfStream(*in, read);
    text = read;
  }
  CJasRunObserver* observer = g_jasRunObserver;
  if (observer != nullptr) [[unlikely]]
    observer->BeginText(text);
  // The variables are emptied after the run, once the bound ones are read back: what the run declared
  // goes unseen.
  m_lastRunFailed = !readable || RunJasProgram(text, m_variables, &m_shared, false) != 1;
  if (observer != nullptr) [[unlikely]]
    observer->EndText();
  // A named script says where its reading stopped; the box still names it alone.
  if (m_lastRunFailed) ReportJasRunFailure(m_name, text, JasLastRunCounters().stoppedAt, m_place, readable);

  bindings.ReadBackAll();
  m_variables.clear();
  m_shared.Clear();
  ++g_jasEnvironmentReaches;
  external.clear();
  return true;
}

bool CJasFramework::RunFile(std::string path, CJasBindings& bindings, std::string containerName) {
  // The whole file runs: its lines are the text's own.
  SetName(path);
  CInputFile file(ResolvePath(path));
  if (!file.IsOpen()) {
    ReportJasError("Could Not Open " + path + ".");
    return false;
  }
  return Run(file, bindings, containerName);
}
