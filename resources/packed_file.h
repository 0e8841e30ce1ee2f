// resources/packed_file.h — the program's own file as a resource container. Resource k starts at
// the sum of size-table entries 0..k-1; the sound data starts at the resource total. Every open is
// a fresh, independent read-only stream of the program's file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "resources/size_tables.h"

namespace resources {

// A buffered read-only byte stream of a program file. Reads past the end give EndOfFile (-1),
// which a byte store keeps as 0xFF, as C's getc does.
class ResourceStream {
public:
    static constexpr int EndOfFile = -1;

    explicit ResourceStream(std::FILE* file) : file_(file) {}
    ~ResourceStream() { close(); }
    ResourceStream(const ResourceStream&) = delete;
    ResourceStream& operator=(const ResourceStream&) = delete;

    int readByte() { return std::fgetc(file_); }
    // Reads a little-endian 16-bit value; false when the file ended first.
    bool readInt16(int16_t& value);
    bool readUint16(uint16_t& value);
    // Reads up to `count` bytes, returns how many arrived.
    size_t read(void* buffer, size_t count) { return std::fread(buffer, 1, count, file_); }
    bool seek(int32_t offset) { return std::fseek(file_, long(offset), SEEK_SET) == 0; }
    int32_t tell() const { return int32_t(std::ftell(file_)); }
    void close();

private:
    std::FILE* file_;
};

using ResourceStreamPtr = std::unique_ptr<ResourceStream>;

// Sum of entries 0 .. index-1 of the running program's size table (index 0 gives 0).
int32_t resourceOffset(int16_t index);

// The running program's file (data directory + "kalmora.exe" / "kalmora.dat").
std::string programFilePath();

// Opens the running program's file at resource `index`; nullptr when the file cannot be opened.
// The name takes no part in opening.
ResourceStreamPtr openResource(std::string_view name, int16_t index);

// Opens the program file at offset 0 (the sound start-up reads it by name); nullptr on failure.
ResourceStreamPtr openProgramFile();

// Adds up the running program's size table into resourceTotal.
void computeResourceTotal();

}  // namespace resources
