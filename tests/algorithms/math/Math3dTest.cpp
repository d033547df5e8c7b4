#include <gtest/gtest.h>

#include "algorithms/math/SxMath3d.h"
#include "algorithms/math/SxMatrix3d.h"
#include "algorithms/math/SxMatrixStack.h"
#include "algorithms/math/SxQuaternion.h"

#include <cmath>
#include <random>

namespace
{
    /** Inverse by cofactors in double precision, independent of the elimination. */
    bool cofactorInverse (const Matrix4f& in, double out[16])
    {
        double a[16];

        for (int i = 0; i < 16; ++i)
            a[i] = in.m[i];

        auto minor3 = [&a] (int skipRow, int skipCol)
        {
            double b[9];
            int k = 0;

            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    if (r != skipRow && c != skipCol)
                        b[k++] = a[c * 4 + r];

            return b[0] * (b[4] * b[8] - b[7] * b[5]) - b[3] * (b[1] * b[8] - b[7] * b[2]) + b[6] * (b[1] * b[5] - b[4] * b[2]);
        };

        double det = 0;

        for (int c = 0; c < 4; ++c)
            det += ((c % 2) ? -1.0 : 1.0) * a[c * 4] * minor3 (0, c);

        if (std::fabs (det) < 1e-12)
            return false;

        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out[r * 4 + c] = (((r + c) % 2) ? -1.0 : 1.0) * minor3 (c, r) / det;   // transposed cofactor

        return true;
    }

    void expectNear (const Quaternionf& q, float x, float y, float z, float w, float tol = 1e-5f)
    {
        EXPECT_NEAR (q.x, x, tol);
        EXPECT_NEAR (q.y, y, tol);
        EXPECT_NEAR (q.z, z, tol);
        EXPECT_NEAR (q.w, w, tol);
    }
}

TEST (Math3d, VectorsPlanesAndBoxes)
{
    const Vector3f zero {}, close { 0.0156f, 0, 0 }, edge { 0.015625f, 0, 0 };
    EXPECT_EQ (vec3AreEqual (&zero, &close), 1);
    EXPECT_EQ (vec3AreEqual (&zero, &edge), 0);      // strict on both sides

    Vector4f v { 2, 0, 0, 0 }, scaled;
    vec4Scale (&scaled, &v, 3.0f);
    EXPECT_FLOAT_EQ (scaled.x, 3.0f);                // length 3, not 6

    Vector3f n;
    const Vector3f nothing {};
    vec3Normalise (&n, &nothing);
    EXPECT_FALSE (std::isfinite (n.x));

    const Plane3f ground { 0, 0, 1, 0 };
    const struct { float z; int side; } cases[] = { { 0.0005f, 2 }, { -0.0005f, 2 }, { 0.002f, 0 }, { -0.002f, 1 } };

    for (auto& c : cases)
    {
        const Vector3f p { 5, -3, c.z };
        EXPECT_EQ (plane3ClassifyPoint (&ground, &p), c.side) << c.z;
    }

    const Vector3f p1 { 0, 0, 2 }, p2 { 1, 0, 2 }, p3 { 0, 1, 2 };
    Plane3f through;
    plane3FromPoints (&through, &p1, &p2, &p3);
    EXPECT_FLOAT_EQ (through.c, 1.0f);
    EXPECT_FLOAT_EQ (through.d, -2.0f);

    const Box3f box { { 0, 0, 0 }, { 1, 1, 1 } };
    const Vector3f corner { 1, 1, 1 }, outside { 1.001f, 0, 0 };
    EXPECT_EQ (box3ContainsPoint (&box, &corner), 1);
    EXPECT_EQ (box3ContainsPoint (&box, &outside), 0);

    // Out may be an input.
    Vector3f a { 1, 2, 3 };
    const Vector3f b { 4, 5, 6 };
    vec3Cross (&a, &a, &b);
    EXPECT_FLOAT_EQ (a.x, -3); EXPECT_FLOAT_EQ (a.y, 6); EXPECT_FLOAT_EQ (a.z, -3);
}

