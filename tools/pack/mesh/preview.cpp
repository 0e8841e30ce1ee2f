#include "tools/pack/mesh/preview.h"

#include <algorithm>
#include <cmath>

#include "platform/png_writer.h"

namespace pack::mesh {
namespace {

std::array<int16_t, 512> makeTable(double phase) {
    std::array<int16_t, 512> t{};
    for (int i = 0; i < 512; ++i) {
        const double v = 256 * sinTurns(double(i) / 512 + phase);
        const double r = std::floor(v + 0.5);
        // Exact values (0, +-256) must not lose their last bit to the series' rounding.
        const double w = absd(v - r) < 1e-9 ? r : v;
        t[size_t(i)] = int16_t(w < 0 ? -std::floor(-w) : std::floor(w));
    }
    return t;
}

struct Projected {
    int16_t sx = 0, sy = 0;
    int32_t depth = 0;
    int light = 0;
    int row = 0, column = 0;
};

struct DrawFace {
    int16_t key;
    int index;
};

// Fills a triangle over pixel centres; colour is interpolated attribute data, resolved per pixel.
template <typename Shade>
void fillTriangle(const Projected* p[3], Frame& frame, Shade shade) {
    const double x0 = p[0]->sx, y0 = p[0]->sy, x1 = p[1]->sx, y1 = p[1]->sy, x2 = p[2]->sx, y2 = p[2]->sy;
    const double area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
    if (area == 0) return;
    const int minX = std::max(0, int(std::floor(std::min({x0, x1, x2})))), maxX = std::min(319, int(std::ceil(std::max({x0, x1, x2}))));
    const int minY = std::max(0, int(std::floor(std::min({y0, y1, y2})))), maxY = std::min(199, int(std::ceil(std::max({y0, y1, y2}))));
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double w0 = ((x1 - px) * (y2 - py) - (y1 - py) * (x2 - px)) / area;
            const double w1 = ((x2 - px) * (y0 - py) - (y2 - py) * (x0 - px)) / area;
            const double w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            uint8_t& dst = frame.pixels[size_t(y) * 320 + size_t(x)];
            dst = shade(w0, w1, w2, dst);
        }
}

}  // namespace

const std::array<int16_t, 512>& sineTable() {
    static const std::array<int16_t, 512> t = makeTable(0);
    return t;
}
const std::array<int16_t, 512>& cosineTable() {
    static const std::array<int16_t, 512> t = makeTable(0.25);
    return t;
}

