// Loading and freeing of the two mesh kinds. Both read the mesh file the same way; they differ in
// the record they fill and in the width they store positions with.
#include <new>

#include "engine3d/fixed_math.h"
#include "engine3d/mesh.h"
#include "resources/packed_file.h"
#include "show/fatal.h"

namespace engine3d {
namespace {

// A vertex word read without a test: a byte past the end of the file reads as 0xFF.
int16_t readWordUnchecked(resources::ResourceStream& stream) {
    const int lo = stream.readByte() & 0xFF;
    const int hi = stream.readByte() & 0xFF;
    return static_cast<int16_t>(lo | (hi << 8));
}

int16_t readFaceWord(resources::ResourceStream& stream) {
    int16_t value = 0;
    if (!stream.readInt16(value)) show::fatalError(show::MsgInternalError);
    return value;
}

struct MeshCounts {
    int16_t vertexCount = 0;
    int16_t faceCount = 0;
};

resources::ResourceStreamPtr openMesh(std::string_view fileName, int16_t resourceIndex, MeshCounts& counts) {
    resources::ResourceStreamPtr stream = resources::openResource(fileName, resourceIndex);
    if (!stream) show::fatalError(show::MsgFilesCorrupted);
    counts.vertexCount = readWordUnchecked(*stream);
    counts.faceCount = readWordUnchecked(*stream);
    return stream;
}

// Counts beyond what the record's arrays can hold (or negative) are refused before anything is
// allocated, so a damaged file can never make the renderers step outside the arrays.
void checkCounts(const MeshCounts& counts, int maxVertices, int maxFaces) {
    if (counts.vertexCount < 0 || counts.vertexCount > maxVertices || counts.faceCount < 0 ||
        counts.faceCount > maxFaces) {
        show::fatalError(show::MsgInternalError);
    }
}

template <typename T>
T* allocArray(int count) {
    uint8_t* block = show::allocBlock(int32_t(count) * int32_t(sizeof(T)));
    if (!block) show::fatalError(show::MsgCantAllocMemory);
    T* array = reinterpret_cast<T*>(block);
    for (int i = 0; i < count; ++i) new (&array[i]) T{};
    return array;
}

// The index list lives in a memory block too, so a program that ends without freeing its meshes
// (every fatal exit) gives it back with its other blocks.
int16_t* allocIndexList(int faceCount) { return allocArray<int16_t>(4 * faceCount); }

// Reads the face section into the index list; `storeFace` keeps the attribute in the face record.
// A face that names a vertex the file does not have ends the program: the renderers index the
// vertex array with these entries.
template <typename Mesh, typename StoreFace>
void readFaces(resources::ResourceStream& stream, Mesh& mesh, StoreFace storeFace) {
    for (int f = 0; f < mesh.faceCount; ++f) {
        const int16_t attribute = readFaceWord(stream);
        int16_t corner[3];
        for (int16_t& index : corner) {
            index = readFaceWord(stream);
            if (index < 0 || index >= mesh.vertexCount) show::fatalError(show::MsgInternalError);
        }
        // Positions are kept as 16-bit values, read back unsigned: 4 x 16383 faces passes 32767.
        const int first = uint16_t(mesh.indexFill);
        mesh.indexList[first] = corner[0];
        mesh.indexList[first + 1] = corner[1];
        mesh.indexList[first + 2] = corner[2];
        mesh.indexList[first + 3] = corner[0];
        mesh.indexFill = cut16(first + 4);
        storeFace(mesh.faces[f], cut16(first), static_cast<uint8_t>(attribute & 0xFF));
    }
}

template <typename Mesh>
void resetRecord(Mesh& mesh, const MeshCounts& counts) {
    mesh.vertexCount = counts.vertexCount;
    mesh.faceCount = counts.faceCount;
    mesh.indexCapacity = cut16(4 * counts.faceCount);
    mesh.indexFill = 0;
    mesh.minX = mesh.minY = mesh.maxX = mesh.maxY = 0;
}

template <typename Mesh>
void releaseArrays(Mesh& mesh) {
    show::freeBlock(reinterpret_cast<uint8_t*>(mesh.vertices));
    show::freeBlock(reinterpret_cast<uint8_t*>(mesh.faces));
    show::freeBlock(reinterpret_cast<uint8_t*>(mesh.indexList));
    mesh.vertices = nullptr;
    mesh.faces = nullptr;
    mesh.indexList = nullptr;
}

}  // namespace

void loadTexturedMesh(TexturedMesh& mesh, std::string_view fileName, int16_t resourceIndex) {
    MeshCounts counts;
    resources::ResourceStreamPtr stream = openMesh(fileName, resourceIndex, counts);
    checkCounts(counts, MaxTexturedVertices, MaxTexturedFaces);
    mesh.vertices = allocArray<TexturedVertex>(counts.vertexCount);
    mesh.faces = allocArray<TexturedFace>(counts.faceCount);  // every shadeLevel starts at 0
    mesh.indexList = allocIndexList(counts.faceCount);
    resetRecord(mesh, counts);

    for (int i = 0; i < mesh.vertexCount; ++i) {
        TexturedVertex& v = mesh.vertices[i];
        v.x = -int32_t(readWordUnchecked(*stream));
        v.y = readWordUnchecked(*stream);
        v.z = readWordUnchecked(*stream);
        v.nx = readWordUnchecked(*stream);
        v.ny = readWordUnchecked(*stream);
        v.nz = readWordUnchecked(*stream);
    }
    readFaces(*stream, mesh, [](TexturedFace& face, int16_t first, uint8_t attribute) {
        face.firstIndex = first;
        face.indexCount = 4;
        face.attribute = attribute;
    });
    stream->close();
}

void freeTexturedMesh(TexturedMesh& mesh) { releaseArrays(mesh); }

void loadGouraudMesh(GouraudMesh& mesh, std::string_view fileName, int16_t resourceIndex) {
    MeshCounts counts;
    resources::ResourceStreamPtr stream = openMesh(fileName, resourceIndex, counts);
    checkCounts(counts, MaxGouraudVertices, MaxGouraudFaces);
    mesh.vertices = allocArray<GouraudVertex>(counts.vertexCount);
    mesh.faces = allocArray<GouraudFace>(counts.faceCount);
    mesh.indexList = allocIndexList(counts.faceCount);
    resetRecord(mesh, counts);

    for (int i = 0; i < mesh.vertexCount; ++i) {
        GouraudVertex& v = mesh.vertices[i];
        v.x = cut16(-int32_t(readWordUnchecked(*stream)));  // -(-32768) wraps back to -32768
        v.y = readWordUnchecked(*stream);
        v.z = readWordUnchecked(*stream);
        v.nx = readWordUnchecked(*stream);
        v.ny = readWordUnchecked(*stream);
        v.nz = readWordUnchecked(*stream);
    }
    readFaces(*stream, mesh, [](GouraudFace& face, int16_t first, uint8_t attribute) {
        face.firstIndex = first;
        face.indexCount = 4;
        face.baseColour = attribute;
    });
    stream->close();
}

void freeGouraudMesh(GouraudMesh& mesh) { releaseArrays(mesh); }

}  // namespace engine3d
