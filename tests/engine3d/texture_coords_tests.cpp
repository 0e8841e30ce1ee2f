/*
 * Checks how texture coordinates get into the face slots of a mesh, by environment mapping from
 * vertex normals and by laying a rectangle over a cube. For the environment map, a normal is
 * turned by the mesh's two angles, and the results index the arc-cosine table for the row and the
 * arc-sine table for the column. The tables live in the shared program variables, so
 * buildEnvMapTables has to run before applyEnvMap. A seam fix then pulls together columns that lie
 * too far apart within a face. Expected values are partly fixed numbers and partly a slower
 * recomputation compared slot by slot.
 */
#include "engine3d/texture_coords.h"

#include <algorithm>
#include <array>
#include <iterator>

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
    // Entry i stands for the value (i - 256) / 256, with half a turn scaled to 256 and truncated.
    // Entry 128 is -0.5: its arc-cosine is 120 of 180 degrees, 170.67, stored as 170; its
    // arc-sine, counted from -90 degrees, is 60 of 180, 85.33, stored as 85.
    const Case cases[] = {
        {0, 0, 0},  // the arc-cosine's 256 wraps to 0
        {1, 248, 7}, {128, 170, 85}, {255, 128, 127}, {256, 128, 128}, {257, 127, 128}, {384, 85, 170}, {511, 7, 248},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(t.arcCosine[size_t(c.i)], c.arcCosine);
        EXPECT_EQ(t.arcSine[size_t(c.i)], c.arcSine);
    }
    // Releasing leaves the entries readable with their old values; t still refers to the same
    // program variable.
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
    // The turned component plus 256 is the table index. For nx = 254 at angles 0 the row comes
    // from entry 510, which is 10, and the column from the middle entry 256, which is 128. For ny
    // = 600 the index 856 is held at 511, giving 248.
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
        // One vertex at all three corners makes every slot expect the same pair and leaves the
        // seam fix nothing to change.
        m.face(0, v, v, v);
        TexturedMesh mesh = loadTextured(m);
        // applyEnvMap reads the angles from the mesh itself, so they are set directly and no
        // placement call is needed.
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
    // A column more than 127 above the smallest of the three becomes that smallest plus 126. In
    // the first case 250 - 10 = 240, so 250 turns into 10 + 126 = 136; in {0, 128, 255} both
    // larger columns become 126.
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
        // Distinct rows show that the fix touches columns only. The fourth slot closes the outline
        // with the first corner's column and must come back unadjusted.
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
    // ny = 255 reads entry 511, column 248, and ny = -255 reads entry 1, column 7. They are 241
    // apart, so the first slot becomes 7 + 126 = 133.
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

