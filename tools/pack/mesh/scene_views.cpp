// Where the scenes show each mesh: their placement paths recorded as the engine's recorder does,
// with the scenes' wobbles, and stand-in palettes laid out in the scenes' ramps.
#include <cmath>

#include "tools/pack/mesh/preview.h"

namespace pack::mesh {
namespace {

struct Rgb {
    double r, g, b;
};

void ramp(std::array<uint8_t, 768>& pal, int first, int count, Rgb dark, Rgb mid, Rgb bright) {
    for (int i = 0; i < count; ++i) {
        const double t = count > 1 ? double(i) / (count - 1) : 0;
        const Rgb a = t < 0.6 ? dark : mid, b = t < 0.6 ? mid : bright;
        const double u = t < 0.6 ? t / 0.6 : (t - 0.6) / 0.4;
        const double c[3] = {lerpd(a.r, b.r, u), lerpd(a.g, b.g, u), lerpd(a.b, b.b, u)};
        for (int k = 0; k < 3; ++k) pal[size_t(first + i) * 3 + size_t(k)] = uint8_t(clampd(c[k], 0, 255));
    }
}

std::array<uint8_t, 768> marblePalette() {
    std::array<uint8_t, 768> p{};
    ramp(p, 0, 64, {10, 10, 12}, {120, 120, 125}, {235, 235, 240});
    ramp(p, 64, 64, {30, 8, 4}, {200, 120, 20}, {255, 240, 170});
    ramp(p, 128, 64, {8, 10, 40}, {60, 110, 220}, {220, 240, 255});
    ramp(p, 192, 64, {30, 4, 20}, {200, 40, 90}, {255, 200, 220});
    return p;
}
std::array<uint8_t, 768> titlePalette() {
    std::array<uint8_t, 768> p{};
    ramp(p, 0, 128, {4, 6, 20}, {80, 110, 190}, {240, 245, 255});
    ramp(p, 128, 128, {24, 8, 2}, {200, 110, 30}, {255, 240, 190});
    return p;
}
std::array<uint8_t, 768> heliPalette() {
    std::array<uint8_t, 768> p{};
    ramp(p, 0, 64, {8, 8, 8}, {90, 95, 100}, {220, 225, 230});
    ramp(p, 64, 64, {12, 18, 6}, {90, 120, 50}, {220, 235, 170});
    ramp(p, 128, 64, {4, 10, 24}, {50, 110, 170}, {210, 240, 255});
    ramp(p, 192, 64, {30, 6, 4}, {190, 50, 30}, {255, 210, 160});
    return p;
}
std::array<uint8_t, 768> roadPalette() {
    std::array<uint8_t, 768> p{};
    ramp(p, 0, 128, {2, 2, 10}, {60, 50, 90}, {200, 190, 220});
    ramp(p, 128, 32, {30, 4, 4}, {200, 30, 20}, {255, 210, 190});
    ramp(p, 160, 32, {4, 6, 14}, {40, 60, 90}, {190, 220, 255});
    ramp(p, 192, 32, {6, 6, 6}, {60, 60, 62}, {170, 170, 175});
    ramp(p, 224, 32, {40, 30, 4}, {220, 190, 60}, {255, 255, 220});
    return p;
}

// A highlight texture of 256 x 256 wrapping texels: bright spot around (128, 128), dark rim.
std::vector<uint8_t> highlightTexture(int rings) {
    std::vector<uint8_t> t(65536);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) {
            const double dx = (c - 128) / 128.0, dy = (r - 110) / 128.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            double v = clampd(1 - d, 0, 1);
            v = v * v * (0.75 + 0.25 * cosTurns(d * rings));
            t[size_t(r) * 256 + size_t(c)] = uint8_t(clampd(20 + v * 235, 0, 255));
        }
    return t;
}

std::vector<uint8_t> checkerTexture() {
    std::vector<uint8_t> t(65536);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) t[size_t(r) * 256 + size_t(c)] = uint8_t(((r / 16 + c / 16) & 1) ? 180 : 150);
    return t;
}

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

int16_t sine(int i) { return sineTable()[size_t(i & 511)]; }
int16_t cosine(int i) { return cosineTable()[size_t(i & 511)]; }

std::vector<Placement> pick(const std::vector<Placement>& path, std::initializer_list<int> entries) {
    std::vector<Placement> out;
    for (int e : entries) out.push_back(path[size_t(e)]);
    return out;
}

