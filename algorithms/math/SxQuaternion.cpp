/*
 * Float quaternion arithmetic for rotations. It builds them from an axis and angle, Euler angles,
 * a rotation matrix or two directions, turns them back into axis and angle, rotates vectors and
 * interpolates. Builders write through quatFill into out and return it; products copy their inputs
 * first, so out may alias them. The rotation formulas assume unit length, which quatNormalise
 * restores. quatFromMatrix3 reads the column-major layout that mat3FromQuaternion writes.
 */
#include "SxQuaternion.h"
#include "SxMatrix3d.h"

#include <cmath>

Quaternionf* quatFill (Quaternionf* out, float x, float y, float z, float w) noexcept
{
    out->x = x; out->y = y; out->z = z; out->w = w;
    return out;
}

Quaternionf* quatAssign (Quaternionf* out, const Quaternionf* q) noexcept     { *out = *q; return out; }
Quaternionf* quatIdentity (Quaternionf* out) noexcept                         { return quatFill (out, 0, 0, 0, 1); }

bool quatIsIdentity (const Quaternionf* q) noexcept
{
    // Exact comparisons: a quaternion that is the identity up to rounding returns false.
    return q->x == 0.0f && q->y == 0.0f && q->z == 0.0f && q->w == 1.0f;
}

Quaternionf* quatConjugate (Quaternionf* out, const Quaternionf* q) noexcept  { return quatFill (out, -q->x, -q->y, -q->z, q->w); }

float quatDot (const Quaternionf* p, const Quaternionf* q) noexcept
{
    return p->w * q->w + p->x * q->x + p->y * q->y + p->z * q->z;
}

float quatLengthSquared (const Quaternionf* q) noexcept                      { return q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w; }
float quatLength (const Quaternionf* q) noexcept                             { return std::sqrt (quatLengthSquared (q)); }

Quaternionf* quatNormalise (Quaternionf* out, const Quaternionf* q) noexcept
{
    return quatScale (out, q, 1.0f / quatLength (q));
}

Quaternionf* quatScale (Quaternionf* out, const Quaternionf* q, float s) noexcept
{
    return quatFill (out, q->x * s, q->y * s, q->z * s, q->w * s);
}

Quaternionf* quatAdd (Quaternionf* out, const Quaternionf* p, const Quaternionf* q) noexcept
{
    return quatFill (out, p->x + q->x, p->y + q->y, p->z + q->z, p->w + q->w);
}

