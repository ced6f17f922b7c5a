/*
 * Allocates message buffers and joins a header of 16-bit words to a view's packed bytes in a new
 * buffer, leaving the payload unchanged for its owner to free.
 */
#include "collision/replication/view_message.h"

#include <cstring>

#include "platform/byte_order.h"

// Size 0 allocates nothing, so Data() is null then and the copies below are skipped.
CViewMessage::CViewMessage(std::uint32_t size)
    : data_(size != 0 ? std::make_unique<std::uint8_t[]>(size) : nullptr), size_(size) {}

CViewMessage::CViewMessage(const void* bytes, std::uint32_t size) : CViewMessage(size) {
  if (size != 0) std::memcpy(data_.get(), bytes, size);
}

std::unique_ptr<CViewMessage> CViewMessage::WithHeader(std::initializer_list<std::uint16_t> words,
                                                       const CViewMessage* payload) {
  // Two bytes a word: a Create's three words and 10 bytes of data make 16.
  const std::uint32_t head = static_cast<std::uint32_t>(words.size() * 2);
  const std::uint32_t tail = payload != nullptr ? payload->Size() : 0;
  auto message = std::make_unique<CViewMessage>(head + tail);
  std::uint8_t* p = message->Data();
  for (std::uint16_t w : words) {
    StoreLe16(p, w);
    p += 2;
  }
  if (tail != 0) std::memcpy(p, payload->Data(), tail);
  return message;
}