std::vector<MeshShowing> makeShowings() {
    std::vector<MeshShowing> out;
    const PreviewStyle marble{Shading::Gouraud, 63, marblePalette(), {}};
    const PreviewStyle title80{Shading::Translucent, 80, titlePalette(), {}};
    const PreviewStyle title128{Shading::Gouraud, 128, titlePalette(), {}, true, {160, 380, -128, 128, 20480}};
    const PreviewStyle goblet{Shading::Translucent, 80, titlePalette(), {}, true, {160, 240, 0, 130, 128000}};
    const PreviewStyle heli{Shading::Gouraud, 64, heliPalette(), {}};
    const PreviewStyle car{Shading::Gouraud, 32, roadPalette(), {}};
    std::array<uint8_t, 768> blue{}, green{}, gold{}, grey{};
    ramp(blue, 0, 256, {0, 0, 0}, {30, 50, 150}, {255, 255, 255});
    ramp(green, 0, 256, {0, 4, 0}, {40, 150, 60}, {230, 255, 220});
    ramp(gold, 0, 256, {20, 8, 0}, {200, 140, 30}, {255, 250, 200});
    ramp(grey, 0, 256, {0, 0, 0}, {128, 128, 128}, {255, 255, 255});
    const PreviewStyle woman{Shading::EnvMapped, 0, blue, highlightTexture(0)};
    const PreviewStyle skull{Shading::EnvMapped, 0, green, highlightTexture(3)};
    const PreviewStyle ring{Shading::EnvMapped, 0, gold, highlightTexture(5)};
    const PreviewStyle cube{Shading::Textured, 0, grey, checkerTexture()};
    const SceneArt title{PackId::PartOne, 12, 12, -1};

    {  // Donuts: rising rings, then spinning in place far away.
        PathRecorder rise({160, 300, 0, 0, 35840});
        rise.record(350, 350, -350, 0, -440, 0);
        PathRecorder spin({160, 100, 0, 0, 35840});
        spin.record(670, 520, -260, 0, 0, 0);
        for (Placement& p : spin.path()) p.distance += 49000;
        std::vector<Placement> at = pick(rise.path(), {120, 250, 349});
        for (const Placement& p : pick(spin.path(), {0, 335, 669})) at.push_back(p);
        out.push_back({"2donuts.gop", PackId::PartOne, 10, marble, 32, at, {}, {PackId::PartOne, 8, 8, -1}});
        PathRecorder cubePath({-100, 100, 128, 0, 20480});
        cubePath.record(670, 520, 1040, 510, 0, 0);
        out.push_back({"cubo.gop", PackId::PartOne, 11, cube, 0, pick(cubePath.path(), {60, 200, 335, 480, 620}), {},
                       {PackId::PartOne, 8, 8, 8}});
    }
    {  // Man: crosses from left to right, wobbling.
        PathRecorder man({-70, 80, -128, 128, 17920});
        man.record(520, 0, 0, 530, 0, 0);
        for (int i = 0; i < 520; ++i) {
            Placement& p = man.path()[size_t(i)];
            p.angleA = int16_t(p.angleA - ((sine(i) >> 3) + (sine(2 * i) >> 3)));
            p.angleB = int16_t(p.angleB - ((cosine(2 * i) >> 3) - (cosine(i) >> 3)));
        }
        out.push_back({"man.gop", PackId::PartOne, 13, title80, 40, pick(man.path(), {70, 180, 260, 340, 450}), {}, title});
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
        out.push_back({"copaex2.gop", PackId::PartOne, 14, title80, 40, pick(a.path(), {80, 150, 219}), {}, title});
        // The morph runs over entries 219..819 of path B when path A played to its end.
        out.push_back({"copaexp2.gop", PackId::PartOne, 15, goblet, 40, pick(b.path(), {300, 420, 560, 700, 760}),
                       {81.0 / 601, 201.0 / 601, 341.0 / 601, 481.0 / 601, 541.0 / 601}, title});
    }
    {  // Sculpture: rises, hovers turning, drops.
        PathRecorder s({160, 380, -148, 128, 20480});
        s.record(200, 200, 0, 0, -200, 0);
        s.place({160, 180, 52, 128, 20480});
        s.record(1200, 1200, 0, 0, 0, 0);
        s.place({160, 180, 1252, 128, 20480});
        s.record(120, 1200, 0, 0, 240, 0);
        std::vector<Placement>& path = s.path();
        for (size_t i = 0; i < path.size(); ++i) path[i].angleA = int16_t(-128 - (sine(int(i)) >> 1));
        out.push_back({"3prtope1.gop", PackId::PartOne, 16, title128, 40, pick(path, {0, 100, 199, 300, 420, 1450}), {}, title});
        // The four shape changes, each in its middle and at its end; morph k runs over entries
        // 200 + 300k onwards.
        out.push_back({"dxs.dat", PackId::PartOne, 17, title128, 40, pick(path, {350, 499, 650, 799, 950, 1099, 1250, 1399}),
                       {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4}, title});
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
        const std::vector<Placement> at = pick(h.path(), {40, 192, 280, 360, 470, 540});
        out.push_back({"hsh3g1l.gop", PackId::PartOne, 27, heli, 100, at, {}, {PackId::PartOne, 21, 21, -1}});
        for (int k = 0; k < 3; ++k) {
            static const char* names[3] = {"hsh3g1la.gop", "hsh3g1lb.gop", "hsh3g1lc.gop"};
            out.push_back({names[k], PackId::PartOne, 24 + k, heli, 100, pick(h.path(), {150}), {}, {PackId::PartOne, 21, 21, -1}});
        }
    }
    {  // Car: enters from the left turning and closing in, turns on, recedes, leaves left.
        PathRecorder c({-140, 100, 128, 128, 40960});
        c.record(300, 300, 0, 300, 0, -25600);
        c.record(300, 300, 0, 0, 0, 25600);
        c.record(100, 100, 0, 0, 0, 0);
        c.record(100, 100, 0, -200, 0, 4608);
        out.push_back({"c911.gop", PackId::PartTwo, 15, car, 20, pick(c.path(), {40, 150, 299, 450, 650, 780}), {},
                       {PackId::PartTwo, 16, 16, -1}});
    }
    {  // Woman: drops in, hangs tumbling and pulsing, spins away.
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
        out.push_back({"woman1.gop", PackId::PartTwo, 1, woman, 8, pick(w.path(), {60, 99, 300, 500, 900, 1230}), {},
                       {PackId::PartTwo, 2, 4, 2}});
    }
    {  // Skull: an eleven-segment flight.
        PathRecorder s({160, 350, 160, 128, 30720});
        const int seg[11][6] = {{250, -256, -55, 0, -300, 0}, {250, 512, 55, 0, 70, 0},  {50, 50, -50, 0, -50, 0},
                                {150, 512, 50, 50, 0, 0},     {50, -50, 50, -80, 40, 0}, {50, 0, -50, -20, -80, 0},
                                {100, 128, 50, 30, 0, 6450},  {50, 128, -70, 0, 30, -9200}, {50, 128, 0, -50, -50, 0},
                                {100, 256, 30, 120, 100, 0},  {100, 256, 30, 120, 190, 0}};
        for (const auto& g : seg) s.record(g[0], g[1], g[2], g[3], g[4], g[5]);
        out.push_back({"skull01.gop", PackId::PartTwo, 8, skull, 0, pick(s.path(), {150, 249, 400, 625, 850, 1050}), {},
                       {PackId::PartTwo, 10, -1, 10}});
    }
    {  // Twin rings: the large ring in the middle, the small one far behind it.
        PathRecorder large({160, 100, 128, 128, 64000});
        large.record(1000, 900, 450, 0, 0, 0);
        large.record(100, 100, 50, 0, 200, 0);
        PathRecorder small({128, 300, 128, 328, 135680});
        small.record(100, 200, 400, 0, -200, 0);
        small.record(400, 600, 300, 0, 0, 0);
        std::vector<Placement> at = pick(large.path(), {0, 250, 500, 800, 1080});
        for (const Placement& p : pick(small.path(), {99, 300})) at.push_back(p);
        out.push_back({"rosco3.gop", PackId::PartTwo, 5, ring, 0, at, {}, {PackId::PartTwo, 6, -1, 6}});
    }
    return out;
}

}  // namespace

const std::vector<MeshShowing>& meshShowings() {
    static const std::vector<MeshShowing> showings = makeShowings();
    return showings;
}

}  // namespace pack::mesh
