/*
 * Draws meshes from a pack with the show's own engine and turns the result into PNG files, either
 * one mesh or a sheet of them. A PackFolder supplies a directory where the pack has its program
 * file name, an EngineSession starts the program on it, and draw() renders one showing into the
 * FrameBuffer and returns pixels and colours as a Frame. The session's draws share the program
 * variables, the draw target and the FrameBuffer, so each drawing routine sets the switches it
 * depends on and puts the target back before laying the background. Held records free pictures and
 * meshes at the end of their block. The folder has to outlive the session that reads from it. The
 * two commands at the end parse arguments and report engine exits as error text.
 */
#include "tools/pack/mesh/preview.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine3d/depth_sort.h"
#include "engine3d/mesh.h"
#include "engine3d/mesh_render.h"
#include "engine3d/texture_coords.h"
#include "engine3d/texture_fill.h"
#include "engine3d/transform.h"
#include "gfx/draw_picture.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/display_image.h"
#include "platform/png_writer.h"
#include "resources/packed_file.h"
#include "resources/sine_table.h"
#include "show/fatal.h"
#include "show/program.h"
#include "tools/pack/assembler.h"
#include "tools/pack/pack_check.h"
#include "tools/pack/pack_layout.h"

namespace pack::mesh {
namespace {

using show::fatalError;
using show::MsgFilesCorrupted;
using show::MsgInternalError;

// An index outside the size table gives "-" in place of a name, so the lookup itself never reads
// past the table and the loader is still called with a printable name.
std::string_view resourceName(int index) {
    const auto table = resources::sizeTable(show::program().id);
    return index >= 0 && size_t(index) < table.size() ? table[size_t(index)].name : std::string_view("-");
}

// Releases at the end of a scene part. A failure there cannot end the program from a destructor;
// the blocks go back to the machine with the program anyway.
template <typename Release>
void releaseQuietly(Release release) noexcept {
    try {
        release();
    } catch (...) {
    }
}

// A picture of the running program, freed when the scene part that loaded it is done.
struct HeldPicture {
    gfx::Picture picture;
    HeldPicture() = default;
    explicit HeldPicture(int index) {
        // A negative index means the scene has no such picture: nothing is loaded, pixels stays
        // null, and the callers test that instead of the index.
        if (index >= 0) gfx::loadPicture(picture, resourceName(index), int16_t(index));
    }
    ~HeldPicture() {
        if (picture.pixels) releaseQuietly([&] { gfx::freePicture(picture); });
    }
    // A copy would hold the same pixels and its destructor would free them a second time.
    HeldPicture(const HeldPicture&) = delete;
    HeldPicture& operator=(const HeldPicture&) = delete;
    // Only a picture of exactly 320 x 200 can be copied over the FrameBuffer in one piece or
    // sampled with 320-byte rows, as layBackground and drawCube do.
    bool fullScreen() const { return picture.pixels && picture.width == 320 && picture.height == 200; }
};

// Owns a Gouraud mesh from load to the end of the block. Each draw loads its own, so changes made
// to the vertices in one draw never reach the next.
struct HeldGouraudMesh {
    engine3d::GouraudMesh mesh;
    explicit HeldGouraudMesh(int index) { engine3d::loadGouraudMesh(mesh, resourceName(index), int16_t(index)); }
    ~HeldGouraudMesh() {
        if (mesh.vertices) releaseQuietly([&] { engine3d::freeGouraudMesh(mesh); });
    }
    HeldGouraudMesh(const HeldGouraudMesh&) = delete;
    HeldGouraudMesh& operator=(const HeldGouraudMesh&) = delete;
};

// The textured counterpart of HeldGouraudMesh, for the environment-mapped meshes and the cube.
struct HeldTexturedMesh {
    engine3d::TexturedMesh mesh;
    explicit HeldTexturedMesh(int index) { engine3d::loadTexturedMesh(mesh, resourceName(index), int16_t(index)); }
    ~HeldTexturedMesh() {
        if (mesh.vertices) releaseQuietly([&] { engine3d::freeTexturedMesh(mesh); });
    }
    HeldTexturedMesh(const HeldTexturedMesh&) = delete;
    HeldTexturedMesh& operator=(const HeldTexturedMesh&) = delete;
};

// The two overloads share one name so that projectAlong can place either kind of mesh.
void placeMesh(engine3d::GouraudMesh& mesh, const Placement& at) {
    engine3d::placeGouraudMesh(mesh, at.centreX, at.centreY, at.angleA, at.angleB, at.distance);
}
void placeMesh(engine3d::TexturedMesh& mesh, const Placement& at) {
    engine3d::placeTexturedMesh(mesh, at.centreX, at.centreY, at.angleA, at.angleB, at.distance);
}

// The picture behind the mesh, or colour 0 where the scene has none.
void layBackground(const HeldPicture& background) {
    show::ProgramVars& p = show::program();
    if (background.fullScreen()) {
        // The byte count is passed in 16 bits: 320 x 200 = 64000 still fits below 65536.
        gfx::copyBytes(p.FrameBuffer.pixels, background.picture.pixels, uint16_t(gfx::ScreenBytes));
    } else {
        // This clears whatever the draw target is, so a caller that has pointed it at a texture
        // must set it back to the FrameBuffer first.
        gfx::clearTarget(0);
    }
}

// Per-vertex offsets of a shape change (one value per vertex record, the placeholder included).
struct Offsets {
    std::vector<int16_t> x, y, z;
};

// The offset builder: the second mesh's positions minus the first's.
Offsets offsetsBetween(const engine3d::GouraudMesh& from, const engine3d::GouraudMesh& to) {
    // The loop pairs records by number, so unequal counts would read past the end of the shorter
    // mesh.
    if (from.vertexCount != to.vertexCount) fatalError(MsgInternalError);
    Offsets d;
    for (int j = 0; j < from.vertexCount; ++j) {
        d.x.push_back(int16_t(to.vertices[j].x - from.vertices[j].x));
        d.y.push_back(int16_t(to.vertices[j].y - from.vertices[j].y));
        d.z.push_back(int16_t(to.vertices[j].z - from.vertices[j].z));
    }
    return d;
}

// "dxs.dat": four sets of 660 x, 660 y and 660 z offsets; value j belongs to vertex record j.
std::vector<Offsets> readOffsetSets(int index, int vertexCount) {
    constexpr int Values = 660;
    // moveVertices takes one offset per vertex record, so a mesh with more than 660 records would
    // index past the end of a set.
    if (vertexCount > Values) fatalError(MsgInternalError);
    resources::ResourceStreamPtr stream = resources::openResource(resourceName(index), int16_t(index));
    if (!stream) fatalError(MsgFilesCorrupted);
    std::vector<Offsets> sets(4);
    for (Offsets& set : sets) {
        // Each set is stored axis by axis, all x before all y before all z, and the sets follow
        // one another: 4 x 3 x 660 = 7920 values in one pass. A stream that ends early stops the
        // program as a corrupted file.
        for (std::vector<int16_t>* axis : {&set.x, &set.y, &set.z}) {
            axis->resize(Values);
            for (int16_t& v : *axis)
                if (!stream->readInt16(v)) fatalError(MsgFilesCorrupted);
        }
    }
    return sets;
}

// The morph player's step: position = base + frame x offset / frames (32-bit, truncating).
void moveVertices(engine3d::GouraudMesh& mesh, const Offsets& d, int32_t frame, int32_t frames) {
    // Changes the mesh in place, so successive calls add up, which is how drawGouraud chains whole
    // sets. The product of two 16-bit values is at most 2^30 and fits in 32 bits. The division
    // drops the fraction towards zero: at frame 1 of 4 an offset of 7 moves a vertex by 1 and an
    // offset of -7 by -1. frames must not be 0.
    for (int j = 0; j < mesh.vertexCount; ++j) {
        engine3d::GouraudVertex& v = mesh.vertices[j];
        v.x = int16_t(v.x + frame * d.x[size_t(j)] / frames);
        v.y = int16_t(v.y + frame * d.y[size_t(j)] / frames);
        v.z = int16_t(v.z + frame * d.z[size_t(j)] / frames);
    }
}

// Sets all four switches each time, because they live in the program variables and outlast a draw:
// a mesh lit once leaves the lighting at 0, and the next mesh needs it back at 1.
void setSwitches(int16_t lightScale, int16_t blendMode) {
    show::ProgramVars& p = show::program();
    p.gouraudLighting = 1;
    p.gouraudTwoSided = 0;
    p.gouraudBlendMode = blendMode;
    p.gouraudLightScale = lightScale;
}

// The order matters: load the base mesh, put in the rotor, fix the light, change the shape, lay
// the background, then place and render. Light fixed at lightPlacement therefore belongs to the
// shape before any morph step.
void drawGouraud(const MeshShowing& s, size_t key, const Placement& at, const HeldPicture& background) {
    show::ProgramVars& p = show::program();
    setSwitches(s.lightScale, s.blendMode);
    // For the three special sources s.index names the second resource (target shape, offset file
    // or rotor phase), so the mesh that is actually drawn has to be picked here.
    const int meshIndex = s.source == Source::GobletBurst       ? 14
                          : s.source == Source::SculptureStages ? 16
                          : s.source == Source::HelicopterRotor ? 27
                                                                : s.index;
    HeldGouraudMesh held(meshIndex);
    engine3d::GouraudMesh& mesh = held.mesh;
    if (s.source == Source::HelicopterRotor) {
        // The rotor player's step: the rotor's vertex records 1..330 become the helicopter's last 330.
        HeldGouraudMesh rotor(s.index);
        // Record 0 is the placeholder and is not copied, so a rotor of 331 records supplies 330.
        const int count = rotor.mesh.vertexCount - 1;
        // Refuses an empty rotor, and one so large that the copy would reach the helicopter's own
        // record 0.
        if (count < 0 || mesh.vertexCount - count < 1) fatalError(MsgInternalError);
        for (int i = 1; i <= count; ++i) {
            // The rotor fills the tail of the vertex list. With 897 helicopter records and count
            // 330, i = 1 lands on 897 - 330 + 0 = 567 and i = 330 on 896, the last record.
            engine3d::GouraudVertex& v = mesh.vertices[mesh.vertexCount - count + i - 1];
            // Only the position is taken over; whatever else the record holds stays the
            // helicopter's.
            v.x = rotor.mesh.vertices[i].x;
            v.y = rotor.mesh.vertices[i].y;
            v.z = rotor.mesh.vertices[i].z;
        }
    }
    if (s.lightPlacement) {
        // One lit render fixes every vertex's light; the frames shown reuse it.
        placeMesh(mesh, *s.lightPlacement);
        // The pixels of this render do not matter, as layBackground covers them below. It has to
        // run while setSwitches' lighting of 1 is still in force.
        engine3d::renderGouraudMesh(mesh);
        p.gouraudLighting = 0;
    }
    // A key without a morph entry gets the default step, frame 0 of 1 in set 0, which adds nothing
    // to any vertex.
    const MorphStep step = key < s.morph.size() ? s.morph[key] : MorphStep{};
    if (s.source == Source::GobletBurst) {
        Offsets d;
        {
            // The target mesh is needed only for the subtraction, and the inner block frees it
            // before anything is drawn.
            HeldGouraudMesh target(s.index);
            d = offsetsBetween(mesh, target.mesh);
        }
        moveVertices(mesh, d, step.frame, step.frames);
    } else if (s.source == Source::SculptureStages) {
        const std::vector<Offsets> sets = readOffsetSets(s.index, mesh.vertexCount);
        // Each set starts from the shape the previous one reached, so the earlier sets must be
        // applied whole and first. For set 2, frame 5 of 10, sets 0 and 1 are added in full and
        // then half of set 2. From set 4 on all four are added in full, which is the last of the
        // five shapes, and no partial step follows.
        for (int k = 0; k < std::min(step.set, 4); ++k) moveVertices(mesh, sets[size_t(k)], 1, 1);
        if (step.set < 4) moveVertices(mesh, sets[size_t(step.set)], step.frame, step.frames);
    }
    layBackground(background);
    placeMesh(mesh, at);
    engine3d::renderGouraudMesh(mesh);
}

void drawEnvMapped(const MeshShowing& s, size_t key, const Placement& at, const SceneArt& art,
                   const HeldPicture& background) {
    // The tables have to exist before applyEnvMap is called and are given back once the mesh is
    // drawn.
    engine3d::buildEnvMapTables();
    HeldTexturedMesh held(s.index);
    HeldPicture texture(art.texture);
    // An environment-mapped showing cannot do without a texture, so an art.texture of -1 ends
    // here.
    if (!texture.picture.pixels) fatalError(MsgInternalError);
    show::ProgramVars& p = show::program();
    if (key < s.pastes.size()) {
        // Pastes are made in list order, a later one covering an earlier one where they overlap.
        // The texture is loaded anew for each draw, so each key placement has to list every paste
        // that should be visible in it.
        for (const TexturePaste& paste : s.pastes[key]) {
            HeldPicture corner(paste.picture);
            // drawPicture writes to the current draw target, so the texture takes that role for
            // the paste and the FrameBuffer gets it back straight afterwards.
            gfx::setDrawTarget(texture.picture.pixels);
            gfx::drawPicture(1, paste.x, paste.y, corner.picture, 0);
            gfx::setDrawTarget(p.FrameBuffer.pixels);
        }
    }
    layBackground(background);
    // The mesh is placed twice. applyEnvMap works from this first placement, which may be the
    // previous frame's; the second one below puts the mesh where it is drawn without touching the
    // mapping.
    placeMesh(held.mesh, key < s.envMapAt.size() ? s.envMapAt[key] : at);
    engine3d::applyEnvMap(held.mesh, &texture.picture);
    placeMesh(held.mesh, at);
    engine3d::renderTexturedMesh(held.mesh, engine3d::RenderDraw);
    engine3d::releaseEnvMapTables();
}

// The donut scene's cube: its texture is a window of the rings drawn over the shrunk background,
// turned upside down; the cube is drawn over the full background.
void drawCube(const MeshShowing& s, size_t key, const Placement& at, const HeldPicture& background) {
    show::ProgramVars& p = show::program();
    HeldPicture texture;
    if (!gfx::allocPicture(texture.picture, 256, 200)) fatalError(show::MsgCantAllocMemory);
    // Without rings or a full-screen background the texture stays like this, and the cube is drawn
    // in colour 0.
    std::memset(texture.picture.pixels, 0, 256 * 200);
    if (key < s.ringsAt.size() && background.fullScreen()) {
        HeldPicture backdrop, shrunk;
        if (!gfx::allocPicture(backdrop.picture, 320, 200) || !gfx::allocPicture(shrunk.picture, 136, 136))
            fatalError(show::MsgCantAllocMemory);
        std::memset(backdrop.picture.pixels, 0, gfx::ScreenBytes);
        // Steps in 1/256 pixel: 320 * 256 / 136 = 602 across and 200 * 256 / 136 = 376 down.
        // Sampling starts half a step in, so the last column reads (301 + 135 * 602) >> 8 = 318
        // and the last row (188 + 135 * 376) >> 8 = 199, both inside the source.
        const int stepX = 320 * 256 / 136, stepY = 200 * 256 / 136;
        for (int y = 0; y < 136; ++y)
            for (int x = 0; x < 136; ++x)
                shrunk.picture.pixels[y * 136 + x] =
                    background.picture.pixels[((stepY / 2 + y * stepY) >> 8) * 320 + ((stepX / 2 + x * stepX) >> 8)];
        gfx::setDrawTarget(backdrop.picture.pixels);
        // The shrunk picture covers columns 95..230 and rows 32..167 of an otherwise black-indexed
        // (colour 0) backdrop.
        gfx::drawPicture(0, 95, 32, shrunk.picture, 0);
        gfx::setDrawTarget(p.FrameBuffer.pixels);

        setSwitches(63, 0);
        HeldGouraudMesh rings(10);
        // The rings are rendered in the FrameBuffer, used here as a scratch area; the texture
        // window is cut from it before layBackground overwrites it.
        gfx::copyBytes(p.FrameBuffer.pixels, backdrop.picture.pixels, uint16_t(gfx::ScreenBytes));
        placeMesh(rings.mesh, s.ringsAt[key]);
        engine3d::renderGouraudMesh(rings.mesh);
        // Texture row t comes from screen row 163 - t, so rows 163 up to 35 arrive upside down.
        // The 132 columns 96..227 and these 129 rows lie wholly within the shrunk picture, and
        // they fill more than the square from 0,0 to 127,127 handed to mapTextureOntoCube.
        for (int t = 0; t <= 128; ++t)
            gfx::copyBytes(texture.picture.pixels + t * 256, p.FrameBuffer.pixels + (163 - t) * 320 + 96, 132);
    }
    HeldTexturedMesh cube(s.index);
    engine3d::mapTextureOntoCube(cube.mesh, &texture.picture, 0, 0, 127, 127);
    layBackground(background);
    placeMesh(cube.mesh, at);
    engine3d::renderTexturedMesh(cube.mesh, engine3d::RenderDraw);
}

}  // namespace

// The run is built on the machine, so machine must be declared first: members are constructed in
// this order and destroyed in reverse.
struct EngineSession::Program {
    platform::Machine machine;
    show::ProgramRun run;
    Program(const platform::MachineOptions& options, resources::ProgramId id)
        : machine(options, std::make_unique<platform::ScriptedConsole>()), run(machine, id) {}
};

EngineSession::EngineSession(const std::filesystem::path& dataFolder, PackId pack) : pack_(pack) {
    const platform::MachineOptions options = platform::headlessVirtualOptions(dataFolder.string());
    // Must come before the first use of show::program(), which gives the variables of the program
    // started here.
    program_ = std::make_unique<Program>(options, programOf(pack));
    // What the programs' start-up prepares for their scenes.
    show::ProgramVars& p = show::program();
    resources::computeResourceTotal();
    resources::loadSineTable();
    p.gouraudLighting = 1;
    if (!gfx::allocPicture(p.FrameBuffer, 320, 200)) fatalError(show::MsgCantAllocMemory);
    // Everything drawn in a session goes to the FrameBuffer unless a routine redirects it, and
    // those that do set it back to this.
    gfx::setDrawTarget(p.FrameBuffer.pixels);
    engine3d::allocDepthSortBuffer(pack == PackId::PartOne ? 3000 : 2600);
    engine3d::initTextureEdgeTable();
}

EngineSession::~EngineSession() {
    // This body runs before program_ is destroyed, so the machine still exists when the tables go
    // back to it.
    releaseQuietly([] {
        engine3d::freeTextureEdgeTable();
        engine3d::freeDepthSortBuffer();
    });
}

// Renders first, copies the colour indices out of the FrameBuffer, then applies the palette and
// reads the colour table, so a Frame keeps its picture and colours after later draws reuse both.
Frame EngineSession::draw(const MeshShowing& s, size_t key, const Placement& at) {
    // Resource indices count within one pack; the same number in the other pack is a different
    // resource.
    if (s.pack != pack_) fatalError(MsgInternalError);
    // An artAt entry replaces the showing's art as a whole, including any -1 in it; keys past the
    // end of artAt use the common art.
    const SceneArt art = key < s.artAt.size() ? s.artAt[key] : s.art;
    Frame frame;
    {
        HeldPicture background(art.background);
        switch (s.drawing) {
            case Drawing::Gouraud: drawGouraud(s, key, at, background); break;
            case Drawing::EnvMapped: drawEnvMapped(s, key, at, art, background); break;
            case Drawing::Cube: drawCube(s, key, at, background); break;
        }
    }
    const show::ProgramVars& p = show::program();
    std::copy(p.FrameBuffer.pixels, p.FrameBuffer.pixels + gfx::ScreenBytes, frame.pixels.begin());
    // The colours as the display shows them: the scene's palette written to the colour table.
    HeldPicture palette(art.palette);
    if (palette.picture.palette) {
        if (s.fadedFromWhite) {
            gfx::fadeFromWhite(palette.picture.palette, 10);
        } else {
            gfx::setPalette(palette.picture.palette);
        }
    }
    // Read only after the palette has been written, and from the display's table rather than the
    // picture, so that a fade shows up in the colours.
    const platform::ColourTable& table = show::machine().video().colours();
    for (size_t i = 0; i < 256; ++i) {
        frame.colours[3 * i] = platform::dacTo8Bit(table[i].r);
        frame.colours[3 * i + 1] = platform::dacTo8Bit(table[i].g);
        frame.colours[3 * i + 2] = platform::dacTo8Bit(table[i].b);
    }
    return frame;
}

namespace {

// Loads nothing itself: one mesh is placed and transformed again for every entry. The transform
// leaves the box and the clipping flag in the mesh, so they are copied out before the next
// placement overwrites them.
template <typename Mesh, typename Transform>
std::vector<Projection> projectAlong(Mesh& mesh, const std::vector<Placement>& path, Transform transform) {
    std::vector<Projection> out;
    out.reserve(path.size());
    for (const Placement& at : path) {
        placeMesh(mesh, at);
        transform(mesh);
        out.push_back({mesh.minX, mesh.minY, mesh.maxX, mesh.maxY, mesh.needsClipping != 0});
    }
    return out;
}

}  // namespace

// Only measures: no picture is loaded and nothing is rendered. The environment-mapped meshes and
// the cube share the textured branch.
std::vector<Projection> EngineSession::project(const MeshShowing& s, const std::vector<Placement>& path) {
    if (s.pack != pack_) fatalError(MsgInternalError);
    if (s.drawing == Drawing::Gouraud) {
        HeldGouraudMesh held(s.index);
        return projectAlong(held.mesh, path, engine3d::transformGouraudMesh);
    }
    HeldTexturedMesh held(s.index);
    return projectAlong(held.mesh, path, engine3d::transformTexturedMesh);
}

// ---------------------------------------------------------------------------------------------
// Pack folders.

PackFolder::PackFolder(PackFolder&& other) noexcept
    : path(std::move(other.path)), pack(other.pack), temporary(other.temporary) {
    // The moved-to record now owns the folder. Were the flag left set, the source's destructor
    // would delete the folder while it is still in use.
    other.temporary = false;
}

PackFolder::~PackFolder() {
    if (!temporary) return;
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    // remove_all does not follow symbolic links, so for a linked pack the link goes and the user's
    // file stays.
    std::filesystem::remove_all(path, ignored);
}

namespace {

std::optional<PackFolder> temporaryFolder(PackId pack, std::string* error) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kalmora-preview-XXXXXX").string();
    // mkdtemp creates the directory and writes its real name over the X characters, so pattern
    // holds the finished path afterwards.
    if (!::mkdtemp(pattern.data())) {
        if (error) *error = "cannot make a temporary folder: " + std::string(std::strerror(errno));
        return std::nullopt;
    }
    PackFolder folder;
    folder.path = pattern;
    folder.pack = pack;
    // Set only once the directory exists; from here on, dropping the record deletes it.
    folder.temporary = true;
    return folder;
}

}  // namespace

