// Quadric-error edge collapse (Garland-Heckbert) with a link-condition and a flip test, so that a
// closed mesh stays closed and no face turns over.
#include <algorithm>
#include <queue>
#include <vector>

#include "tools/pack/mesh/sdf.h"

namespace pack::mesh {
namespace {

// Shrinks a triangle mesh by merging the two ends of its cheapest edges, where cost is the
// weighted sum of squared distances to the planes of the faces merged so far. The Simplifier gives
// each vertex a Quadric built from its faces, queues edges as Candidates by cost, and collapses
// them in place until both limits are met or no collapse is allowed. Each merge raises the
// surviving vertex's stamp, which makes older queue entries for it stale. Faces and vertices are
// only marked dead on the way, so indices hold until compact() rebuilds the mesh.
struct Quadric {
    double a[10] = {};  // xx xy xz yy yz zz | bx by bz | c

    // Adds w times the squared distance to the plane n.p + d = 0, which needs n to be of unit
    // length. The plane z = 5 with w = 2 stores zz = 2, bz = -10 and c = 50, so error() at z = 8
    // gives 128 - 160 + 50 = 18, that is 2 * 3 * 3.
    void addPlane(Vec3 n, double d, double w) {
        a[0] += w * n.x * n.x; a[1] += w * n.x * n.y; a[2] += w * n.x * n.z;
        a[3] += w * n.y * n.y; a[4] += w * n.y * n.z; a[5] += w * n.z * n.z;
        a[6] += w * n.x * d;   a[7] += w * n.y * d;   a[8] += w * n.z * d;
        a[9] += w * d * d;
    }
    void add(const Quadric& o) {
        for (int i = 0; i < 10; ++i) a[i] += o.a[i];
    }
    double error(Vec3 p) const {
        return a[0] * p.x * p.x + 2 * a[1] * p.x * p.y + 2 * a[2] * p.x * p.z + a[3] * p.y * p.y +
               2 * a[4] * p.y * p.z + a[5] * p.z * p.z + 2 * (a[6] * p.x + a[7] * p.y + a[8] * p.z) + a[9];
    }
    // The minimising point, when the system is well conditioned.
    bool optimum(Vec3& p) const {
        const double m00 = a[0], m01 = a[1], m02 = a[2], m11 = a[3], m12 = a[4], m22 = a[5];
        const double c00 = m11 * m22 - m12 * m12, c01 = m02 * m12 - m01 * m22, c02 = m01 * m12 - m02 * m11;
        const double det = m00 * c00 + m01 * c01 + m02 * c02;
        const double scale = m00 + m11 + m22;
        // The determinant grows with the cube of the weights, so it is compared with the cube of
        // the trace. On a flat patch all normals agree, the determinant is about zero and no
        // single best point exists; pushEdge then chooses among the midpoint and the ends.
        if (scale <= 0 || absd(det) < 1e-6 * scale * scale * scale) return false;
        const double c11 = m00 * m22 - m02 * m02, c12 = m01 * m02 - m00 * m12, c22 = m00 * m11 - m01 * m01;
        const Vec3 b{-a[6], -a[7], -a[8]};
        // Solves A p = -b with the symmetric cofactor matrix divided by the determinant.
        p = Vec3{c00 * b.x + c01 * b.y + c02 * b.z, c01 * b.x + c11 * b.y + c12 * b.z,
                 c02 * b.x + c12 * b.y + c22 * b.z} / det;
        return true;
    }
};

// An edge with a < b, the place its merged vertex would take, and the stamps of both ends when it
// was queued.
struct Candidate {
    double cost;
    int a, b;
    unsigned stampA, stampB;
    Vec3 target;
    bool operator<(const Candidate& o) const {  // the queue pops the largest: invert
        if (cost != o.cost) return cost > o.cost;
        if (a != o.a) return a > o.a;
        return b > o.b;
    }
};

class Simplifier {
public:
    explicit Simplifier(Mesh& mesh) : mesh_(mesh) {
        const size_t n = mesh.positions.size();
        faceAlive_.assign(mesh.faces.size(), true);
        vertexAlive_.assign(n, true);
        stamp_.assign(n, 0);
        adjacent_.resize(n);
        quadric_.resize(n);
        for (size_t f = 0; f < mesh.faces.size(); ++f) {
            const Face& face = mesh.faces[f];
            for (int v : {face.a, face.b, face.c}) adjacent_[size_t(v)].push_back(int(f));
            const Vec3 c = cross(pos(face.b) - pos(face.a), pos(face.c) - pos(face.a));
            // The cross product's length is twice the face's area. As a weight it makes large
            // faces count for more, and a face without area is skipped because it has no normal.
            const double area = length(c);
            if (area <= 0) continue;
            const Vec3 nrm = c / area;
            const double d = -dot(nrm, pos(face.a));
            for (int v : {face.a, face.b, face.c}) quadric_[size_t(v)].addPlane(nrm, d, area);
        }
        aliveFaces_ = int(mesh.faces.size());
        aliveVertices_ = int(n);
    }

