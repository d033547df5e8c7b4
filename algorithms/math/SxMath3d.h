#pragma once

/**
    A small single-precision 3-D math library of plain value types and free functions:
    vectors, planes, boxes and 2-D rays (this header), 3x3 and 4x4 matrices
    (SxMatrix3d.h), quaternions (SxQuaternion.h) and matrix stacks (SxMatrixStack.h).

    Conventions shared by all of it:
    - 32-bit floats; lengths use the single-precision square root.
    - sxMathEpsilon (1/64) is the absolute tolerance of every "within epsilon" test.
    - Angles are radians unless a function says degrees; degrees convert with the
      float constant 0.017453 (not exactly pi / 180), radians back with 57.29578.
    - Matrices are column-major (row r, column c is entry c x size + r), vectors are
      column vectors multiplied on the right, axes are right-handed and a 4x4 matrix
      keeps its translation in entries 12, 13, 14.
    - Every operation writes into the output passed first and returns it (or null where
      stated). Inputs are read before the output is written, so the output may be one
      of the inputs, except for the 4-component transforms, whose output must not be
      their input vector.
*/

constexpr float sxMathEpsilon = 0.015625f;
constexpr float sxMathPi = 3.141592f;

struct Vector2f { float x = 0, y = 0; };
struct Vector3f { float x = 0, y = 0, z = 0; };
struct Vector4f { float x = 0, y = 0, z = 0, w = 0; };

/** The plane a x + b y + c z + d = 0; (a, b, c) is its normal. */
struct Plane3f { float a = 0, b = 0, c = 0, d = 0; };

struct Box3f { Vector3f min, max; };

/** The segment from start to start + dir. */
struct Ray2f { Vector2f start, dir; };

struct Matrix3f;
struct Matrix4f;

//==============================================================================
// Scalars.

inline float mathSquare (float x) noexcept                  { return x * x; }
inline float mathDegreesToRadians (float d) noexcept        { return d * 0.017453f; }
inline float mathRadiansToDegrees (float r) noexcept        { return r * 57.29578f; }
inline float mathMin (float a, float b) noexcept            { return a < b ? a : b; }
inline float mathMax (float a, float b) noexcept            { return a > b ? a : b; }

/** (a + epsilon > b) and (b > a - epsilon). */
inline bool mathAlmostEqual (float a, float b) noexcept     { return a + sxMathEpsilon > b && b > a - sxMathEpsilon; }

//==============================================================================
// Two components.

Vector2f* vec2Fill (Vector2f* out, float x, float y) noexcept;
Vector2f* vec2Assign (Vector2f* out, const Vector2f* v) noexcept;
Vector2f* vec2Add (Vector2f* out, const Vector2f* a, const Vector2f* b) noexcept;
Vector2f* vec2Subtract (Vector2f* out, const Vector2f* a, const Vector2f* b) noexcept;
Vector2f* vec2Scale (Vector2f* out, const Vector2f* v, float s) noexcept;
float vec2Dot (const Vector2f* a, const Vector2f* b) noexcept;
float vec2Length (const Vector2f* v) noexcept;
float vec2LengthSquared (const Vector2f* v) noexcept;

/** v x (1 / length); a zero vector gives non-finite components. */
Vector2f* vec2Normalise (Vector2f* out, const Vector2f* v) noexcept;

/** 1 when every component lies strictly within epsilon of the other's, else 0. */
int vec2AreEqual (const Vector2f* a, const Vector2f* b) noexcept;

/** x' = x n0 + y n3 + n6, y' = x n1 + y n4 + n7 (a 2-D homogeneous transform). */
Vector2f* vec2Transform (Vector2f* out, const Vector2f* v, const Matrix3f* n) noexcept;

//==============================================================================
// Three components.

Vector3f* vec3Fill (Vector3f* out, float x, float y, float z) noexcept;
Vector3f* vec3Assign (Vector3f* out, const Vector3f* v) noexcept;
Vector3f* vec3Zero (Vector3f* out) noexcept;
Vector3f* vec3Add (Vector3f* out, const Vector3f* a, const Vector3f* b) noexcept;
Vector3f* vec3Subtract (Vector3f* out, const Vector3f* a, const Vector3f* b) noexcept;
Vector3f* vec3Scale (Vector3f* out, const Vector3f* v, float s) noexcept;
float vec3Dot (const Vector3f* a, const Vector3f* b) noexcept;
float vec3Length (const Vector3f* v) noexcept;
float vec3LengthSquared (const Vector3f* v) noexcept;
Vector3f* vec3Normalise (Vector3f* out, const Vector3f* v) noexcept;
Vector3f* vec3Cross (Vector3f* out, const Vector3f* a, const Vector3f* b) noexcept;
int vec3AreEqual (const Vector3f* a, const Vector3f* b) noexcept;

