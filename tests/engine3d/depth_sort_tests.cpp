#include "engine3d/depth_sort.h"

#include <algorithm>
#include <array>
#include <random>

#include "engine3d/mesh_render.h"
#include "engine3d/texture_fill.h"
#include "engine3d/transform.h"
#include "engine3d_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::FlatDistance;
using engine3d_test::MeshFileBuilder;

class DepthSort : public EngineTest {
protected:
    // Sorts `keys` (faces 0, 1, 2, ... named a, b, c, ...) from start position `start`.
    std::string sortedNames(const std::vector<int16_t>& keys, int32_t start = 0) {
        setDepthSortStart(start);
        for (size_t i = 0; i < keys.size(); ++i) depthSortEntries()[i] = DepthEntry{keys[i], int16_t(i)};
        sortDepthEntries(0, int32_t(keys.size()) - 1);
        std::string names;
        for (size_t i = 0; i < keys.size(); ++i) names += char('a' + depthSortEntries()[i].faceIndex);
        return names;
    }
};

TEST_F(DepthSort, EqualKeysEndWhereTheQuicksortPutsThem) {
    allocDepthSortBuffer(100);
    struct Case {
        std::vector<int16_t> keys;
        const char* order;
    };
    const Case cases[] = {
        {{5, 9, 5, 1}, "bcad"},
        {{3, 3, 3}, "bac"},
        {{7, 7, 2, 7}, "dbac"},
        {{1, 2}, "ba"},
        {{-32768, 32767, 0}, "bca"},  // signed 16-bit comparisons
        {{4}, "a"},
    };
    for (const Case& c : cases) {
        for (int32_t start : {0, 37}) {
            SCOPED_TRACE(testing::Message() << c.order << " from " << start);
            EXPECT_EQ(sortedNames(c.keys, start), c.order);
        }
    }
}

TEST_F(DepthSort, SortsLongListsBackToFront) {
    allocDepthSortBuffer(3000);
    std::mt19937 random(7);
    std::vector<int16_t> keys(3000);
    for (int16_t& k : keys) k = int16_t(int(random() % 200) - 100);  // many equal keys
    for (size_t i = 0; i < keys.size(); ++i) depthSortEntries()[i] = DepthEntry{keys[i], int16_t(i)};
    sortDepthEntries(0, 2999);
    std::vector<int> seen(3000, 0);
    for (int i = 0; i < 3000; ++i) {
        const DepthEntry e = depthSortEntries()[i];
        ++seen[size_t(e.faceIndex)];
        EXPECT_EQ(e.key, keys[size_t(e.faceIndex)]);
        if (i > 0) {
            EXPECT_GE(depthSortEntries()[i - 1].key, e.key);
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 3000);
}

// The quicksort as first written, step by step: the order every equal key must keep.
void referenceQuicksort(std::vector<DepthEntry>& entry, int32_t lo, int32_t hi) {
    const int16_t pivot = entry[size_t((lo + hi) >> 1)].key;
    int32_t i = lo, j = hi;
    do {
        while (entry[size_t(i)].key > pivot) ++i;
        while (entry[size_t(j)].key < pivot) --j;
        if (i <= j) {
            std::swap(entry[size_t(i)], entry[size_t(j)]);
            ++i;
            --j;
        }
    } while (i < j);
    if (lo < j) referenceQuicksort(entry, lo, j);
    if (i < hi) referenceQuicksort(entry, i, hi);
}

// Faces in the order the engine's sort leaves them, and in the order the reference leaves them.
std::vector<int16_t> engineOrder(const std::vector<int16_t>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) depthSortEntries()[i] = DepthEntry{keys[i], int16_t(i)};
    sortDepthEntries(0, int32_t(keys.size()) - 1);
    std::vector<int16_t> faces;
    for (size_t i = 0; i < keys.size(); ++i) faces.push_back(depthSortEntries()[i].faceIndex);
    return faces;
}
std::vector<int16_t> referenceOrder(const std::vector<int16_t>& keys) {
    std::vector<DepthEntry> entry;
    for (size_t i = 0; i < keys.size(); ++i) entry.push_back(DepthEntry{keys[i], int16_t(i)});
    if (keys.size() > 1) referenceQuicksort(entry, 0, int32_t(keys.size()) - 1);
    std::vector<int16_t> faces;
    for (const DepthEntry& e : entry) faces.push_back(e.faceIndex);
    return faces;
}