void renderPreview(const MeshFile& mesh, const Placement& at, const PreviewStyle& style, Frame& frame) {
    const int32_t sa = sineTable()[at.angleA & 511], ca = cosineTable()[at.angleA & 511];
    const int32_t sb = sineTable()[at.angleB & 511], cb = cosineTable()[at.angleB & 511];
    const int32_t cacb = ca * cb, sacb = sa * cb, casb = ca * sb, sasb = sa * sb;
    const Placement& lit = style.fixedLight ? style.lightPlacement : at;
    const int32_t lsa = sineTable()[lit.angleA & 511], lca = cosineTable()[lit.angleA & 511];
    const int32_t lsb = sineTable()[lit.angleB & 511], lcb = cosineTable()[lit.angleB & 511];
    const int32_t lcasb = lca * lsb, lsasb = lsa * lsb;
    std::vector<Projected> pts(mesh.vertices.size());
    for (size_t i = 1; i < mesh.vertices.size(); ++i) {
        const IntVertex& v = mesh.vertices[i];
        const int32_t x = -int32_t(v.x), y = v.y, z = v.z;  // the loader negates x
        const int32_t X = (x * sa + y * ca) >> 2;
        const int32_t Y = ((x * cacb >> 8) - (y * sacb >> 8) + z * sb) >> 2;
        const int32_t Z = ((x * casb >> 8) - (y * sasb >> 8) - z * cb) >> 2;
        const int32_t d = Z + at.distance;
        Projected& p = pts[i];
        p.depth = Z;
        if (d == 0) {
            p.sx = p.sy = 5000;
        } else {
            p.sx = int16_t(at.centreX + int16_t(X * 500 / d));
            p.sy = int16_t(at.centreY - int16_t(Y * 400 / d));
        }
        const int32_t n = (v.nx * lcasb >> 8) - (v.ny * lsasb >> 8) - v.nz * lcb;
        const int32_t l = style.lightScale == 128 ? -(n >> 9) : ((-(n >> 8)) * style.lightScale) >> 8;
        p.light = (l < 0 ? -l : l) & 255;
        if (style.shading == Shading::EnvMapped) {
            // The environment map turns the second angle by a quarter and reads two arc tables.
            const int32_t eb = (at.angleB + 128) & 511;
            const int32_t esb = sineTable()[size_t(eb)], ecb = cosineTable()[size_t(eb)];
            const int32_t P = esb * ca, Q = sa * esb;
            const int32_t A = v.nx * sa + v.ny * ca;
            const int32_t B = (v.nx * P >> 8) - (v.ny * Q >> 8) - v.nz * ecb;
            auto table = [](int32_t c, bool arcSine) {
                const double t = double(std::clamp(c, -256, 255)) / 256;
                const double a = arcSine ? (std::asin(t) + Pi / 2) : std::acos(t);
                return int(a * 256 / Pi) & 255;
            };
            p.column = table(A >> 8, true);
            p.row = table(B >> 8, false);
        }
    }
    const bool gouraud = style.shading == Shading::Gouraud || style.shading == Shading::Translucent;
    const bool twoSided = style.shading == Shading::Translucent;
    std::vector<DrawFace> order;
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        const IntFace& face = mesh.faces[f];
        const Projected& p0 = pts[size_t(face.a)];
        const Projected& p1 = pts[size_t(face.b)];
        const Projected& p2 = pts[size_t(face.c)];
        bool onX = false, onY = false;
        for (const Projected* p : {&p0, &p1, &p2}) {
            onX = onX || uint16_t(p->sx) < 320;
            onY = onY || uint16_t(p->sy) < 200;
        }
        if (!onX || !onY) continue;
        const int16_t cross = int16_t(int16_t((p0.sx - p1.sx) * (p2.sy - p1.sy)) - int16_t((p0.sy - p1.sy) * (p2.sx - p1.sx)));
        if (gouraud ? (!twoSided && cross <= 0) : cross < 0) continue;
        const int32_t key = (p0.depth * 2 + p1.depth + p2.depth) >> 2;
        if (gouraud && key + at.distance < 50) continue;
        order.push_back({int16_t(key), int(f)});
    }
    std::stable_sort(order.begin(), order.end(), [](const DrawFace& a, const DrawFace& b) { return a.key > b.key; });

    for (const DrawFace& d : order) {
        const IntFace& face = mesh.faces[size_t(d.index)];
        const Projected* p[3] = {&pts[size_t(face.a)], &pts[size_t(face.b)], &pts[size_t(face.c)]};
        const int base = face.attribute & 255;
        if (gouraud) {
            const bool blend = style.shading == Shading::Translucent;
            fillTriangle(p, frame, [&](double w0, double w1, double w2, uint8_t old) {
                const double c = w0 * p[0]->light + w1 * p[1]->light + w2 * p[2]->light;
                const uint8_t colour = uint8_t((base + int(c)) & 255);
                return blend ? uint8_t((old >> 1) + (colour >> 1)) : colour;
            });
        } else if (style.shading == Shading::EnvMapped) {
            // Columns across the seam take the short way, as the rasterizers do.
            int col[3] = {p[0]->column, p[1]->column, p[2]->column};
            for (int k = 1; k < 3; ++k) {
                if (col[k] - col[0] > 128) col[k] -= 256;
                if (col[0] - col[k] > 128) col[k] += 256;
            }
            fillTriangle(p, frame, [&](double w0, double w1, double w2, uint8_t) {
                const int r = int(w0 * p[0]->row + w1 * p[1]->row + w2 * p[2]->row) & 255;
                const int c = int(w0 * col[0] + w1 * col[1] + w2 * col[2] + 512) & 255;
                return style.texture[size_t(r) * 256 + size_t(c)];
            });
        } else {
            // The cube: one square of the texture on every side, faces in pairs.
            const bool odd = d.index & 1;
            const double tr[3] = {127, odd ? 0.0 : 127.0, 0}, tc[3] = {0, 127, odd ? 0.0 : 127.0};
            fillTriangle(p, frame, [&](double w0, double w1, double w2, uint8_t) {
                const int r = int(w0 * tr[0] + w1 * tr[1] + w2 * tr[2]) & 255;
                const int c = int(w0 * tc[0] + w1 * tc[1] + w2 * tc[2]) & 255;
                return style.texture[size_t(r) * 256 + size_t(c)];
            });
        }
    }
}

