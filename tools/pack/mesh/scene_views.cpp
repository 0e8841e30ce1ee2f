// Where the scenes show each mesh: their placement paths recorded as the engine's recorder does,
// with the scenes' wobbles, and how each scene draws its mesh (switches, pictures, shape changes).
#include "tools/pack/mesh/preview.h"
#include "tools/pack/sine_table.h"

namespace pack::mesh {
namespace {

// The engine's recorder: linear steps from the current placement, the end point not reached.
class PathRecorder {
public:
    explicit PathRecorder(Placement start) : current_(start) {}
    void place(Placement p) { current_ = p; }
    void record(int count, int dA, int dB, int dX, int dY, int32_t dD) {
        for (int c = 0; c < count; ++c) {
            Placement p = current_;
            p.centreY = int16_t(current_.centreY + c * dY / count);
            p.centreX = int16_t(current_.centreX + c * dX / count);
            p.distance = current_.distance + int32_t(int64_t(c) * dD / count);
            p.angleA = int16_t(current_.angleA + c * dA / count);
            p.angleB = int16_t(current_.angleB + c * dB / count);
            path_.push_back(p);
        }
        current_ = path_.back();
    }
    std::vector<Placement>& path() { return path_; }

private:
    Placement current_;
    std::vector<Placement> path_;
};

int16_t sine(int i) { return sineValues()[size_t(i & 511)]; }
int16_t cosine(int i) { return sineValues()[size_t((i + 128) & 511)]; }

std::vector<Placement> pick(const std::vector<Placement>& path, std::initializer_list<int> entries) {
    std::vector<Placement> out;
    for (int e : entries) out.push_back(path[size_t(e)]);
    return out;
}

std::vector<MeshShowing> makeShowings() {
    std::vector<MeshShowing> out;
    const SceneArt title{12, 12, -1};

    {  // Donuts: rising rings, then spinning in place far away while the cube carries their image.
        PathRecorder rise({160, 300, 0, 0, 35840});
        rise.record(350, 350, -350, 0, -440, 0);
        PathRecorder spin({160, 100, 0, 0, 35840});
        spin.record(670, 520, -260, 0, 0, 0);
        for (Placement& p : spin.path()) p.distance += 49000;
        std::vector<Placement> at = pick(rise.path(), {120, 250, 349});
        for (const Placement& p : pick(spin.path(), {0, 335, 669})) at.push_back(p);
        out.push_back({.name = "2donuts.gop", .pack = PackId::PartOne, .index = 10, .lightScale = 63, .placements = at,
                       .art = {8, 8, -1}});
        // The cube's texture is the rings of the same frame, rendered over the shrunk picture.
        PathRecorder cubePath({-100, 100, 128, 0, 20480});
        cubePath.record(670, 520, 1040, 510, 0, 0);
        out.push_back({.name = "cubo.gop", .pack = PackId::PartOne, .index = 11, .drawing = Drawing::Cube,
                       .placements = pick(cubePath.path(), {60, 200, 335, 480, 620}), .art = {8, 8, -1},
                       .ringsAt = pick(spin.path(), {60, 200, 335, 480, 620})});
    }
    {  // Man: crosses from left to right, wobbling.
        PathRecorder man({-70, 80, -128, 128, 17920});
        man.record(520, 0, 0, 530, 0, 0);
        for (int i = 0; i < 520; ++i) {
            Placement& p = man.path()[size_t(i)];
            p.angleA = int16_t(p.angleA - ((sine(i) >> 3) + (sine(2 * i) >> 3)));
            p.angleB = int16_t(p.angleB - ((cosine(2 * i) >> 3) - (cosine(i) >> 3)));
        }
        out.push_back({.name = "man.gop", .pack = PackId::PartOne, .index = 13, .lightScale = 80, .blendMode = 1,
                       .placements = pick(man.path(), {70, 180, 260, 340, 450}), .art = title, .fadedFromWhite = true});
    }
    {  // Goblet: swings up, comes closer while it bursts, passes the viewer.
        const Placement start{160, 240, 0, 130, 128000};
        PathRecorder a(start);
        a.record(220, 450, -350, 0, -200, -102400);
        PathRecorder b(start);
        b.record(220, 450, -350, 0, -200, -102400);
        b.record(150, 230, 430, 0, 0, -2560);
        b.record(150, 230, 330, 0, 0, -5120);
        b.record(150, 130, 430, 0, 0, -7680);
        b.record(150, 530, 230, -300, 0, -25600);
        out.push_back({.name = "copaex2.gop", .pack = PackId::PartOne, .index = 14, .lightScale = 80, .blendMode = 1,
                       .placements = pick(a.path(), {80, 150, 219}), .art = title, .fadedFromWhite = true});
        // When path A played to its end the morph runs over entries 219..819 of path B: frame
        // e - 219 of 601 at entry e. The lights are those of one render at the start placement.
        std::vector<MorphStep> morph;
        for (int e : {300, 420, 560, 700, 760}) morph.push_back({0, int16_t(e - 219), 601});
        out.push_back({.name = "copaexp2.gop", .pack = PackId::PartOne, .index = 15, .source = Source::GobletBurst,
                       .lightScale = 80, .blendMode = 1, .lightPlacement = start,
                       .placements = pick(b.path(), {300, 420, 560, 700, 760}), .morph = morph, .art = title,
                       .fadedFromWhite = true});
    }
    {  // Sculpture: rises, hovers turning, drops; lit once with light scale 128.
        PathRecorder s({160, 380, -148, 128, 20480});
        s.record(200, 200, 0, 0, -200, 0);
        s.place({160, 180, 52, 128, 20480});
        s.record(1200, 1200, 0, 0, 0, 0);
        s.place({160, 180, 1252, 128, 20480});
        s.record(120, 1200, 0, 0, 240, 0);
        std::vector<Placement>& path = s.path();
        for (size_t i = 0; i < path.size(); ++i) path[i].angleA = int16_t(-128 - (sine(int(i)) >> 1));
        const Placement lit{160, 380, -128, 128, 20480};
        out.push_back({.name = "3prtope1.gop", .pack = PackId::PartOne, .index = 16, .lightScale = 128,
                       .lightPlacement = lit, .placements = pick(path, {0, 100, 199, 300, 420, 1450}), .art = title,
                       .fadedFromWhite = true});
        // The four shape changes, each in its middle and at its last frame: morph k plays frames
        // 0..299 on entries 200 + 300k onwards.
        const std::initializer_list<int> entries = {350, 499, 650, 799, 950, 1099, 1250, 1399};
        std::vector<MorphStep> morph;
        for (int e : entries) morph.push_back({(e - 200) / 300, int16_t((e - 200) % 300), 300});
        out.push_back({.name = "dxs.dat", .pack = PackId::PartOne, .index = 17, .source = Source::SculptureStages,
                       .lightScale = 128, .lightPlacement = lit, .placements = pick(path, entries), .morph = morph,
                       .art = title, .fadedFromWhite = true});
    }
    {  // Helicopter: rises, hovers, spins, leaves to the upper left; smoothed and swaying.
        PathRecorder h({160, 350, 0, 128, 25600});
        h.record(80, -256, 40, 0, -270, 0);
        h.record(200, -256, -90, 0, 30, 0);
        h.record(160, 812, 0, 0, 0, 0);
        h.record(110, -312, 0, -200, -325, 0);
        for (int i = 0; i < 550; ++i) {
            Placement& p = h.path()[size_t(i)];
            p.distance += sine(2 * i) * 42;
            p.angleA = int16_t((p.angleA + sine(4 * i) / 17) / 2);
            p.angleB = int16_t(p.angleB + (cosine(2 * i) / 14) / 2);
            p.centreX = int16_t((sine(4 * i) / 20 + p.centreX + 160) / 2);
            p.centreY = int16_t((cosine(2 * i) / 34 + p.centreY + 100) / 2);
        }
        const SceneArt heli{21, 21, -1};
        out.push_back({.name = "hsh3g1l.gop", .pack = PackId::PartOne, .index = 27,
                       .placements = pick(h.path(), {40, 192, 280, 360, 470, 540}), .art = heli});
        for (int k = 0; k < 3; ++k) {
            static const char* names[3] = {"hsh3g1la.gop", "hsh3g1lb.gop", "hsh3g1lc.gop"};
            out.push_back({.name = names[k], .pack = PackId::PartOne, .index = 24 + k, .source = Source::HelicopterRotor,
                           .placements = pick(h.path(), {150}), .art = heli});
        }
    }
    {  // Car: enters from the left turning and closing in, turns on, recedes, leaves left.
        PathRecorder c({-140, 100, 128, 128, 40960});
        c.record(300, 300, 0, 300, 0, -25600);
        c.record(300, 300, 0, 0, 0, 25600);
        c.record(100, 100, 0, 0, 0, 0);
        c.record(100, 100, 0, -200, 0, 4608);
        out.push_back({.name = "c911.gop", .pack = PackId::PartTwo, .index = 15, .lightScale = 32,
                       .placements = pick(c.path(), {40, 150, 299, 450, 650, 780}), .art = {16, 16, -1},
                       .path = c.path()});
    }
    {  // Woman: drops in, hangs tumbling and pulsing, spins away; the smooth highlight from entry 649.
        PathRecorder w({160, -160, -128, 128, 35840});
        w.record(100, 0, 0, 0, 260, 0);
        w.record(550, 0, 0, 0, 0, 0);
        w.record(550, 0, 0, 0, 0, 0);
        w.record(50, 0, 100, 0, 160, 30000);
        for (int i = 0; i < 1250; ++i) {
            Placement& p = w.path()[size_t(i)];
            p.distance = 40 * (sine(i) + sine(3 * i)) + 30720;
            p.angleA = int16_t(p.angleA + (sine(i) >> 2) + (sine(i / 3) >> 3));
            p.angleB = int16_t(p.angleB + (cosine(3 * i) >> 2) - (cosine(i / 5) >> 3));
        }
        const SceneArt dithered{2, 4, 2}, smooth{2, 4, 3};
        out.push_back({.name = "woman1.gop", .pack = PackId::PartTwo, .index = 1, .drawing = Drawing::EnvMapped,
                       .placements = pick(w.path(), {60, 99, 300, 500, 900, 1230}), .art = dithered,
                       .artAt = {dithered, dithered, dithered, dithered, smooth, smooth},
                       .envMapAt = pick(w.path(), {59, 98, 299, 499, 899, 1229}), .path = w.path()});
    }
    {  // Skull: an eleven-segment flight; its reflection gains a corner picture at entries 199,
        // 299, 499 and 599, and becomes white2.fgd at 799.
        PathRecorder s({160, 350, 160, 128, 30720});
        const int seg[11][6] = {{250, -256, -55, 0, -300, 0}, {250, 512, 55, 0, 70, 0},  {50, 50, -50, 0, -50, 0},
                                {150, 512, 50, 50, 0, 0},     {50, -50, 50, -80, 40, 0}, {50, 0, -50, -20, -80, 0},
                                {100, 128, 50, 30, 0, 6450},  {50, 128, -70, 0, 30, -9200}, {50, 128, 0, -50, -50, 0},
                                {100, 256, 30, 120, 100, 0},  {100, 256, 30, 120, 190, 0}};
        for (const auto& g : seg) s.record(g[0], g[1], g[2], g[3], g[4], g[5]);
        const SceneArt green{10, -1, 10}, white{14, -1, 14};
        const TexturePaste two{11, 164, 0}, three{12, 154, 140}, four{13, 0, 131}, five{9, 0, 0};
        out.push_back({.name = "skull01.gop", .pack = PackId::PartTwo, .index = 8, .drawing = Drawing::EnvMapped,
                       .placements = pick(s.path(), {150, 249, 400, 625, 850, 1050}), .art = green,
                       .artAt = {green, green, green, green, white, white},
                       .pastes = {{}, {two}, {two, three}, {two, three, four, five}, {}, {}},
                       .envMapAt = pick(s.path(), {149, 248, 399, 624, 849, 1049}), .path = s.path()});
    }
    {  // Twin rings: the large ring in the middle, the small one (drawn with goldr.fgd) far behind it.
        PathRecorder large({160, 100, 128, 128, 64000});
        large.record(1000, 900, 450, 0, 0, 0);
        large.record(100, 100, 50, 0, 200, 0);
        PathRecorder small({128, 300, 128, 328, 135680});
        small.record(100, 200, 400, 0, -200, 0);
        small.record(400, 600, 300, 0, 0, 0);
        std::vector<Placement> at = pick(large.path(), {0, 250, 500, 800, 1080});
        for (const Placement& p : pick(small.path(), {99, 300})) at.push_back(p);
        // The large ring alone (entries 0..499) is mapped with the angles of the frame before; the
        // two-ring player takes each frame's angles first.
        std::vector<Placement> mapped = pick(large.path(), {0, 249});
        for (size_t k = 2; k < at.size(); ++k) mapped.push_back(at[k]);
        const SceneArt gold{6, -1, 6}, goldr{6, -1, 7};
        out.push_back({.name = "rosco3.gop", .pack = PackId::PartTwo, .index = 5, .drawing = Drawing::EnvMapped,
                       .placements = at, .art = gold, .artAt = {gold, gold, gold, gold, gold, goldr, goldr},
                       .envMapAt = mapped, .path = large.path()});
    }
    return out;
}

}  // namespace

const std::vector<MeshShowing>& meshShowings() {
    static const std::vector<MeshShowing> showings = makeShowings();
    return showings;
}

const MeshShowing* findShowing(PackId pack, int index) {
    for (const MeshShowing& s : meshShowings())
        if (s.pack == pack && s.index == index) return &s;
    return nullptr;
}

}  // namespace pack::mesh