    void run(int maxFaces, int maxVertices) {
        // Candidates rejected by the link or flip test are dropped; when the queue runs dry before
        // the target, every live edge is queued again, until a whole pass collapses nothing.
        auto needsMore = [&] { return aliveFaces_ > maxFaces || aliveVertices_ > maxVertices; };
        bool progress = true;
        // A collapse removes two faces at a time, so a closed mesh, whose face count is even,
        // stops at 1830 for a limit of 1831.
        while (needsMore() && progress) {
            progress = false;
            for (size_t f = 0; f < mesh_.faces.size(); ++f) {
                if (!faceAlive_[f]) continue;
                const Face& face = mesh_.faces[f];
                // An edge shared by two faces is queued twice. Once one copy has collapsed, the
                // other fails the alive test below.
                pushEdge(face.a, face.b);
                pushEdge(face.b, face.c);
                pushEdge(face.c, face.a);
            }
            while (needsMore() && !queue_.empty()) {
                const Candidate c = queue_.top();
                queue_.pop();
                if (!vertexAlive_[size_t(c.a)] || !vertexAlive_[size_t(c.b)]) continue;
                // The cost and target were worked out for older positions and quadrics; pushEdge
                // has already queued a fresh entry for this edge if it still exists.
                if (stamp_[size_t(c.a)] != c.stampA || stamp_[size_t(c.b)] != c.stampB) continue;
                // collapse() stands first so that it runs even when progress is already true.
                progress = collapse(c) || progress;
            }
            queue_ = {};
        }
        compact();
    }

private:
    Vec3 pos(int v) const { return mesh_.positions[size_t(v)]; }

