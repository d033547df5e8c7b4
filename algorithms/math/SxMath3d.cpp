/*
 * Implements the vector, plane, box and 2-D ray functions declared in SxMath3d.h as free functions
 * over plain structs; those producing a vector, plane or box write into the out pointer and return
 * it, so calls can be chained. Higher operations are built from lower ones: normalising goes
 * through length and scale, plane construction through subtract, cross and dot, and triangle hits
 * through repeated segment hits. Matrices are read as flat column-major float arrays, with
 * translation in entries 6 and 7 of a 3x3 and 12 to 14 of a 4x4. No state is shared between calls.
 */
#include "SxMath3d.h"
#include "SxMatrix3d.h"

#include <cmath>

//==============================================================================
Vector2f* vec2Fill (Vector2f* out, float x, float y) noexcept                { out->x = x; out->y = y; return out; }
Vector2f* vec2Assign (Vector2f* out, const Vector2f* v) noexcept             { *out = *v; return out; }

Vector2f* vec2Add (Vector2f* out, const Vector2f* a, const Vector2f* b) noexcept
{
    return vec2Fill (out, a->x + b->x, a->y + b->y);
}

Vector2f* vec2Subtract (Vector2f* out, const Vector2f* a, const Vector2f* b) noexcept
{
    return vec2Fill (out, a->x - b->x, a->y - b->y);
}

Vector2f* vec2Scale (Vector2f* out, const Vector2f* v, float s) noexcept   { return vec2Fill (out, v->x * s, v->y * s); }
float vec2Dot (const Vector2f* a, const Vector2f* b) noexcept               { return a->x * b->x + a->y * b->y; }
float vec2LengthSquared (const Vector2f* v) noexcept                         { return vec2Dot (v, v); }
float vec2Length (const Vector2f* v) noexcept                                { return std::sqrt (vec2Dot (v, v)); }

// A zero-length v makes the factor 1/0, so every component comes out infinite or NaN.
Vector2f* vec2Normalise (Vector2f* out, const Vector2f* v) noexcept
{
    return vec2Scale (out, v, 1.0f / vec2Length (v));
}

// Compares componentwise against the absolute tolerance sxMathEpsilon (1/64), so (1.0, 2.0) and
// (1.01, 2.0) count as equal while a difference of 0.02 does not.
int vec2AreEqual (const Vector2f* a, const Vector2f* b) noexcept
{
    return mathAlmostEqual (a->x, b->x) && mathAlmostEqual (a->y, b->y) ? 1 : 0;
}

Vector2f* vec2Transform (Vector2f* out, const Vector2f* v, const Matrix3f* m) noexcept
{
    // The bottom row of the matrix is never read and there is no division; with n6 = 2, n7 = 3 and
    // identity otherwise, (1, 1) maps to (3, 4).
    const float* n = m->n;
    return vec2Fill (out, v->x * n[0] + v->y * n[3] + n[6], v->x * n[1] + v->y * n[4] + n[7]);
}

//==============================================================================
Vector3f* vec3Fill (Vector3f* out, float x, float y, float z) noexcept     { out->x = x; out->y = y; out->z = z; return out; }

Vector3f* vec3Assign (Vector3f* out, const Vector3f* v) noexcept
{
    if (out != v)
        *out = *v;

    return out;
}

Vector3f* vec3Zero (Vector3f* out) noexcept                                  { return vec3Fill (out, 0, 0, 0); }

Vector3f* vec3Add (Vector3f* out, const Vector3f* a, const Vector3f* b) noexcept
{
    return vec3Fill (out, a->x + b->x, a->y + b->y, a->z + b->z);
}

Vector3f* vec3Subtract (Vector3f* out, const Vector3f* a, const Vector3f* b) noexcept
{
    return vec3Fill (out, a->x - b->x, a->y - b->y, a->z - b->z);
}

Vector3f* vec3Scale (Vector3f* out, const Vector3f* v, float s) noexcept   { return vec3Fill (out, v->x * s, v->y * s, v->z * s); }
float vec3Dot (const Vector3f* a, const Vector3f* b) noexcept               { return a->x * b->x + a->y * b->y + a->z * b->z; }
float vec3LengthSquared (const Vector3f* v) noexcept                         { return vec3Dot (v, v); }
float vec3Length (const Vector3f* v) noexcept                                { return std::sqrt (vec3Dot (v, v)); }

