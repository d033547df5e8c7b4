#pragma once

#include "SxMath3d.h"

struct Quaternionf;

/** 3x3 matrix, column-major: entry c x 3 + r is row r, column c. 2-D homogeneous
    transforms and 3-D rotations. */
struct Matrix3f { float n[9] = {}; };

/** 4x4 matrix, column-major: entry c x 4 + r is row r, column c; the translation sits in
    m12, m13, m14 and the bottom row in m3, m7, m11, m15. */
struct Matrix4f { float m[16] = {}; };

//==============================================================================
// 3x3.

Matrix3f* mat3FromArray (Matrix3f* out, const float* values) noexcept;
Matrix3f* mat3Assign (Matrix3f* out, const Matrix3f* m) noexcept;
Matrix3f* mat3Identity (Matrix3f* out) noexcept;

/** Bitwise comparison with the identity (-0.0 is not 0.0). */
bool mat3IsIdentity (const Matrix3f* m) noexcept;

/** 1 when a and b are the same object, else when every entry lies strictly within epsilon. */
int mat3AreEqual (const Matrix3f* a, const Matrix3f* b) noexcept;
Matrix3f* mat3Transpose (Matrix3f* out, const Matrix3f* m) noexcept;
Matrix3f* mat3Multiply (Matrix3f* out, const Matrix3f* a, const Matrix3f* b) noexcept;
Matrix3f* mat3ScalarMultiply (Matrix3f* out, const Matrix3f* m, float s) noexcept;
float mat3Determinant (const Matrix3f* m) noexcept;

/** Transposed cofactors. */
Matrix3f* mat3Adjugate (Matrix3f* out, const Matrix3f* m) noexcept;

/** adjugate (m) / determinant (reciprocal in double); null when the determinant given is 0. */
Matrix3f* mat3Inverse (Matrix3f* out, float determinant, const Matrix3f* m) noexcept;

Matrix3f* mat3Scaling (Matrix3f* out, float x, float y) noexcept;
Matrix3f* mat3Translation (Matrix3f* out, float x, float y) noexcept;
Matrix3f* mat3RotationX (Matrix3f* out, float angle) noexcept;
Matrix3f* mat3RotationY (Matrix3f* out, float angle) noexcept;

/** The counter-clockwise rotation about z, the same matrix as the 4x4 builder's rotation
    part and as mat3Rotation2D. */
Matrix3f* mat3RotationZ (Matrix3f* out, float angle) noexcept;
Matrix3f* mat3Rotation2D (Matrix3f* out, float angle) noexcept;

/** About the axis, which is normalised first (as the 4x4 builder does). */
Matrix3f* mat3RotationAxis (Matrix3f* out, const Vector3f* axis, float angle) noexcept;

/** The rotation part of mat4FromQuaternion; null when q or out is null. */
Matrix3f* mat3FromQuaternion (Matrix3f* out, const Quaternionf* q) noexcept;

/** Through quatFromMatrix3, then that quaternion's axis and angle. */
void mat3ToAxisAngle (const Matrix3f* m, Vector3f* axisOut, float* angleOut) noexcept;

//==============================================================================
// 4x4.

inline float mat4Get (const Matrix4f* m, int row, int column) noexcept           { return m->m[row + 4 * column]; }
inline void mat4Set (Matrix4f* m, int row, int column, float v) noexcept         { m->m[row + 4 * column] = v; }
void mat4Swap (Matrix4f* m, int row1, int column1, int row2, int column2) noexcept;

Matrix4f* mat4FromArray (Matrix4f* out, const float* values) noexcept;
Matrix4f* mat4Assign (Matrix4f* out, const Matrix4f* m) noexcept;
Matrix4f* mat4Identity (Matrix4f* out) noexcept;
bool mat4IsIdentity (const Matrix4f* m) noexcept;

/** Every entry strictly within epsilon (no same-object shortcut, so NaN is never equal). */
int mat4AreEqual (const Matrix4f* a, const Matrix4f* b) noexcept;
Matrix4f* mat4Transpose (Matrix4f* out, const Matrix4f* m) noexcept;
Matrix4f* mat4Multiply (Matrix4f* out, const Matrix4f* a, const Matrix4f* b) noexcept;

/** Gauss-Jordan elimination with full pivoting; null (out untouched) when a pivot is
    exactly 0. */
Matrix4f* mat4Inverse (Matrix4f* out, const Matrix4f* m) noexcept;

Matrix4f* mat4Scaling (Matrix4f* out, float x, float y, float z) noexcept;
Matrix4f* mat4Translation (Matrix4f* out, float x, float y, float z) noexcept;
Matrix4f* mat4RotationX (Matrix4f* out, float angle) noexcept;
Matrix4f* mat4RotationY (Matrix4f* out, float angle) noexcept;
Matrix4f* mat4RotationZ (Matrix4f* out, float angle) noexcept;
Matrix4f* mat4RotationAxis (Matrix4f* out, const Vector3f* axis, float angle) noexcept;

/** From three angles a, b, g (radians; cosines and sines in double). */
Matrix4f* mat4RotationFromAngles (Matrix4f* out, float a, float b, float g) noexcept;
Matrix4f* mat4FromQuaternion (Matrix4f* out, const Quaternionf* q) noexcept;
Matrix4f* mat4FromRotationTranslation (Matrix4f* out, const Matrix3f* r, const Vector3f* t) noexcept;

/** OpenGL-style projection; fovY in degrees. Null when zFar = zNear, aspect is 0 or the
    sine of the half angle is 0. */
Matrix4f* mat4Perspective (Matrix4f* out, float fovY, float aspect, float zNear, float zFar) noexcept;
Matrix4f* mat4Orthographic (Matrix4f* out, float left, float right, float bottom, float top,
                            float zNear, float zFar) noexcept;

/** A camera at eye looking at center; up parallel to the view gives non-finite entries. */
Matrix4f* mat4LookAt (Matrix4f* out, const Vector3f* eye, const Vector3f* center, const Vector3f* up) noexcept;

/** The upper-left 3x3. */
Matrix3f* mat4RotationPart (Matrix3f* out, const Matrix4f* m) noexcept;
Vector3f* mat4Right (Vector3f* out, const Matrix4f* m) noexcept;
Vector3f* mat4Up (Vector3f* out, const Matrix4f* m) noexcept;
Vector3f* mat4Forward (Vector3f* out, const Matrix4f* m) noexcept;

/** Plane 0..5 (left, right, bottom, top, near, far) of a projection-view matrix, divided
    by the length of its normal. Another index only divides out's previous values. */
Plane3f* mat4FrustumPlane (Plane3f* out, const Matrix4f* m, int index) noexcept;
void mat4ToAxisAngle (const Matrix4f* m, Vector3f* axisOut, float* angleOut) noexcept;