// When building or writing the pack fails, returning nullopt destroys the local record and the
// temporary folder goes with it.
std::optional<PackFolder> builtPackFolder(PackId pack, std::string* error) {
    std::optional<PackFolder> folder = temporaryFolder(pack, error);
    if (!folder) return std::nullopt;
    try {
        writeFileAtomically(folder->path / packFileName(pack), assemblePack(pack).file);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    return folder;
}

// An existing file is tried before the short forms, so a file called "1" in the current directory
// is opened as a pack and not taken as a request to build one.
std::optional<PackFolder> openPackFolder(const std::string& text, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path given(text);
    if (fs::is_regular_file(given, ec)) {
        Bytes file;
        try {
            file = readFile(given);
        } catch (const std::exception& e) {
            if (error) *error = e.what();
            return std::nullopt;
        }
        const std::optional<PackId> pack = identifyPack(file, given.filename().string());
        if (!pack) {
            if (error) *error = "cannot tell which pack " + text + " is";
            return std::nullopt;
        }
        // A file that already has the right name is used where it lies, and temporary stays false
        // so its folder is never removed. A bare file name has no parent path, hence the ".".
        if (given.filename() == packFileName(*pack)) {
            PackFolder folder;
            folder.path = given.has_parent_path() ? given.parent_path() : fs::path(".");
            folder.pack = *pack;
            return folder;
        }
        // The programs open their file by its own name: give them a folder where it has it.
        std::optional<PackFolder> folder = temporaryFolder(*pack, error);
        if (!folder) return std::nullopt;
        const fs::path link = folder->path / packFileName(*pack);
        // The target must be absolute: a relative one would be looked up from the temporary
        // folder, not from the current directory.
        fs::create_symlink(fs::absolute(given), link, ec);
        // Where no link can be made the pack is copied. A successful copy clears ec, so the next
        // test sees only the failure of both.
        if (ec) fs::copy_file(given, link, ec);
        if (ec) {
            if (error) *error = "cannot place " + text + " in " + folder->path.string() + ": " + ec.message();
            return std::nullopt;
        }
        return folder;
    }
    // Text with a slash is meant as a path, so a missing file there is an error and does not lead
    // to a freshly built pack.
    if (text.find('/') == std::string::npos) {
        std::optional<PackId> pack;
        if (text == "1" || text == "one" || text == packFileName(PackId::PartOne)) pack = PackId::PartOne;
        if (text == "2" || text == "two" || text == packFileName(PackId::PartTwo)) pack = PackId::PartTwo;
        if (pack) return builtPackFolder(*pack, error);
    }
    if (error) *error = "no pack file " + text + " (give a pack file, or 1 or 2 for a pack built afresh)";
    return std::nullopt;
}

bool writeFramePng(const Frame& frame, const std::string& path, int scale, std::string* error) {
    // Each frame pixel becomes a block of scale x scale. At scale 2 the image is 640 x 400, and
    // output pixel x 5, y 3 takes frame pixel 1 * 320 + 2 = 322, whose value picks three bytes
    // from colours.
    std::vector<uint8_t> rgb(size_t(320 * scale) * size_t(200 * scale) * 3);
    for (int y = 0; y < 200 * scale; ++y)
        for (int x = 0; x < 320 * scale; ++x) {
            const uint8_t c = frame.pixels[size_t(y / scale) * 320 + size_t(x / scale)];
            for (int k = 0; k < 3; ++k)
                rgb[(size_t(y) * 320 * scale + size_t(x)) * 3 + size_t(k)] = frame.colours[size_t(c) * 3 + size_t(k)];
        }
    return platform::writePng(path, 320 * scale, 200 * scale, 3, rgb.data(), error);
}

}  // namespace pack::mesh

