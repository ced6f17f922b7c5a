// What the view fuzz targets share: a client connection whose session has a world registered and a host
// connection, and the loop that cuts arbitrary bytes into a Create, updates and a Delete for one view.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "collision/replication/view_connection.h"
#include "fuzz/fuzz_world_setup.h"
#include "platform/message_box.h"
#include "world/action_world.h"

namespace viewfuzz {

class CNullHandler : public CViewHandler {
 public:
  void Send(const CViewMessage*, std::int32_t) override {}
  using CViewHandler::SetHost;
};

struct Rig {
  CActionWorld world{nullptr};
  CNullHandler client;
  CNullHandler host;
  void Connect() {
    client.SetHost(false);
    client.AddConnection(1);
    client.AddTarget(&world);
    host.AddConnection(2);
  }
};

inline std::unique_ptr<CViewMessage> Message(std::initializer_list<std::uint16_t> header, const std::uint8_t* bytes,
                                             std::size_t size) {
  CViewMessage payload(bytes, static_cast<std::uint32_t>(size));
  return CViewMessage::WithHeader(header, &payload);
}

// Each message is a length byte and what follows: the first a Create under the view's maker, the rest
// updates, then a Delete. Whatever arrives, the client world holds at most the one object the view made
// (count() is the world's count of the view's kind), and the host refuses the same bytes.
template <class TView, class Count>
void PlayMessages(Rig& rig, std::uint16_t maker, Count count, const std::uint8_t* data, std::size_t size) {
  using fuzzworld::Check;
  const int before = count();
  CViewConnection* client = rig.client.GetConnection(0);
  CViewConnection* host = rig.host.GetConnection(0);
  std::size_t at = 0;
  bool first = true;
  while (at < size) {
    const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
    const std::uint8_t* bytes = data + at + 1;
    at += 1 + length;
    const auto header = first ? std::initializer_list<std::uint16_t>{kViewCreateHeader, 5, maker}
                              : std::initializer_list<std::uint16_t>{5};
    first = false;
    client->Decode(*Message(header, bytes, length));
    Check(!host->Decode(*Message({kViewCreateHeader, 5, maker}, bytes, length)));
    if (auto* view = dynamic_cast<TView*>(client->GetView(5))) {
      Check(count() <= before + 1);
      view->PackUpdate();
      view->PackCreate();
    }
  }
  client->Decode(*Message({kViewDeleteHeader, 5}, data, 0));
  Check(client->GetView(5) == nullptr);
  Check(count() == before);
  msgbox::ClearRecorded();
}

}  // namespace viewfuzz
