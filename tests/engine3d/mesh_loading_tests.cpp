/*
 * Checks how mesh files become textured and Gouraud meshes, and how broken ones are refused. Each
 * test stores bytes as a resource under CubeIndex, runs a loader on that index and looks at the
 * filled mesh or at the message the program ended with. A file starts with two 16-bit counts,
 * followed by the vertices and then the faces. In memory the vertices start at slot 1, so the
 * indices in a file count from 1 as well.
 */
#include "engine3d/mesh.h"

#include "engine3d_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::MeshFileBuilder;

constexpr int16_t CubeIndex = 11;

class MeshLoading : public EngineTest {};

TEST_F(MeshLoading, CubeLoadsAsBothKinds) {
    const std::vector<uint8_t> file = engine3d_test::cubeMesh().bytes();
    // 208 bytes are 4 for the two counts, 8 vertices of six 16-bit values (96) and 12 faces of 9
    // bytes (108).
    ASSERT_EQ(file.size(), 208u);
    writeResource(CubeIndex, file);

    TexturedMesh textured;
    loadTexturedMesh(textured, "cubo.gop", CubeIndex);
    // Eight vertices in the file give a count of 9, because slot 0 is counted too.
    EXPECT_EQ(textured.vertexCount, 9);
    EXPECT_EQ(textured.faceCount, 12);
    EXPECT_EQ(textured.indexCapacity, 48);
    EXPECT_EQ(textured.indexFill, 48);
    EXPECT_EQ(textured.vertices[1].x, 40);  // the file's (-40, -40, 40), x negated
    EXPECT_EQ(textured.vertices[1].y, -40);
    EXPECT_EQ(textured.vertices[1].z, 40);
    EXPECT_EQ(textured.vertices[1].nx, -146);  // the normal as read
    for (int f = 0; f < 12; ++f) {
        SCOPED_TRACE(f);
        const TexturedFace& face = textured.faces[f];
        EXPECT_EQ(face.firstIndex, 4 * f);
        EXPECT_EQ(face.indexCount, 4);
        EXPECT_EQ(face.attribute, 153);  // -103
        EXPECT_EQ(face.shadeLevel, 0);
        // Each triangle takes four index entries, the last repeating the first to close the
        // outline. That is why 12 faces fill 48 entries and face f starts at 4 * f.
        EXPECT_EQ(textured.indexList[4 * f + 3], textured.indexList[4 * f]);
    }

    GouraudMesh gouraud;
    loadGouraudMesh(gouraud, "cubo.gop", CubeIndex);
    EXPECT_EQ(gouraud.vertexCount, 9);
    EXPECT_EQ(gouraud.faceCount, 12);
    EXPECT_EQ(gouraud.vertices[1].x, 40);
    EXPECT_EQ(gouraud.faces[11].baseColour, 153);
    EXPECT_EQ(gouraud.faces[11].firstIndex, 44);
    EXPECT_EQ(gouraud.indexList[47], gouraud.indexList[44]);

    // Taken before the frees so that only they change the number. The two meshes give back six
    // blocks, three apiece.
    const size_t blocks = machine_.memory().liveBlocks();
    freeTexturedMesh(textured);
    freeGouraudMesh(gouraud);
    EXPECT_EQ(machine_.memory().liveBlocks(), blocks - 6);
}

TEST_F(MeshLoading, ShortVertexSectionIsNotDetected) {
    MeshFileBuilder m;
    m.add(1, 2, 3);
    std::vector<uint8_t> file = m.bytes();
    file.resize(file.size() - 4);  // the last vertex loses nz and ny: they read as 0xFFFF
    writeResource(CubeIndex, file);
    TexturedMesh mesh;
    loadTexturedMesh(mesh, "x.gop", CubeIndex);
    // This -1 is the stored x of 1 negated. The -1 in ny and nz below has another source: the
    // missing bytes, read as 0xFFFF.
    EXPECT_EQ(mesh.vertices[1].x, -1);
    EXPECT_EQ(mesh.vertices[1].nx, 0);
    EXPECT_EQ(mesh.vertices[1].ny, -1);
    EXPECT_EQ(mesh.vertices[1].nz, -1);
}

// Every way a mesh file is refused, for both loaders.
TEST_F(MeshLoading, DamagedFilesEndTheProgram) {
    // A file of nothing but the two counts. As a short vertex section goes unnoticed, it still
    // loads when the face count is 0, so the vertex limits can be tested without writing thousands
    // of vertices.
    auto counts = [](int16_t vertices, int16_t faces) {
        std::vector<uint8_t> out;
        MeshFileBuilder::put(out, vertices);
        MeshFileBuilder::put(out, faces);
        return out;
    };
    // Two vertices and one face, so 1 and 2 are the valid corners and 3 is the first one past the
    // end.
    auto withFace = [](int16_t a, int16_t b, int16_t c) {
        MeshFileBuilder m;
        m.add(1, 1, 1);
        m.add(2, 2, 2);
        m.face(0, a, b, c);
        return m.bytes();
    };
    std::vector<uint8_t> shortFaces = engine3d_test::cubeMesh().bytes();
    shortFaces.resize(shortFaces.size() - 1);

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool textured;
        std::string_view message;  // empty: loads
    };
    const Case cases[] = {
        {"face section ends early", shortFaces, true, show::MsgInternalError},
        {"face section ends early", shortFaces, false, show::MsgInternalError},
        {"textured vertex limit", counts(2520, 0), true, ""},
        {"textured vertex limit + 1", counts(2521, 0), true, show::MsgInternalError},
        {"textured face limit + 1", counts(1, 2048), true, show::MsgInternalError},
        {"Gouraud vertex limit", counts(2978, 0), false, ""},
        {"Gouraud vertex limit + 1", counts(2979, 0), false, show::MsgInternalError},
        {"Gouraud face limit + 1", counts(1, 16384), false, show::MsgInternalError},
        {"negative count", counts(-2, 0), true, show::MsgInternalError},
        {"negative count", counts(1, -1), false, show::MsgInternalError},
        {"face names a missing vertex", withFace(1, 2, 3), true, show::MsgInternalError},
        {"face names a negative vertex", withFace(1, -1, 2), false, show::MsgInternalError},
        {"face on the last vertex", withFace(2, 2, 2), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same resource, and the mesh is created inside the lambda, so
        // nothing a previous case loaded is carried over.
        writeResource(CubeIndex, c.file);
        const std::string message = fatalMessageOf([&] {
            if (c.textured) {
                TexturedMesh mesh;
                loadTexturedMesh(mesh, "x.gop", CubeIndex);
            } else {
                GouraudMesh mesh;
                loadGouraudMesh(mesh, "x.gop", CubeIndex);
            }
        });
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(MeshLoading, MissingFileAndMissingMemory) {
    TexturedMesh mesh;
    // Nothing has been stored under CubeIndex in this test yet, so the loader finds no file.
    EXPECT_EQ(fatalMessageOf([&] { loadTexturedMesh(mesh, "cubo.gop", CubeIndex); }), show::MsgFilesCorrupted);

    writeResource(CubeIndex, engine3d_test::cubeMesh().bytes());
    // With the cap set to what is already in use, the loader's next allocation fails. The file has
    // to be stored first, or the missing-file message would come instead.
    machine_.memory().setCapParagraphs(machine_.memory().paragraphsInUse());
    GouraudMesh gouraud;
    EXPECT_EQ(fatalMessageOf([&] { loadGouraudMesh(gouraud, "cubo.gop", CubeIndex); }), show::MsgCantAllocMemory);
}

}  // namespace