TEST (Math3d, RaysAgainstSegmentsAndTriangles)
{
    const Vector2f s1 { 1, -1 }, s2 { 1, 1 };
    Vector2f hit { -7, -7 };

    const Ray2f longRay { { 0, 0 }, { 2, 0 } };
    ASSERT_TRUE (ray2IntersectSegment (&longRay, &s1, &s2, &hit));
    EXPECT_FLOAT_EQ (hit.x, 1.0f);
    EXPECT_FLOAT_EQ (hit.y, 0.0f);

    const Ray2f shortRay { { 0, 0 }, { 0.5f, 0 } };
    EXPECT_FALSE (ray2IntersectSegment (&shortRay, &s1, &s2, &hit));

    const Vector2f o1 { 0, 0 }, o2 { 5, 0 };
    const Ray2f along { { 1, 0 }, { 2, 0 } };
    EXPECT_FALSE (ray2IntersectSegment (&along, &o1, &o2, &hit));   // overlapping but parallel

    // Triangle: the nearer edge wins and gives its normal.
    const Vector2f t1 { 1, -1 }, t2 { 1, 1 }, t3 { 3, 0 };
    const Ray2f through { { 0, 0 }, { 4, 0 } };
    Vector2f normal;
    ASSERT_TRUE (ray2IntersectTriangle (&through, &t1, &t2, &t3, &hit, &normal));
    EXPECT_FLOAT_EQ (hit.x, 1.0f);
    EXPECT_FLOAT_EQ (normal.x, -1.0f);
    EXPECT_FLOAT_EQ (normal.y, 0.0f);
}

