// Every test program runs in the environment ctest gives it (MORVANE_TEST_ENV of tests/CMakeLists.txt),
// also when started by hand or run whole: without it a box waits on the display for a person to answer,
// and a whole run stops at the first box. What the caller's environment already says is kept.
#include <cstdlib>
#include <string>

namespace {

const bool kEnvironmentSet = [] {
  const std::string entries = MORVANE_TEST_ENV_ENTRIES;  // NAME=value entries, each ended by '|'
  for (std::size_t start = 0, end; (end = entries.find('|', start)) != std::string::npos; start = end + 1) {
    const std::string entry = entries.substr(start, end - start);
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos) setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 0);
  }
  return true;
}();

}  // namespace