bool writeFramePng(const Frame& frame, const std::string& path, int scale, std::string* error) {
    std::vector<uint8_t> rgb(size_t(320 * scale) * size_t(200 * scale) * 3);
    for (int y = 0; y < 200 * scale; ++y)
        for (int x = 0; x < 320 * scale; ++x) {
            const uint8_t c = frame.pixels[size_t(y / scale) * 320 + size_t(x / scale)];
            for (int k = 0; k < 3; ++k) rgb[(size_t(y) * 320 * scale + size_t(x)) * 3 + size_t(k)] = frame.palette[size_t(c) * 3 + size_t(k)];
        }
    return platform::writePng(path, 320 * scale, 200 * scale, 3, rgb.data(), error);
}

}  // namespace pack::mesh

// ---------------------------------------------------------------------------------------------
// The preview subcommand and the contact sheet.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <span>

#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/font.h"
#include "tools/pack/commands.h"
#include "tools/pack/mesh/models.h"

namespace pack::mesh {
namespace {

const MeshShowing* findShowing(PackId pack, int index) {
    for (const MeshShowing& s : meshShowings())
        if (s.pack == pack && s.index == index) return &s;
    return nullptr;
}

bool loadRegistered(PackId pack, int index, MeshFile& file) {
    // Made once per run: the contact sheet draws every mesh several times.
    static std::map<std::pair<int, int>, Bytes> made;
    const auto key = std::pair{int(pack), index};
    auto it = made.find(key);
    if (it == made.end()) {
        const ResourceMaker make = findResourceMaker(pack, index);
        if (make == nullptr) return false;
        it = made.emplace(key, make()).first;
    }
    return decode(it->second, file);
}

// The mesh a showing draws: dxs.dat shows the sculpture's reached shapes (one per placement), the
// rotor phases show the helicopter wearing them.
bool showingMesh(const MeshShowing& s, size_t placement, MeshFile& file) {
    if (s.pack == PackId::PartOne && s.index == 17) {
        // Stage k + t: shape k moved the fraction t towards shape k + 1, as the morph player does.
        const SculptureShapes& shapes = sculptureShapes();
        file = shapes.base;
        const double stage = placement < s.morph.size() ? s.morph[placement] : 4;
        const int k = std::min(3, int(stage));
        const double t = stage - k;
        const auto &from = shapes.shapes[size_t(k)], &to = shapes.shapes[size_t(k) + 1];
        for (size_t i = 1; i < file.vertices.size(); ++i) {
            file.vertices[i].x = int16_t(from[i].x + int(t * (to[i].x - from[i].x)));
            file.vertices[i].y = int16_t(from[i].y + int(t * (to[i].y - from[i].y)));
            file.vertices[i].z = int16_t(from[i].z + int(t * (to[i].z - from[i].z)));
        }
        return true;
    }
    if (s.pack == PackId::PartOne && s.index >= 24 && s.index <= 26) {
        MeshFile rotor;
        if (!loadRegistered(PackId::PartOne, 27, file) || !loadRegistered(s.pack, s.index, rotor)) return false;
        for (int i = 1; i < RotorVertices; ++i) {
            IntVertex& v = file.vertices[size_t(HelicopterRotorFirst + i - 1)];
            v.x = rotor.vertices[size_t(i)].x;
            v.y = rotor.vertices[size_t(i)].y;
            v.z = rotor.vertices[size_t(i)].z;
        }
        return true;
    }
    if (s.pack == PackId::PartOne && s.index == 15) {
        // The goblet's shape change: copaex2's vertices (and their lights) moving towards
        // copaexp2's positions.
        MeshFile target;
        if (!loadRegistered(PackId::PartOne, 14, file) || !loadRegistered(s.pack, s.index, target)) return false;
        const double t = placement < s.morph.size() ? s.morph[placement] : 1.0;
        for (size_t i = 1; i < file.vertices.size() && i < target.vertices.size(); ++i) {
            IntVertex& v = file.vertices[i];
            const IntVertex& w = target.vertices[i];
            v.x = int16_t(v.x + int(t * (w.x - v.x)));
            v.y = int16_t(v.y + int(t * (w.y - v.y)));
            v.z = int16_t(v.z + int(t * (w.z - v.z)));
        }
        return true;
    }
    return loadRegistered(s.pack, s.index, file);
}

const art::Image* scenePicture(PackId pack, int index) {
    static std::map<std::pair<int, int>, std::optional<art::Image>> pictures;
    const auto key = std::pair{int(pack), index};
    auto it = pictures.find(key);
    if (it == pictures.end()) {
        std::optional<art::Image> image;
        if (const ResourceMaker make = index >= 0 ? findResourceMaker(pack, index) : nullptr) image = art::decodeFgd(make());
        it = pictures.emplace(key, std::move(image)).first;
    }
    return it->second ? &*it->second : nullptr;
}

Frame drawShowing(const MeshShowing& s, const MeshFile& mesh, const Placement& at) {
    Frame frame;
    PreviewStyle style = s.style;
    frame.pixels.fill(s.background);
    if (const art::Image* p = scenePicture(s.art.pack, s.art.palette)) style.palette = p->palette;
    if (s.art.background < 0) frame.pixels.fill(0);
    if (const art::Image* p = scenePicture(s.art.pack, s.art.background); p && p->width == 320 && p->height == 200)
        std::copy(p->pixels.begin(), p->pixels.end(), frame.pixels.begin());
    if (const art::Image* p = scenePicture(s.art.pack, s.art.texture)) {
        // A texture block of 256-byte rows, as the rasterizers address it.
        style.texture.assign(65536, 0);
        for (int y = 0; y < std::min<int>(p->height, 256); ++y)
            for (int x = 0; x < std::min<int>(p->width, 256); ++x) style.texture[size_t(y) * 256 + size_t(x)] = p->at(x, y);
    }
    frame.palette = style.palette;
    renderPreview(mesh, at, style, frame);
    return frame;
}

bool parsePack(const char* text, PackId& pack) {
    // A pack number, or the pack's file name with or without its folder.
    std::string t = text;
    if (const size_t slash = t.find_last_of('/'); slash != std::string::npos) t = t.substr(slash + 1);
    if (t == "1" || t == "one" || t == "kalmora.exe") pack = PackId::PartOne;
    else if (t == "2" || t == "two" || t == "kalmora.dat") pack = PackId::PartTwo;
    else return false;
    return true;
}

}  // namespace

namespace {

int previewCommand(std::span<const std::string> args) {
    if (args.size() < 3 || args.size() > 4) return usageError("preview");
    PackId pack{};
    char* end = nullptr;
    const long index = std::strtol(args[1].c_str(), &end, 10);
    if (!parsePack(args[0].c_str(), pack) || *end != 0) {
        std::fprintf(stderr, "kalmora-pack preview: unknown pack '%s' or index '%s'\n", args[0].c_str(), args[1].c_str());
        return 2;
    }
    const MeshShowing* s = findShowing(pack, int(index));
    if (!s) {
        std::fprintf(stderr, "kalmora-pack preview: pack %s has no mesh at index %ld\n", args[0].c_str(), index);
        return 1;
    }
    size_t which = 0;
    Placement at = s->placements.front();
    if (args.size() == 4) {
        int cx, cy, a, b;
        long d;
        const bool keyPlacement = args[3][0] == '#' || args[3].find(',') == std::string::npos;
        if (keyPlacement) {
            // "#N" or plain "N" (a shell takes an unquoted # for a comment).
            char* rest = nullptr;
            which = size_t(std::strtoul(args[3].c_str() + (args[3][0] == '#'), &rest, 10));
            if (*rest != 0) {
                std::fprintf(stderr, "kalmora-pack preview: placement '%s' is neither N nor CX,CY,A,B,DISTANCE\n", args[3].c_str());
                return 2;
            }
            if (which >= s->placements.size()) {
                std::fprintf(stderr, "kalmora-pack preview: %s has %zu key placements (0..%zu)\n", s->name,
                             s->placements.size(), s->placements.size() - 1);
                return 2;
            }
            at = s->placements[which];
        } else if (std::sscanf(args[3].c_str(), "%d,%d,%d,%d,%ld", &cx, &cy, &a, &b, &d) == 5) {
            at = {int16_t(cx), int16_t(cy), int16_t(a), int16_t(b), int32_t(d)};
        } else {
            std::fprintf(stderr, "kalmora-pack preview: placement '%s' is neither N nor CX,CY,A,B,DISTANCE\n", args[3].c_str());
            return 2;
        }
    }
    MeshFile mesh;
    if (!showingMesh(*s, which, mesh)) {
        std::fprintf(stderr, "kalmora-pack preview: %s is not generated\n", s->name);
        return 1;
    }
    std::string error;
    if (!writeFramePng(drawShowing(*s, mesh, at), args[2], 2, &error)) {
        std::fprintf(stderr, "kalmora-pack preview: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int meshSheetCommand(std::span<const std::string> args) {
    if (args.size() != 1) return usageError("mesh-sheet");
    std::string error;
    if (!writeContactSheet(args[0], &error)) {
        std::fprintf(stderr, "kalmora-pack mesh-sheet: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

KALMORA_PACK_COMMAND("preview",
                     "PACK INDEX FILE.png [N | CX,CY,A,B,DISTANCE]   one mesh at its scene's placement "
                     "(default its first; N its N-th key placement from 0) on the scene's palette; PACK 1 or 2",
                     previewCommand);
KALMORA_PACK_COMMAND("mesh-sheet", "FILE.png   every mesh at its scenes' key placements", meshSheetCommand);

}  // namespace

namespace {

// Text in the packs' own font over the sheet: white letters with a black shadow.
void label(std::vector<uint8_t>& rgb, int width, int x, int y, const std::string& text) {
    art::TextStyle style;
    style.rampTop = style.rampBottom = 1;
    style.shadow = true;
    style.shadowColour = 2;
    style.shadowDx = style.shadowDy = 1;
    const int w = art::textWidth(text, style) + 2, h = art::textHeight(style) + 2;
    art::Image img{uint16_t(w), uint16_t(h)};
    art::drawText(img, 0, 0, text, style);
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            const uint8_t v = img.at(xx, yy);
            if (v == 0 || x + xx >= width) continue;
            uint8_t* p = &rgb[(size_t(y + yy) * size_t(width) + size_t(x + xx)) * 3];
            p[0] = p[1] = p[2] = v == 1 ? 255 : 0;
        }
}

}  // namespace

bool writeContactSheet(const std::string& path, std::string* error) {
    // One row per mesh, one tile per key placement, tiles 320 x 200 with a 4-pixel gap.
    constexpr int Columns = 8, TileW = 324, TileH = 204;
    const auto& showings = meshShowings();
    const int width = Columns * TileW, height = int(showings.size()) * TileH;
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3, 48);
    for (size_t row = 0; row < showings.size(); ++row) {
        const MeshShowing& s = showings[row];
        for (size_t col = 0; col < s.placements.size() && col < Columns; ++col) {
            MeshFile mesh;
            if (!showingMesh(s, col, mesh)) break;
            const Frame f = drawShowing(s, mesh, s.placements[col]);
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    const uint8_t c = f.pixels[size_t(y) * 320 + size_t(x)];
                    uint8_t* dst = &rgb[((row * TileH + size_t(y)) * size_t(width) + col * TileW + size_t(x)) * 3];
                    for (int k = 0; k < 3; ++k) dst[k] = f.palette[size_t(c) * 3 + size_t(k)];
                }
            const Placement& at = s.placements[col];
            char text[64];
            std::snprintf(text, sizeof text, "%d,%d %d,%d %d", at.centreX, at.centreY, at.angleA, at.angleB, int(at.distance));
            const int x0 = int(col) * TileW, y0 = int(row) * TileH;
            if (col == 0) label(rgb, width, x0 + 3, y0 + 3, std::string(s.name) + " (" + std::to_string(int(s.pack)) + ":" + std::to_string(s.index) + ")");
            label(rgb, width, x0 + 3, y0 + 186, text);
        }
    }
    return platform::writePng(path, width, height, 3, rgb.data(), error);
}

}  // namespace pack::mesh