// Every pattern of equal and unequal keys in lists of up to seven entries (keys 0 .. n-1 show them
// all), then short and long lists with few and with many distinct keys, sorted, reversed and at
// random.
TEST_F(DepthSort, EveryListEndsInTheReferenceQuicksortsOrder) {
    allocDepthSortBuffer(3000);
    for (int n = 2; n <= 7; ++n) {
        int tuples = 1;
        for (int k = 0; k < n; ++k) tuples *= n;
        std::vector<int16_t> keys(static_cast<size_t>(n), 0);
        for (int t = 0; t < tuples; ++t) {
            int rest = t;
            for (int16_t& k : keys) {
                k = int16_t(rest % n);
                rest /= n;
            }
            ASSERT_EQ(engineOrder(keys), referenceOrder(keys)) << "list " << t << " of length " << n;
        }
    }
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {  // short lists: the ends of every group of eight keys
        std::vector<int16_t> keys(8 + random() % 60, 0);
        for (int16_t& k : keys) k = int16_t(random() % (1 + round % 12));
        ASSERT_EQ(engineOrder(keys), referenceOrder(keys)) << "short round " << round;
    }
    for (int round = 0; round < 300; ++round) {
        const size_t length = 5 + random() % 2996;
        const uint32_t range = std::array<uint32_t, 4>{3, 40, 2000, 65536}[size_t(round % 4)];
        std::vector<int16_t> keys(length, 0);
        for (int16_t& k : keys) k = int16_t(int32_t(random() % range) - int32_t(range / 2));
        if (round % 10 == 1) std::sort(keys.begin(), keys.end());
        if (round % 10 == 2) std::sort(keys.rbegin(), keys.rend());
        ASSERT_EQ(engineOrder(keys), referenceOrder(keys)) << "round " << round;
    }
}

// Lengths on both sides of where the partition changes how it scans (a range of 64 entries and
// fewer, ranges whose two 64-entry windows start far apart), each with keys that tie often, all
// equal, ordered either way and alternating; both at the buffer's beginning and ending at its
// last entry.
TEST_F(DepthSort, ListsAroundTheScanWindowsEndInTheReferenceOrder) {
    constexpr int32_t Capacity = 600;
    allocDepthSortBuffer(Capacity);
    std::mt19937 random(5);
    const int32_t lengths[] = {5, 8, 9, 16, 17, 63, 64, 65, 66, 127, 128, 129, 130, 131, 132, 193, 194, 195, 256, 257, 600};
    enum class Shape { FewKeys, AllEqual, Rising, Falling, Alternating, Distinct };
    for (const int32_t length : lengths) {
        for (const Shape shape : {Shape::FewKeys, Shape::AllEqual, Shape::Rising, Shape::Falling, Shape::Alternating, Shape::Distinct}) {
            for (int round = 0; round < 20; ++round) {
                std::vector<int16_t> keys(static_cast<size_t>(length), 0);
                for (size_t k = 0; k < keys.size(); ++k) {
                    switch (shape) {
                        case Shape::FewKeys: keys[k] = int16_t(random() % 5); break;
                        case Shape::AllEqual: keys[k] = 7; break;
                        case Shape::Rising: keys[k] = int16_t(k / size_t(1 + round)); break;
                        case Shape::Falling: keys[k] = int16_t(-int32_t(k / size_t(1 + round))); break;
                        case Shape::Alternating: keys[k] = int16_t((k + size_t(round)) % 2); break;
                        case Shape::Distinct: keys[k] = int16_t(int32_t(k * 40503u % 65536u) - 32768); break;
                    }
                }
                if (shape == Shape::Distinct) std::shuffle(keys.begin(), keys.end(), random);
                for (const int32_t start : {0, Capacity - length}) {
                    setDepthSortStart(start);
                    ASSERT_EQ(engineOrder(keys), referenceOrder(keys))
                        << "length " << length << " shape " << int(shape) << " round " << round << " from " << start;
                }
            }
        }
    }
}

TEST_F(DepthSort, EmptyRangesAndBadUse) {
    allocDepthSortBuffer(4);
    depthSortEntries()[0] = DepthEntry{1, 0};
    depthSortEntries()[1] = DepthEntry{2, 1};
    sortDepthEntries(0, -1);
    sortDepthEntries(1, 1);
    sortDepthEntries(1, 0);
    EXPECT_EQ(depthSortEntries()[0].faceIndex, 0);
    EXPECT_EQ(fatalMessageOf([] { allocDepthSortBuffer(4); }), show::MsgInternalError);
    EXPECT_EQ(fatalMessageOf([] { setDepthSortStart(5); }), show::MsgInternalError);
    EXPECT_EQ(fatalMessageOf([] { sortDepthEntries(0, 4); }), show::MsgInternalError);
    freeDepthSortBuffer();
    freeDepthSortBuffer();  // nothing left to release
    allocDepthSortBuffer(900);
    EXPECT_EQ(depthSortRoom(), 900);
}

