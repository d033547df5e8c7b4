#include "PresetScene.h"

#include <cmath>

namespace presets
{
    namespace
    {
        /** A small seedable generator (SplitMix64), so the detail is the same on every run. */
        struct Rng
        {
            explicit Rng (uint64_t seed) noexcept : state (seed) {}

            uint64_t next() noexcept
            {
                uint64_t z = (state += 0x9E3779B97F4A7C15ull);
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
                return z ^ (z >> 31);
            }

            float uniform() noexcept                   { return (float) (next() >> 40) * (1.0f / 16777216.0f); }
            float range (float lo, float hi) noexcept  { return lo + (hi - lo) * uniform(); }

            uint64_t state;
        };

        using juce::Colour;

        /** A gently rolling ridge line: a sum of a few fixed waves. */
        float ridge (float x, float base, float amplitude, float phase)
        {
            return base + amplitude * (0.55f * std::sin (x * 5.1f + phase)
                                       + 0.30f * std::sin (x * 11.3f + phase * 1.7f)
                                       + 0.15f * std::sin (x * 23.7f + phase * 2.3f));
        }

        juce::Path ridgePath (float size, float base, float amplitude, float phase)
        {
            juce::Path p;
            p.startNewSubPath (0.0f, size);

            for (int i = 0; i <= 80; ++i)
            {
                const float x = (float) i / 80.0f;
                p.lineTo (x * size, ridge (x, base, amplitude, phase) * size);
            }

            p.lineTo (size, size);
            p.closeSubPath();
            return p;
        }

        /** A soft blob: a radial gradient from the colour to nothing. */
        void softBlob (juce::Graphics& g, float cx, float cy, float rx, float ry, Colour colour)
        {
            juce::ColourGradient grad (colour, cx, cy, colour.withAlpha (0.0f), cx + rx, cy, true);
            g.setGradientFill (grad);
            g.fillEllipse (cx - rx, cy - ry, 2.0f * rx, 2.0f * ry);
        }

