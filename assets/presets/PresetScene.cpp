// The framework first: this build tool does not use the shared precompiled header.
#include <juce_graphics/juce_graphics.h>

#include "PresetScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace presets
{
    namespace
    {
        //==============================================================================
        // Colours are floats in display space 0..1.
        struct C
        {
            // Channels are not clamped by any operation here, so sums such as the sun glow or the
            // bokeh discs can run above 1; drawScene clamps each channel only when it writes the
            // byte.
            float r = 0, g = 0, b = 0;

            // All three operators work channel by channel: `*` with a float scales brightness, and
            // `*` with another colour tints one colour by the other.
            C operator+ (C o) const      { return { r + o.r, g + o.g, b + o.b }; }
            C operator* (float k) const  { return { r * k, g * k, b * k }; }
            C operator* (C o) const      { return { r * o.r, g * o.g, b * o.b }; }
        };

        // Converts 8-bit channel values to the 0..1 range, so rgb (255, 0, 0) gives { 1, 0, 0 }.
        C rgb (int r, int g, int b)      { return { (float) r / 255.0f, (float) g / 255.0f, (float) b / 255.0f }; }
        // Clamping t means callers can pass unbounded blend factors, such as a noise value plus a
        // slope, without ever extrapolating past either colour.
        C mix (C a, C b, float t)         { t = std::clamp (t, 0.0f, 1.0f); return a * (1.0f - t) + b * t; }

        float clamp01 (float v)           { return std::clamp (v, 0.0f, 1.0f); }

        // Hermite ramp: 0 at or before e0, 1 at or after e1, with a smooth S between them. For
        // example smooth (0, 1, 0.25) gives 0.0625 * 2.5 = 0.15625. When e0 is greater than e1 the
        // ramp falls instead of rising; the wet sand and the mouth seam rely on this.
        float smooth (float e0, float e1, float x)
        {
            const float t = clamp01 ((x - e0) / (e1 - e0));
            return t * t * (3.0f - 2.0f * t);
        }

        //==============================================================================
        // Lattice value noise from an integer hash: the same numbers on every machine.
        float hash (int x, int y, uint32_t seed)
        {
            // Mixes both lattice coordinates and the seed through multiply and xor-shift steps, so
            // a given (x, y, seed) always yields the same value.
            uint32_t h = (uint32_t) x * 0x8DA6B343u ^ (uint32_t) y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
            h ^= h >> 15;
            h *= 0x2C1B3C6Du;
            h ^= h >> 12;
            h *= 0x297A2D39u;
            h ^= h >> 15;
            // Keeps the low 24 bits and divides by 2^24, so the result lies in [0, 1) and every
            // step is exactly representable as a float.
            return (float) (h & 0xffffff) / 16777216.0f;
        }

        // Value noise: hashes the four lattice corners around (x, y) and blends them. The result
        // stays in [0, 1) and equals hash() exactly at integer points.
        float noise (float x, float y, uint32_t seed)
        {
            const float fx = std::floor (x), fy = std::floor (y);
            const int ix = (int) fx, iy = (int) fy;
            float tx = x - fx, ty = y - fy;
            // Easing the fractions with the same curve as smooth() makes the slope zero at each
            // lattice line, so cell borders do not show as creases.
            tx = tx * tx * (3.0f - 2.0f * tx);
            ty = ty * ty * (3.0f - 2.0f * ty);
            const float a = hash (ix, iy, seed), b = hash (ix + 1, iy, seed);
            const float c = hash (ix, iy + 1, seed), d = hash (ix + 1, iy + 1, seed);
            // Bilinear interpolation: first along x on the top and bottom edges, then along y
            // between those two results.
            return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
        }

        /** Octaves of noise, about 0..1 around 0.5. */
        float fbm (float x, float y, int octaves, uint32_t seed, float gain = 0.5f)
        {
            // With the default gain the amplitudes halve each octave. Three octaves weigh 0.5,
            // 0.25 and 0.125.
            float sum = 0, amp = 0.5f, norm = 0;

            for (int o = 0; o < octaves; ++o)
            {
                // Offsetting the seed by 101 per octave gives each octave its own lattice values.
                sum += amp * noise (x, y, seed + (uint32_t) o * 101u);
                norm += amp;
                // Turn each octave a little so the lattice never lines up.
                const float nx = x * 1.6f - y * 1.2f, ny = x * 1.2f + y * 1.6f;
                // The matrix (1.6, -1.2; 1.2, 1.6) scales by 2 and rotates, so each octave has
                // twice the frequency of the one before. The added offsets move the next octave's
                // origin away from this one.
                x = nx + 17.3f;
                y = ny - 9.1f;
                amp *= gain;
            }

            // Dividing by the summed amplitudes keeps the result in [0, 1) whatever the octave
            // count or gain. For three octaves at gain 0.5 the divisor is 0.875.
            return sum / norm;
        }

        /** Soft coverage of a signed distance (negative inside) at a pixel size. */
        float cover (float distance, float pixel)   { return 1.0f - smooth (-pixel, pixel, distance); }

        // Scales the space so the ellipse becomes a unit circle, then rescales the radial gap by
        // the smaller radius. This is exact for circles and approximate otherwise. For example,
        // centre 0, radius 0.1 and a point at 0.2 give (2 - 1) * 0.1 = 0.1; the centre itself
        // gives -0.1.
        float ellipseDistance (float x, float y, float cx, float cy, float rx, float ry)
        {
            const float dx = (x - cx) / rx, dy = (y - cy) / ry;
            return (std::sqrt (dx * dx + dy * dy) - 1.0f) * std::min (rx, ry);
        }

        // Projects the point onto segment a-b, clamps the projection to the segment, and subtracts
        // the radius from the distance to that nearest point. This gives a rounded stroke of
        // radius r.
        float capsuleDistance (float x, float y, float ax, float ay, float bx, float by, float r)
        {
            const float px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
            const float t = clamp01 ((px * vx + py * vy) / (vx * vx + vy * vy));
            const float dx = px - vx * t, dy = py - vy * t;
            return std::sqrt (dx * dx + dy * dy) - r;
        }

        // The larger of the two per-axis overshoots. It is negative inside the box and equals the
        // gap along the worse axis outside. For the box 0..1 and the point (0.5, 1.2), dx = -0.5
        // and dy = 0.2, so the result is 0.2.
        float boxDistance (float x, float y, float x0, float y0, float x1, float y1)
        {
            const float dx = std::max (x0 - x, x - x1), dy = std::max (y0 - y, y - y1);
            return std::max (dx, dy);
        }

        /** One pixel of a scene: x runs 0..aspect, y 0..1 (top to bottom). */
        struct Frame
        {
            // drawScene fills these: aspect is width / height and pixel is 1 / height, the size of
            // one pixel in scene units. The shapes use pixel as their anti-aliasing width.
            float aspect, pixel;
        };

        //==============================================================================
        C sky (float x, float y, float horizon, C top, C low, float sunX, float sunY, C sunColour, float clouds, uint32_t seed)
        {
            // The gradient runs from `top` at y = 0 to `low` at the horizon. The 0.8 power
            // brightens toward the horizon a little sooner than a linear ramp would.
            const float t = std::pow (clamp01 (y / horizon), 0.8f);
            C c = mix (top, low, t);
            const float dx = x - sunX, dy = (y - sunY) * 1.3f;
            const float d2 = dx * dx + dy * dy;
            // Two Gaussian glows around the sun: a wide halo and a tight core. The vertical
            // distance is stretched by 1.3, so the glow is wider than it is tall. At d2 = 0.05 the
            // halo adds 0.35 * e^-1 ≈ 0.13 of sunColour and the core adds almost nothing.
            c = c + sunColour * (0.35f * std::exp (-d2 / 0.05f) + 0.25f * std::exp (-d2 / 0.005f));

            if (clouds > 0.0f)
            {
                // Flattened clouds, thinner toward the horizon, lit from the sun's side.
                const float n = fbm (x * 2.6f, y * 7.0f, 6, seed);
                // The threshold drops as `clouds` grows, so more of the noise passes and the cover
                // thickens. The last factor thins the cover from full at the top to 0.4 at the
                // horizon. Passing 0 skips both fbm calls.
                const float k = smooth (0.50f - 0.10f * clouds, 0.78f, n) * clouds * (0.4f + 0.6f * (1.0f - t));
                const float shade = fbm (x * 2.6f + 0.05f, y * 7.0f - 0.12f, 4, seed);
                // The second noise sample is offset slightly, so the cloud edges on one side come
                // out brighter than the grey undersides.
                const C lit = mix (rgb (250, 248, 240), rgb (168, 172, 182), smooth (0.45f, 0.8f, shade));
                c = mix (c, lit, k);
            }

            return c;
        }

        // Samples fbm along a fixed row, so the height depends on x alone. It returns base plus or
        // minus amplitude, and a larger y means lower on screen.
        float ridge (float x, float base, float amplitude, float frequency, uint32_t seed)
        {
            return base + amplitude * (fbm (x * frequency, 0.37f, 5, seed) - 0.5f) * 2.0f;
        }

        /** A person seen whole: head, hair, coat, legs; shaded by light from the right. */
        void figure (C& c, float x, float y, float fx, float footY, float height, C coat, float pixel, uint32_t seed)
        {
            const float h = height;
            // The head circle touches the top of the figure: its centre sits one radius below
            // footY - height.
            const float headR = 0.065f * h, headY = footY - h + headR;
            // Brightness rises across the figure from left to right and can exceed 1. Each use
            // clamps it.
            const float light = 0.75f + 0.35f * (x - fx) / (0.2f * h);

            // Legs.
            const float legs = std::min (capsuleDistance (x, y, fx - 0.045f * h, footY - 0.46f * h, fx - 0.05f * h, footY - 0.02f * h, 0.035f * h),
                                         capsuleDistance (x, y, fx + 0.045f * h, footY - 0.46f * h, fx + 0.06f * h, footY - 0.03f * h, 0.035f * h));
            // The parts are composited in order, legs, coat, head and hair, so each later part
            // covers the earlier ones where they overlap.
            c = mix (c, rgb (46, 44, 50) * clamp01 (light), cover (legs, pixel));

            // Coat: a tapered body with arms.
            const float body = std::min ({ capsuleDistance (x, y, fx, headY + 1.6f * headR, fx, footY - 0.42f * h, 0.11f * h),
                                           capsuleDistance (x, y, fx - 0.12f * h, headY + 2.0f * headR, fx - 0.15f * h, footY - 0.48f * h, 0.04f * h),
                                           capsuleDistance (x, y, fx + 0.12f * h, headY + 2.0f * headR, fx + 0.16f * h, footY - 0.50f * h, 0.04f * h) });
            // Noise scaled by 1 / h keeps the fold pattern the same size relative to the figure at
            // any height.
            const float folds = 0.85f + 0.3f * fbm (x * 900.0f / h, y * 300.0f / h, 3, seed);
            c = mix (c, coat * (clamp01 (light) * folds), cover (body, pixel));

            // Head: skin, shaded as a sphere, hair over the top and back.
            const float head = ellipseDistance (x, y, fx, headY, headR * 0.85f, headR);
            const float nx = (x - fx) / (headR * 0.85f), ny = (y - headY) / headR;
            // Treats the head as a sphere with normal (nx, ny, sqrt(1 - nx² - ny²)) and lights it
            // from the right, from above and from the front. Outside the sphere the z term is
            // zero.
            const float lambert = clamp01 (0.45f + 0.55f * (0.6f * nx - 0.5f * ny + 0.6f * std::sqrt (std::max (0.0f, 1.0f - nx * nx - ny * ny))));
            const C skin = mix (rgb (120, 70, 52), rgb (232, 186, 156), lambert);
            c = mix (c, skin, cover (head, pixel));
            // The max of two distances is their intersection, so hair is drawn only inside the
            // head and above a slanted line. Because of the x term, the line sits higher on the
            // right, which leaves more hair on the left.
            const float hair = std::max (head, (y - headY) + 0.25f * headR + 0.5f * (x - fx));
            c = mix (c, rgb (58, 40, 30), cover (hair, pixel));
        }

        //==============================================================================
        C meadow (float x, float y, const Frame& f)
        {
            const float a = f.aspect;
            const float horizon = 0.50f;
            // The gradient's horizon is set 0.05 below the scene's horizon, so the sky is still
            // brightening where the hills cut it off. The clouds are at full strength.
            C c = sky (x, y, horizon + 0.05f, rgb (64, 112, 178), rgb (206, 214, 218), 0.82f * a, 0.12f, rgb (255, 236, 200), 1.0f, 11);

            // Far mountains in blue haze, then nearer wooded hills, then the field.
            const float far = ridge (x, 0.44f, 0.06f, 2.2f, 21);
            // Each ridge uses its own seed and frequency, so the layers do not echo one another.
            // The base values increase from the far mountains to the field, so each layer sits
            // lower on screen than the last.
            const float mid = ridge (x, 0.52f, 0.035f, 4.0f, 22);
            // The tree line is a jagged band just above the mid ridge. Its high-frequency noise
            // makes the crowns.
            const float trees = mid - 0.012f - 0.018f * fbm (x * 60.0f, 0.5f, 3, 23);
            const float field = ridge (x, 0.585f, 0.01f, 3.0f, 24);

            // y grows downward, so `y > far` selects the pixels below the mountain outline. Each
            // later layer paints over the earlier ones.
            if (y > far)
            {
                const float tex = fbm (x * 30.0f, y * 30.0f, 4, 25);
                // This blend factor can exceed 1 well below the ridge; mix clamps it, so those
                // pixels take the darker colour.
                c = mix (rgb (150, 164, 180), rgb (120, 136, 156), tex * 0.8f + (y - far) * 3.0f);
            }

            if (y > trees)
            {
                const float tex = fbm (x * 90.0f, y * 90.0f, 5, 26);
                const float depth = clamp01 ((y - trees) / 0.08f);
                C wood = mix (rgb (58, 82, 52), rgb (108, 128, 78), smooth (0.35f, 0.75f, tex));
                wood = mix (wood, rgb (150, 160, 165), 0.35f - 0.25f * depth);   // haze
                // trees - y is negative below the tree line, so cover is near 1 there and the
                // outline is anti-aliased over a pixel.
                c = mix (c, wood, cover (trees - y, f.pixel));
            }

            if (y > field)
            {
                // near is 0 at the field's edge and 1 at the bottom of the frame.
                const float near = clamp01 ((y - field) / (1.0f - field));
                // Grass: streaks that get coarser toward the viewer, sunlit patches.
                const float scale = 40.0f + 500.0f * (1.0f - near);
                // scale runs from 540 at the field's edge down to 40 at the bottom, so the grass
                // streaks are fine in the distance and coarse close up. Stretching x by 3 and y by
                // 0.6 makes them short horizontal strokes.
                const float blades = fbm (x * scale * 3.0f, y * scale * 0.6f, 4, 27);
                const float patches = fbm (x * 4.0f, y * 9.0f, 4, 28);
                C grass = mix (rgb (170, 166, 92), rgb (92, 112, 48), near * 0.8f + 0.3f * (patches - 0.5f));
                grass = grass * (0.72f + 0.45f * blades);
                grass = mix (grass, rgb (160, 168, 160), 0.25f * (1.0f - near));   // haze
                // Nearer ground lies in the shade of the clouds and the tree line.
                c = grass * (1.0f - 0.22f * near * near);

                // A path of worn earth from the lower edge to the hills.
                const float centre = 0.42f * a + 0.25f * a * (1.0f - near) * (1.0f - near) + 0.03f * std::sin (y * 18.0f);
                // At the bottom the path centre is 0.42 * a wide band; where it reaches the
                // field's edge it shifts to 0.67 * a, with a sine wobble. Its half-width shrinks
                // from 0.116 near the viewer to 0.006 in the distance.
                const float halfWidth = 0.006f + 0.11f * near * near;
                // The distance from the path centre minus a half-width scaled by ±10% noise.
                // Negative values are on the path.
                const float pathD = std::abs (x - centre) - halfWidth * (0.9f + 0.2f * fbm (y * 40.0f, x * 3.0f, 3, 29));
                const float stones = fbm (x * (80.0f + 300.0f * (1.0f - near)), y * 200.0f, 4, 30);
                const C earth = mix (rgb (122, 100, 78), rgb (196, 178, 148), stones) * (0.9f + 0.1f * patches);
                // The wider anti-aliasing band softens the path's edge into the grass.
                c = mix (c, earth, cover (pathD, f.pixel * 2.0f));
            }

            // A tree near the left edge: trunk and a lumpy, sunlit canopy.
            {
                // The trunk box runs from y 0.40 down to the ground line at 0.80. Subtracting the
                // noise roughens the bark's edge.
                const float tx = 0.14f * a, ground = 0.80f;
                const float trunk = boxDistance (x, y, tx - 0.012f, 0.40f, tx + 0.012f, ground) - 0.002f * fbm (y * 80.0f, 0.0f, 2, 31);
                c = mix (c, rgb (52, 40, 32) * (0.7f + 0.5f * smooth (tx - 0.012f, tx + 0.012f, x)), cover (trunk, f.pixel));
                const float lump = fbm (x * 9.0f, y * 9.0f, 5, 32);
                // Each row holds an x offset from the trunk, a y centre, and the two radii of one
                // ellipse. The canopy is the union (min) of all six.
                const float lobes[][4] = { { 0.0f, 0.38f, 0.12f, 0.12f }, { -0.09f, 0.30f, 0.09f, 0.10f }, { 0.09f, 0.28f, 0.10f, 0.10f },
                                           { 0.0f, 0.18f, 0.10f, 0.09f }, { -0.12f, 0.42f, 0.07f, 0.07f }, { 0.13f, 0.40f, 0.07f, 0.08f } };
                // Starting at 1 acts as 'far outside' before the first min.
                float canopy = 1.0f;

                for (const auto& l : lobes)
                    canopy = std::min (canopy, ellipseDistance (x, y, tx + l[0], l[1], l[2], l[3]));

                // Adding noise to the union's distance makes the outline lumpy.
                canopy += 0.07f * (lump - 0.5f) + 0.015f * (fbm (x * 60.0f, y * 60.0f, 3, 35) - 0.5f);
                const float leaves = fbm (x * 120.0f, y * 120.0f, 4, 33);
                const float sunlit = clamp01 (0.5f + 3.0f * (x - tx) - 2.0f * (y - 0.36f));
                const C foliage = mix (rgb (26, 44, 24), rgb (112, 140, 60), clamp01 (0.6f * sunlit + 0.6f * (leaves - 0.35f)));
                c = mix (c, foliage, cover (canopy, f.pixel * 2.0f));
                // Its shadow on the grass.
                const float shadow = ellipseDistance (x, y, tx - 0.08f, ground + 0.01f, 0.16f, 0.025f);
                // The fixed 0.02 width keeps the shadow soft at any image size. It darkens the
                // scene by up to 45% instead of replacing its colour.
                c = c * (1.0f - 0.45f * cover (shadow, 0.02f));
            }

            // A figure on the path with a shadow to the left.
            {
                const float fx = 0.57f * a, footY = 0.77f, h = 0.20f;
                const float shadow = ellipseDistance (x, y, fx - 0.07f, footY, 0.08f, 0.010f);
                // The shadow is applied before the figure so that the figure covers it.
                c = c * (1.0f - 0.40f * cover (shadow, 0.01f));
                // The seed changes only the coat's fold pattern.
                figure (c, x, y, fx, footY, h, rgb (150, 58, 44), f.pixel, 34);
            }

            return c;
        }

        C beach (float x, float y, const Frame& f)
        {
            const float a = f.aspect;
            const float horizon = 0.42f;
            // The sun is placed on the left, at 0.25 * a, with thin clouds at strength 0.6.
            C c = sky (x, y, horizon, rgb (112, 160, 214), rgb (226, 234, 236), 0.25f * a, 0.05f, rgb (255, 250, 230), 0.6f, 41);

            if (y > horizon)
            {
                // The water's colour moves from the deep tone at the horizon to the lighter one
                // 0.2 lower.
                const float t = clamp01 ((y - horizon) / 0.2f);
                // The x frequency falls as the water nears, so the swells widen toward the viewer,
                // while the large y factor keeps them as thin horizontal bands.
                const float waves = fbm (x * (20.0f + 120.0f * (1.0f - t)), y * 400.0f, 4, 42);
                c = mix (rgb (58, 98, 128), rgb (84, 140, 148), t) * (0.85f + 0.3f * waves);
                // Glitter toward the sun.
                c = c + rgb (255, 250, 230) * (0.25f * smooth (0.72f, 0.9f, waves) * std::exp (-std::pow ((x - 0.25f * a) / 0.15f, 2.0f)));
            }

            // The shoreline is near y 0.60, displaced by a slow sine and some noise.
            const float shore = 0.60f + 0.02f * std::sin (x * 9.0f) + 0.01f * (fbm (x * 20.0f, 0.1f, 3, 43) - 0.5f);

            // Foam is only computed in a strip starting just above the shoreline.
            if (y > shore - 0.012f)
            {
                // A band centred 0.004 above the shore whose half-width follows the noise, up to
                // 0.006.
                const float foam = cover (std::abs (y - shore + 0.004f) - 0.006f * fbm (x * 60.0f, 0.2f, 3, 44), f.pixel * 2.0f);
                c = mix (c, rgb (238, 240, 236), foam * 0.9f);
            }

            if (y > shore)
            {
                const float near = clamp01 ((y - shore) / (1.0f - shore));
                const float ripple = 0.5f + 0.5f * std::sin ((y * 160.0f + 6.0f * fbm (x * 6.0f, y * 6.0f, 3, 45)) * (1.0f + near));
                const float grit = fbm (x * 600.0f, y * 600.0f, 2, 46);
                C sand = mix (rgb (176, 150, 112), rgb (226, 206, 168), 0.35f + 0.4f * near);
                // With the edges reversed this is 1 at the waterline and fades to 0 over 0.06 down
                // the sand.
                const float wet = smooth (0.06f, 0.0f, y - shore);
                sand = mix (sand, rgb (128, 108, 84), 0.6f * wet);
                c = sand * (0.9f + 0.08f * ripple + 0.08f * grit);
            }

            // Two figures. For i = 0 the foot is at 0.62 * a with y 0.70 and height 0.17; for i =
            // 1 it is at 0.73 * a with y 0.75 and height 0.20, so the nearer figure is lower and
            // taller.
            for (int i = 0; i < 2; ++i)
            {
                const float fx = (0.62f + 0.11f * (float) i) * a, footY = 0.70f + 0.05f * (float) i, h = 0.17f + 0.03f * (float) i;
                const float shadow = ellipseDistance (x, y, fx + 0.06f, footY, 0.07f, 0.008f);
                // With the sun on the left, the shadows fall to the right of each figure.
                c = c * (1.0f - 0.35f * cover (shadow, 0.01f));
                figure (c, x, y, fx, footY, h, i == 0 ? rgb (230, 224, 210) : rgb (176, 60, 70), f.pixel, 47 + (uint32_t) i);
            }

            return c;
        }

        C dusk (float x, float y, const Frame& f)
        {
            const float a = f.aspect;
            const float horizon = 0.58f;
            const float sunX = 0.62f * a, sunY = 0.50f;
            // The sky runs from deep blue overhead to orange at the horizon.
            C c = sky (x, y, horizon, rgb (38, 50, 92), rgb (246, 150, 82), sunX, sunY, rgb (255, 200, 140), 0.55f, 51);
            // Adds a rose band: up to 25% rose between y 0.15 and 0.45, fading out by 0.58.
            c = mix (c, rgb (206, 110, 100), 0.25f * smooth (0.15f, 0.45f, y) * (1.0f - smooth (0.45f, 0.58f, y)));
            const float sun = ellipseDistance (x, y, sunX, sunY, 0.028f, 0.028f);
            // A solid disc over the glow that sky() has already drawn.
            c = mix (c, rgb (255, 236, 196), cover (sun, f.pixel * 1.5f));

            // Headlands in silhouette with a little detail, nearer is darker.
            const float far = ridge (x, horizon - 0.05f, 0.05f, 2.5f, 52) + 0.3f * smooth (0.2f * a, 0.0f, x) * 0.2f;
            // Raises y by up to 0.06 near x = 0, easing off by 0.2 * a, so the headland drops
            // lower at the left edge. It is only drawn on the left 45% of the width.
            if (y > far && x < 0.45f * a)
                c = mix (c, rgb (70, 50, 70), cover (far - y, f.pixel));

            if (y > horizon)
            {
                // Water mirrors the sky, broken into ripples, darker toward the viewer.
                const float depth = clamp01 ((y - horizon) / (1.0f - horizon));
                // The large y frequency against the x frequency gives long horizontal ripples.
                const float ripple = fbm (x * 12.0f, y * 260.0f, 4, 53);
                // Mirrors the row about the horizon and scales the reflected depth by 0.2 to 1.0
                // according to the ripple. With y = 0.68 and a ripple of 0.5 this gives 0.58 - 0.1
                // * 0.6 = 0.52.
                const float my = horizon - (y - horizon) * (0.6f + 0.8f * (ripple - 0.5f));
                // The same sky with clouds set to 0, so the reflection has no clouds and skips the
                // cloud noise. The max stops the mirrored row from going above the top of the
                // frame.
                C mirrored = sky (x, std::max (0.0f, my), horizon, rgb (38, 50, 92), rgb (246, 150, 82), sunX, sunY, rgb (255, 200, 140), 0.0f, 51);
                // A column of light under the sun. Its width grows from 0.03 at the horizon to
                // 0.15 at the bottom, and it only lights the brighter ripples.
                const float path = std::exp (-std::pow ((x - sunX) / (0.03f + 0.12f * depth), 2.0f)) * smooth (0.4f, 0.75f, ripple);
                mirrored = mirrored + rgb (255, 220, 170) * (0.6f * path);
                // The water darkens from 0.75 of the reflection at the horizon to 0.20 at the
                // bottom.
                c = mirrored * (0.75f - 0.55f * depth);
            }

            // A jetty and a figure in silhouette, and a tree on the left.
            const float jetty = boxDistance (x, y, 0.50f * a, horizon + 0.07f, 1.1f * a, horizon + 0.09f);
            // The jetty runs to 1.1 * a, past the right edge of the frame.
            c = mix (c, rgb (20, 14, 18), cover (jetty, f.pixel));

            // Six posts from 0.56 * a outward, each reaching 0.02 lower than the previous one.
            for (int i = 0; i < 6; ++i)
            {
                const float px = (0.56f + 0.09f * (float) i) * a;
                c = mix (c, rgb (20, 14, 18), cover (boxDistance (x, y, px - 0.004f, horizon + 0.07f, px + 0.004f, horizon + 0.16f + 0.02f * (float) i), f.pixel));
            }

            // The figure is drawn onto a copy only to find where it lands. Pixels where it came
            // out darker than the background by more than 0.01 in summed channels become one flat
            // silhouette colour.
            C figureColour = c;
            figure (figureColour, x, y, 0.78f * a, horizon + 0.075f, 0.17f, rgb (24, 18, 22), f.pixel, 54);
            const float silhouette = (figureColour.r + figureColour.g + figureColour.b) < (c.r + c.g + c.b) - 0.01f ? 1.0f : 0.0f;
            c = mix (c, rgb (22, 16, 20), silhouette);

            // The trunk rises from below the frame (y 1.05) to a fork at 0.55, with two thinner
            // branches.
            const float trunk = std::min ({ capsuleDistance (x, y, 0.10f * a, 1.05f, 0.13f * a, 0.55f, 0.010f),
                                            capsuleDistance (x, y, 0.13f * a, 0.55f, 0.18f * a, 0.28f, 0.007f),
                                            capsuleDistance (x, y, 0.13f * a, 0.55f, 0.07f * a, 0.33f, 0.005f) });
            float crown = 1.0f;
            // Each row holds x as a fraction of the aspect, y, and the two radii. Unlike the
            // meadow tree's lobes, x here is not an offset.
            const float tufts[][4] = { { 0.18f, 0.24f, 0.12f, 0.06f }, { 0.07f, 0.30f, 0.08f, 0.045f }, { 0.25f, 0.30f, 0.07f, 0.04f }, { 0.13f, 0.19f, 0.07f, 0.04f } };

            for (const auto& t : tufts)
                crown = std::min (crown, ellipseDistance (x, y, t[0] * a, t[1], t[2], t[3]));

            crown += 0.05f * (fbm (x * 14.0f, y * 14.0f, 5, 55) - 0.5f) + 0.012f * (fbm (x * 90.0f, y * 90.0f, 3, 56) - 0.5f);
            // Taking the larger coverage joins the trunk and the crown into one silhouette.
            c = mix (c, rgb (14, 10, 14), std::max (cover (trunk, f.pixel), cover (crown, f.pixel * 2.0f)));
            return c;
        }

        C portrait (float x, float y, const Frame& f)
        {
            const float a = f.aspect;
            const float cx = 0.5f * a;

            // Foliage far out of focus: broad soft patches and bright discs.
            const float leaves = fbm (x * 3.0f, y * 3.0f, 4, 61);
            C c = mix (rgb (40, 62, 34), rgb (150, 170, 90), smooth (0.3f, 0.7f, leaves));
            // Warm light patches that fade toward the bottom of the frame through the (1 - y)
            // factor.
            c = mix (c, rgb (210, 190, 140), 0.35f * smooth (0.55f, 0.8f, fbm (x * 1.5f + 4.0f, y * 1.5f, 3, 62)) * (1.0f - y));

            // The fourteen disc positions and radii come from hash with fixed seeds, so the discs
            // fall in the same places in every image. Their centres lie in the top 60% of the
            // frame.
            for (int i = 0; i < 14; ++i)
            {
                const float bx = hash (i, 1, 63) * a, by = hash (i, 2, 63) * 0.6f, br = 0.02f + 0.03f * hash (i, 3, 63);
                // The discs are added rather than mixed, so where they overlap they brighten
                // further.
                c = c + rgb (255, 240, 200) * (0.18f * cover (ellipseDistance (x, y, bx, by, br, br), 0.006f));
            }

            // The face ellipse is centred at fy with half-width rx and half-height ry.
            const float fy = 0.42f, rx = 0.165f, ry = 0.215f;
            const C skinLight = rgb (236, 192, 162), skinDark = rgb (132, 78, 58);

            // Hair behind the head, falling to the shoulders, strands catching the light.
            const float strands = fbm ((x - cx) * 260.0f, y * 22.0f, 4, 66);
            // The hair is lit from the upper left and falls off to the lower right.
            const float hairLight = clamp01 (0.75f - 2.2f * (x - cx + 0.08f) - 1.2f * (y - 0.3f));
            const C hair = mix (rgb (26, 17, 12), rgb (120, 80, 48), clamp01 (strands * 0.9f * hairLight + 0.1f));
            // The union of an ellipse behind the head and a box that narrows as y increases,
            // through the 0.02 * (y - fy) terms. Noise roughens the edge.
            const float back = std::min (ellipseDistance (x, y, cx, fy - 0.04f, rx + 0.06f, ry + 0.07f),
                                         boxDistance (x, y, cx - rx - 0.07f + 0.02f * (y - fy), fy - 0.05f, cx + rx + 0.07f - 0.02f * (y - fy), fy + 0.30f))
                              + 0.012f * (fbm (x * 40.0f, y * 8.0f, 3, 67) - 0.5f);
            c = mix (c, hair, cover (back, f.pixel * 1.5f));

            // The neck, a shaded cylinder in the head's shadow.
            const float neckD = boxDistance (x, y, cx - 0.068f, fy + 0.12f, cx + 0.068f, 0.80f);
            // A cosine across the neck models a cylinder. The last term lightens the neck further
            // down, out of the head's shadow.
            const float neckShade = clamp01 (0.35f + 0.4f * std::cos ((x - cx + 0.03f) / 0.09f) + 1.5f * (y - fy - 0.24f));
            c = mix (c, mix (skinDark, skinLight, neckShade * 0.8f), cover (neckD, f.pixel));

            // Shoulders and a knitted sweater with a round neckline.
            const float shoulders = std::max (ellipseDistance (x, y, cx, 1.06f, 0.44f * a + 0.08f, 0.33f),
                                              -ellipseDistance (x, y, cx, 0.74f, 0.085f, 0.05f));
            // The shoulders distance above is a broad ellipse minus the neckline ellipse: max with
            // a negated distance subtracts one shape from another. The knit is a wavy sine rib
            // pattern multiplied by noise.
            const float knit = 0.8f + 0.25f * std::abs (std::sin (x * 220.0f + 3.0f * std::sin (y * 180.0f))) * fbm (x * 80.0f, y * 80.0f, 2, 64);
            const float sweaterLight = clamp01 (0.55f + 0.6f * (cx - x) / a + 0.3f * (y - 0.8f));
            c = mix (c, rgb (120, 52, 44) * (knit * (0.5f + 0.6f * sweaterLight)), cover (shoulders, f.pixel));

            // The face: an ellipsoid lit from the upper left, warm in the shadow.
            const float faceD = ellipseDistance (x, y, cx, fy, rx, ry) + 0.02f * smooth (fy + 0.05f, fy + 0.2f, y) * std::abs (x - cx) / rx;
            // Coordinates normalised to the face ellipse, used as a sphere normal for lighting.
            const float nx = (x - cx) / rx, ny = (y - fy) / ry;
            const float nz = std::sqrt (std::max (0.0f, 1.0f - nx * nx - ny * ny));
            // Light from the upper left and front. Where nz reaches 0 at the rim, only the nx and
            // ny terms remain.
            const float lambert = clamp01 (-0.55f * nx - 0.45f * ny + 0.70f * nz);
            // The offset and scale lift the darkest skin above skinDark and let full light reach
            // skinLight.
            C skin = mix (skinDark, skinLight, 0.25f + 0.8f * lambert);
            skin = skin * (0.96f + 0.06f * fbm (x * 400.0f, y * 400.0f, 2, 65));
            // Two soft blush spots on the cheeks, with a wide 0.03 edge so they have no visible
            // outline.
            skin = mix (skin, rgb (214, 130, 118), 0.25f * cover (std::min (ellipseDistance (x, y, cx - 0.085f, fy + 0.05f, 0.04f, 0.03f),
                                                                               ellipseDistance (x, y, cx + 0.085f, fy + 0.05f, 0.04f, 0.03f)), 0.03f));

            // side is -1 for the left eye and +1 for the right.
            for (int side = -1; side <= 1; side += 2)
            {
                const float ex = cx + 0.062f * (float) side, ey = fy - 0.02f;
                const float socket = ellipseDistance (x, y, ex, ey, 0.045f, 0.028f);
                skin = skin * (1.0f - 0.18f * cover (socket, 0.015f));
                const float eye = ellipseDistance (x, y, ex, ey, 0.028f, 0.011f);
                const float iris = ellipseDistance (x, y, ex + 0.003f, ey, 0.0105f, 0.0105f);
                const float pupil = ellipseDistance (x, y, ex + 0.003f, ey, 0.0045f, 0.0045f);
                const float glint = ellipseDistance (x, y, ex - 0.002f, ey - 0.004f, 0.0022f, 0.0022f);
                // The eye is built on its own, white then iris then pupil then glint, and the
                // result is composited into the skin through the eye-opening coverage.
                C e = rgb (218, 212, 204);
                e = mix (e, rgb (86, 60, 40), cover (iris, f.pixel));
                e = mix (e, rgb (12, 10, 10), cover (pupil, f.pixel));
                e = mix (e, rgb (250, 250, 250), cover (glint, f.pixel));
                skin = mix (skin, e, cover (eye, f.pixel));
                const float lid = capsuleDistance (x, y, ex - 0.028f, ey - 0.004f, ex + 0.028f, ey - 0.006f, 0.0022f);
                skin = mix (skin, rgb (90, 56, 44), 0.7f * cover (lid, f.pixel));
                // Multiplying the x offsets by side mirrors the brow's slant between the two eyes.
                const float brow = capsuleDistance (x, y, ex - 0.032f * (float) side, ey - 0.036f, ex + 0.030f * (float) side, ey - 0.044f, 0.005f);
                skin = mix (skin, rgb (70, 48, 36), 0.8f * cover (brow, f.pixel * 1.5f));
            }

            // The nose shadow sits right of centre, away from the light on the left.
            const float noseShadow = capsuleDistance (x, y, cx + 0.014f, fy - 0.01f, cx + 0.02f, fy + 0.07f, 0.011f);
            skin = skin * (1.0f - 0.15f * cover (noseShadow, 0.014f));
            const float nostrils = ellipseDistance (x, y, cx, fy + 0.082f, 0.026f, 0.009f);
            skin = skin * (1.0f - 0.22f * cover (nostrils, 0.008f));
            const float lips = ellipseDistance (x, y, cx, fy + 0.13f, 0.048f, 0.015f);
            skin = mix (skin, rgb (176, 88, 86) * (0.8f + 0.3f * clamp01 (-ny)), cover (lips, f.pixel * 1.5f));
            // A thin dark line between the lips.
            skin = skin * (1.0f - 0.45f * cover (capsuleDistance (x, y, cx - 0.045f, fy + 0.13f, cx + 0.045f, fy + 0.13f, 0.0016f), f.pixel));
            // All the facial detail is built in `skin` and only reaches the image inside the face
            // outline.
            c = mix (c, skin, cover (faceD, f.pixel));

            // A soft fringe across the top of the forehead, swept to one side.
            const float fringe = std::max (faceD - 0.005f, y - (fy - 0.13f + 0.05f * smooth (cx - rx, cx + rx, x) + 0.012f * std::sin (x * 60.0f)));
            // The intersection of a slightly shrunk face and the region above a wavy line that
            // drops further on the right, so the fringe sweeps down to one side.
            return mix (c, hair, cover (fringe, f.pixel * 1.5f));
        }

        C interior (float x, float y, const Frame& f)
        {
            const float a = f.aspect;
            const float floorY = 0.70f;
            // The window rectangle spans x 0.10a to 0.34a and y 0.14 to 0.56.
            const float wx0 = 0.10f * a, wx1 = 0.34f * a, wy0 = 0.14f, wy1 = 0.56f;

            // Plaster wall, lit from the window on the left, falling off to a dark corner.
            const float dx = x - 0.22f * a, dy = y - 0.40f;
            // A Gaussian pool of light near the window over a 0.22 floor level. The next line dims
            // the right side of the room by up to 55%.
            float light = 0.22f + 0.95f * std::exp (-(dx * dx + dy * dy) / 0.18f);
            light *= 1.0f - 0.55f * smooth (0.6f * a, 1.0f * a, x);
            C c = rgb (214, 196, 168) * (light * (0.94f + 0.08f * fbm (x * 40.0f, y * 40.0f, 4, 71)));

            // The window: bright sky and a hint of a garden, with glazing bars.
            if (boxDistance (x, y, wx0, wy0, wx1, wy1) < 0.0f)
            {
                // A vertical gradient through the glass. Its blend factor is 0 at the top of the
                // window and 1 at the bottom.
                C view = mix (rgb (236, 242, 246), rgb (196, 214, 226), (y - wy0) / (wy1 - wy0));
                view = mix (view, rgb (150, 176, 128), smooth (0.40f, 0.46f, y) * 0.7f * fbm (x * 20.0f, y * 20.0f, 3, 72) * 1.6f);
                c = view;
            }

            // The two centre bars plus a ring: max(-inner, outer) keeps only the 0.012 band
            // between the window box and the same box enlarged.
            const float bars = std::min ({ std::abs (x - (wx0 + wx1) * 0.5f) - 0.004f, std::abs (y - (wy0 + wy1) * 0.5f) - 0.004f,
                                           std::max (-boxDistance (x, y, wx0, wy0, wx1, wy1), boxDistance (x, y, wx0 - 0.012f, wy0 - 0.012f, wx1 + 0.012f, wy1 + 0.012f)) });
            // The coverage is kept only inside the enlarged window box, so the centre bars stop at
            // the frame instead of crossing the wall.
            c = mix (c, rgb (236, 230, 218) * 0.92f, cover (bars, f.pixel) * (boxDistance (x, y, wx0 - 0.012f, wy0 - 0.012f, wx1 + 0.012f, wy1 + 0.012f) < 0.0f ? 1.0f : 0.0f));

            // Wooden floor in perspective: boards toward a vanishing point, grain along them.
            if (y > floorY)
            {
                // depth is 0 at the floor line and 1 at the bottom of the frame.
                const float depth = (y - floorY) / (1.0f - floorY);
                // Dividing by 0.15 + depth pulls the boards together toward the far wall, so they
                // converge on the centre.
                const float u = (x - 0.5f * a) / (0.15f + depth);
                const float board = u * 7.0f;
                // The distance to the nearest board edge. For example u = 0.2 gives board = 1.4,
                // so the seam distance is 0.4 and there is no darkening.
                const float seam = std::abs (board - std::round (board));
                const float grain = fbm (board * 2.0f, depth * 30.0f / (0.2f + depth), 5, 73);
                // Hashing the board index gives each whole board one fixed brightness between 0.75
                // and 1.
                C wood = mix (rgb (96, 58, 34), rgb (160, 104, 62), grain) * (0.75f + 0.25f * hash ((int) std::floor (board), 7, 74));
                wood = wood * (1.0f - 0.5f * smooth (0.03f, 0.0f, seam));
                // The window's light lies on the floor as a bright patch.
                const float patch = cover (boxDistance (x, y, 0.18f * a + depth * 0.1f, floorY + 0.1f, 0.50f * a + depth * 0.2f, 0.95f), 0.03f);
                // A base level, more light on the left, and up to 0.8 extra inside the sunlit
                // patch.
                const float fall = 0.25f + 0.5f * (1.0f - smooth (0.4f * a, 1.0f * a, x)) + 0.8f * patch;
                c = wood * fall;
            }

            // A table with a white cloth, a glass vase and red flowers.
            const float top = boxDistance (x, y, 0.52f * a, 0.56f, 0.88f * a, 0.59f);
            // The legs are drawn before the tabletop so the cloth covers their tops.
            const float legL = boxDistance (x, y, 0.55f * a, 0.59f, 0.565f * a, 0.86f), legR = boxDistance (x, y, 0.85f * a, 0.59f, 0.865f * a, 0.80f);
            c = mix (c, rgb (62, 40, 28), cover (std::min (legL, legR), f.pixel));
            const float clothLight = 0.5f + 0.5f * (1.0f - smooth (0.5f * a, 0.9f * a, x));
            c = mix (c, rgb (236, 232, 222) * clothLight, cover (top, f.pixel));
            const float vase = ellipseDistance (x, y, 0.66f * a, 0.50f, 0.035f, 0.065f);
            // Brightest on the vase's left, where the window is.
            const float vaseShade = clamp01 (0.4f + 0.8f * (0.66f * a - x) / 0.035f);
            c = mix (c, mix (rgb (40, 70, 80), rgb (170, 200, 200), vaseShade), cover (vase, f.pixel));

            // Seven flowers on angles from -1.2 to 1.2 radians, spread in an arc above the vase
            // mouth at (0.66a, 0.45). The hash adds a fixed small drop to each.
            for (int i = 0; i < 7; ++i)
            {
                const float ang = -1.2f + 0.4f * (float) i;
                const float bx = 0.66f * a + 0.09f * std::sin (ang), by = 0.40f - 0.07f * std::cos (ang) + 0.02f * hash (i, 9, 75);
                const float stem = capsuleDistance (x, y, 0.66f * a, 0.45f, bx, by, 0.002f);
                c = mix (c, rgb (60, 90, 40), cover (stem, f.pixel));
                const float bloom = ellipseDistance (x, y, bx, by, 0.022f, 0.018f) + 0.006f * (fbm (x * 200.0f, y * 200.0f, 2, 76) - 0.5f);
                // Each bloom is lit on its upper left. The large factors keep the gradient within
                // the bloom's small radius.
                const float petalLight = clamp01 (0.4f + 20.0f * (bx - x) + 10.0f * (by - y));
                c = mix (c, mix (rgb (120, 20, 30), rgb (224, 70, 70), petalLight), cover (bloom, f.pixel));
            }

            // A chair in the shadowed right corner.
            const float chair = std::min ({ boxDistance (x, y, 1.18f * a - 0.05f, 0.38f, 1.18f * a - 0.035f, 0.86f),
                                            boxDistance (x, y, 0.98f * a, 0.62f, 1.18f * a - 0.035f, 0.645f),
                                            boxDistance (x, y, 0.99f * a, 0.645f, 1.0f * a + 0.012f, 0.88f) });
            // The chair's back stands at 1.18 * a, past the right edge of the frame, so only part
            // of it shows.
            c = mix (c, rgb (30, 22, 18), cover (chair, f.pixel));
            return c;
        }

        C painting (float x, float y, const Frame& f)
        {
            const float a = f.aspect;
            // A dark green wall, the frame, and inside it a still life laid on in strokes.
            C c = rgb (48, 62, 54) * (0.8f + 0.2f * fbm (x * 30.0f, y * 30.0f, 3, 81));
            // The picture area spans 72% of the width and 76% of the height. The gilt frame is
            // 0.05 wide around it.
            const float x0 = 0.14f * a, x1 = 0.86f * a, y0 = 0.12f, y1 = 0.88f;
            const float outer = boxDistance (x, y, x0 - 0.05f, y0 - 0.05f, x1 + 0.05f, y1 + 0.05f);
            const float inner = boxDistance (x, y, x0, y0, x1, y1);
            // The gilt is brighter toward the top and toward the right.
            const float bevel = clamp01 (0.5f + 8.0f * ((x - 0.5f * a) * 0.2f - (y - 0.5f)));
            const C gilt = mix (rgb (96, 70, 30), rgb (214, 176, 96), bevel * (0.6f + 0.4f * fbm (x * 200.0f, y * 30.0f, 3, 82)));
            c = mix (c, gilt, cover (outer, f.pixel));

            if (inner < 0.0f)
            {
                // Brush strokes: the colour field sampled through a direction that wanders.
                const float angle = 6.0f * fbm (x * 3.0f, y * 3.0f, 3, 83);
                // Rotates the coordinates by a slowly wandering angle, up to 6 radians, so the
                // stretched noise below forms strokes that change direction across the canvas.
                const float u = x * std::cos (angle) + y * std::sin (angle), v = -x * std::sin (angle) + y * std::cos (angle);
                const float stroke = fbm (u * 18.0f, v * 160.0f, 3, 84);
                // Every shape inside the painting is sampled at these shifted coordinates, so its
                // edges follow the strokes. x and y move by the same amount.
                const float jx = x + 0.01f * (stroke - 0.5f), jy = y + 0.01f * (stroke - 0.5f);

                C p = mix (rgb (50, 38, 34), rgb (120, 90, 60), clamp01 ((jy - y0) / (y1 - y0) * 1.4f));   // dark ground
                const float table = smooth (0.64f, 0.66f, jy);
                p = mix (p, rgb (140, 96, 60) * (0.8f + 0.3f * stroke), table);
                const float bowl = ellipseDistance (jx, jy, 0.50f * a, 0.62f, 0.16f, 0.06f);
                // The bowl is lit on its left. Three-pixel edges keep all shapes in the painting
                // soft.
                p = mix (p, rgb (200, 196, 182) * (0.6f + 0.5f * clamp01 ((0.5f * a - jx) * 4.0f + 0.5f)), cover (bowl, f.pixel * 3.0f));
                // Each row holds x as a fraction of the aspect, y, the radius, and a colour index:
                // 0 red, 1 yellow, 2 green.
                const float fruits[][4] = { { 0.43f, 0.54f, 0.05f, 0 }, { 0.52f, 0.52f, 0.055f, 1 }, { 0.60f, 0.55f, 0.045f, 2 }, { 0.48f, 0.47f, 0.04f, 1 } };

                for (const auto& fr : fruits)
                {
                    const float d = ellipseDistance (jx, jy, fr[0] * a, fr[1], fr[2], fr[2]);
                    // Simplifies to 0.7 + 0.6 * (dx + dy) / r, which brightens toward the upper
                    // left. A point half a radius up and left of the centre gives 1.3, clamped to
                    // 1.
                    const float shade = clamp01 (0.3f + 6.0f * ((fr[0] * a - jx) + (fr[1] - jy)) / fr[2] * 0.1f + 0.4f);
                    const C base = fr[3] == 0 ? rgb (200, 60, 30) : fr[3] == 1 ? rgb (220, 170, 40) : rgb (110, 130, 40);
                    p = mix (p, base * (0.35f + 0.8f * shade), cover (d, f.pixel * 3.0f));
                }

                // The product of two fast sines makes a fine weave, varying by up to 7%.
                const float canvas = 0.93f + 0.07f * std::abs (std::sin (x * 900.0f) * std::sin (y * 900.0f));
                c = p * (canvas * (0.92f + 0.16f * stroke));
                // The gallery light from above.
                c = c * (1.05f - 0.35f * clamp01 ((y - y0) / (y1 - y0)));
            }

            return c;
        }

        // Routes each scene kind to its shader. Every shader takes the same scene coordinates and
        // frame.
        C shade (SceneKind kind, float x, float y, const Frame& f)
        {
            switch (kind)
            {
                case SceneKind::meadow:   return meadow (x, y, f);
                case SceneKind::beach:    return beach (x, y, f);
                case SceneKind::dusk:     return dusk (x, y, f);
                case SceneKind::portrait: return portrait (x, y, f);
                case SceneKind::interior: return interior (x, y, f);
                case SceneKind::painting: return painting (x, y, f);
            }

            // Any value outside the listed kinds falls through to black.
            return {};
        }
    }

    // Returns a fixed lowercase name for each kind, or "scene" for any other value.
    const char* sceneName (SceneKind kind)
    {
        switch (kind)
        {
            case SceneKind::meadow:   return "meadow";
            case SceneKind::beach:    return "beach";
            case SceneKind::dusk:     return "dusk";
            case SceneKind::portrait: return "portrait";
            case SceneKind::interior: return "interior";
            case SceneKind::painting: return "painting";
        }

        return "scene";
    }

    // Renders the scene in one pass over every pixel. Each pixel is shaded, then the lens falloff
    // and sensor noise are applied, and it is written fully opaque.
    juce::Image drawScene (SceneKind kind, int width, int height)
    {
        // Clamping to at least 1 keeps the aspect and pixel-size divisions below away from zero.
        width = std::max (1, width);
        height = std::max (1, height);
        // For 400 × 200 the aspect is 2 and one pixel is 0.005 scene units.
        const Frame frame { (float) width / (float) height, 1.0f / (float) height };
        juce::Image image (juce::Image::ARGB, width, height, false);
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int py = 0; py < height; ++py)
        {
            auto* row = data.getLinePointer (py);

            for (int px = 0; px < width; ++px)
            {
                // Both axes are divided by the height and sampled at pixel centres, so x runs
                // 0..aspect and y 0..1. In the 400 × 200 case the last pixel (399, 199) maps to
                // (1.9975, 0.9975).
                const float x = ((float) px + 0.5f) / (float) height, y = ((float) py + 0.5f) / (float) height;
                C c = shade (kind, x, y, frame);

                // The lens: light falls off toward the corners.
                const float rx = (x / frame.aspect - 0.5f) * 2.0f, ry = (y - 0.5f) * 2.0f;
                // rx and ry run from -1 to 1 across the frame, so r2 is 0 at the centre, 0.5 at
                // the middle of each edge and 1 in the corners.
                const float r2 = 0.5f * (rx * rx + ry * ry);
                // The factor is 0.87 at the middle of an edge and 0.6 in a corner.
                c = c * (1.0f - 0.28f * r2 * r2 - 0.12f * r2);

                // Sensor noise, a little stronger in the shadows.
                const float lum = (c.r + c.g + c.b) / 3.0f;
                // The noise is hashed from the pixel position, so the grain is the same on every
                // render. Its amplitude runs from ±0.009 in bright areas to ±0.019 in black.
                const float n = (hash (px, py, 991) - 0.5f) * (0.018f + 0.02f * (1.0f - clamp01 (lum)));
                // Adds the noise, clamps to 0..1 and rounds to the nearest byte.
                auto byte = [n] (float v) { return (uint8_t) std::lround (255.0f * clamp01 (v + n)); };
                // Pixels are addressed through the bitmap's own stride instead of assuming a
                // packed layout.
                auto* p = reinterpret_cast<juce::PixelARGB*> (row + px * data.pixelStride);
                p->setARGB (255, byte (c.r), byte (c.g), byte (c.b));
            }
        }

        return image;
    }

    // A square image of the meadow scene.
    juce::Image drawPresetScene (int size)
    {
        return drawScene (SceneKind::meadow, size, size);
    }
}