Vector3f* vec3Normalise (Vector3f* out, const Vector3f* v) noexcept
{
    return vec3Scale (out, v, 1.0f / vec3Length (v));
}

Vector3f* vec3Cross (Vector3f* out, const Vector3f* a, const Vector3f* b) noexcept
{
    // Right-handed: (1, 0, 0) x (0, 1, 0) gives (0, 0, 1).
    return vec3Fill (out, a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}

int vec3AreEqual (const Vector3f* a, const Vector3f* b) noexcept
{
    return mathAlmostEqual (a->x, b->x) && mathAlmostEqual (a->y, b->y) && mathAlmostEqual (a->z, b->z) ? 1 : 0;
}

Vector3f* vec3Transform (Vector3f* out, const Vector3f* v, const Matrix4f* mat) noexcept
{
    // Entries 0-2, 4-6 and 8-10 are the basis columns and 12-14 the translation; the bottom row
    // (3, 7, 11, 15) is ignored, so a projective matrix has no effect on scale here.
    const float* m = mat->m;
    return vec3Fill (out, v->x * m[0] + v->y * m[4] + v->z * m[8] + m[12],
                          v->x * m[1] + v->y * m[5] + v->z * m[9] + m[13],
                          v->x * m[2] + v->y * m[6] + v->z * m[10] + m[14]);
}

Vector3f* vec3TransformNormal (Vector3f* out, const Vector3f* v, const Matrix4f* mat) noexcept
{
    const float* m = mat->m;
    return vec3Fill (out, v->x * m[0] + v->y * m[4] + v->z * m[8],
                          v->x * m[1] + v->y * m[5] + v->z * m[9],
                          v->x * m[2] + v->y * m[6] + v->z * m[10]);
}

Vector3f* vec3TransformCoord (Vector3f* out, const Vector3f* v, const Matrix4f* m) noexcept
{
    // w is 1 so the translation column contributes; dividing by the resulting w then removes a
    // perspective scale, and a resulting w of 0 gives non-finite components.
    const Vector4f in { v->x, v->y, v->z, 1.0f };
    Vector4f r;
    vec4Transform (&r, &in, m);
    return vec3Fill (out, r.x / r.w, r.y / r.w, r.z / r.w);
}

Vector3f* vec3InverseTransformNormal (Vector3f* out, const Vector3f* v, const Matrix4f* mat) noexcept
{
    const float* m = mat->m;
    // Each output component dots v with one column of the matrix, which is multiplication by the
    // transpose of the upper-left 3x3.
    return vec3Fill (out, v->x * m[0] + v->y * m[1] + v->z * m[2],
                          v->x * m[4] + v->y * m[5] + v->z * m[6],
                          v->x * m[8] + v->y * m[9] + v->z * m[10]);
}

Vector3f* vec3InverseTransform (Vector3f* out, const Vector3f* v, const Matrix4f* mat) noexcept
{
    // The translation comes off before the transposed rotation, undoing in reverse the
    // rotate-then-translate order of vec3Transform.
    const Vector3f moved { v->x - mat->m[12], v->y - mat->m[13], v->z - mat->m[14] };
    return vec3InverseTransformNormal (out, &moved, mat);
}

//==============================================================================
Vector4f* vec4Fill (Vector4f* out, float x, float y, float z, float w) noexcept
{
    out->x = x; out->y = y; out->z = z; out->w = w;
    return out;
}

Vector4f* vec4Assign (Vector4f* out, const Vector4f* v) noexcept             { *out = *v; return out; }

Vector4f* vec4Add (Vector4f* out, const Vector4f* a, const Vector4f* b) noexcept
{
    return vec4Fill (out, a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w);
}

Vector4f* vec4Subtract (Vector4f* out, const Vector4f* a, const Vector4f* b) noexcept
{
    return vec4Fill (out, a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w);
}

float vec4Dot (const Vector4f* a, const Vector4f* b) noexcept
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

float vec4LengthSquared (const Vector4f* v) noexcept                         { return vec4Dot (v, v); }
float vec4Length (const Vector4f* v) noexcept                                { return std::sqrt (vec4Dot (v, v)); }

Vector4f* vec4Normalise (Vector4f* out, const Vector4f* v) noexcept
{
    // The reciprocal is computed once from v before any write, and a zero vector gives a
    // non-finite factor.
    const float k = 1.0f / vec4Length (v);
    return vec4Fill (out, v->x * k, v->y * k, v->z * k, v->w * k);
}

Vector4f* vec4Scale (Vector4f* out, const Vector4f* v, float s) noexcept
{
    // Normalising first makes the result length s: s = 2 on (3, 0, 4, 0) gives (1.2, 0, 1.6, 0),
    // not (6, 0, 8, 0). out may be v because vec4Normalise evaluates all arguments from v before
    // filling.
    vec4Normalise (out, v);
    return vec4Fill (out, out->x * s, out->y * s, out->z * s, out->w * s);
}

int vec4AreEqual (const Vector4f* a, const Vector4f* b) noexcept
{
    return mathAlmostEqual (a->x, b->x) && mathAlmostEqual (a->y, b->y)
        && mathAlmostEqual (a->z, b->z) && mathAlmostEqual (a->w, b->w) ? 1 : 0;
}

Vector4f* vec4Transform (Vector4f* out, const Vector4f* v, const Matrix4f* mat) noexcept
{
    const float* m = mat->m;
    // Each component is stored before the next row reads v, which is why out must not alias v:
    // writing out->x first would change v->x for the y, z and w rows.
    out->x = v->x * m[0] + v->y * m[4] + v->z * m[8] + v->w * m[12];
    out->y = v->x * m[1] + v->y * m[5] + v->z * m[9] + v->w * m[13];
    out->z = v->x * m[2] + v->y * m[6] + v->z * m[10] + v->w * m[14];
    out->w = v->x * m[3] + v->y * m[7] + v->z * m[11] + v->w * m[15];
    return out;
}

Vector4f* vec4TransformArray (Vector4f* out, int outStride, const Vector4f* in, int inStride,
                              int count, const Matrix4f* m) noexcept
{
    for (int i = 0; i < count; ++i)
        vec4Transform (out + (long) i * outStride, in + (long) i * inStride, m);

    return out;
}

//==============================================================================
float plane3Dot (const Plane3f* p, const Vector4f* q) noexcept                { return p->a * q->x + p->b * q->y + p->c * q->z + p->d * q->w; }
float plane3DotCoord (const Plane3f* p, const Vector3f* v) noexcept           { return p->a * v->x + p->b * v->y + p->c * v->z + p->d; }
float plane3DotNormal (const Plane3f* p, const Vector3f* v) noexcept          { return p->a * v->x + p->b * v->y + p->c * v->z; }

Plane3f* plane3FromPointNormal (Plane3f* out, const Vector3f* point, const Vector3f* normal) noexcept
{
    // d = -(n . p) puts the point on the plane: normal (0, 0, 1) and point (0, 0, 5) give d = -5,
    // the plane z = 5. The normal is used as given, not normalised.
    const float d = -vec3Dot (normal, point);
    out->a = normal->x; out->b = normal->y; out->c = normal->z; out->d = d;
    return out;
}

Plane3f* plane3FromPoints (Plane3f* out, const Vector3f* p1, const Vector3f* p2, const Vector3f* p3) noexcept
{
    Vector3f u, v, n, minusN;
    vec3Subtract (&u, p2, p1);
    vec3Subtract (&v, p3, p1);
    // Collinear or coincident points give a zero cross product, and normalising it yields
    // non-finite coefficients.
    vec3Cross (&n, &u, &v);
    vec3Normalise (&n, &n);
    vec3Scale (&minusN, &n, -1.0f);
    // Equal to -(n . p1); because n is unit length here, plane3DotCoord on the result gives signed
    // distances.
    const float d = vec3Dot (&minusN, p1);
    out->a = n.x; out->b = n.y; out->c = n.z; out->d = d;
    return out;
}

Plane3f* plane3Normalise (Plane3f* out, const Plane3f* p) noexcept
{
    // d is divided by the same length, so every point's equation scales alike and the plane itself
    // does not move.
    const float l = 1.0f / std::sqrt (p->a * p->a + p->b * p->b + p->c * p->c);
    *out = { p->a * l, p->b * l, p->c * l, p->d * l };
    return out;
}

int plane3ClassifyPoint (const Plane3f* p, const Vector3f* point) noexcept
{
    // The value is a true distance only for a unit normal; the fixed 0.001 band, far tighter than
    // sxMathEpsilon, decides "on the plane", so a value of 0.0005 returns 2.
    const double distance = (double) plane3DotCoord (p, point);

    if (distance > 0.001)
        return 0;

    return distance < -0.001 ? 1 : 2;
}

//==============================================================================
int box3ContainsPoint (const Box3f* box, const Vector3f* v) noexcept
{
    return box->min.x <= v->x && v->x <= box->max.x
        && box->min.y <= v->y && v->y <= box->max.y
        && box->min.z <= v->z && v->z <= box->max.z ? 1 : 0;
}

Box3f* box3Assign (Box3f* out, const Box3f* box) noexcept                    { *out = *box; return out; }

//==============================================================================
bool ray2IntersectSegment (const Ray2f* ray, const Vector2f* p1, const Vector2f* p2, Vector2f* out) noexcept
{
    const float x1 = ray->start.x, y1 = ray->start.y;
    const float x2 = ray->start.x + ray->dir.x, y2 = ray->start.y + ray->dir.y;
    const float x3 = p1->x, y3 = p1->y, x4 = p2->x, y4 = p2->y;

    // The 2-D cross product of the two direction vectors; near zero means parallel or collinear
    // lines, rejected before the division.
    const float denominator = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);

    if (denominator > -sxMathEpsilon && denominator < sxMathEpsilon)
        return false;

    // ua is the parameter along the ray's segment: start (0, 0), dir (2, 0), p1 (1, -1), p2 (1, 1)
    // give denominator 4, ua 0.5 and the point (1, 0).
    const float ua = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / denominator;
    const float x = x1 + ua * (x2 - x1);
    const float y = y1 + ua * (y2 - y1);

    auto outside = [] (float v, float a, float b)
    {
        return v < mathMin (a, b) - sxMathEpsilon || v > mathMax (a, b) + sxMathEpsilon;
    };

    // Instead of testing parameters against 0..1, the point is checked against the axis ranges of
    // both segments, each widened by epsilon.
    if (outside (x, x3, x4) || outside (y, y3, y4) || outside (x, x1, x2) || outside (y, y1, y2))
        return false;

    out->x = x;
    out->y = y;
    return true;
}