// Screen triangles (column, row) for a flat mesh; rows must be 100 plus a multiple of 4.
struct Tri {
    int x0, y0, x1, y1, x2, y2;
};
MeshFileBuilder flatMesh(std::initializer_list<Tri> tris) {
    MeshFileBuilder m;
    for (const Tri& t : tris) {
        const int16_t a = engine3d_test::addScreenVertex(m, t.x0, t.y0);
        const int16_t b = engine3d_test::addScreenVertex(m, t.x1, t.y1);
        const int16_t c = engine3d_test::addScreenVertex(m, t.x2, t.y2);
        m.face(0, a, b, c);
    }
    return m;
}

constexpr Tri Front{100, 100, 100, 200, 200, 100};
constexpr Tri Back{100, 100, 200, 100, 100, 200};
constexpr Tri Collinear{100, 100, 150, 100, 200, 100};
constexpr Tri LeftOfScreen{-300, 100, -300, 200, -200, 100};
constexpr Tri BelowScreen{100, 300, 100, 400, 200, 300};
constexpr Tri Straddling{-50, 100, -50, 300, 100, 300};  // some x and some y on the screen, not one point

TEST_F(DepthSort, FacesThatRenderDraws) {
    allocDepthSortBuffer(100);
    gfx::Picture texture = uniformTexture(7);
    const MeshFileBuilder flat = flatMesh({Front, Back, Collinear, LeftOfScreen, BelowScreen, Straddling});
    const uint8_t texturedVisible[] = {1, 0, 1, 0, 0, 1};

    TexturedMesh t = loadTextured(flat);
    for (int f = 0; f < t.faceCount; ++f) t.faces[f].texture = &texture;
    engine3d::initTextureEdgeTable();
    placeTexturedMesh(t, 160, 100, 0, 0, FlatDistance);
    renderTexturedMesh(t, RenderDraw);
    for (int f = 0; f < 6; ++f) EXPECT_EQ(t.faces[f].visible, texturedVisible[f]) << "face " << f;
    EXPECT_EQ(show::program().visibleFaceCount, 3);

    // The Gouraud renderer culls zero-area faces too, unless it draws both sides.
    GouraudMesh g = loadGouraud(flat);
    placeGouraudMesh(g, 160, 100, 0, 0, FlatDistance);
    struct Case {
        int16_t twoSided;
        std::string faces;
    };
    for (const Case& c : {Case{0, "05"}, Case{1, "0125"}}) {
        SCOPED_TRACE(c.twoSided);
        for (int i = 0; i < 6; ++i) depthSortEntries()[i] = DepthEntry{0, -1};
        show::program().gouraudTwoSided = c.twoSided;
        renderGouraudMesh(g);
        std::string faces;
        for (int i = 0; i < 6 && depthSortEntries()[i].faceIndex >= 0; ++i) faces += char('0' + depthSortEntries()[i].faceIndex);
        std::sort(faces.begin(), faces.end());
        EXPECT_EQ(faces, c.faces);
    }
    EXPECT_EQ(show::program().visibleFaceCount, 3);  // the Gouraud renderer keeps its count to itself
}

TEST_F(DepthSort, NoVisibleFace) {
    allocDepthSortBuffer(10);
    TexturedMesh t = loadTextured(flatMesh({Back, LeftOfScreen}));
    show::program().visibleFaceCount = 5;
    placeTexturedMesh(t, 160, 100, 0, 0, FlatDistance);
    renderTexturedMesh(t, RenderDraw);
    EXPECT_EQ(show::program().visibleFaceCount, 0);
}

// Keys are the mean of the four entries' depths cut to 16 bits: a mean past 32767 wraps to a
// negative key and sorts as a near face, so that far face is drawn over the nearer one.
TEST_F(DepthSort, KeysAndDrawingOrder) {
    allocDepthSortBuffer(10);
    engine3d::initTextureEdgeTable();
    gfx::Picture far = uniformTexture(1), near = uniformTexture(2);
    struct Case {
        int16_t farZ;  // model z of the far face (depth -64 z)
        int16_t farKey;
        uint8_t centrePixel;
    };
    const Case cases[] = {
        {-400, 25600, 2},    // back to front: the near face covers the far one
        {-600, -27136, 1},   // 38400 wraps: the far face is drawn last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.farZ);
        // Two large squares around the screen centre, each of two triangles; the near one at z = 0.
        MeshFileBuilder m;
        for (int16_t z : {c.farZ, int16_t(0)}) {
            const int16_t s = z == 0 ? 30 : int16_t(30 * (FlatDistance - 64 * z) / FlatDistance);
            const int16_t a = m.add(int16_t(s), int16_t(-s), z), b = m.add(int16_t(-s), int16_t(-s), z);
            const int16_t cc = m.add(int16_t(-s), int16_t(s), z), d = m.add(int16_t(s), int16_t(s), z);
            m.face(0, a, cc, b);  // file x is negated on loading: this winding faces the viewer
            m.face(0, a, d, cc);
        }
        TexturedMesh t = loadTextured(m);
        for (int f = 0; f < 4; ++f) t.faces[f].texture = f < 2 ? &far : &near;
        placeTexturedMesh(t, 160, 100, 0, 0, FlatDistance);
        std::fill(target, target + 64000, uint8_t(0));
        renderTexturedMesh(t, RenderDraw);
        ASSERT_EQ(show::program().visibleFaceCount, 4);
        EXPECT_EQ(depthSortEntries()[0].key, std::max<int16_t>(c.farKey, 0));
        EXPECT_EQ(pixel(160, 100), c.centrePixel);
        int keysOfFar = 0;
        for (int i = 0; i < 4; ++i) keysOfFar += depthSortEntries()[i].key == c.farKey;
        EXPECT_EQ(keysOfFar, 2);
    }
}

