// A byte stream as a peer would send it: cut into pieces (sizes taken from the input's first byte), read
// as length-prefixed frames until a length above the cap, each frame read as a connection's first frame
// (hello, connect reply, enumeration answer) and decoded as a replication message by a host and by a
// peer, the peer's views then packed and sent within a budget. Invariants: nothing is read outside the
// bytes; every frame is whole and within the cap; a host never gains a view from a peer; a peer's view
// table never grows past the 16-bit index range; the schedule and queues stay consistent as frames pass.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "collision/replication/view_connection.h"
#include "collision/replication/view_handler.h"
#include "platform/message_box.h"
#include "platform/sys/net_framing.h"
#include "platform/sys/net_protocol.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

class FuzzView : public CViewBase {
 public:
  FuzzView() : CViewBase(Maker().GetIndex()) {}
  static TViewMaker<FuzzView>& Maker() {
    static TViewMaker<FuzzView> maker;
    return maker;
  }
  std::unique_ptr<CViewMessage> PackUpdate() override {
    return last_ > 0 ? std::make_unique<CViewMessage>(last_) : nullptr;
  }
  void UnpackUpdate(std::span<const std::uint8_t> bytes) override { Touch(bytes); }
  void UnpackCreate(std::span<const std::uint8_t> bytes) override { Touch(bytes); }
  void UnpackDelete(std::span<const std::uint8_t> bytes) override { Touch(bytes); }
  bool WantsUpdates() override { return (last_ & 1) == 0; }
  float UpdateInterval() override { return 0.001f * static_cast<float>(1 + last_ % 50); }

 private:
  // Reads every byte, so a range reaching past the message is caught.
  void Touch(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    last_ = static_cast<std::uint32_t>(bytes.size()) + (sum & 1);
  }
  std::uint32_t last_ = 0;
};

class Sink : public CViewHandler {
 public:
  explicit Sink(bool host) { SetHost(host); }
  void Send(const CViewMessage* message, std::int32_t) override { sent += message->Size(); }
  std::uint64_t sent = 0;
};

void ReadFirstFrame(std::span<const std::uint8_t> frame) {
  NetHello hello;
  if (ParseNetHello(frame, &hello)) Check(hello.payload.size() + 18 == frame.size());
  NetConnectReply reply;
  if (ParseNetConnectReply(frame, &reply)) Check((reply.result == NetResult::Ok) == (reply.player != 0));
  NetEnumReply answer;
  if (ParseNetEnumReply(frame, &answer))
    Check(44 + answer.desc.name.size() + answer.responseData.size() == frame.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("MORVANE_HEADLESS", "1", 1);
  FuzzView::Maker();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 97;
  const std::span<const std::uint8_t> stream(data + 1, size - 1);

  Sink host(true);
  Sink peer(false);
  Check(host.AddConnection(1) == 0 && peer.AddConnection(2) == 0);
  CViewConnection* toPeer = host.GetConnection(0);
  CViewConnection* fromHost = peer.GetConnection(0);
  peer.SetConnectionBandwidth(0, 1 << 20);

  CNetFrameReader reader;
  bool first = true;
  bool stopped = false;
  for (std::size_t at = 0; at < stream.size() && !stopped; at += piece) {
    const std::size_t n = std::min(piece, stream.size() - at);
    reader.Append(stream.data() + at, n);
    std::span<const std::uint8_t> frame;
    for (;;) {
      const CNetFrameReader::Status status = reader.Next(&frame);
      if (status == CNetFrameReader::Status::TooLong) {
        stopped = true;
        break;
      }
      if (status == CNetFrameReader::Status::NeedMore) break;
      Check(frame.size() <= kNetFrameCap);
      if (first) ReadFirstFrame(frame);
      first = false;
      if (frame.empty()) continue;
      const CViewMessage message(frame);
      toPeer->Decode(message);
      Check(toPeer->GetViewTableSize() == 0);  // a host takes no views from a peer
      peer.Receive(std::make_unique<CViewMessage>(frame), 0);
      Check(fromHost->GetViewTableSize() <= 0x10000);
    }
    peer.Update(0.02f);
    Check(fromHost->GetIncomingCount() == 0);
    Check(fromHost->GetBacklog() >= 0 && fromHost->GetScheduleSize() <= fromHost->GetViewTableSize());
  }
  msgbox::ClearRecorded();  // each refusal is recorded in a headless run
  return 0;
}
