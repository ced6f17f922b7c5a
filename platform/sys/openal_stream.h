#pragma once
// A streaming OpenAL source: a few buffers that are refilled as they are played.
#include <cstdint>
#include <functional>
#include <vector>

class CMusicStream {
 public:
  CMusicStream(int channels, int rate);
  ~CMusicStream();
  CMusicStream(const CMusicStream&) = delete;
  CMusicStream& operator=(const CMusicStream&) = delete;

  // False when the source or its buffers could not be made.
  bool Valid() const { return valid_; }
  void SetGain(float gain);
  // Stops and forgets everything queued.
  void Reset();
  // Refills the played buffers from `render` (frames wanted -> frames given; fewer means the end) and keeps
  // the source playing. True once the end was rendered and every queued sample has been played.
  bool Feed(const std::function<int(int16_t*, int)>& render);

  // About 140 ms queued at 22050 Hz: enough to ride over a late pump, little enough to start promptly.
  static constexpr int kFramesPerBuffer = 1024;
  static constexpr int kBuffers = 3;

 private:
  bool valid_ = false;
  int channels_;
  int rate_;
  unsigned source_ = 0;
  std::vector<unsigned> buffers_;
  std::vector<unsigned> free_;
  std::vector<int16_t> scratch_;
  bool sourceDone_ = false;
};
