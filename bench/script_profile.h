#pragma once
// Counts and times the script runs of a stretch of play, by text and by built-in: every run of a text
// (the top-level ones, which a frame pays for, and those a built-in starts inside another) and every
// built-in call, each with the time spent inside it, the calls and runs it makes included. Built-ins are
// named by the tables the game's scripts see; a handler found in none is named by its symbol.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "jas/builtins_core.h"
#include "jas/framework.h"
#include "jas/run_observer.h"

class CScriptProfile : public CJasRunObserver {
 public:
  struct Entry {
    std::uint64_t count = 0;
    double seconds = 0;
  };

  // The tables whose names label built-ins; later tables do not rename a handler already named.
  void NameBuiltins(const CJasSharedTable& table) {
    for (const auto& [name, variable] : table.Variables()) {
      if (const CJasFunction* f = variable.Value().GetFunctionRecord()) names_.emplace(f->handler, name);
    }
  }

  void Start() { JasObserveRuns(this); }
  void Stop() { JasObserveRuns(nullptr); }

  void BeginText(std::string_view text) override {
    stack_.push_back(Open{Clock::now(), &texts_[std::string(text)]});
  }
  void EndText() override { Close(true); }
  void BeginBuiltin(JasBuiltin handler) override { stack_.push_back(Open{Clock::now(), &builtins_[handler]}); }
  void EndBuiltin() override { Close(false); }

  // Top-level runs and the time inside them since the last call, then zero.
  Entry TakeTopLevel() {
    const Entry e = topLevel_;
    topLevel_ = {};
    return e;
  }
  std::uint64_t TextRuns() const { return Sum(texts_).count; }
  std::uint64_t BuiltinCalls() const { return Sum(builtins_).count; }
  double BuiltinSeconds() const { return topBuiltins_; }

  // Prints the texts and built-ins that cost most, per frame over `frames`.
  void Print(std::FILE* out, std::uint64_t frames, std::size_t rows) const {
    std::vector<std::pair<std::string, Entry>> texts(texts_.begin(), texts_.end());
    std::vector<std::pair<std::string, Entry>> builtins;
    for (const auto& [handler, entry] : builtins_) builtins.emplace_back(Name(handler), entry);
    const double f = static_cast<double>(std::max<std::uint64_t>(frames, 1));
    auto table = [&](const char* what, std::vector<std::pair<std::string, Entry>>& rowsOf) {
      std::sort(rowsOf.begin(), rowsOf.end(), [](const auto& a, const auto& b) { return a.second.seconds > b.second.seconds; });
      std::fprintf(out, "%s (%zu kinds), per frame:\n  %10s %10s %8s  %s\n", what, rowsOf.size(), "runs", "us", "us/run", "name");
      for (std::size_t i = 0; i < rowsOf.size() && i < rows; ++i) {
        const Entry& e = rowsOf[i].second;
        std::string label = rowsOf[i].first;
        for (char& c : label) c = c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
        if (label.size() > 90) label = label.substr(0, 87) + "...";
        std::fprintf(out, "  %10.2f %10.3f %8.3f  %s\n", static_cast<double>(e.count) / f, e.seconds * 1e6 / f,
                     e.count ? e.seconds * 1e6 / static_cast<double>(e.count) : 0.0, label.c_str());
      }
    };
    table("texts run", texts);
    table("built-ins called", builtins);
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Open {
    Clock::time_point start;
    Entry* entry;
  };

  void Close(bool text) {
    const Open open = stack_.back();
    stack_.pop_back();
    const double seconds = std::chrono::duration<double>(Clock::now() - open.start).count();
    ++open.entry->count;
    open.entry->seconds += seconds;
    if (text && stack_.empty()) {
      ++topLevel_.count;
      topLevel_.seconds += seconds;
    }
    // A built-in called straight from a top-level run: its time is the built-ins' share of the load.
    if (!text && stack_.size() == 1) topBuiltins_ += seconds;
  }

  template <typename Map>
  static Entry Sum(const Map& map) {
    Entry sum;
    for (const auto& [key, e] : map) sum.count += e.count;
    return sum;
  }

  std::string Name(JasBuiltin handler) const {
    if (auto it = names_.find(handler); it != names_.end()) return it->second;
    Dl_info info{};
    void* address = reinterpret_cast<void*>(handler);
    if (dladdr(address, &info) == 0 || info.dli_fbase == nullptr) return "(unnamed)";
    char command[256];
    std::snprintf(command, sizeof command, "addr2line -f -C -e /proc/%d/exe 0x%zx 2>/dev/null", static_cast<int>(getpid()),
                  static_cast<std::size_t>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)));
    std::string symbol;
    if (std::FILE* pipe = popen(command, "r")) {
      char line[512];
      if (std::fgets(line, sizeof line, pipe)) symbol = line;
      pclose(pipe);
    }
    while (!symbol.empty() && (symbol.back() == '\n' || symbol.back() == ' ')) symbol.pop_back();
    return symbol.empty() ? "(unnamed)" : symbol;
  }

  std::map<JasBuiltin, std::string> names_;
  std::unordered_map<std::string, Entry> texts_;
  std::map<JasBuiltin, Entry> builtins_;
  std::vector<Open> stack_;
  Entry topLevel_;
  double topBuiltins_ = 0;
};