    std::vector<int> neighbours(int v) const {
        std::vector<int> out;
        for (int f : adjacent_[size_t(v)]) {
            if (!faceAlive_[size_t(f)]) continue;
            const Face& face = mesh_.faces[size_t(f)];
            for (int w : {face.a, face.b, face.c})
                if (w != v) out.push_back(w);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    void pushEdge(int a, int b) {
        // One order for both directions keeps the tie-break by index deterministic and makes the
        // lower index the survivor.
        if (a > b) std::swap(a, b);
        Quadric q = quadric_[size_t(a)];
        q.add(quadric_[size_t(b)]);
        Vec3 best = (pos(a) + pos(b)) * 0.5;
        double cost = q.error(best);
        Vec3 opt;
        // A nearly singular system can put its optimum far away, so it counts only within two edge
        // lengths of the midpoint.
        if (q.optimum(opt) && length(opt - best) < 2 * length(pos(a) - pos(b))) {
            const double e = q.error(opt);
            if (e < cost) { cost = e; best = opt; }
        }
        for (Vec3 p : {pos(a), pos(b)}) {
            const double e = q.error(p);
            if (e < cost) { cost = e; best = p; }
        }
        // Prefer short edges among equal errors: keeps the triangles even in flat regions.
        cost += 1e-9 * dot(pos(a) - pos(b), pos(a) - pos(b));
        queue_.push({cost, a, b, stamp_[size_t(a)], stamp_[size_t(b)], best});
    }

    // Tells whether moving v to target would spoil one of its faces. Faces that also hold other
    // are passed over, since the collapse removes them.
    bool faceFlips(int v, int other, Vec3 target) const {
        for (int f : adjacent_[size_t(v)]) {
            if (!faceAlive_[size_t(f)]) continue;
            const Face& face = mesh_.faces[size_t(f)];
            if (face.a == other || face.b == other || face.c == other) continue;
            Vec3 p[3] = {pos(face.a), pos(face.b), pos(face.c)};
            const Vec3 before = cross(p[1] - p[0], p[2] - p[0]);
            if (face.a == v) p[0] = target;
            if (face.b == v) p[1] = target;
            if (face.c == v) p[2] = target;
            const Vec3 after = cross(p[1] - p[0], p[2] - p[0]);
            const double la = length(after), lb = length(before);
            // The dot product over both lengths is the cosine of the turn, so a face may tilt by
            // up to about 78 degrees.
            if (la <= 1e-12 || dot(before, after) < 0.2 * la * lb) return true;
            // Reject slivers: area small against the longest side squared.
            double longest = 0;
            for (int i = 0; i < 3; ++i) longest = maxd(longest, dot(p[i] - p[(i + 1) % 3], p[i] - p[(i + 1) % 3]));
            // la is the longest side times the height on it, so this compares height with side:
            // with a longest side of 10, a height under 0.5 is refused.
            if (la < 0.05 * longest) return true;
        }
        return false;
    }

    bool collapse(const Candidate& c) {
        const int a = c.a, b = c.b;
        // Link condition: exactly the two faces on the edge, and two common neighbours.
        int shared = 0;
        for (int f : adjacent_[size_t(a)]) {
            if (!faceAlive_[size_t(f)]) continue;
            const Face& face = mesh_.faces[size_t(f)];
            if (face.a == b || face.b == b || face.c == b) ++shared;
        }
        // A boundary edge has one face and fails here, which is what keeps open borders in place.
        if (shared != 2) return false;
        const std::vector<int> na = neighbours(a), nb = neighbours(b);
        std::vector<int> common;
        std::set_intersection(na.begin(), na.end(), nb.begin(), nb.end(), std::back_inserter(common));
        // A further common neighbour means a ring of three edges that bounds no face; merging
        // would pinch the surface together there.
        if (common.size() != 2) return false;
        if (na.size() <= 3 || nb.size() <= 3) return false;  // would leave a tetrahedron or a spike
        // Both ends move to the target, so the faces around each are tested, and before anything
        // is changed: a refused collapse leaves the mesh as it was.
        if (faceFlips(a, b, c.target) || faceFlips(b, a, c.target)) return false;

        for (int f : adjacent_[size_t(b)]) {
            if (!faceAlive_[size_t(f)]) continue;
            Face& face = mesh_.faces[size_t(f)];
            if (face.a == a || face.b == a || face.c == a) {
                faceAlive_[size_t(f)] = false;
                --aliveFaces_;
                continue;
            }
            // The index is replaced in its own slot, which keeps the face's winding.
            if (face.a == b) face.a = a;
            if (face.b == b) face.b = a;
            if (face.c == b) face.c = a;
            adjacent_[size_t(a)].push_back(f);
        }
        vertexAlive_[size_t(b)] = false;
        --aliveVertices_;
        mesh_.positions[size_t(a)] = c.target;
        // The sum carries the planes of all earlier merges along, so error keeps being measured
        // against the original faces.
        quadric_[size_t(a)].add(quadric_[size_t(b)]);
        // Must come before the pushEdge calls below, or the new entries would carry the old stamp
        // along with the outdated ones.
        ++stamp_[size_t(a)];
        std::vector<int>& adj = adjacent_[size_t(a)];
        adj.erase(std::remove_if(adj.begin(), adj.end(), [this](int f) { return !faceAlive_[size_t(f)]; }), adj.end());
        // Only the edges at the merged vertex change their cost; the others stay queued.
        for (int n : neighbours(a)) pushEdge(a, n);
        return true;
    }

    // Renumbers what is left. Vertices without a live face are dropped, and normals are copied as
    // they were, not adapted to moved vertices.
    void compact() {
        std::vector<int> remap(mesh_.positions.size(), -1);
        Mesh out;
        for (size_t v = 0; v < mesh_.positions.size(); ++v) {
            if (!vertexAlive_[v]) continue;
            bool used = false;
            for (int f : adjacent_[v]) used = used || faceAlive_[size_t(f)];
            if (!used) continue;
            remap[v] = out.addVertex(mesh_.positions[v], v < mesh_.normals.size() ? mesh_.normals[v] : Vec3{});
        }
        for (size_t f = 0; f < mesh_.faces.size(); ++f) {
            if (!faceAlive_[f]) continue;
            const Face& face = mesh_.faces[f];
            // A live face is listed at each of its corners, so none of the three remapped indices
            // is -1.
            out.addFace(remap[size_t(face.a)], remap[size_t(face.b)], remap[size_t(face.c)], face.attribute);
        }
        mesh_ = std::move(out);
    }

    Mesh& mesh_;
    std::vector<bool> faceAlive_, vertexAlive_;
    std::vector<unsigned> stamp_;
    // Face indices per vertex. Lists of neighbouring vertices may still name dead faces, so
    // readers check faceAlive_ first.
    std::vector<std::vector<int>> adjacent_;
    std::vector<Quadric> quadric_;
    std::priority_queue<Candidate> queue_;
    int aliveFaces_ = 0, aliveVertices_ = 0;
};

}  // namespace

// The limits are a goal: the mesh stays larger when a whole pass finds no collapse that passes the
// tests.
void simplify(Mesh& mesh, int maxFaces, int maxVertices) {
    Simplifier s(mesh);
    s.run(maxFaces, maxVertices);
}

}  // namespace pack::mesh
