#pragma once

#include "SxMath3d.h"

struct Matrix3f;

/** A rotation quaternion: (x, y, z) is the vector part; a rotation by angle a about the
    unit axis u is (u sin (a / 2), cos (a / 2)). */
struct Quaternionf { float x = 0, y = 0, z = 0, w = 1; };

Quaternionf* quatFill (Quaternionf* out, float x, float y, float z, float w) noexcept;
Quaternionf* quatAssign (Quaternionf* out, const Quaternionf* q) noexcept;
Quaternionf* quatIdentity (Quaternionf* out) noexcept;

/** x, y, z exactly 0 and w exactly 1. */
bool quatIsIdentity (const Quaternionf* q) noexcept;
Quaternionf* quatConjugate (Quaternionf* out, const Quaternionf* q) noexcept;
float quatDot (const Quaternionf* p, const Quaternionf* q) noexcept;
float quatLength (const Quaternionf* q) noexcept;
float quatLengthSquared (const Quaternionf* q) noexcept;

/** q / |q|; a zero quaternion gives non-finite components. */
Quaternionf* quatNormalise (Quaternionf* out, const Quaternionf* q) noexcept;
Quaternionf* quatScale (Quaternionf* out, const Quaternionf* q, float s) noexcept;
Quaternionf* quatAdd (Quaternionf* out, const Quaternionf* p, const Quaternionf* q) noexcept;

/** The product p q (rotation q first, then p). */
Quaternionf* quatMultiply (Quaternionf* out, const Quaternionf* p, const Quaternionf* q) noexcept;

/** The conjugate divided by |q|^2, so that q times its inverse is the identity for any
    length; (0, 0, 0, 0) when |q| is at most epsilon. */
Quaternionf* quatInverse (Quaternionf* out, const Quaternionf* q) noexcept;

/** The vector rotated by q (q a unit quaternion): v + 2w (u x v) + 2 u x (u x v). */
Vector3f* quatMultiplyVector (Vector3f* out, const Quaternionf* q, const Vector3f* v) noexcept;

/** (axis sin (angle / 2), cos (angle / 2)); the axis is taken as given (pass a unit axis). */
Quaternionf* quatFromAxisAngle (Quaternionf* out, const Vector3f* axis, float angle) noexcept;

/** Yaw about y, pitch about x, roll about z, in degrees; normalised. */
Quaternionf* quatFromYawPitchRoll (Quaternionf* out, float yaw, float pitch, float roll) noexcept;

/** The quaternion of a rotation matrix (the inverse of mat3FromQuaternion); null when no
    matrix is given. */
Quaternionf* quatFromMatrix3 (Quaternionf* out, const Matrix3f* m) noexcept;

/** The shortest rotation taking from onto to. Opposite vectors turn half round the
    fallback axis when it has length, else round an axis perpendicular to from. */
Quaternionf* quatRotationBetween (Quaternionf* out, const Vector3f* from, const Vector3f* to,
                                  const Vector3f* fallback) noexcept;

/** Axis and angle (0 .. 2 pi) of q. A vector part shorter than epsilon, or an angle within
    epsilon of 0 or 2 pi, gives angle 0 about (0, 0, 1). */
void quatToAxisAngle (const Quaternionf* q, Vector3f* axisOut, float* angleOut) noexcept;

/** Interpolation along the shorter great arc from p (t = 0) to q (t = 1). Quaternions that
    (nearly) coincide, or differ only by sign, interpolate linearly, so the result is
    always finite. */
Quaternionf* quatSlerp (Quaternionf* out, const Quaternionf* p, const Quaternionf* q, float t) noexcept;