TEST (Math3d, PerspectiveAndBuilders)
{
    Matrix4f p;
    ASSERT_NE (mat4Perspective (&p, 60, 1, 1, 100), nullptr);
    EXPECT_NEAR (p.m[0], 1.73209f, 1e-5f);
    EXPECT_NEAR (p.m[5], 1.73209f, 1e-5f);
    EXPECT_GT (std::fabs (p.m[0] - 1.7320508f), 2e-5f);       // the 0.017453 constant shows
    EXPECT_FLOAT_EQ (p.m[10], -101.0f / 99.0f);
    EXPECT_FLOAT_EQ (p.m[14], -200.0f / 99.0f);
    EXPECT_EQ (p.m[11], -1.0f);
    EXPECT_EQ (p.m[15], 0.0f);
    EXPECT_EQ (mat4Perspective (&p, 60, 1, 5, 5), nullptr);
    EXPECT_EQ (mat4Perspective (&p, 60, 0, 1, 5), nullptr);

    // 3x3 z rotation turns the same way as the 2-D, x, y and 4x4 rotations.
    Matrix3f z3, r2;
    Matrix4f z4;
    mat3RotationZ (&z3, 0.7f);
    mat3Rotation2D (&r2, 0.7f);
    mat4RotationZ (&z4, 0.7f);
    EXPECT_EQ (mat3AreEqual (&z3, &r2), 1);
    Matrix3f part;
    mat4RotationPart (&part, &z4);
    EXPECT_EQ (mat3AreEqual (&z3, &part), 1);

    // The axis form normalises its axis in both sizes and agrees with the z builder.
    const Vector3f longZ { 0, 0, 5 };
    Matrix3f axis3;
    Matrix4f axis4;
    mat3RotationAxis (&axis3, &longZ, 0.7f);
    mat4RotationAxis (&axis4, &longZ, 0.7f);
    EXPECT_EQ (mat3AreEqual (&axis3, &z3), 1);
    EXPECT_EQ (mat4AreEqual (&axis4, &z4), 1);

    // From a quaternion: the 3x3 is the 4x4's rotation part and maps back to q.
    Quaternionf q, back;
    const Vector3f tilted { 0.48f, 0.6f, 0.64f };
    quatFromAxisAngle (&q, &tilted, 1.1f);
    Matrix3f fromQ3;
    Matrix4f fromQ4;
    mat3FromQuaternion (&fromQ3, &q);
    mat4FromQuaternion (&fromQ4, &q);
    mat4RotationPart (&part, &fromQ4);
    EXPECT_EQ (mat3AreEqual (&fromQ3, &part), 1);
    quatFromMatrix3 (&back, &fromQ3);
    expectNear (back, q.x, q.y, q.z, q.w);
    EXPECT_EQ (mat3FromQuaternion (nullptr, &q), nullptr);

    // A rotated vector agrees between the quaternion and its matrix.
    const Vector3f v { 1, 2, 3 };
    Vector3f byQ, byM;
    quatMultiplyVector (&byQ, &q, &v);
    vec3TransformNormal (&byM, &v, &fromQ4);
    EXPECT_NEAR (byQ.x, byM.x, 1e-5f); EXPECT_NEAR (byQ.y, byM.y, 1e-5f); EXPECT_NEAR (byQ.z, byM.z, 1e-5f);

    float angle = 0;
    Vector3f axisOut;
    mat3ToAxisAngle (&fromQ3, &axisOut, &angle);
    EXPECT_NEAR (angle, 1.1f, 1e-5f);
    EXPECT_NEAR (axisOut.y, 0.6f, 1e-5f);

    // Look-at: the eye maps to the origin, the target onto -z.
    const Vector3f eye { 1, 2, 3 }, centre { 1, 2, -7 }, up { 0, 1, 0 };
    Matrix4f view;
    mat4LookAt (&view, &eye, &centre, &up);
    Vector3f e, c;
    vec3Transform (&e, &eye, &view);
    vec3Transform (&c, &centre, &view);
    EXPECT_NEAR (e.x, 0, 1e-5f); EXPECT_NEAR (e.z, 0, 1e-5f);
    EXPECT_NEAR (c.z, -10, 1e-4f);

    // Frustum near plane of the projection: z = -1 is on it.
    Plane3f nearPlane;
    mat4Perspective (&p, 60, 1, 1, 100);
    mat4FrustumPlane (&nearPlane, &p, 4);
    const Vector3f onNear { 0, 0, -1 };
    EXPECT_NEAR (plane3DotCoord (&nearPlane, &onNear), 0.0f, 1e-5f);
}

TEST (Math3d, InverseAgreesWithCofactorsAndRefusesSingular)
{
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> values (-2.0f, 2.0f);
    int checked = 0;

    while (checked < 1000)
    {
        Matrix4f m;

        for (auto& v : m.m)
            v = values (random);

        for (int i = 0; i < 4; ++i)
            m.m[i * 5] += 4.0f;        // diagonally dominant: well conditioned

        double expected[16];

        if (! cofactorInverse (m, expected))
            continue;

        Matrix4f inverse;
        ASSERT_NE (mat4Inverse (&inverse, &m), nullptr);

        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR (mat4Get (&inverse, r, c), expected[r * 4 + c], 1e-4) << checked;

        ++checked;
    }

    Matrix4f singular, out;
    mat4Identity (&singular);
    mat4Set (&singular, 2, 0, 0); mat4Set (&singular, 2, 1, 0); mat4Set (&singular, 2, 2, 0); mat4Set (&singular, 2, 3, 0);
    mat4Scaling (&out, 7, 7, 7);
    const Matrix4f before = out;
    EXPECT_EQ (mat4Inverse (&out, &singular), nullptr);
    EXPECT_EQ (mat4AreEqual (&out, &before), 1);

    // Nearly singular is still inverted (only an exact zero pivot fails).
    Matrix4f tiny;
    mat4Scaling (&tiny, 1e-6f, 1, 1);
    EXPECT_NE (mat4Inverse (&out, &tiny), nullptr);

    // 3x3: adjugate over determinant, refused for a zero determinant.
    Matrix3f t, ti, product;
    mat3Translation (&t, 3, 4);
    ASSERT_NE (mat3Inverse (&ti, mat3Determinant (&t), &t), nullptr);
    mat3Multiply (&product, &t, &ti);
    EXPECT_TRUE (mat3IsIdentity (&product));
    Matrix3f flat;
    mat3Scaling (&flat, 0, 1);
    EXPECT_EQ (mat3Inverse (&ti, mat3Determinant (&flat), &flat), nullptr);

    // NaN: equal to itself only through the same-object shortcut of the 3x3 form.
    Matrix3f withNan;
    mat3Identity (&withNan);
    withNan.n[4] = std::nanf ("");
    EXPECT_EQ (mat3AreEqual (&withNan, &withNan), 1);
    Matrix4f withNan4;
    mat4Identity (&withNan4);
    withNan4.m[5] = std::nanf ("");
    EXPECT_EQ (mat4AreEqual (&withNan4, &withNan4), 0);
}

