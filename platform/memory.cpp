/*
 * Hands out zeroed blocks keyed by their start address and counts their paragraphs against the
 * cap.
 */
#include "platform/memory.h"

#include <algorithm>

namespace platform {

uint8_t* Memory::allocParagraphs(uint16_t paragraphs) {
    // Counted before the cap test, so refused requests use up a number too.
    if (++requests_ == failRequest_) return nullptr;
    if (inUse_ + paragraphs > capParagraphs_) return nullptr;
    // A request for 10 paragraphs gets 65536 bytes but is charged as 10.
    const size_t room = std::max<size_t>(BlockRoom, size_t(paragraphs) * 16);
    auto bytes = std::make_unique<uint8_t[]>(room);  // zeroed: no stale data leaks between scenes
    uint8_t* block = bytes.get();
    blocks_.emplace(block, Block{std::move(bytes), paragraphs});
    inUse_ += paragraphs;
    return block;
}

bool Memory::free(uint8_t* block) {
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return false;
    inUse_ -= it->second.paragraphs;
    blocks_.erase(it);
    return true;
}

void Memory::freeAll() {
    blocks_.clear();
    inUse_ = 0;
}

}  // namespace platform
