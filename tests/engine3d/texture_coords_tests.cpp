#include "engine3d/texture_coords.h"

#include "engine3d_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::MeshFileBuilder;

class TextureCoords : public EngineTest {};

TEST_F(TextureCoords, EnvMapTableEntries) {
    buildEnvMapTables();
    const EnvMapTables& t = show::program().envMapTables;
    struct Case {
        int i;
        int16_t arcCosine, arcSine;
    };
    const Case cases[] = {
        {0, 0, 0},  // the arc-cosine's 256 wraps to 0
        {1, 248, 7}, {128, 170, 85}, {255, 128, 127}, {256, 128, 128}, {257, 127, 128}, {384, 85, 170}, {511, 7, 248},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(t.arcCosine[size_t(c.i)], c.arcCosine);
        EXPECT_EQ(t.arcSine[size_t(c.i)], c.arcSine);
    }
    releaseEnvMapTables();
    EXPECT_EQ(t.arcSine[1], 7);
}

// At angles 0 (the second turned by a quarter: sa = 0, ca = 256, sb = 256, cb = 0) column follows ny
// and row follows nx; nz has no part.
TEST_F(TextureCoords, EnvMapCoordinatesFromNormals) {
    buildEnvMapTables();
    struct Case {
        int16_t nx, ny, nz;
        int16_t angleA, angleB;
        int16_t column, row;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 128, 128},     {254, 0, 0, 0, 0, 128, 10},   {-254, 0, 0, 0, 0, 128, 245},
        {0, 254, 0, 0, 0, 245, 128},   {0, 0, 254, 0, 0, 128, 128},  {0, 0, 254, 0, 128, 128, 10},
        {0, 0, 254, 0, -128, 128, 245}, {0, 254, 0, 128, 0, 128, 245},
        {0, 600, 0, 0, 0, 248, 128},  // past the table's end: its last entry
    };
    gfx::Picture texture = uniformTexture(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nx << ", " << c.ny << ", " << c.nz << " at " << c.angleA << ", " << c.angleB);
        MeshFileBuilder m;
        const int16_t v = m.add(0, 0, 0, c.nx, c.ny, c.nz);
        m.face(0, v, v, v);
        TexturedMesh mesh = loadTextured(m);
        mesh.angleA = c.angleA;
        mesh.angleB = c.angleB;
        applyEnvMap(mesh, &texture);
        const TexturedFace& face = mesh.faces[0];
        EXPECT_EQ(face.texture, &texture);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(face.texCoords[size_t(k)].column, c.column) << k;
            EXPECT_EQ(face.texCoords[size_t(k)].row, c.row) << k;
        }
    }
}

TEST_F(TextureCoords, SeamAdjustment) {
    struct Case {
        int16_t in[3], out[3];
    };
    const Case cases[] = {
        {{250, 10, 10}, {136, 10, 10}},
        {{10, 250, 10}, {10, 136, 10}},
        {{10, 10, 250}, {10, 10, 136}},
        {{0, 128, 255}, {0, 126, 126}},
        {{100, 200, 30}, {100, 156, 30}},
        {{100, 200, 120}, {100, 200, 120}},  // 127 apart at most: left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in[0] << ", " << c.in[1] << ", " << c.in[2]);
        TexCoord slots[4] = {{1, c.in[0]}, {2, c.in[1]}, {3, c.in[2]}, {4, c.in[0]}};
        adjustSeamColumns(slots);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(slots[k].column, c.out[k]) << k;
            EXPECT_EQ(slots[k].row, k + 1);
        }
        EXPECT_EQ(slots[3].column, c.in[0]);
    }

    // Through applyEnvMap: columns 248, 7, 7 (ny = 255, -255, -255) become 133, 7, 7; the closing
    // slot keeps 248.
    buildEnvMapTables();
    MeshFileBuilder m;
    const int16_t a = m.add(0, 0, 0, 0, 255, 0), b = m.add(0, 0, 0, 0, -255, 0);
    m.face(0, a, b, b);
    TexturedMesh mesh = loadTextured(m);
    gfx::Picture texture = uniformTexture(1);
    applyEnvMap(mesh, &texture);
    EXPECT_EQ(mesh.faces[0].texCoords[0].column, 133);
    EXPECT_EQ(mesh.faces[0].texCoords[1].column, 7);
    EXPECT_EQ(mesh.faces[0].texCoords[2].column, 7);
    EXPECT_EQ(mesh.faces[0].texCoords[3].column, 248);
}

TEST_F(TextureCoords, CubeRectangle) {
    TexturedMesh mesh = loadTextured(engine3d_test::cubeMesh());
    gfx::Picture texture = uniformTexture(1);
    for (int f = 0; f < 12; ++f) mesh.faces[f].texCoords[4] = TexCoord{77, 77};
    mapTextureOntoCube(mesh, &texture, 0, 0, 127, 127);
    const TexCoord even[4] = {{127, 0}, {127, 127}, {0, 127}, {127, 0}};
    const TexCoord odd[4] = {{127, 0}, {0, 127}, {0, 0}, {127, 0}};
    for (int f = 0; f < 12; ++f) {
        SCOPED_TRACE(f);
        const TexturedFace& face = mesh.faces[f];
        EXPECT_EQ(face.texture, &texture);
        for (int k = 0; k < 4; ++k) {
            const TexCoord& want = (f % 2 == 0 ? even : odd)[k];
            EXPECT_EQ(face.texCoords[size_t(k)].row, want.row) << k;
            EXPECT_EQ(face.texCoords[size_t(k)].column, want.column) << k;
        }
        EXPECT_EQ(face.texCoords[4].row, 77);
    }

    // A mesh with fewer faces gets only the faces it has.
    MeshFileBuilder small;
    small.add(1, 1, 1);
    small.face(0, 1, 1, 1);
    TexturedMesh one = loadTextured(small);
    mapTextureOntoCube(one, &texture, 10, 20, 30, 40);
    EXPECT_EQ(one.faces[0].texCoords[1].column, 30);
    EXPECT_EQ(one.faces[0].texCoords[1].row, 40);
}

}  // namespace