Quaternionf* quatMultiply (Quaternionf* out, const Quaternionf* p, const Quaternionf* q) noexcept
{
    const Quaternionf a = *p, b = *q;
    // Hamilton product p x q. For unit inputs, the result rotates by q first, then by p.
    return quatFill (out, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                          a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

Quaternionf* quatInverse (Quaternionf* out, const Quaternionf* q) noexcept
{
    // The conjugate divided by the squared length: q = (0, 0, 0, 2) gives (0, 0, 0, 0.5). A length
    // within epsilon of 0 yields the zero quaternion instead of dividing.
    const float l = quatLength (q);

    if (std::fabs (l) <= sxMathEpsilon)
        return quatFill (out, 0, 0, 0, 0);

    const float l2 = quatLengthSquared (q);
    return quatFill (out, -q->x / l2, -q->y / l2, -q->z / l2, q->w / l2);
}

Vector3f* quatMultiplyVector (Vector3f* out, const Quaternionf* q, const Vector3f* v) noexcept
{
    // v + 2w (u x v) + 2 u x (u x v), where u is the vector part, rotates v by a unit q without
    // building a matrix. in is a copy, so out may be v.
    const Vector3f u { q->x, q->y, q->z }, in = *v;
    Vector3f uv, uuv;
    vec3Cross (&uv, &u, &in);
    vec3Cross (&uuv, &u, &uv);
    vec3Scale (&uv, &uv, 2.0f * q->w);
    vec3Scale (&uuv, &uuv, 2.0f);
    vec3Add (out, &in, &uv);
    return vec3Add (out, out, &uuv);
}

Quaternionf* quatFromAxisAngle (Quaternionf* out, const Vector3f* axis, float angle) noexcept
{
    // Half angle in radians. The axis is used as given, so only a unit axis yields a unit
    // quaternion.
    const float h = angle / 2.0f, s = std::sin (h);
    return quatFill (out, axis->x * s, axis->y * s, axis->z * s, std::cos (h));
}

Quaternionf* quatFromYawPitchRoll (Quaternionf* out, float yaw, float pitch, float roll) noexcept
{
    // Degrees to half-angle radians. The expanded product of the three rotations is normalised at
    // the end to remove rounding.
    const float hp = mathDegreesToRadians (pitch) / 2.0f;
    const float hy = mathDegreesToRadians (yaw) / 2.0f;
    const float hr = mathDegreesToRadians (roll) / 2.0f;
    const float cp = std::cos (hp), sp = std::sin (hp);
    const float cy = std::cos (hy), sy = std::sin (hy);
    const float cr = std::cos (hr), sr = std::sin (hr);

    quatFill (out, sp * cy * cr - cp * sy * sr,
                   cp * sy * cr + sp * cy * sr,
                   cp * cy * sr - sp * sy * cr,
                   cp * cy * cr + sp * sy * sr);
    return quatNormalise (out, out);
}

Quaternionf* quatFromMatrix3 (Quaternionf* out, const Matrix3f* matrix) noexcept
{
    if (matrix == nullptr)
        return nullptr;

    const float* n = matrix->n;
    // For a unit quaternion's matrix, t = 4w^2. While t is clearly positive, k = 4w, w = k/4, and
    // x, y, z come from antisymmetric pairs. The identity gives t = 4, k = 4, hence (0, 0, 0, 1).
    const float t = n[0] + n[4] + n[8] + 1.0f;

    if (t > sxMathEpsilon)
    {
        const float k = (float) (2.0 * std::sqrt ((double) t));
        return quatFill (out, (n[5] - n[7]) / k, (n[6] - n[2]) / k, (n[1] - n[3]) / k, k / 4.0f);
    }

    // Here w is near 0, so the largest diagonal entry picks which of x, y, z comes from the square
    // root, which keeps k away from 0.
    if (n[0] > n[4] && n[0] > n[8])
    {
        const float k = (float) (2.0 * std::sqrt ((double) (1.0f + n[0] - n[4] - n[8])));
        return quatFill (out, k / 4.0f, (n[1] + n[3]) / k, (n[6] + n[2]) / k, (n[5] - n[7]) / k);
    }

    if (n[4] > n[8])
    {
        const float k = (float) (2.0 * std::sqrt ((double) (1.0f + n[4] - n[0] - n[8])));
        return quatFill (out, (n[1] + n[3]) / k, k / 4.0f, (n[5] + n[7]) / k, (n[6] - n[2]) / k);
    }

    const float k = (float) (2.0 * std::sqrt ((double) (1.0f + n[8] - n[0] - n[4])));
    return quatFill (out, (n[6] + n[2]) / k, (n[5] + n[7]) / k, k / 4.0f, (n[1] - n[3]) / k);
}

Quaternionf* quatRotationBetween (Quaternionf* out, const Vector3f* from, const Vector3f* to,
                                  const Vector3f* fallback) noexcept
{
    Vector3f f, t;
    vec3Normalise (&f, from);
    vec3Normalise (&t, to);
    const float a = vec3Dot (&f, &t);

    // Equal directions: no rotation.
    if (a >= 1.0f)
        return quatIdentity (out);

    // Near-opposite directions have no unique axis. The result is a half turn (h is half of pi)
    // about fallback, used as given. Failing that, a unit axis perpendicular to from is built from
    // x, or from y when from is parallel to x.
    if (a < -0.999999f)
    {
        const float h = 1.570796f, s = std::sin (h);
        Vector3f axis;

        if (fallback != nullptr && vec3LengthSquared (fallback) >= sxMathEpsilon)
        {
            axis = *fallback;
        }
        else
        {
            const Vector3f unitX { 1, 0, 0 }, unitY { 0, 1, 0 };
            vec3Cross (&axis, &unitX, from);

            if (vec3LengthSquared (&axis) < sxMathEpsilon)
                vec3Cross (&axis, &unitY, from);

            vec3Normalise (&axis, &axis);
        }

        return quatFill (out, axis.x * s, axis.y * s, axis.z * s, std::cos (h));
    }

    // s = sqrt (2 (1 + a)) = 2 cos (theta / 2), so c / s has length sin (theta / 2). From x to y:
    // a = 0, s = sqrt 2, c = (0, 0, 1), giving (0, 0, 0.707, 0.707), a quarter turn about z.
    const float s = std::sqrt ((1.0f + a) * 2.0f);
    Vector3f c;
    vec3Cross (&c, &f, &t);
    quatFill (out, c.x / s, c.y / s, c.z / s, s / 2.0f);
    return quatNormalise (out, out);
}

void quatToAxisAngle (const Quaternionf* q, Vector3f* axisOut, float* angleOut) noexcept
{
    // Clamping w keeps acos defined when rounding pushes it just past 1; the angle then lies in
    // [0, 2 pi].
    const float w = q->w > 1.0f ? 1.0f : (q->w < -1.0f ? -1.0f : q->w);
    const float angle = 2.0f * std::acos (w);
    const float k = std::sqrt (q->x * q->x + q->y * q->y + q->z * q->z);
    const float fullTurn = 2.0f * sxMathPi;

    // A near-zero vector part, a near-zero angle or a near-full turn all count as no rotation:
    // angle 0 about z.
    if (k < sxMathEpsilon || angle < sxMathEpsilon
         || (angle > fullTurn - sxMathEpsilon && angle < fullTurn + sxMathEpsilon))
    {
        *angleOut = 0.0f;
        vec3Fill (axisOut, 0, 0, 1);
        return;
    }

    *angleOut = angle;
    // Dividing by the vector length, sin (angle / 2), gives the unit axis; the normalise removes
    // rounding.
    vec3Fill (axisOut, q->x / k, q->y / k, q->z / k);
    vec3Normalise (axisOut, axisOut);
}

Quaternionf* quatSlerp (Quaternionf* out, const Quaternionf* p, const Quaternionf* q, float t) noexcept
{
    const Quaternionf a = *p;
    Quaternionf b = *q;

    // Exactly equal inputs return a copy, whatever t is.
    if (a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w)
        return quatAssign (out, &a);

    float ct = quatDot (&a, &b);

    // q and -q are the same rotation: going toward the nearer one takes the short arc.
    if (ct < 0.0f)
    {
        quatScale (&b, &b, -1.0f);
        ct = -ct;
    }

    // st is the sine of the angle between a and b.
    const float st = (float) std::sqrt (1.0 - (double) ct * (double) ct);

    // Below 1e-4 the slerp weights would divide by nearly 0, so a normalised linear blend is used
    // instead.
    if (st < 1.0e-4f)
    {
        Quaternionf pa, pb;
        quatScale (&pa, &a, 1.0f - t);
        quatScale (&pb, &b, t);
        quatAdd (out, &pa, &pb);
        return quatNormalise (out, out);
    }

    const float theta = std::acos (ct);
    Quaternionf pa, pb;
    // Weights sin ((1 - t) theta) / sin theta and sin (t theta) / sin theta. t = 0 gives a, t = 1
    // gives b, and unit inputs give a unit result.
    quatScale (&pa, &a, std::sin ((1.0f - t) * theta) / st);
    quatScale (&pb, &b, std::sin (t * theta) / st);
    return quatAdd (out, &pa, &pb);
}