TEST_F(DepthSort, GouraudNearFacesAreDropped) {
    allocDepthSortBuffer(10);
    show::program().gouraudTwoSided = 1;
    MeshFileBuilder m;
    m.add(0, 0, 0);
    m.add(0, 5, 0);
    m.add(-5, 0, -100);  // depth 6400: the face's key is (0 + 0 + 6400 + 0) / 4 = 1600
    m.face(0, 1, 2, 3);
    GouraudMesh g = loadGouraud(m);
    for (int32_t distance : {-1551, -1550}) {
        SCOPED_TRACE(distance);
        depthSortEntries()[0] = DepthEntry{0, -1};
        placeGouraudMesh(g, 160, 100, 0, 0, distance);
        renderGouraudMesh(g);
        const bool kept = depthSortEntries()[0].faceIndex == 0;
        EXPECT_EQ(kept, distance == -1550);  // key + distance 49 is dropped, 50 is drawn
        if (kept) {
            EXPECT_EQ(depthSortEntries()[0].key, 1600);
        }
    }
}

// A render whose entries would run past the end of the buffer stops the program.
TEST_F(DepthSort, RendersStayInsideTheBuffer) {
    gfx::Picture texture = uniformTexture(7);
    engine3d::initTextureEdgeTable();
    TexturedMesh t = loadTextured(flatMesh({Front, Collinear, Front}));
    for (int f = 0; f < 3; ++f) t.faces[f].texture = &texture;
    placeTexturedMesh(t, 160, 100, 0, 0, FlatDistance);
    EXPECT_EQ(fatalMessageOf([&] { renderTexturedMesh(t, RenderDraw); }), show::MsgInternalError);  // no buffer
    allocDepthSortBuffer(5);
    setDepthSortStart(2);
    EXPECT_EQ(fatalMessageOf([&] { renderTexturedMesh(t, RenderDraw); }), "");
    setDepthSortStart(3);
    EXPECT_EQ(fatalMessageOf([&] { renderTexturedMesh(t, RenderDraw); }), show::MsgInternalError);
    GouraudMesh g = loadGouraud(flatMesh({Front, Front, Front}));
    placeGouraudMesh(g, 160, 100, 0, 0, FlatDistance);
    EXPECT_EQ(fatalMessageOf([&] { renderGouraudMesh(g); }), show::MsgInternalError);
}

// Two meshes share the buffer: mesh 2's entries go after mesh 1's, and mesh 1 is redrawn on top in
// its own order.
TEST_F(DepthSort, TwoMeshesShareTheBuffer) {
    allocDepthSortBuffer(900);
    engine3d::initTextureEdgeTable();
    gfx::Picture one = uniformTexture(11), two = uniformTexture(22);
    TexturedMesh first = loadTextured(flatMesh({Front, Back}));
    TexturedMesh second = loadTextured(flatMesh({{90, 100, 90, 212, 212, 100}}));
    for (int f = 0; f < 2; ++f) first.faces[f].texture = &one;
    second.faces[0].texture = &two;
    placeTexturedMesh(first, 160, 100, 0, 0, FlatDistance);
    placeTexturedMesh(second, 160, 100, 0, 0, FlatDistance);

    renderTexturedMesh(first, RenderDraw);
    const int16_t firstCount = show::program().visibleFaceCount;
    setDepthSortStart(depthSortStart() + first.faceCount);
    renderTexturedMesh(second, RenderDraw);
    EXPECT_EQ(pixel(120, 120), 22);
    setDepthSortStart(depthSortStart() - first.faceCount);
    show::program().visibleFaceCount = firstCount;
    redrawTexturedMesh(first, 0);
    EXPECT_EQ(pixel(120, 120), 11);
    EXPECT_EQ(pixel(205, 101), 22);  // outside mesh 1
    EXPECT_EQ(show::program().DepthSortBuffer[2].faceIndex, 0);  // mesh 2's entry after mesh 1's room
}

}  // namespace