// ---------------------------------------------------------------------------------------------
// The preview subcommand and the contact sheet.

#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/terminal_guard.h"
#include "tools/pack/commands.h"
#include "tools/pack/sheet_label.h"

namespace pack::mesh {
namespace {

// An engine message (code page 850) for the terminal.
std::string engineMessage(const show::ProgramExit& e) { return platform::cp850ToUtf8(e.printed); }

// Returns 2 when an index or placement argument is unusable and 1 when the pack, the resource, the
// engine or the PNG fails. All arguments but the placement are settled before the showing is
// looked up, and the engine starts only once everything has been parsed.
int previewCommand(std::span<const std::string> args) {
    if (args.size() < 3 || args.size() > 4) return usageError("preview");
    char* end = nullptr;
    const long index = std::strtol(args[1].c_str(), &end, 10);
    // The whole text must be the number: an empty string, or one with anything left over such as
    // "12x", is refused.
    if (args[1].empty() || *end != 0) {
        std::fprintf(stderr, "kalmora-pack preview: index '%s' is not a number\n", args[1].c_str());
        return 2;
    }
    std::string error;
    std::optional<PackFolder> folder = openPackFolder(args[0], &error);
    if (!folder) {
        std::fprintf(stderr, "kalmora-pack preview: %s\n", error.c_str());
        return 1;
    }
    const std::string packName(packFileName(folder->pack));
    const MeshShowing* s = findShowing(folder->pack, int(index));
    if (!s) {
        // Separates a number outside the pack from a resource that exists but is no mesh. slot()
        // is asked only in the second case, when the index is known to be in range.
        if (index < 1 || index >= slotCount(folder->pack)) {
            std::fprintf(stderr, "kalmora-pack preview: %s has resources 1..%d, not %ld\n", packName.c_str(),
                         slotCount(folder->pack) - 1, index);
        } else {
            const Slot slotInfo = slot(folder->pack, int(index));
            std::fprintf(stderr, "kalmora-pack preview: resource %ld (%s) of %s is %s, not a mesh\n", index,
                         std::string(slotInfo.name).c_str(), packName.c_str(),
                         std::string(kindName(slotInfo.kind)).c_str());
        }
        return 1;
    }
    // Stays 0 when coordinates are given, so a free placement is drawn with the shape, pictures
    // and pastes of the first key placement.
    size_t which = 0;
    // Relies on every showing having at least one placement.
    Placement at = s->placements.front();
    if (args.size() == 4) {
        int cx, cy, a, b;
        long d;
        // A comma is what tells coordinates from a key number, so "2" and "#2" both name key
        // placement 2.
        const bool keyPlacement = args[3][0] == '#' || args[3].find(',') == std::string::npos;
        if (keyPlacement) {
            // "#N" or plain "N" (a shell takes an unquoted # for a comment).
            char* rest = nullptr;
            const char* digits = args[3].c_str() + (args[3][0] == '#');
            which = size_t(std::strtoul(digits, &rest, 10));
            // The check on the first character refuses what strtoul would accept: leading spaces
            // and signs, where "-1" would turn into a huge number.
            if (*digits < '0' || *digits > '9' || *rest != 0) {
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
    Frame frame;
    try {
        // The session ends with this block, before the PNG is written; the frame is a full copy
        // and does not need it.
        EngineSession session(folder->path, folder->pack);
        frame = session.draw(*s, which, at);
    } catch (const show::ProgramExit& e) {
        std::fprintf(stderr, "kalmora-pack preview: %s: %s\n", args[0].c_str(), engineMessage(e).c_str());
        return 1;
    }
    if (!writeFramePng(frame, args[2], 2, &error)) {
        std::fprintf(stderr, "kalmora-pack preview: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Without DIR the directory is passed as an empty string, which makes packFolderIn build both
// packs.
int meshSheetCommand(std::span<const std::string> args) {
    if (args.empty() || args.size() > 2) return usageError("mesh-sheet");
    std::string error;
    if (!writeContactSheet(args[0], args.size() == 2 ? args[1] : std::string(), &error)) {
        std::fprintf(stderr, "kalmora-pack mesh-sheet: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

KALMORA_PACK_COMMAND("preview",
                     "PACK INDEX FILE.png [N | CX,CY,A,B,DISTANCE]   one mesh drawn by the show's engine at its "
                     "scene's placement (default its first; N its N-th key placement from 0) with the scene's "
                     "pictures; PACK a pack file, or 1 or 2 for a pack built afresh",
                     previewCommand);
KALMORA_PACK_COMMAND("mesh-sheet",
                     "FILE.png [DIR]   every mesh at its scenes' key placements, from the packs in DIR "
                     "(default: packs built afresh)",
                     meshSheetCommand);

// The packs in `directory`, or freshly built ones when it is empty.
std::optional<PackFolder> packFolderIn(const std::string& directory, PackId pack, std::string* error) {
    if (directory.empty()) return builtPackFolder(pack, error);
    if (!std::filesystem::is_regular_file(std::filesystem::path(directory) / packFileName(pack))) {
        if (error) *error = "no " + std::string(packFileName(pack)) + " in " + directory;
        return std::nullopt;
    }
    // temporary is left false, as the directory belongs to the user and must survive this record.
    PackFolder folder;
    folder.path = directory;
    folder.pack = pack;
    return folder;
}

}  // namespace

// Rows are numbered over the showings of both packs, while each pass draws only its own pack's
// rows. One session is open at a time, and it and its folder are gone before the next pack starts.
bool writeContactSheet(const std::string& path, const std::string& packDirectory, std::string* error) {
    // One row per mesh, one tile per key placement, tiles 320 x 200 with a 4-pixel gap.
    constexpr int Columns = 8, TileW = 324, TileH = 204;
    const auto& showings = meshShowings();
    const int width = Columns * TileW, height = int(showings.size()) * TileH;
    // The fill value 48 gives a dark grey that remains in the gaps and in places without a
    // placement.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3, 48);
    for (PackId pack : {PackId::PartOne, PackId::PartTwo}) {
        std::optional<PackFolder> folder = packFolderIn(packDirectory, pack, error);
        if (!folder) return false;
        try {
            EngineSession session(folder->path, pack);
            for (size_t row = 0; row < showings.size(); ++row) {
                const MeshShowing& s = showings[row];
                if (s.pack != pack) continue;
                // Placements beyond the eighth are left off the sheet, which keeps a tile from
                // running past the image's right edge.
                for (size_t col = 0; col < s.placements.size() && col < Columns; ++col) {
                    // Asked before each tile, so a long sheet can be stopped between two draws;
                    // the handler below turns that into the "interrupted" error.
                    platform::throwIfInterrupted();
                    const Frame f = session.draw(s, col, s.placements[col]);
                    for (int y = 0; y < 200; ++y)
                        for (int x = 0; x < 320; ++x) {
                            const uint8_t c = f.pixels[size_t(y) * 320 + size_t(x)];
                            // The sheet is 8 * 324 = 2592 pixels wide, so the tile in row 1,
                            // column 2 starts at pixel 204 * 2592 + 648 = 529416, times 3 for the
                            // byte.
                            uint8_t* dst = &rgb[((row * TileH + size_t(y)) * size_t(width) + col * TileW + size_t(x)) * 3];
                            for (int k = 0; k < 3; ++k) dst[k] = f.colours[size_t(c) * 3 + size_t(k)];
                        }
                    const Placement& at = s.placements[col];
                    // The longest text, four 16-bit values and one 32-bit value with separators,
                    // takes 39 characters and the final zero.
                    char text[64];
                    std::snprintf(text, sizeof text, "%d,%d %d,%d %d", at.centreX, at.centreY, at.angleA, at.angleB,
                                  int(at.distance));
                    const int x0 = int(col) * TileW, y0 = int(row) * TileH;
                    // Labels are written after the tile's pixels, which would otherwise cover
                    // them: the name once per row at the top, the placement at the bottom of each
                    // tile.
                    if (col == 0)
                        drawSheetLabel(rgb.data(), width, height, x0 + 3, y0 + 3,
                              std::string(s.name) + " (" + std::to_string(int(s.pack)) + ":" + std::to_string(s.index) + ")");
                    drawSheetLabel(rgb.data(), width, height, x0 + 3, y0 + 186, text);
                }
            }
        } catch (const show::ProgramExit& e) {
            if (error) *error = std::string(packFileName(pack)) + ": " + engineMessage(e);
            return false;
        } catch (const platform::QuitRequested&) {
            if (error) *error = "interrupted";
            return false;
        }
    }
    // Reached only when both packs are fully drawn, so an engine failure or an interruption writes
    // no partial sheet.
    return platform::writePng(path, width, height, 3, rgb.data(), error);
}

}  // namespace pack::mesh