TEST (Math3d, Quaternions)
{
    Quaternionf q, r;
    quatIdentity (&q);
    quatInverse (&r, &q);
    EXPECT_TRUE (quatIsIdentity (&r));

    // The inverse divides by the squared length: q q^-1 is the identity.
    quatFill (&q, 0, 0, 0, 2);
    quatInverse (&r, &q);
    expectNear (r, 0, 0, 0, 0.5f);
    quatFill (&q, 0.3f, -0.2f, 0.5f, 1.7f);
    quatInverse (&r, &q);
    Quaternionf product;
    quatMultiply (&product, &q, &r);
    expectNear (product, 0, 0, 0, 1);
    quatFill (&q, 0, 0, 0, 0.01f);
    quatInverse (&r, &q);
    expectNear (r, 0, 0, 0, 0);

    // Opposite vectors: half-turns about the fallback or a perpendicular axis.
    const Vector3f x { 1, 0, 0 }, minusX { -1, 0, 0 }, zAxis { 0, 0, 1 }, none {};
    quatRotationBetween (&q, &x, &minusX, &zAxis);
    expectNear (q, 0, 0, std::sin (1.570796f), std::cos (1.570796f));
    quatRotationBetween (&q, &x, &minusX, &none);
    expectNear (q, 0, 0, -std::sin (1.570796f), std::cos (1.570796f));

    const Vector3f y { 0, 1, 0 };
    quatRotationBetween (&q, &x, &y, &none);
    Vector3f turned;
    quatMultiplyVector (&turned, &q, &x);
    EXPECT_NEAR (turned.y, 1.0f, 1e-5f);

    // Axis and angle: the identity and a round trip; a turn of 2 pi is no turn.
    Vector3f axis;
    float angle = -1;
    quatIdentity (&q);
    quatToAxisAngle (&q, &axis, &angle);
    EXPECT_EQ (angle, 0.0f);
    EXPECT_EQ (axis.z, 1.0f);

    quatFromAxisAngle (&q, &y, 2.5f);
    quatToAxisAngle (&q, &axis, &angle);
    EXPECT_NEAR (angle, 2.5f, 1e-5f);
    EXPECT_NEAR (axis.y, 1.0f, 1e-5f);

    quatFromAxisAngle (&q, &y, 4.0f);     // beyond pi: the angle comes back as it went in
    quatToAxisAngle (&q, &axis, &angle);
    EXPECT_NEAR (angle, 4.0f, 1e-4f);

    quatFromYawPitchRoll (&q, 90, 0, 0);
    expectNear (q, 0, std::sin (45 * 0.017453f), 0, std::cos (45 * 0.017453f));

    // Slerp: short arc, finite for opposite signs, ends exact.
    Quaternionf a, b, out;
    quatFromAxisAngle (&a, &zAxis, 0.2f);
    quatFromAxisAngle (&b, &zAxis, 1.0f);
    quatSlerp (&out, &a, &b, 0.5f);
    Quaternionf mid;
    quatFromAxisAngle (&mid, &zAxis, 0.6f);
    expectNear (out, mid.x, mid.y, mid.z, mid.w);

    Quaternionf negB;
    quatScale (&negB, &b, -1.0f);
    quatSlerp (&out, &a, &negB, 0.5f);    // -b is the same rotation: still halfway on the short arc
    expectNear (out, mid.x, mid.y, mid.z, mid.w);

    Quaternionf negA;
    quatScale (&negA, &a, -1.0f);
    quatSlerp (&out, &a, &negA, 0.3f);
    EXPECT_TRUE (std::isfinite (out.x) && std::isfinite (out.w));
    expectNear (out, a.x, a.y, a.z, a.w);
}