// Every face's slots at angle pairs all round both turns, against the coordinates worked out
// plainly per face entry with the seam fix run on every face. The normals include a pair whose
// columns at angles 0 are exactly 127 and exactly 128 apart, where the fix starts to act.
TEST_F(TextureCoords, EnvMapAgainstAPlainReference) {
    buildEnvMapTables();
    const EnvMapTables& t = show::program().envMapTables;
    // Turned components are centred on 0, so 256 is added; anything beyond the table takes its
    // first or last entry.
    const auto at = [](const std::array<int16_t, EnvMapEntries>& table, int32_t c) {
        return table[size_t(std::clamp(c + 256, 0, EnvMapEntries - 1))];
    };
    // At angles 0 a normal (0, ny, 0) has column arcSine[ny + 256].
    const auto nyForColumn = [&](int16_t column) {
        // Inverts the table by taking the first entry that holds the column. If none does, the
        // failure is recorded and the test continues with 0.
        for (int i = 0; i < EnvMapEntries; ++i) {
            if (t.arcSine[size_t(i)] == column) return int16_t(i - 256);
        }
        ADD_FAILURE() << "no entry " << column;
        return int16_t(0);
    };
    MeshFileBuilder m;
    const int16_t low = m.add(0, 0, 0, 0, nyForColumn(60), 0);
    const int16_t apart127 = m.add(0, 0, 0, 0, nyForColumn(187), 0);
    const int16_t apart128 = m.add(0, 0, 0, 0, nyForColumn(188), 0);
    // The far column sits in different slots of these three faces, so the fix is exercised for the
    // first and the third corner as well as left idle at 127 apart.
    m.face(0, low, apart127, apart127);
    m.face(0, apart128, low, low);
    m.face(0, low, low, apart128);
    // Some are longer than 256, the first about 280, so certain angles push them past the table's
    // end.
    const int16_t normals[][3] = {{-173, 91, 201}, {254, -3, 7}, {0, -129, -220}, {37, 200, -120}, {-1, 1, -1},
                                  {120, -200, 60}, {-240, -60, 40}, {10, 250, 0}, {0, 0, -254}};
    // Taken before the normals are added, so normal k becomes vertex first + k.
    const int16_t first = int16_t(m.vertices.size());
    for (const auto& n : normals) m.add(0, 0, 0, n[0], n[1], n[2]);
    const int16_t count = int16_t(std::size(normals));
    for (int16_t a = 0; a < count; ++a) {
        for (int16_t b = 0; b < count; ++b) m.face(0, int16_t(first + a), int16_t(first + b), int16_t(first + (a + b + 1) % count));
    }
    TexturedMesh mesh = loadTextured(m);
    gfx::Picture texture = uniformTexture(1);
    const resources::SineTable& table = show::program().sineTable;
    int mismatches = 0, seamFixes = 0;
    // Steps of 11 and 13 share no factor with 512, which spreads the 47 x 40 angle pairs over
    // uneven angles. Both loops must start at 0 for the exact checks below.
    for (int angleA = 0; angleA < 512; angleA += 11) {
        for (int angleB = 0; angleB < 512; angleB += 13) {
            mesh.angleA = int16_t(angleA);
            mesh.angleB = int16_t(angleB);
            applyEnvMap(mesh, &texture);
            const int64_t sa = table.sine[size_t(angleA)], ca = table.cosine[size_t(angleA)];
            // The second angle is advanced a quarter turn and wrapped: 390 + 128 = 518 reads entry
            // 6.
            const int64_t sb = table.sine[size_t((angleB + 128) & 511)], cb = table.cosine[size_t((angleB + 128) & 511)];
            for (int f = 0; f < mesh.faceCount; ++f) {
                TexCoord want[4];
                for (int k = 0; k < 3; ++k) {
                    const TexturedVertex& v = mesh.vertices[mesh.indexList[4 * f + k]];
                    const int64_t A = v.nx * sa + v.ny * ca;
                    // Each product is shifted down on its own before the subtraction. Shifts round
                    // towards minus infinity, so -1 >> 8 is -1; shifting the combined sum instead
                    // could differ by one and pick another table entry.
                    const int64_t B = (v.nx * (sb * ca) >> 8) - (v.ny * (sa * sb) >> 8) - v.nz * cb;
                    want[k] = TexCoord{at(t.arcCosine, int32_t(B >> 8)), at(t.arcSine, int32_t(A >> 8))};
                }
                // Copied before the seam fix, so the closing slot keeps the first corner's
                // unadjusted column.
                want[3] = want[0];
                const TexCoord before[3] = {want[0], want[1], want[2]};
                adjustSeamColumns(want);
                for (int k = 0; k < 3; ++k) seamFixes += want[k].column != before[k].column;
                const TexturedFace& face = mesh.faces[f];
                for (int k = 0; k < 4; ++k) {
                    // The count rises only when a slot differs, and only the first five are
                    // printed; the rest still reach the final total.
                    if ((face.texCoords[size_t(k)].row != want[k].row || face.texCoords[size_t(k)].column != want[k].column) &&
                        ++mismatches <= 5) {
                        ADD_FAILURE() << "angles " << angleA << ", " << angleB << " face " << f << " slot " << k << ": ("
                                      << face.texCoords[size_t(k)].row << ", " << face.texCoords[size_t(k)].column
                                      << ") instead of (" << want[k].row << ", " << want[k].column << ")";
                    }
                }
            }
            if (angleA == 0 && angleB == 0) {
                EXPECT_EQ(mesh.faces[0].texCoords[1].column, 187);  // 127 apart: left alone
                EXPECT_EQ(mesh.faces[1].texCoords[0].column, 186);  // 128 apart: pulled to 126
                EXPECT_EQ(mesh.faces[2].texCoords[2].column, 186);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(seamFixes, 1000);  // faces across the seam are well represented
}

TEST_F(TextureCoords, CubeRectangle) {
    TexturedMesh mesh = loadTextured(engine3d_test::cubeMesh());
    gfx::Picture texture = uniformTexture(1);
    // A marker in the fifth slot, which the mapping has to leave alone.
    for (int f = 0; f < 12; ++f) mesh.faces[f].texCoords[4] = TexCoord{77, 77};
    mapTextureOntoCube(mesh, &texture, 0, 0, 127, 127);
    // Pairs are (row, column). An even face takes the side's bottom left, bottom right and top
    // right corners, the odd one bottom left, top right and top left, so together they cover the
    // rectangle; the fourth slot repeats the first.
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
    // Four different bounds tell the arguments apart: slot 1 is the bottom right corner, so the
    // third argument is its column and the fourth its row.
    mapTextureOntoCube(one, &texture, 10, 20, 30, 40);
    EXPECT_EQ(one.faces[0].texCoords[1].column, 30);
    EXPECT_EQ(one.faces[0].texCoords[1].row, 40);
}

}  // namespace
