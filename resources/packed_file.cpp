/*
 * Locates and opens resources inside the running program's own file, with both the path and the
 * offsets chosen by show::program().id at the time of each call.
 */
#include "resources/packed_file.h"

#include "platform/regular_file.h"
#include "show/program.h"

namespace resources {

bool ResourceStream::readInt16(int16_t& value) {
    uint16_t u = 0;
    if (!readUint16(u)) return false;
    value = static_cast<int16_t>(u);
    return true;
}

bool ResourceStream::readUint16(uint16_t& value) {
    // Separate statements fix the order, low byte first: 34h, 12h gives 1234h. On failure `value`
    // stays untouched, though a byte may be consumed.
    const int lo = readByte();
    const int hi = readByte();
    if (lo == EndOfFile || hi == EndOfFile) return false;
    value = static_cast<uint16_t>(lo | (hi << 8));
    return true;
}

void ResourceStream::close() {
    if (file_) std::fclose(file_);
    // Makes a second close, such as the destructor's, do nothing.
    file_ = nullptr;
}

int32_t resourceOffset(int16_t index) {
    const auto table = sizeTable(show::program().id);
    uint32_t offset = 0;  // a signed 32-bit sum in the programs; no entry comes near the limit
    // Index 2 adds entries 0 and 1; a negative index gives 0, one past the table the sum of all
    // entries.
    for (int k = 0; k < index && size_t(k) < table.size(); ++k) offset += uint32_t(table[size_t(k)].size);
    return static_cast<int32_t>(offset);
}

std::string programFilePath() {
    const std::string& dir = show::machine().options().dataDirectory;
    std::string path = dir.empty() ? std::string(".") : dir;
    // back() needs a non-empty string, which the "." fallback guarantees.
    if (path.back() != '/') path += '/';
    path += programFileName(show::program().id);
    return path;
}

ResourceStreamPtr openProgramFile() {
    std::FILE* f = platform::openRegularFile(programFilePath());
    if (!f) return nullptr;
    // The stream now owns `f` and closes it when destroyed.
    return std::make_unique<ResourceStream>(f);
}

ResourceStreamPtr openResource(std::string_view, int16_t index) {
    ResourceStreamPtr stream = openProgramFile();
    if (!stream) return nullptr;
    stream->seek(resourceOffset(index));
    return stream;
}

void computeResourceTotal() {
    show::program().resourceTotal = sumSizeTable(rawSizeTable(show::program().id));
}

}  // namespace resources
