// platform/memory.h — the large memory blocks of the DOS allocator. Every block has at least
// 65536 bytes of room, so any 16-bit offset from its start stays inside it. Requests are counted in
// 16-byte paragraphs against a settable cap, which lets tests make an allocation fail on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace platform {

inline constexpr size_t BlockRoom = 65536;

class Memory {
public:
    // A block of `paragraphs` x 16 bytes (contents undefined; ours start zeroed) or nullptr when the
    // cap would be exceeded.
    uint8_t* allocParagraphs(uint16_t paragraphs);
    // false when `block` is not a live block of this allocator (never allocated, or freed already).
    bool free(uint8_t* block);
    // Releases every block (a program's blocks go back when it ends).
    void freeAll();

    // Cap on the paragraphs in use; the default is far above what the show needs.
    void setCapParagraphs(uint64_t cap) { capParagraphs_ = cap; }
    // Makes request number `number` (counted from 1 over the allocator's life, failed ones too)
    // fail as if memory were short; 0 fails none.
    void failRequest(uint64_t number) { failRequest_ = number; }
    // Requests made so far, failed ones included.
    uint64_t requests() const { return requests_; }
    uint64_t paragraphsInUse() const { return inUse_; }
    size_t liveBlocks() const { return blocks_.size(); }

private:
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        uint16_t paragraphs;
    };
    std::map<uint8_t*, Block> blocks_;
    uint64_t capParagraphs_ = uint64_t(1) << 22;  // 64 MB
    uint64_t inUse_ = 0;
    uint64_t requests_ = 0;
    uint64_t failRequest_ = 0;
};

}  // namespace platform
