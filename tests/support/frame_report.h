#pragma once
// Test helper: the game's frame report (MORVANE_FRAME_REPORT=N), read back from its stderr lines.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/patience.h"

// What the game said of one reported frame (MORVANE_FRAME_REPORT): where each character stood, where its
// feet showed on the screen and the screen box of its drawn body, the boxes of the screen markers over
// characters, the screen's size and the game time played.
struct ScreenBox {
  float left = 0, top = 0, right = 0, bottom = 0;
};
struct ReportedCharacter {
  std::string name;
  float x = 0, y = 0, health = 0, screenX = 0, screenY = 0;
  ScreenBox body;
};
struct ReportedMarker {
  std::string over;
  ScreenBox box;
};
struct ReportedFrame {
  long frame = 0;
  std::vector<ReportedCharacter> characters;
  std::vector<ReportedMarker> markers;
  int width = 0, height = 0;
  double time = 0;  // seconds of game time played up to this frame
};

// The reports among the lines; each frame's ends with its screen line.
inline std::vector<ReportedFrame> ReadReports(const std::vector<std::string>& lines) {
  std::vector<ReportedFrame> frames;
  const std::string number = R"( (\S+))";
  std::string fields;
  for (int i = 0; i < 9; ++i) fields += number;
  const std::regex character(R"(morvane: frame (\d+) character (\S+))" + fields);
  const std::regex marker(R"(morvane: frame (\d+) marker (\S+) (\S+) (\S+) (\S+) (\S+))");
  const std::regex screen(R"(morvane: frame (\d+) screen (\d+) (\d+) time (\S+))");
  ReportedFrame current;
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, character)) {
      float v[9];
      for (int i = 0; i < 9; ++i) v[i] = std::stof(m[static_cast<std::size_t>(i) + 3]);
      current.characters.push_back({m[2], v[0], v[1], v[2], v[3], v[4], {v[5], v[6], v[7], v[8]}});
    } else if (std::regex_match(line, m, marker)) {
      current.markers.push_back({m[2], {std::stof(m[3]), std::stof(m[4]), std::stof(m[5]), std::stof(m[6])}});
    } else if (std::regex_match(line, m, screen)) {
      current.frame = std::stol(m[1]);
      current.width = std::stoi(m[2]);
      current.height = std::stoi(m[3]);
      current.time = std::stod(m[4]);
      frames.push_back(std::move(current));
      current = ReportedFrame();
    }
  }
  return frames;
}

// The frames drawn on any screen ("morvane: drawn N keys K"), and what a played frame's report says.
inline bool IsDrawnLine(const std::string& line) { return line.rfind("morvane: drawn ", 0) == 0; }
inline bool IsReportLine(const std::string& line) {
  static const std::regex played(R"(morvane: frame \d+ (character|marker|screen) .*)");
  return IsDrawnLine(line) || std::regex_match(line, played);
}

inline const ReportedCharacter* FindReported(const ReportedFrame& frame, const std::string& name) {
  for (const ReportedCharacter& c : frame.characters)
    if (c.name == name) return &c;
  return nullptr;
}

// The whole lines a file still being written has gained since the last call (a long game's stderr grows
// to megabytes): a line not yet ended is left for the next call.
class LineFollower {
 public:
  explicit LineFollower(std::filesystem::path file) : file_(std::move(file)) {}
  std::vector<std::string> NewLines() {
    std::vector<std::string> lines;
    std::ifstream in(file_, std::ios::binary);
    in.seekg(readUpTo_);
    for (std::string line; std::getline(in, line) && !in.eof();) {
      readUpTo_ += static_cast<std::streamoff>(line.size() + 1);
      lines.push_back(std::move(line));
    }
    return lines;
  }

 private:
  std::filesystem::path file_;
  std::streamoff readUpTo_ = 0;
};