/** By a 4x4 matrix with w taken as 1 and no division. */
Vector3f* vec3Transform (Vector3f* out, const Vector3f* v, const Matrix4f* m) noexcept;

/** As vec3Transform without the translation. */
Vector3f* vec3TransformNormal (Vector3f* out, const Vector3f* v, const Matrix4f* m) noexcept;

/** (x, y, z, 1) transformed, then divided by the resulting w (no test for 0). */
Vector3f* vec3TransformCoord (Vector3f* out, const Vector3f* v, const Matrix4f* m) noexcept;

/** Subtracts the translation, then multiplies by the transposed rotation part: the exact
    inverse of a rigid transform only. */
Vector3f* vec3InverseTransform (Vector3f* out, const Vector3f* v, const Matrix4f* m) noexcept;

/** As vec3InverseTransform without the translation. */
Vector3f* vec3InverseTransformNormal (Vector3f* out, const Vector3f* v, const Matrix4f* m) noexcept;

//==============================================================================
// Four components.

Vector4f* vec4Fill (Vector4f* out, float x, float y, float z, float w) noexcept;
Vector4f* vec4Assign (Vector4f* out, const Vector4f* v) noexcept;
Vector4f* vec4Add (Vector4f* out, const Vector4f* a, const Vector4f* b) noexcept;
Vector4f* vec4Subtract (Vector4f* out, const Vector4f* a, const Vector4f* b) noexcept;
float vec4Dot (const Vector4f* a, const Vector4f* b) noexcept;
float vec4Length (const Vector4f* v) noexcept;
float vec4LengthSquared (const Vector4f* v) noexcept;
Vector4f* vec4Normalise (Vector4f* out, const Vector4f* v) noexcept;

/** Unlike the 2- and 3-component forms: the result has length s in v's direction. */
Vector4f* vec4Scale (Vector4f* out, const Vector4f* v, float s) noexcept;
int vec4AreEqual (const Vector4f* a, const Vector4f* b) noexcept;

/** M v; out must not be v. */
Vector4f* vec4Transform (Vector4f* out, const Vector4f* v, const Matrix4f* m) noexcept;

/** out[i x outStride] = M in[i x inStride] for i < count; strides count whole vectors and
    the two arrays must not overlap. */
Vector4f* vec4TransformArray (Vector4f* out, int outStride, const Vector4f* in, int inStride,
                              int count, const Matrix4f* m) noexcept;

//==============================================================================
// Planes.

/** a x + b y + c z + d w. */
float plane3Dot (const Plane3f* p, const Vector4f* q) noexcept;

/** a x + b y + c z + d. */
float plane3DotCoord (const Plane3f* p, const Vector3f* point) noexcept;

/** a x + b y + c z. */
float plane3DotNormal (const Plane3f* p, const Vector3f* point) noexcept;

Plane3f* plane3FromPointNormal (Plane3f* out, const Vector3f* point, const Vector3f* normal) noexcept;

/** The plane through three points, its normal the normalised (p2 - p1) x (p3 - p1). */
Plane3f* plane3FromPoints (Plane3f* out, const Vector3f* p1, const Vector3f* p2, const Vector3f* p3) noexcept;

/** Unit normal, d scaled alike. */
Plane3f* plane3Normalise (Plane3f* out, const Plane3f* p) noexcept;

/** 0 in front (distance > 0.001), 1 behind (< -0.001), 2 on the plane; compared in double. */
int plane3ClassifyPoint (const Plane3f* p, const Vector3f* point) noexcept;

//==============================================================================
// Boxes.

/** 1 when min <= v <= max on all three axes (bounds included), else 0. */
int box3ContainsPoint (const Box3f* box, const Vector3f* v) noexcept;
Box3f* box3Assign (Box3f* out, const Box3f* box) noexcept;

//==============================================================================
// 2-D rays.

/** Where the ray's segment crosses the segment p1-p2, each within epsilon of its ends.
    Parallel lines (|denominator| < epsilon) never hit, even when they overlap. */
bool ray2IntersectSegment (const Ray2f* ray, const Vector2f* p1, const Vector2f* p2, Vector2f* out) noexcept;

/** The nearest hit of the edges p1-p2, p2-p3, p3-p1 (ties keep the earlier edge), with
    that edge's normal normalise (-(b - a).y, (b - a).x) in normalOut when given. Hits 10000
    or more from the start still answer true but leave both outputs unchanged. */
bool ray2IntersectTriangle (const Ray2f* ray, const Vector2f* p1, const Vector2f* p2, const Vector2f* p3,
                            Vector2f* out, Vector2f* normalOut) noexcept;