bool ray2IntersectTriangle (const Ray2f* ray, const Vector2f* p1, const Vector2f* p2, const Vector2f* p3,
                            Vector2f* out, Vector2f* normalOut) noexcept
{
    const Vector2f* edges[3][2] = { { p1, p2 }, { p2, p3 }, { p3, p1 } };
    bool hit = false, found = false;
    // Crossings at 10000 or farther set hit but never found, which is why the return value and the
    // outputs can disagree.
    float nearest = 10000.0f;
    Vector2f best, bestNormal;

    for (auto& e : edges)
    {
        Vector2f point;

        if (! ray2IntersectSegment (ray, e[0], e[1], &point))
            continue;

        hit = true;
        Vector2f offset;
        vec2Subtract (&offset, &point, &ray->start);
        const float distance = vec2Length (&offset);

        // Strict less-than keeps the earlier edge on ties, such as a ray passing exactly through a
        // shared vertex.
        if (distance < nearest)
        {
            nearest = distance;
            found = true;
            best = point;
            const Vector2f along { e[1]->x - e[0]->x, e[1]->y - e[0]->y };
            // The edge direction turned a quarter counterclockwise: the edge from (0, 0) to (1, 0)
            // gets normal (0, 1); whether it faces out of the triangle depends on the vertex
            // winding.
            const Vector2f normal { -along.y, along.x };
            vec2Normalise (&bestNormal, &normal);
        }
    }

    if (found)
    {
        *out = best;

        if (normalOut != nullptr)
            *normalOut = bestNormal;
    }

    return hit;
}