// Follows the report in a stderr file the game is still writing: each Latest() reads only the lines added
// since the last call and keeps the newest whole report; a report cut by a read keeps its first lines for
// the next.
class ReportFollower {
 public:
  explicit ReportFollower(std::filesystem::path file) : lines_(std::move(file)) {}
  const ReportedFrame& Latest() {
    for (std::string& line : lines_.NewLines()) pending_.push_back(std::move(line));
    std::vector<ReportedFrame> frames = ReadReports(pending_);
    if (!frames.empty()) {
      latest_ = std::move(frames.back());
      // What follows the newest report's screen line belongs to the next one.
      std::size_t last = pending_.size();
      while (last > 0 && pending_[last - 1].find(" screen ") == std::string::npos) --last;
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(last));
    }
    return latest_;
  }

 private:
  LineFollower lines_;
  std::vector<std::string> pending_;
  ReportedFrame latest_;
};

// Calls `holds` with the game's newest report until it holds, as long as the game goes on reporting new
// frames, however slowly: false when `ended` says the game is gone, or when it reported no new frame for the
// hang bound. `last` is left with the newest report seen.
inline bool UntilAReportHolds(ReportFollower& reports, const std::function<bool(const ReportedFrame&)>& holds,
                              const std::function<bool()>& ended, ReportedFrame& last) {
  auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
  while (std::chrono::steady_clock::now() < deadline && !ended()) {
    const long before = last.frame;
    last = reports.Latest();
    if (last.frame > 0 && holds(last)) return true;
    if (last.frame != before) deadline = std::chrono::steady_clock::now() + patience::kHangBound;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// How a test that follows the game's frames knows each typed key has reached the game: `ready` before the
// first key, `taken` after each; both false when the game is gone or stuck.
struct KeysWatch {
  std::function<bool()> ready;
  std::function<bool()> taken;
};

// Follows the frames drawn and the key presses taken (the "morvane: drawn N keys K" line of every N-th
// frame, on any screen) in a stderr file the game is still writing, reading only what was added since the
// last look.
class DrawnFollower {
 public:
  DrawnFollower(std::filesystem::path file, long every) : lines_(std::move(file)), every_(every) {}
  long Latest() {
    for (const std::string& line : lines_.NewLines()) {
      if (line.rfind(kPrefix, 0) != 0) continue;
      drawn_ = std::atol(line.c_str() + kPrefix.size());
      if (const std::size_t at = line.find(kKeys); at != std::string::npos)
        keys_ = std::atol(line.c_str() + at + kKeys.size());
    }
    return drawn_;
  }
  // Waits until the game has drawn two frames after an input sent before the call (the first may have
  // begun before the input came, the second has seen it); false when `ended` says the game is gone or it
  // drew nothing for the hang bound.
  bool SeenByAFrame(const std::function<bool()>& ended) { return DrawnAtLeast(Latest() + 2 * every_, ended); }

  // For keys sent one at a time: `ReadyToType` before the first, `KeyTaken` after each. Frames drawn after
  // a key was sent do not show that it came: on a busy machine the display server may hand it over frames
  // later, with the next one. So each key waits until the game has taken one more press, and then for a
  // frame that polled the keys after the one that saw it, so that the same key may go down again.
  bool ReadyToType(const std::function<bool()>& ended) {
    if (!SeenByAFrame(ended)) return false;
    typed_ = keys_;
    return true;
  }
  bool KeyTaken(const std::function<bool()>& ended) {
    const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
    for (Latest(); keys_ <= typed_; Latest()) {
      if (ended() || std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    typed_ = keys_;
    return DrawnAtLeast(drawn_ + every_, ended);
  }
  // ReadyToType and KeyTaken for Road::Type, while this follower lives.
  KeysWatch Watch(std::function<bool()> ended) {
    return {[this, ended] { return ReadyToType(ended); }, [this, ended] { return KeyTaken(ended); }};
  }

 private:
  bool DrawnAtLeast(long wanted, const std::function<bool()>& ended) {
    const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
    for (long seen = Latest(); seen < wanted; seen = Latest()) {
      if (ended() || std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  static inline const std::string kPrefix = "morvane: drawn ";
  static inline const std::string kKeys = " keys ";
  LineFollower lines_;
  long every_;
  long drawn_ = 0;
  long keys_ = 0;
  long typed_ = 0;  // the presses taken when the last key sent one at a time was seen
};
