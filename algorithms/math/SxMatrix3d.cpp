/*
 * Builds and combines 3x3 and 4x4 float matrices stored column-major, so entry (row r, column c)
 * sits at c x size + r. Most functions write into a caller-supplied out and return it, so calls
 * can nest. Products, transposes and adjugates copy their inputs first, so out may be one of the
 * operands. The 4x4 half adds projection, look-at and frustum-plane extraction. Rotations pass to
 * and from quaternions through mat3FromQuaternion and quatFromMatrix3, which share one layout.
 */
#include "SxMatrix3d.h"
#include "SxQuaternion.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
    // Identity tables in column-major order. The fromArray copies and the bitwise identity tests
    // both use them.
    const float identity3[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    const float identity4[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

    // Relies on Matrix3f's default member initialiser to zero all nine entries; builders that set
    // only a few entries start from here.
    Matrix3f* zero3 (Matrix3f* out) noexcept
    {
        *out = Matrix3f();
        return out;
    }

    Matrix4f* zero4 (Matrix4f* out) noexcept
    {
        *out = Matrix4f();
        return out;
    }

    /** A unit axis, or the axis as given when it has no length (the rotation then
        degenerates instead of dividing by zero). */
    Vector3f unitAxis (const Vector3f* axis) noexcept
    {
        const float l = vec3Length (axis);
        return l > 0.0f ? Vector3f { axis->x / l, axis->y / l, axis->z / l } : *axis;
    }
}

//==============================================================================
Matrix3f* mat3FromArray (Matrix3f* out, const float* values) noexcept    { std::memmove (out->n, values, sizeof (out->n)); return out; }
// mat3FromArray uses memmove rather than memcpy, so out and values may overlap, which makes
// assigning a matrix to itself well defined.
Matrix3f* mat3Assign (Matrix3f* out, const Matrix3f* m) noexcept         { return mat3FromArray (out, m->n); }
Matrix3f* mat3Identity (Matrix3f* out) noexcept                          { return mat3FromArray (out, identity3); }
bool mat3IsIdentity (const Matrix3f* m) noexcept                         { return std::memcmp (m->n, identity3, sizeof (identity3)) == 0; }

int mat3AreEqual (const Matrix3f* a, const Matrix3f* b) noexcept
{
    if (a == b)
        return 1;

    for (int i = 0; i < 9; ++i)
        if (! mathAlmostEqual (a->n[i], b->n[i]))
            return 0;

    return 1;
}

Matrix3f* mat3Transpose (Matrix3f* out, const Matrix3f* m) noexcept
{
    // Working from a copy lets out be m; an in-place transpose would otherwise overwrite entries
    // before they are read.
    const Matrix3f s = *m;

    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out->n[c * 3 + r] = s.n[r * 3 + c];

    return out;
}

Matrix3f* mat3Multiply (Matrix3f* out, const Matrix3f* a, const Matrix3f* b) noexcept
{
    // Copies let out alias a or b. Entry (r, c) is the sum over k of a(r, k) x b(k, c), with a(r,
    // k) at x.n[k x 3 + r] and b(k, c) at y.n[c x 3 + k]: the ordinary product a x b.
    const Matrix3f x = *a, y = *b;

    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out->n[c * 3 + r] = x.n[r] * y.n[c * 3] + x.n[3 + r] * y.n[c * 3 + 1] + x.n[6 + r] * y.n[c * 3 + 2];

    return out;
}

Matrix3f* mat3ScalarMultiply (Matrix3f* out, const Matrix3f* m, float s) noexcept
{
    for (int i = 0; i < 9; ++i)
        out->n[i] = m->n[i] * s;

    return out;
}

float mat3Determinant (const Matrix3f* m) noexcept
{
    // Rule of Sarrus. A determinant equals that of its transpose, so the formula holds for the
    // column-major layout unchanged.
    const float* n = m->n;
    return n[0] * n[4] * n[8] + n[1] * n[5] * n[6] + n[2] * n[3] * n[7]
         - n[0] * n[5] * n[7] - n[2] * n[4] * n[6] - n[1] * n[3] * n[8];
}

Matrix3f* mat3Adjugate (Matrix3f* out, const Matrix3f* m) noexcept
{
    // The copy lets out alias m. Each entry is a 2x2 cofactor with its sign folded into the
    // operand order, stored at the transposed position.
    const Matrix3f s = *m;
    const float* n = s.n;
    float* o = out->n;
    o[0] = n[4] * n[8] - n[7] * n[5];
    o[1] = n[7] * n[2] - n[8] * n[1];
    o[2] = n[5] * n[1] - n[4] * n[2];
    o[3] = n[6] * n[5] - n[8] * n[3];
    o[4] = n[0] * n[8] - n[6] * n[2];
    o[5] = n[3] * n[2] - n[0] * n[5];
    o[6] = n[7] * n[3] - n[4] * n[6];
    o[7] = n[1] * n[6] - n[0] * n[7];
    o[8] = n[4] * n[0] - n[3] * n[1];
    return out;
}

Matrix3f* mat3Inverse (Matrix3f* out, float determinant, const Matrix3f* m) noexcept
{
    // The determinant comes from the caller, normally mat3Determinant (m), and is not checked
    // against m. For m = diag (2, 2, 2): determinant 8, adjugate diag (4, 4, 4), times 1/8 gives
    // diag (0.5, 0.5, 0.5).
    if (determinant == 0.0f)
        return nullptr;

    Matrix3f adjugate;
    mat3Adjugate (&adjugate, m);
    return mat3ScalarMultiply (out, &adjugate, (float) (1.0 / (double) determinant));
}

Matrix3f* mat3Scaling (Matrix3f* out, float x, float y) noexcept
{
    zero3 (out);
    // The 1 in n8 keeps a 2-D point's homogeneous coordinate, so only its first two components
    // scale.
    out->n[0] = x; out->n[4] = y; out->n[8] = 1;
    return out;
}

Matrix3f* mat3Translation (Matrix3f* out, float x, float y) noexcept
{
    mat3Identity (out);
    // n6 and n7 are column 2, rows 0 and 1: the offset a point (x, y, 1) picks up through its
    // third coordinate.
    out->n[6] = x; out->n[7] = y;
    return out;
}

Matrix3f* mat3RotationX (Matrix3f* out, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    zero3 (out);
    // Row 1 is (0, c, -s) and row 2 is (0, s, c). At angle pi/2, column 1 becomes (0, 0, 1), so
    // the y axis turns onto z.
    out->n[0] = 1; out->n[4] = c; out->n[5] = s; out->n[7] = -s; out->n[8] = c;
    return out;
}

Matrix3f* mat3RotationY (Matrix3f* out, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    zero3 (out);
    // Column 2 is (s, 0, c), so at pi/2 the z axis turns onto x.
    out->n[0] = c; out->n[2] = -s; out->n[4] = 1; out->n[6] = s; out->n[8] = c;
    return out;
}

Matrix3f* mat3RotationZ (Matrix3f* out, float angle) noexcept
{
    // Same sense as the x and y builders and the 4x4 builder: counter-clockwise.
    return mat3Rotation2D (out, angle);
}

Matrix3f* mat3Rotation2D (Matrix3f* out, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    zero3 (out);
    // At pi/2 column 0 is (0, 1, 0), so x turns onto y. n8 = 1 leaves the third coordinate alone,
    // so this also serves as a 2-D homogeneous rotation.
    out->n[0] = c; out->n[1] = s; out->n[3] = -s; out->n[4] = c; out->n[8] = 1;
    return out;
}

Matrix3f* mat3RotationAxis (Matrix3f* out, const Vector3f* axis, float angle) noexcept
{
    const Vector3f u = unitAxis (axis);
    const float x = u.x, y = u.y, z = u.z;
    // t = 1 - cos weights the axis outer product in R = c I + t u u^T + s [u]x, written column by
    // column below.
    const float c = std::cos (angle), s = std::sin (angle), t = 1.0f - c;
    float* n = out->n;
    n[0] = x * x * t + c;     n[1] = y * x * t + s * z; n[2] = z * x * t - s * y;
    n[3] = y * x * t - s * z; n[4] = y * y * t + c;     n[5] = z * y * t + s * x;
    n[6] = z * x * t + s * y; n[7] = z * y * t - s * x; n[8] = z * z * t + c;
    return out;
}

Matrix3f* mat3FromQuaternion (Matrix3f* out, const Quaternionf* q) noexcept
{
    if (out == nullptr || q == nullptr)
        return nullptr;

    // Laid out as the 4x4 builder's rotation part, so that quatFromMatrix3 gives q back.
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    float* n = out->n;
    // Valid for a unit quaternion only; any other length gives a matrix that is not a rotation. q
    // = (0, 0, 0, 1) gives the identity.
    n[0] = 1 - 2 * (y * y + z * z); n[1] = 2 * (x * y + w * z);     n[2] = 2 * (x * z - w * y);
    n[3] = 2 * (x * y - w * z);     n[4] = 1 - 2 * (x * x + z * z); n[5] = 2 * (y * z + w * x);
    n[6] = 2 * (x * z + w * y);     n[7] = 2 * (y * z - w * x);     n[8] = 1 - 2 * (x * x + y * y);
    return out;
}

void mat3ToAxisAngle (const Matrix3f* m, Vector3f* axisOut, float* angleOut) noexcept
{
    Quaternionf q;
    // The angle and the axis-z fallback for near-zero rotations both come from quatToAxisAngle.
    quatFromMatrix3 (&q, m);
    quatToAxisAngle (&q, axisOut, angleOut);
}

//==============================================================================
void mat4Swap (Matrix4f* m, int row1, int column1, int row2, int column2) noexcept
{
    // Indices are row + 4 x column, matching mat4Get and mat4Set, so swapping (r1, k) with (r2, k)
    // for every k exchanges two rows.
    std::swap (m->m[row1 + 4 * column1], m->m[row2 + 4 * column2]);
}

Matrix4f* mat4FromArray (Matrix4f* out, const float* values) noexcept    { std::memmove (out->m, values, sizeof (out->m)); return out; }
Matrix4f* mat4Assign (Matrix4f* out, const Matrix4f* m) noexcept         { return mat4FromArray (out, m->m); }
Matrix4f* mat4Identity (Matrix4f* out) noexcept                          { return mat4FromArray (out, identity4); }
bool mat4IsIdentity (const Matrix4f* m) noexcept                         { return std::memcmp (m->m, identity4, sizeof (identity4)) == 0; }

int mat4AreEqual (const Matrix4f* a, const Matrix4f* b) noexcept
{
    for (int i = 0; i < 16; ++i)
        if (! mathAlmostEqual (a->m[i], b->m[i]))
            return 0;

    return 1;
}

Matrix4f* mat4Transpose (Matrix4f* out, const Matrix4f* m) noexcept
{
    // Copied so an in-place transpose reads the original entries.
    const Matrix4f s = *m;

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[c * 4 + r] = s.m[r * 4 + c];

    return out;
}

Matrix4f* mat4Multiply (Matrix4f* out, const Matrix4f* a, const Matrix4f* b) noexcept
{
    // Copies let out alias a or b; the matrix stack's multiplyTop writes the product into its own
    // left operand. Same a x b sum as the 3x3 product, over four terms.
    const Matrix4f x = *a, y = *b;

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[c * 4 + r] = x.m[r] * y.m[c * 4] + x.m[4 + r] * y.m[c * 4 + 1]
                              + x.m[8 + r] * y.m[c * 4 + 2] + x.m[12 + r] * y.m[c * 4 + 3];

    return out;
}

Matrix4f* mat4Inverse (Matrix4f* out, const Matrix4f* m) noexcept
{
    // All elimination works on the copy a, so out is written only on success. pivoted counts each
    // column's use as a pivot; rows and columns record each step's swap so it can be undone at the
    // end.
    Matrix4f a = *m;
    int pivoted[4] = { 0, 0, 0, 0 }, rows[4] = {}, columns[4] = {};

    for (int i = 0; i < 4; ++i)
    {
        float largest = 0.0f;
        int row = 0, col = 0;

        // Full pivoting: the largest magnitude among rows and columns not yet pivoted wins, and >=
        // gives ties to the later entry. An all-zero remainder still picks a position, and its
        // zero pivot is refused below.
        for (int j = 0; j < 4; ++j)
            if (pivoted[j] != 1)
                for (int k = 0; k < 4; ++k)
                    if (pivoted[k] == 0 && std::fabs (mat4Get (&a, j, k)) >= largest)
                    {
                        largest = std::fabs (mat4Get (&a, j, k));
                        row = j;
                        col = k;
                    }

        ++pivoted[col];

        // Swapping rows moves the pivot onto the diagonal at (col, col).
        if (row != col)
            for (int k = 0; k < 4; ++k)
                mat4Swap (&a, row, k, col, k);

        rows[i] = row;
        columns[i] = col;

        if (mat4Get (&a, col, col) == 0.0f)
            return nullptr;

        // In-place Gauss-Jordan: the pivot entry is set to 1 before the row is scaled, so it ends
        // up holding 1/pivot, the inverse's entry, rather than the reduced matrix's 1.
        const float q = 1.0f / mat4Get (&a, col, col);
        mat4Set (&a, col, col, 1.0f);

        for (int k = 0; k < 4; ++k)
            mat4Set (&a, col, k, mat4Get (&a, col, k) * q);

        for (int l = 0; l < 4; ++l)
        {
            if (l == col)
                continue;

            // Likewise the eliminated entry is set to 0 before the row update, so it ends as
            // -d/pivot, which is the inverse's value in that column.
            const float d = mat4Get (&a, l, col);
            mat4Set (&a, l, col, 0.0f);

            for (int k = 0; k < 4; ++k)
                mat4Set (&a, l, k, mat4Get (&a, l, k) - mat4Get (&a, col, k) * d);
        }
    }

    // Row swaps during elimination turn into column swaps of the inverse; undoing them in reverse
    // order restores the column order.
    for (int i = 3; i >= 0; --i)
        if (rows[i] != columns[i])
            for (int k = 0; k < 4; ++k)
                mat4Swap (&a, k, rows[i], k, columns[i]);

    *out = a;
    return out;
}

Matrix4f* mat4Scaling (Matrix4f* out, float x, float y, float z) noexcept
{
    zero4 (out);
    // m15 = 1 keeps the homogeneous w. A zero scale gives a singular matrix, which mat4Inverse
    // refuses.
    out->m[0] = x; out->m[5] = y; out->m[10] = z; out->m[15] = 1;
    return out;
}

Matrix4f* mat4Translation (Matrix4f* out, float x, float y, float z) noexcept
{
    mat4Identity (out);
    // m12..m14 are column 3, so a point (x, y, z, 1) gains the offset.
    out->m[12] = x; out->m[13] = y; out->m[14] = z;
    return out;
}

Matrix4f* mat4RotationX (Matrix4f* out, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    zero4 (out);
    // Same entries as the 3x3 builders, with column 3 and row 3 left as (0, 0, 0, 1).
    out->m[0] = 1; out->m[5] = c; out->m[6] = s; out->m[9] = -s; out->m[10] = c; out->m[15] = 1;
    return out;
}

Matrix4f* mat4RotationY (Matrix4f* out, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    zero4 (out);
    out->m[0] = c; out->m[2] = -s; out->m[5] = 1; out->m[8] = s; out->m[10] = c; out->m[15] = 1;
    return out;
}

Matrix4f* mat4RotationZ (Matrix4f* out, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    zero4 (out);
    out->m[0] = c; out->m[1] = s; out->m[4] = -s; out->m[5] = c; out->m[10] = 1; out->m[15] = 1;
    return out;
}

Matrix4f* mat4RotationAxis (Matrix4f* out, const Vector3f* axis, float angle) noexcept
{
    const Vector3f u = unitAxis (axis);
    const float x = u.x, y = u.y, z = u.z;
    // Same formula as mat3RotationAxis, placed in the upper-left 3x3, with m15 = 1 and everything
    // else zero.
    const float c = std::cos (angle), s = std::sin (angle), t = 1.0f - c;
    zero4 (out);
    float* m = out->m;
    m[0] = x * x * t + c;     m[1] = y * x * t + z * s; m[2] = z * x * t - y * s;
    m[4] = y * x * t - z * s; m[5] = y * y * t + c;     m[6] = y * z * t + x * s;
    m[8] = z * x * t + y * s; m[9] = y * z * t - x * s; m[10] = z * z * t + c;
    m[15] = 1;
    return out;
}

Matrix4f* mat4RotationFromAngles (Matrix4f* out, float a, float b, float g) noexcept
{
    // Sines, cosines and their products are taken in double, and each entry is rounded to float
    // once. a = b = g = 0 leaves the identity.
    const double ca = std::cos ((double) a), sa = std::sin ((double) a);
    const double cb = std::cos ((double) b), sb = std::sin ((double) b);
    const double cg = std::cos ((double) g), sg = std::sin ((double) g);
    zero4 (out);
    float* m = out->m;
    m[0] = (float) (cb * cg);                 m[4] = (float) (cb * sg);                 m[8] = (float) -sb;
    m[1] = (float) (sb * sa * cg - sg * ca);  m[5] = (float) (sb * sa * sg + cg * ca);  m[9] = (float) (sa * cb);
    m[2] = (float) (sb * ca * cg + sg * sa);  m[6] = (float) (sb * ca * sg - cg * sa);  m[10] = (float) (ca * cb);
    m[15] = 1;
    return out;
}

Matrix4f* mat4FromQuaternion (Matrix4f* out, const Quaternionf* q) noexcept
{
    Matrix3f r;
    mat3FromQuaternion (&r, q);
    // The upper-left 3x3 is exactly mat3FromQuaternion's result. The translation comes from a
    // default-constructed Vector3f.
    const Vector3f none;
    return mat4FromRotationTranslation (out, &r, &none);
}

Matrix4f* mat4FromRotationTranslation (Matrix4f* out, const Matrix3f* r, const Vector3f* t) noexcept
{
    // The 3x3's columns go into columns 0..2, t into column 3, and row 3 becomes (0, 0, 0, 1).
    const Matrix3f n = *r;
    const Vector3f v = *t;
    zero4 (out);
    float* m = out->m;
    m[0] = n.n[0]; m[1] = n.n[1]; m[2] = n.n[2];
    m[4] = n.n[3]; m[5] = n.n[4]; m[6] = n.n[5];
    m[8] = n.n[6]; m[9] = n.n[7]; m[10] = n.n[8];
    m[12] = v.x; m[13] = v.y; m[14] = v.z; m[15] = 1;
    return out;
}

Matrix4f* mat4Perspective (Matrix4f* out, float fovY, float aspect, float zNear, float zFar) noexcept
{
    // Halving the full vertical angle gives the angle whose cotangent scales y. Example: fovY 90,
    // aspect 2, zNear 1, zFar 3 gives cot 1, m0 0.5, m5 1, m10 -2, m14 -3.
    const float r = mathDegreesToRadians (fovY * 0.5f);
    const float deltaZ = zFar - zNear;
    const double s = std::sin ((double) r);

    if (deltaZ == 0.0f || s == 0.0 || aspect == 0.0f)
        return nullptr;

    const float cot = (float) (std::cos ((double) r) / s);
    zero4 (out);
    out->m[0] = cot / aspect;
    out->m[5] = cot;
    out->m[10] = -(zFar + zNear) / deltaZ;
    out->m[11] = -1.0f;
    out->m[14] = -2.0f * zNear * zFar / deltaZ;
    // m11 = -1 and m15 = 0 make w equal to -z, which produces the perspective divide.
    out->m[15] = 0.0f;
    return out;
}

Matrix4f* mat4Orthographic (Matrix4f* out, float left, float right, float bottom, float top,
                            float zNear, float zFar) noexcept
{
    zero4 (out);
    // Maps [left, right] to [-1, 1]: for left 0 and right 2, m0 is 1 and m12 is -1, so x = 0 lands
    // at -1 and x = 2 at 1. Equal bounds on any axis give infinite entries.
    out->m[0] = 2.0f / (right - left);
    out->m[5] = 2.0f / (top - bottom);
    out->m[10] = -2.0f / (zFar - zNear);
    out->m[12] = -(right + left) / (right - left);
    out->m[13] = -(top + bottom) / (top - bottom);
    out->m[14] = -(zFar + zNear) / (zFar - zNear);
    out->m[15] = 1.0f;
    return out;
}

Matrix4f* mat4LookAt (Matrix4f* out, const Vector3f* eye, const Vector3f* center, const Vector3f* up) noexcept
{
    const Vector3f e = *eye;
    Vector3f f, u0, s, u;
    // f is the unit direction from eye to center, s = f x up the camera's right and u = s x f its
    // true up. Recomputing u keeps all three orthogonal even when up is not perpendicular to f.
    vec3Subtract (&f, center, eye);
    vec3Normalise (&f, &f);
    vec3Normalise (&u0, up);
    vec3Cross (&s, &f, &u0);
    vec3Normalise (&s, &s);
    vec3Cross (&u, &s, &f);

    Matrix4f view;
    float* m = view.m;
    // The rows are s, u and -f, so the camera looks down its own -z. view's other entries stay 0
    // from the default initialiser.
    m[0] = s.x;  m[4] = s.y;  m[8] = s.z;
    m[1] = u.x;  m[5] = u.y;  m[9] = u.z;
    m[2] = -f.x; m[6] = -f.y; m[10] = -f.z;
    m[15] = 1;

    Matrix4f back;
    // out = view x translate (-eye): points move so the eye is at the origin, then rotate.
    mat4Translation (&back, -e.x, -e.y, -e.z);
    return mat4Multiply (out, &view, &back);
}

Matrix3f* mat4RotationPart (Matrix3f* out, const Matrix4f* m) noexcept
{
    const Matrix4f s = *m;
    float* n = out->n;
    // Rows 0..2 of columns 0..2; the translation and bottom row are dropped.
    n[0] = s.m[0]; n[1] = s.m[1]; n[2] = s.m[2];
    n[3] = s.m[4]; n[4] = s.m[5]; n[5] = s.m[6];
    n[6] = s.m[8]; n[7] = s.m[9]; n[8] = s.m[10];
    return out;
}

namespace
{
    Vector3f* column (Vector3f* out, const Matrix4f* m, int c) noexcept
    {
        // First three entries of column c, normalised so that scale drops out; right, up and
        // forward read columns 0, 1 and 2.
        const Vector3f v { m->m[c * 4], m->m[c * 4 + 1], m->m[c * 4 + 2] };
        return vec3Normalise (out, &v);
    }
}

Vector3f* mat4Right (Vector3f* out, const Matrix4f* m) noexcept      { return column (out, m, 0); }
Vector3f* mat4Up (Vector3f* out, const Matrix4f* m) noexcept         { return column (out, m, 1); }
Vector3f* mat4Forward (Vector3f* out, const Matrix4f* m) noexcept    { return column (out, m, 2); }

Plane3f* mat4FrustumPlane (Plane3f* out, const Matrix4f* m, int index) noexcept
{
    // Row r of the column-major matrix, taken from every fourth entry.
    auto row = [m] (int r) { return Vector4f { m->m[r], m->m[4 + r], m->m[8 + r], m->m[12 + r] }; };

    if (index >= 0 && index < 6)
    {
        // index / 2 picks row 0, 1 or 2. Even indices add it to row 3 (w + x >= 0 bounds the
        // left), odd ones subtract it (w - x >= 0 the right).
        const Vector4f last = row (3), other = row (index / 2);
        Vector4f p;

        if (index % 2 == 0)
            vec4Add (&p, &last, &other);
        else
            vec4Subtract (&p, &last, &other);

        *out = { p.x, p.y, p.z, p.w };
    }

    // Dividing the whole plane by its normal's length makes a, b, c a unit normal and d a signed
    // distance. A zero normal gives non-finite values.
    const float l = std::sqrt (out->a * out->a + out->b * out->b + out->c * out->c);
    *out = { out->a / l, out->b / l, out->c / l, out->d / l };
    return out;
}

void mat4ToAxisAngle (const Matrix4f* m, Vector3f* axisOut, float* angleOut) noexcept
{
    Matrix3f r;
    // Only the upper-left 3x3 is read, so translation never affects the axis or angle.
    mat4RotationPart (&r, m);
    mat3ToAxisAngle (&r, axisOut, angleOut);
}