        void drawSky (juce::Graphics& g, float s)
        {
            juce::ColourGradient sky (Colour (96, 142, 196), 0.0f, 0.0f, Colour (226, 229, 222), 0.0f, 0.60f * s, false);
            sky.addColour (0.55, Colour (165, 194, 222));
            g.setGradientFill (sky);
            g.fillRect (0.0f, 0.0f, s, s);

            // Late afternoon light from the upper right.
            softBlob (g, 0.80f * s, 0.16f * s, 0.45f * s, 0.45f * s, Colour (255, 244, 214).withAlpha (0.55f));

            Rng rng (7);
            const float clouds[][4] = { { 0.22f, 0.14f, 0.20f, 0.05f }, { 0.62f, 0.09f, 0.16f, 0.035f },
                                        { 0.47f, 0.27f, 0.24f, 0.045f }, { 0.90f, 0.32f, 0.14f, 0.03f } };

            for (const auto& c : clouds)
            {
                for (int i = 0; i < 16; ++i)
                {
                    const float dx = rng.range (-1.0f, 1.0f) * c[2];
                    const float dy = rng.range (-0.6f, 0.4f) * c[3];
                    const float r = rng.range (0.35f, 0.7f) * c[3] * 2.2f;
                    softBlob (g, (c[0] + dx) * s, (c[1] + dy) * s, r * 1.8f * s, r * s,
                              Colour (255, 255, 252).withAlpha (0.55f));
                }

                // A greyer belly under each cloud.
                softBlob (g, c[0] * s, (c[1] + c[3] * 0.6f) * s, c[2] * 0.9f * s, c[3] * 0.6f * s,
                          Colour (170, 178, 192).withAlpha (0.25f));
            }

            // A few birds far away.
            g.setColour (Colour (60, 62, 70).withAlpha (0.8f));
            const float birds[][3] = { { 0.30f, 0.21f, 0.012f }, { 0.34f, 0.19f, 0.009f }, { 0.37f, 0.225f, 0.007f } };

            for (const auto& b : birds)
            {
                juce::Path p;
                p.startNewSubPath ((b[0] - b[2]) * s, (b[1] - b[2] * 0.5f) * s);
                p.quadraticTo (b[0] * s - b[2] * 0.4f * s, (b[1] - b[2] * 0.6f) * s, b[0] * s, b[1] * s);
                p.quadraticTo (b[0] * s + b[2] * 0.4f * s, (b[1] - b[2] * 0.6f) * s, (b[0] + b[2]) * s, (b[1] - b[2] * 0.5f) * s);
                g.strokePath (p, juce::PathStrokeType (0.0035f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
        }

        void drawHills (juce::Graphics& g, float s)
        {
            // Far hills fade into the haze, near ones are darker and greener.
            g.setGradientFill (juce::ColourGradient (Colour (132, 150, 168), 0.0f, 0.47f * s, Colour (168, 180, 180), 0.0f, 0.62f * s, false));
            g.fillPath (ridgePath (s, 0.52f, 0.035f, 0.4f));

            g.setGradientFill (juce::ColourGradient (Colour (104, 128, 110), 0.0f, 0.55f * s, Colour (128, 148, 110), 0.0f, 0.66f * s, false));
            g.fillPath (ridgePath (s, 0.585f, 0.025f, 2.1f));

            // A line of distant poplars along the middle ridge.
            Rng rng (11);

            for (int i = 0; i < 14; ++i)
            {
                const float x = 0.05f + (float) i * 0.032f + rng.range (-0.006f, 0.006f);
                const float base = ridge (x, 0.585f, 0.025f, 2.1f) + 0.01f;
                const float h = rng.range (0.05f, 0.08f);
                const float w = h * 0.28f;
                g.setColour (Colour (62, 86, 66).interpolatedWith (Colour (96, 116, 96), rng.uniform() * 0.5f));
                g.fillEllipse ((x - w / 2) * s, (base - h) * s, w * s, h * s);
            }
        }

        void drawMeadow (juce::Graphics& g, float s)
        {
            juce::ColourGradient field (Colour (134, 152, 86), 0.0f, 0.62f * s, Colour (66, 92, 46), 0.0f, s, false);
            g.setGradientFill (field);
            g.fillPath (ridgePath (s, 0.645f, 0.012f, 4.0f));

            // The path from the lower edge up to the house.
            juce::Path track;
            track.startNewSubPath (0.36f * s, s);
            track.cubicTo (0.44f * s, 0.86f * s, 0.58f * s, 0.78f * s, 0.60f * s, 0.70f * s);
            track.lineTo (0.625f * s, 0.70f * s);
            track.cubicTo (0.63f * s, 0.79f * s, 0.60f * s, 0.88f * s, 0.62f * s, s);
            track.closeSubPath();
            g.setGradientFill (juce::ColourGradient (Colour (198, 184, 150), 0.0f, 0.70f * s, Colour (156, 136, 100), 0.0f, s, false));
            g.fillPath (track);
        }

        void drawTree (juce::Graphics& g, float s, float cx, float baseY, float height, uint64_t seed)
        {
            Rng rng (seed);
            const float trunkW = height * 0.07f;

            g.setColour (Colour (70, 52, 38));
            juce::Path trunk;
            trunk.startNewSubPath ((cx - trunkW) * s, baseY * s);
            trunk.lineTo ((cx - trunkW * 0.45f) * s, (baseY - height * 0.55f) * s);
            trunk.lineTo ((cx + trunkW * 0.45f) * s, (baseY - height * 0.55f) * s);
            trunk.lineTo ((cx + trunkW) * s, baseY * s);
            trunk.closeSubPath();
            g.fillPath (trunk);

            // Branches reaching into the crown.
            g.drawLine (cx * s, (baseY - height * 0.45f) * s, (cx - height * 0.18f) * s, (baseY - height * 0.7f) * s, trunkW * 0.5f * s);
            g.drawLine (cx * s, (baseY - height * 0.5f) * s, (cx + height * 0.2f) * s, (baseY - height * 0.72f) * s, trunkW * 0.45f * s);

            // The crown: dark clusters first, lit ones on the upper right last.
            const float crownY = baseY - height * 0.72f, crownR = height * 0.36f;

            for (int pass = 0; pass < 3; ++pass)
            {
                const Colour shades[] = { Colour (38, 60, 34), Colour (64, 92, 48), Colour (112, 140, 70) };
                const int count = pass == 2 ? 22 : 36;

                for (int i = 0; i < count; ++i)
                {
                    const float a = rng.range (0.0f, juce::MathConstants<float>::twoPi);
                    const float d = std::sqrt (rng.uniform()) * crownR * (pass == 2 ? 0.75f : 1.0f);
                    float x = cx + std::cos (a) * d * 1.1f;
                    float y = crownY + std::sin (a) * d * 0.85f;

                    if (pass == 2) { x += crownR * 0.2f; y -= crownR * 0.2f; }

                    const float r = rng.range (0.18f, 0.32f) * crownR;
                    g.setColour (shades[pass].interpolatedWith (Colour (90, 110, 60), rng.uniform() * 0.3f).withAlpha (0.9f));
                    g.fillEllipse ((x - r) * s, (y - r * 0.85f) * s, 2 * r * s, 1.7f * r * s);
                }
            }
        }

        void drawHouse (juce::Graphics& g, float s)
        {
            const float left = 0.55f, right = 0.76f, side = 0.84f, eaves = 0.585f, ground = 0.695f;

            // Side wall in shade, front gable in the light.
            g.setColour (Colour (176, 168, 150));
            g.fillRect (right * s, (eaves + 0.005f) * s, (side - right) * s, (ground - eaves - 0.005f) * s);
            g.setColour (Colour (232, 226, 208));
            g.fillRect (left * s, eaves * s, (right - left) * s, (ground - eaves) * s);

            juce::Path gable;
            gable.addTriangle (left * s, eaves * s, right * s, eaves * s, (left + right) / 2 * s, (eaves - 0.09f) * s);
            g.setColour (Colour (224, 216, 196));
            g.fillPath (gable);

            // Roof over the side, slate dark, and the gable's edge.
            juce::Path roof;
            roof.startNewSubPath ((left + right) / 2 * s, (eaves - 0.095f) * s);
            roof.lineTo ((side + 0.04f) * s, (eaves - 0.095f) * s);
            roof.lineTo ((side + 0.01f) * s, (eaves + 0.008f) * s);
            roof.lineTo ((right + 0.005f) * s, (eaves + 0.008f) * s);
            roof.closeSubPath();
            g.setGradientFill (juce::ColourGradient (Colour (92, 60, 52), 0.0f, (eaves - 0.095f) * s, Colour (58, 40, 36), 0.0f, eaves * s, false));
            g.fillPath (roof);

            g.setColour (Colour (60, 42, 38));
            juce::Path edge;
            edge.startNewSubPath ((left - 0.01f) * s, (eaves + 0.006f) * s);
            edge.lineTo ((left + right) / 2 * s, (eaves - 0.097f) * s);
            edge.lineTo ((right + 0.01f) * s, (eaves + 0.006f) * s);
            g.strokePath (edge, juce::PathStrokeType (0.008f * s));

            // Roof courses.
            g.setColour (Colour (40, 28, 26).withAlpha (0.5f));

            for (int i = 1; i < 5; ++i)
            {
                const float y = eaves - 0.095f + (float) i * 0.02f;
                g.drawLine (((left + right) / 2 + (float) i * 0.02f * 0.55f) * s, y * s, (side + 0.04f - (float) i * 0.006f) * s, y * s, 0.0025f * s);
            }

            // Chimney with a thin curl of smoke.
            g.setColour (Colour (120, 74, 60));
            g.fillRect ((side - 0.035f) * s, (eaves - 0.125f) * s, 0.022f * s, 0.05f * s);
            for (int i = 0; i < 6; ++i)
                softBlob (g, (side - 0.024f + (float) i * 0.012f) * s, (eaves - 0.14f - (float) i * 0.022f) * s,
                          (0.012f + (float) i * 0.004f) * s, (0.009f + (float) i * 0.003f) * s,
                          Colour (236, 236, 236).withAlpha (0.35f - (float) i * 0.04f));

            // Windows with frames and bars; a door.
            auto window = [&g, s] (float x, float y, float w, float h)
            {
                g.setColour (Colour (250, 248, 240));
                g.fillRect ((x - 0.004f) * s, (y - 0.004f) * s, (w + 0.008f) * s, (h + 0.008f) * s);
                g.setColour (Colour (44, 52, 60));
                g.fillRect (x * s, y * s, w * s, h * s);
                g.setColour (Colour (150, 170, 186).withAlpha (0.5f));
                g.fillRect (x * s, y * s, w * 0.45f * s, h * 0.4f * s);
                g.setColour (Colour (250, 248, 240));
                g.drawLine ((x + w / 2) * s, y * s, (x + w / 2) * s, (y + h) * s, 0.003f * s);
                g.drawLine (x * s, (y + h / 2) * s, (x + w) * s, (y + h / 2) * s, 0.003f * s);
            };

            window (0.572f, 0.608f, 0.035f, 0.04f);
            window (0.705f, 0.608f, 0.035f, 0.04f);
            window (0.643f, 0.535f, 0.028f, 0.03f);
            window (0.78f, 0.615f, 0.03f, 0.035f);

            g.setColour (Colour (86, 58, 42));
            g.fillRect (0.636f * s, 0.63f * s, 0.036f * s, (ground - 0.63f) * s);
            g.setColour (Colour (200, 170, 90));
            g.fillEllipse (0.665f * s, 0.665f * s, 0.004f * s, 0.004f * s);

            // Shadow along the foot of the walls.
            g.setColour (Colour (40, 50, 30).withAlpha (0.35f));
            g.fillRect (left * s, (ground - 0.004f) * s, (side - left + 0.02f) * s, 0.008f * s);
        }

        void drawFence (juce::Graphics& g, float s)
        {
            Rng rng (23);
            juce::Path rail;
            bool first = true;

            for (int i = 0; i < 9; ++i)
            {
                const float x = 0.70f + (float) i * 0.04f;
                const float top = 0.74f + (float) i * 0.012f + rng.range (-0.004f, 0.004f);
                const float h = 0.06f + (float) i * 0.004f;
                g.setColour (Colour (92, 74, 56));
                g.fillRect (x * s, top * s, 0.008f * s, h * s);

                const juce::Point<float> p (x * s, (top + h * 0.3f) * s);

                if (first)  rail.startNewSubPath (p);
                else        rail.lineTo (p);

                first = false;
            }

            g.setColour (Colour (80, 66, 52));
            g.strokePath (rail, juce::PathStrokeType (0.004f * s));
            g.strokePath (rail, juce::PathStrokeType (0.004f * s), juce::AffineTransform::translation (0.0f, 0.028f * s));
        }

        void drawFigure (juce::Graphics& g, float s)
        {
            // A woman in a long coat and hat, walking toward the house, turned a little.
            const float x = 0.47f, foot = 0.90f, h = 0.20f;

            g.setColour (Colour (40, 44, 30).withAlpha (0.35f));
            g.fillEllipse ((x - 0.01f) * s, (foot - 0.008f) * s, 0.08f * s, 0.016f * s);

            // Legs and shoes.
            g.setColour (Colour (40, 36, 34));
            g.fillRect ((x - 0.016f) * s, (foot - h * 0.2f) * s, 0.011f * s, h * 0.2f * s);
            g.fillRect ((x + 0.006f) * s, (foot - h * 0.22f) * s, 0.011f * s, h * 0.21f * s);
            g.fillEllipse ((x - 0.02f) * s, (foot - 0.008f) * s, 0.02f * s, 0.009f * s);
            g.fillEllipse ((x + 0.004f) * s, (foot - 0.012f) * s, 0.02f * s, 0.009f * s);

            // Coat: a long, slightly flared shape.
            juce::Path coat;
            coat.startNewSubPath ((x - 0.022f) * s, (foot - h * 0.78f) * s);
            coat.lineTo ((x + 0.022f) * s, (foot - h * 0.78f) * s);
            coat.quadraticTo ((x + 0.03f) * s, (foot - h * 0.5f) * s, (x + 0.036f) * s, (foot - h * 0.19f) * s);
            coat.lineTo ((x - 0.036f) * s, (foot - h * 0.19f) * s);
            coat.quadraticTo ((x - 0.03f) * s, (foot - h * 0.5f) * s, (x - 0.022f) * s, (foot - h * 0.78f) * s);
            coat.closeSubPath();
            g.setGradientFill (juce::ColourGradient (Colour (110, 64, 52), (x + 0.03f) * s, 0.0f, Colour (62, 36, 32), (x - 0.03f) * s, 0.0f, false));
            g.fillPath (coat);

            // Belt and a row of buttons: small things the eye finds.
            g.setColour (Colour (44, 28, 24));
            g.fillRect ((x - 0.025f) * s, (foot - h * 0.55f) * s, 0.05f * s, 0.006f * s);
            g.setColour (Colour (210, 190, 150));
            for (int i = 0; i < 3; ++i)
                g.fillEllipse ((x - 0.002f) * s, (foot - h * (0.72f - (float) i * 0.07f)) * s, 0.004f * s, 0.004f * s);

            // Arms: one along the body, one holding a basket.
            g.setColour (Colour (84, 48, 40));
            g.drawLine ((x - 0.022f) * s, (foot - h * 0.76f) * s, (x - 0.032f) * s, (foot - h * 0.45f) * s, 0.011f * s);
            g.drawLine ((x + 0.022f) * s, (foot - h * 0.76f) * s, (x + 0.04f) * s, (foot - h * 0.52f) * s, 0.011f * s);
            g.setColour (Colour (170, 130, 80));
            g.fillRoundedRectangle ((x + 0.03f) * s, (foot - h * 0.52f) * s, 0.035f * s, 0.022f * s, 0.004f * s);
            g.setColour (Colour (120, 88, 50));
            g.drawEllipse ((x + 0.034f) * s, (foot - h * 0.6f) * s, 0.027f * s, 0.03f * s, 0.003f * s);

            // Head, hair and a brimmed hat.
            g.setColour (Colour (224, 186, 156));
            g.fillEllipse ((x - 0.013f) * s, (foot - h * 0.93f) * s, 0.026f * s, 0.03f * s);
            g.setColour (Colour (70, 46, 30));
            g.fillEllipse ((x - 0.015f) * s, (foot - h * 0.85f) * s, 0.03f * s, 0.012f * s);
            g.setColour (Colour (52, 44, 40));
            g.fillEllipse ((x - 0.03f) * s, (foot - h * 0.95f) * s, 0.06f * s, 0.012f * s);
            g.fillRoundedRectangle ((x - 0.015f) * s, (foot - h * 1.02f) * s, 0.03f * s, 0.02f * s, 0.006f * s);
            g.setColour (Colour (150, 60, 50));
            g.fillRect ((x - 0.015f) * s, (foot - h * 0.965f) * s, 0.03f * s, 0.004f * s);
        }

        void drawGrassDetail (juce::Graphics& g, float s)
        {
            Rng rng (31);

            // Blades: short, denser and longer toward the viewer.
            for (int i = 0; i < 2600; ++i)
            {
                const float t = std::pow (rng.uniform(), 0.7f);
                const float y = 0.66f + t * 0.34f;
                const float x = rng.uniform();
                const float len = (0.006f + t * 0.026f) * rng.range (0.6f, 1.2f);
                const float lean = rng.range (-0.4f, 0.4f) * len;
                const bool lit = rng.uniform() < 0.45f;
                const auto colour = lit ? Colour (150, 170, 90) : Colour (48, 72, 36);
                g.setColour (colour.withAlpha (rng.range (0.35f, 0.8f)));
                g.drawLine (x * s, y * s, (x + lean) * s, (y - len) * s, (0.0015f + t * 0.002f) * s);
            }

            // Field flowers near the front.
            const Colour petals[] = { Colour (240, 236, 220), Colour (236, 200, 80), Colour (200, 90, 80) };

            for (int i = 0; i < 140; ++i)
            {
                const float t = rng.uniform();
                const float x = rng.uniform(), y = 0.74f + t * 0.25f;
                const float r = (0.002f + t * 0.004f) * s;
                g.setColour (petals[i % 3].withAlpha (0.9f));
                g.fillEllipse (x * s - r, y * s - r, 2 * r, 2 * r);
            }
        }

        /** Fine grain and a mild lens fall-off, as a real print has. */
        void addFilmTexture (juce::Image& image)
        {
            Rng rng (41);
            const int w = image.getWidth(), h = image.getHeight();
            juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);

            for (int y = 0; y < h; ++y)
            {
                for (int x = 0; x < w; ++x)
                {
                    const float dx = ((float) x + 0.5f) / (float) w - 0.5f, dy = ((float) y + 0.5f) / (float) h - 0.5f;
                    const float falloff = 1.0f - 0.22f * (dx * dx + dy * dy) * 2.0f;
                    const float grain = (rng.uniform() + rng.uniform() - 1.0f) * 9.0f;
                    const auto c = bits.getPixelColour (x, y);
                    auto channel = [falloff, grain] (juce::uint8 v)
                    {
                        return (juce::uint8) juce::jlimit (0, 255, (int) std::lround ((float) v * falloff + grain));
                    };
                    bits.setPixelColour (x, y, Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue())));
                }
            }
        }
    }

    juce::Image drawPresetScene (int size)
    {
        juce::Image image (juce::Image::RGB, size, size, true, juce::SoftwareImageType());
        const float s = (float) size;

        {
            juce::Graphics g (image);
            drawSky (g, s);
            drawHills (g, s);
            drawMeadow (g, s);
            drawTree (g, s, 0.88f, 0.66f, 0.22f, 3);      // behind the house
            drawHouse (g, s);
            drawTree (g, s, 0.44f, 0.68f, 0.16f, 5);
            drawTree (g, s, 0.16f, 0.80f, 0.52f, 9);      // the big tree at the left
            drawFence (g, s);
            drawGrassDetail (g, s);
            drawFigure (g, s);
        }

        addFilmTexture (image);
        return image;
    }
}