TEST (Math3d, MatrixStacks)
{
    freeMatrixStacks();
    ensureMatrixStacks();

    for (int mode : { sxMatrixModeModelView, sxMatrixModeProjection, sxMatrixModeTexture })
    {
        const auto* s = getModeStack (mode);
        EXPECT_EQ (s->count, 1);
        EXPECT_EQ (s->capacity, 30);
        EXPECT_TRUE (mat4IsIdentity (s->top));
    }

    // 29 pushes of distinct matrices: the stack grows to 80 and keeps all 30.
    setMatrixMode (sxMatrixModeProjection);

    for (int i = 1; i <= 29; ++i)
    {
        pushCurrentMatrix();
        translateCurrentMatrix ((float) i, 0, 0);
    }

    const auto* projection = getModeStack (sxMatrixModeProjection);
    EXPECT_EQ (projection->count, 30);
    EXPECT_EQ (projection->capacity, 80);

    for (int i = 0; i < 30; ++i)
    {
        float expected = 0;

        for (int k = 1; k <= i; ++k)
            expected += (float) k;

        EXPECT_EQ (projection->slots[i].m[12], expected) << i;
        EXPECT_EQ (projection->slots[i].m[0], 1.0f);
    }

    // Popping never takes the base matrix.
    for (int i = 0; i < 40; ++i)
        popCurrentMatrix();

    EXPECT_EQ (projection->count, 1);
    EXPECT_TRUE (mat4IsIdentity (projection->top));

    // Unknown modes keep the current stack and leave the output alone.
    setMatrixMode (0x1703);
    translateCurrentMatrix (1, 2, 3);
    Matrix4f m;
    getModeMatrix (sxMatrixModeProjection, &m);
    EXPECT_EQ (m.m[14], 3.0f);

    Matrix4f untouched;
    mat4Scaling (&untouched, 9, 9, 9);
    getModeMatrix (0x1703, &untouched);
    EXPECT_EQ (untouched.m[0], 9.0f);

    // Translate then rotate: the translation column stays, the rotation part turns.
    setMatrixMode (sxMatrixModeModelView);
    loadIdentityMatrix();
    translateCurrentMatrix (1, 2, 3);
    rotateCurrentMatrix (90, 0, 0, 1);
    getModeMatrix (sxMatrixModeModelView, &m);
    EXPECT_EQ (m.m[12], 1.0f); EXPECT_EQ (m.m[13], 2.0f); EXPECT_EQ (m.m[14], 3.0f);
    EXPECT_NEAR (m.m[1], 1.0f, 1e-4f);
    EXPECT_NEAR (m.m[4], -1.0f, 1e-4f);

    // A plain stack: popping an empty stack does nothing.
    MatrixStack4f plain;
    matrixStackInit (&plain);
    matrixStackPop (&plain);
    EXPECT_EQ (plain.count, 0);
    EXPECT_EQ (plain.top, nullptr);
    matrixStackRelease (&plain);

    freeMatrixStacks();
}
