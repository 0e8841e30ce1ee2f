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
};

}  // namespace platform
