/*
 * Command-line front ends that load images and height fields, run one lighting or relief routine
 * over them, and print a checksum so runs with different thread counts can be compared. Height
 * fields come from a binary PGM or from any readable picture's grey channel, scaled by
 * --height-scale. Scene loads the image, height field and optional mask, and demands that all
 * three share one size. Light lists, colours and thread counts are parsed before any image is
 * read, so bad options fail early. shading-save and shading-load round-trip a shading through its
 * stored text, and math3d drives the matrix, quaternion, ray and matrix-stack functions directly.
 */
#include "SxToolFilterArgs.h"
#include "core/storage/SxFileRead.h"
#include "SxToolOptions.h"

#include "algorithms/lighting/SxBevelEdges.h"
#include "algorithms/lighting/SxBumpEmboss.h"
#include "algorithms/lighting/SxCastShadows.h"
#include "algorithms/lighting/SxIlluminate3D.h"
#include "algorithms/lighting/SxPerspective.h"
#include "algorithms/lighting/SxShadowPaper.h"
#include "algorithms/math/SxMatrixStack.h"
#include "algorithms/math/SxQuaternion.h"
#include "core/storage/SxPropertySet.h"
#include "core/util/SxRowBands.h"

#include <cctype>
#include <map>

/*  Subcommands of the relief lighting (shading settings, illuminate-3D, bevels, cast
    shadows, shadow paper, perspective, emboss) and of the 3-D math library. */
namespace sxtool
{
    namespace
    {
        /** Stable text of an image's bytes, so thread counts can be compared from outside. */
        juce::String checksum (const SxImageRgbaBytes& image)
        {
            // Hashes every pixel byte row by row, XOR then multiply in 64 bits. Only the first
            // width * 4 bytes of each row count, whatever the row stride is.
            uint64_t h = 1469598103934665603ull;

            for (int y = 0; y < image.height; ++y)
            {
                const auto* bytes = reinterpret_cast<const uint8_t*> (image.getLinePointer (y));

                for (int i = 0; i < image.width * 4; ++i)
                    h = (h ^ bytes[i]) * 1099511628211ull;
            }

            // Printed as hex of the same 64 bits cast to a signed integer.
            return juce::String::toHexString ((juce::int64) h);
        }

        /** A binary PGM (P5, up to 16 bits), or any picture the framework reads (its grey),
            as heights value / maximum x scale. */
        std::unique_ptr<SxHeightField> loadHeightField (const juce::String& path, float heightScale, juce::String& error)
        {
            juce::MemoryBlock data;
            const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

            // The read is capped at 1 GiB; any failed read reports the path.
            if (! SxFileRead::readWhole (file, (juce::int64) 1 << 30, data).ok())
            {
                error = "cannot read height field '" + path + "'";
                return nullptr;
            }

            const auto* bytes = static_cast<const uint8_t*> (data.getData());
            const size_t size = data.getSize();

            // The "P5" magic selects the binary PGM path; everything else goes to the framework's
            // picture loader below.
            if (size > 2 && bytes[0] == 'P' && bytes[1] == '5')
            {
                size_t pos = 2;
                long values[3] = {};

                // Reads width, height and maximum in that order, each after skipping whitespace
                // and '#' comments that run to end of line.
                for (auto& v : values)
                {
                    while (pos < size && (std::isspace (bytes[pos]) || bytes[pos] == '#'))
                    {
                        if (bytes[pos] == '#')
                            while (pos < size && bytes[pos] != '\n')
                                ++pos;
                        else
                            ++pos;
                    }

                    // A value stops accumulating digits once it reaches 1000000, so the long
                    // cannot overflow.
                    while (pos < size && std::isdigit (bytes[pos]) && v < 1000000)
                        v = v * 10 + (bytes[pos++] - '0');
                }

                ++pos;    // the single blank after the maximum
                const long w = values[0], h = values[1], maxValue = values[2];
                // A maximum above 255 means two bytes per sample, read high byte first below.
                const int bytesPerValue = maxValue > 255 ? 2 : 1;

                // Rejects non-positive sizes, a maximum outside 1..65535, and a body shorter than
                // w * h samples. The product is formed in 64 bits so a large header cannot wrap
                // the comparison.
                if (w <= 0 || h <= 0 || maxValue <= 0 || maxValue > 65535 || ! sxIsValidImageSize (w, h)
                     || pos > size || (uint64_t) (size - pos) < (uint64_t) w * (uint64_t) h * (uint64_t) bytesPerValue)
                {
                    error = "damaged PGM '" + path + "'";
                    return nullptr;
                }

                // The checks above leave at least w * h * bytesPerValue bytes after pos, so every
                // sample read below stays inside the buffer.
                auto field = std::make_unique<SxHeightField> ((int) w, (int) h);

                for (size_t i = 0; i < (size_t) (w * h); ++i)
                {
                    const uint8_t* p = bytes + pos + i * (size_t) bytesPerValue;
                    const int v = bytesPerValue == 2 ? (p[0] << 8) | p[1] : p[0];
                    // Example: maximum 1023, sample 512 and height scale 10 give 512 / 1023 * 10,
                    // about 5.005.
                    field->data[i] = (float) v / (float) maxValue * heightScale;
                }

                return field;
            }

            // Grey pictures map 0..255 onto 0..heightScale, so a grey of 255 gives the full scale.
            auto grey = loadGreyImage (path);

            if (grey == nullptr)
            {
                error = "cannot read height field '" + path + "'";
                return nullptr;
            }

            auto field = std::make_unique<SxHeightField> (grey->width, grey->height);

            for (size_t i = 0; i < (size_t) grey->width * (size_t) grey->height; ++i)
                field->data[i] = (float) grey->data[i] / 255.0f * heightScale;

            return field;
        }

        /** "--lights AZ,EL[,R,G,B,A];..." in degrees replaces the shading's lights. */
        bool applyLights (const Options& o, SxShading& shading, juce::String& error)
        {
            // Without --lights the shading keeps the lights it was constructed with.
            if (! o.has ("--lights"))
                return true;

            // Given lights replace the existing ones rather than adding to them.
            shading.clearLights();

            for (auto& item : juce::StringArray::fromTokens (o.named.at ("--lights"), ";", ""))
            {
                auto parts = juce::StringArray::fromTokens (item, ",", "");
                float az = 0, el = 0;

                // Each item needs two or six fields. Example: "30,45;210,20,255,0,0,255" gives a
                // default-coloured light at azimuth 30 and an opaque red one at azimuth 210.
                if ((parts.size() != 2 && parts.size() != 6) || ! parseFloat (parts[0], az) || ! parseFloat (parts[1], el))
                {
                    error = "--lights takes AZ,EL[,R,G,B,A] items separated by ';'";
                    return false;
                }

                // As the six-field case shows, sxPackColour takes alpha, red, green, blue, so the
                // default is white at alpha 127.
                uint32_t colour = sxPackColour (127, 255, 255, 255);

                if (parts.size() == 6)
                {
                    int c[4];

                    for (int i = 0; i < 4; ++i)
                        if (! parseInt (parts[i + 2], c[i]) || c[i] < 0 || c[i] > 255)
                        {
                            error = "light colours are R,G,B,A from 0 to 255";
                            return false;
                        }

                    // Input arrives as R,G,B,A and is reordered so alpha goes first.
                    colour = sxPackColour ((uint8_t) c[3], (uint8_t) c[0], (uint8_t) c[1], (uint8_t) c[2]);
                }

                shading.lights.push_back (new SxLight (az, el, colour));
            }

            return true;
        }

        // An absent option leaves the caller's default colour in place and counts as success.
        bool colourOption (const Options& o, const char* name, uint32_t& colour)
        {
            if (! o.has (name))
                return true;

            return parsePackedColour (o.named.at (name), 4, colour);
        }

        /** IN.png and HEIGHT.pgm (positional 0 and 1) and the optional --mask, all of one size. */
        struct Scene
        {
            // Images are freed through their own release() rather than delete, hence the custom
            // deleters on image and mask.
            std::unique_ptr<SxImageRgbaBytes, void (*) (SxImageRgbaBytes*)> image { nullptr, [] (SxImageRgbaBytes* i) { if (i) i->release(); } };
            std::unique_ptr<SxHeightField> field;
            std::unique_ptr<SxImageAlphaByte, void (*) (SxImageAlphaByte*)> mask { nullptr, [] (SxImageAlphaByte* m) { if (m) m->release(); } };

            bool load (const Options& o, float heightScale, juce::String& error)
            {
                // Loads the image, the height field, then the mask, stopping at the first failure;
                // the height-field loader fills error itself.
                image = loadImage (o.positional[0]);

                if (image == nullptr)
                {
                    error = "cannot read image '" + o.positional[0] + "'";
                    return false;
                }

                field = loadHeightField (o.positional[1], heightScale, error);

                if (field == nullptr)
                    return false;

                if (field->width != image->width || field->height != image->height)
                {
                    error = "the height field must have the image's size";
                    return false;
                }

                if (o.has ("--mask"))
                {
                    mask = loadGreyImage (o.named.at ("--mask"));

                    // The mask must match the image size exactly, as the height field must above.
                    if (mask == nullptr || mask->width != image->width || mask->height != image->height)
                    {
                        error = "the mask must be readable and have the image's size";
                        return false;
                    }
                }

                return true;
            }
        };

        // Prints the shading values that the round-trip commands compare: ambient colour, caustic,
        // highlight width, translucency, then each light's type, angles, strength and shadow
        // radius.
        void printShading (const SxShading& s)
        {
            const auto& a = s.ambientLight;
            print ("ambient", juce::String (a.r) + "," + juce::String (a.g) + "," + juce::String (a.b) + "," + juce::String (a.a));
            print ("caustic", juce::String (s.caustic));
            print ("highlightWidth", juce::String (s.highlightWidth));
            print ("illuminateAsTranslucent", s.illuminateAsTranslucent ? "true" : "false");
            print ("lightCount", juce::String ((int) s.lights.size()));

            for (size_t i = 0; i < s.lights.size(); ++i)
            {
                const auto* l = s.lights[i];
                print ("light" + juce::String ((int) i), "type " + juce::String (l->lightType) + " azimuth " + juce::String (l->azimuth)
                       + " elevation " + juce::String (l->elevation) + " strength " + juce::String (l->lightStrength)
                       + " shadowRadius " + juce::String (l->shadowRadius));
            }
        }

        //==============================================================================
        const SxToolCommand shadingSave ("shading-save", "shading-save OUT.xml [--lights AZ,EL[,R,G,B,A];...] [--caustic V] [--translucent]",
                                         [] (const Args& a)
        {
            Options o (a, { "--translucent" });
            SxShading shading;
            juce::String error;

            // Exactly one positional argument, OUT.xml, is accepted; any option parse error also
            // prints usage.
            if (o.positional.size() != 1 || o.error.isNotEmpty())
                return fail ("usage: shading-save OUT.xml [--lights AZ,EL[,R,G,B,A];...] [--caustic V] [--translucent]");

            // applyLights sets error itself, so the fallback message only covers a bad --caustic.
            if (! applyLights (o, shading, error) || ! o.number ("--caustic", shading.caustic, 0.0f))
                return fail (error.isNotEmpty() ? error : "--caustic must be a number");

            shading.illuminateAsTranslucent = o.has ("--translucent");
            SxPropertySet parent;
            // The shading stores itself as one string value under "shading" in a parent set, and
            // that string is what gets written to disk.
            shading.saveToPropertySet (parent, "shading");
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (o.positional[0]);

            if (! file.replaceWithText (parent.getValue ("shading")))
                return fail ("cannot write '" + o.positional[0] + "'");

            printShading (shading);
            return 0;
        });

        const SxToolCommand shadingLoad ("shading-load", "shading-load IN.xml [OUT.xml]", [] (const Args& a)
        {
            if (a.empty() || a.size() > 2)
                return fail ("usage: shading-load IN.xml [OUT.xml]");

            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (a[0]);

            // A stored shading is a few hundred bytes.
            juce::String reason;
            // Reads at most 1 MiB; an empty reason means the read succeeded.
            const auto text = SxFileRead::readText (file, 1024 * 1024, &reason);

            if (reason.isNotEmpty())
                return fail ("cannot read '" + a[0] + "': " + reason);

            SxPropertySet parent;
            // Mirrors shading-save: the text goes under the same key, so restoreFromPropertySet
            // finds it where saveToPropertySet put it.
            parent.setValue ("shading", text);

            // The text is parsed here only to reject input that is not stored XML before
            // restoring.
            if (SxPropertySet::parseStoredXml (parent.getValue ("shading")) == nullptr)
                return fail ("not a stored shading: '" + a[0] + "'");

            SxShading shading;
            shading.restoreFromPropertySet (parent, "shading");
            printShading (shading);

            if (a.size() == 2)
            {
                SxPropertySet again;
                shading.saveToPropertySet (again, "shading");

                if (! juce::File::getCurrentWorkingDirectory().getChildFile (a[1]).replaceWithText (again.getValue ("shading")))
                    return fail ("cannot write '" + a[1] + "'");

                // Compares the re-saved text with the input text, so "identical" is true only when
                // load followed by save reproduces the input exactly.
                print ("identical", again.getValue ("shading") == parent.getValue ("shading") ? "true" : "false");
            }

            return 0;
        });

        const SxToolCommand illuminate ("illuminate",
            "illuminate IN.png HEIGHT.pgm OUT.png [--lights AZ,EL[,R,G,B,A];...] [--threads N] [--height-scale H] [--mask M.png] "
            "[--strength S] [--caustic C] [--refraction R] [--fixed R,G,B,A]",
            [] (const Args& a)
        {
            Options o (a);
            juce::String error;
            float heightScale, strength;
            SxShading shading;
            SxMaterial material;
            uint32_t fixed = 0;

            if (o.positional.size() != 3 || o.error.isNotEmpty())
                return fail ("usage: illuminate IN.png HEIGHT.pgm OUT.png [--lights ...] [--threads N] [--height-scale H] [--mask M.png] "
                             "[--strength S] [--caustic C] [--refraction R] [--fixed R,G,B,A]");

            // Defaults: height scale 10, strength 1, caustic 0, refraction 0.
            if (! o.number ("--height-scale", heightScale, 10.0f) || ! o.number ("--strength", strength, 1.0f)
                 || ! o.number ("--caustic", shading.caustic, 0.0f) || ! o.number ("--refraction", material.refraction, 0.0f))
                return fail ("options take numbers");

            if (! colourOption (o, "--fixed", fixed))
                return fail ("--fixed takes R,G,B,A from 0 to 255");

            if (! applyLights (o, shading, error) || ! applyThreads (o, error))
                return fail (error);

            Scene scene;

            if (! scene.load (o, heightScale, error))
                return fail (error);

            auto& image = scene.image;
            auto& field = scene.field;
            auto& mask = scene.mask;

            // --fixed switches the shading to one fixed colour.
            if (o.has ("--fixed"))
            {
                shading.useFixedColour = true;
                shading.fixedColour = SxPixel::fromWord (fixed);
            }

            // The copy keeps the original pixels as the background source while image is
            // overwritten in place.
            const SxImageRgbaBytes background (*image);
            // The shading is prepared on the image and the material on the height field before
            // illuminate3D uses both.
            shading.prepare (*image, true);
            material.prepare (field.get(), false);
            timed ([&] { shading.illuminate3D (&background, image.get(), mask.get(), field.get(), &material, strength); });
            // Reports the thread count in effect next to the checksum, so outputs can be compared
            // across --threads values.
            print ("threads", juce::String (getFilterThreadCount()));
            print ("checksum", checksum (*image));
            return finishColour (*image, o.positional[2]);
        });

        const SxToolCommand bevel ("bevel",
            "bevel TYPE(0..3) CONTENT.png MASK.png OUT.png [--width W] [--roughness R] [--seed S] [--colour R,G,B,A] "
            "[--scale S] [--height-scale H] [--texture T] [--lit] [--fringe F.png] [--background B.png]",
            [] (const Args& a)
        {
            Options o (a, { "--lit" });
            int type = 0, seed = 1;
            float width, roughness, scale, heightScale, texture;
            // The default bevel colour packs alpha 255 with red 242, green 236 and blue 222.
            uint32_t colour = sxPackColour (255, 242, 236, 222);

            if (o.positional.size() != 4 || o.error.isNotEmpty() || ! parseInt (o.positional[0], type))
                return fail ("usage: bevel TYPE(0..3) CONTENT.png MASK.png OUT.png [--width W] [--roughness R] [--seed S] "
                             "[--colour R,G,B,A] [--scale S] [--height-scale H] [--texture T] [--lit] [--fringe F.png] [--background B.png]");

            if (! o.number ("--width", width, 0.5f) || ! o.number ("--roughness", roughness, 0.5f)
                 || ! o.number ("--scale", scale, -1.0f) || ! o.number ("--height-scale", heightScale, 1.0f)
                 || ! o.number ("--texture", texture, 0.5f)
                 || (o.has ("--seed") && ! parseInt (o.named.at ("--seed"), seed)))
                return fail ("options take numbers");

            if (! colourOption (o, "--colour", colour))
                return fail ("--colour takes R,G,B,A from 0 to 255");

            auto content = loadImage (o.positional[1]);
            auto mask = loadGreyImage (o.positional[2]);

            if (content == nullptr || mask == nullptr)
                return fail ("cannot read the content or the mask");

            if (mask->width != content->width || mask->height != content->height)
                return fail ("the mask must have the content's size");

            // A negative --scale, the default -1, derives the scale from the larger side; 2048 x
            // 1536 gives 2048 / 1024 = 2.
            if (scale < 0.0f)
                scale = (float) std::max (content->width, content->height) / 1024.0f;

            SxImageRgbaBytes target (content->width, content->height);

            if (o.has ("--background"))
            {
                auto background = loadImage (o.named.at ("--background"));

                // The background must match the content size before it is copied into the target.
                if (background == nullptr || background->width != target.width || background->height != target.height)
                    return fail ("the background must be readable and have the content's size");

                target.copyFrom (*background);
            }

            SxImageAlphaByte fringe (target.width, target.height);
            SxHeightField field (target.width, target.height);
            SxShading shading;
            timed ([&]
            {
                // With --lit a shading built with its defaults is passed so the bevel is lit;
                // otherwise null is passed.
                renderBevelEdges (target, *content, *mask, &field, &fringe, width, roughness, colour, seed, type,
                                  heightScale, scale, false, o.has ("--lit") ? &shading : nullptr, texture);
            });

            // covered counts nonzero mask pixels and fringe counts nonzero fringe pixels, both
            // over the whole image.
            int covered = 0, fringePixels = 0;

            for (size_t i = 0; i < (size_t) target.width * (size_t) target.height; ++i)
            {
                covered += mask->data[i] != 0 ? 1 : 0;
                fringePixels += fringe.data[i] != 0 ? 1 : 0;
            }

            print ("covered", juce::String (covered));
            print ("fringe", juce::String (fringePixels));

            // The fringe image is written only when --fringe names a file.
            if (o.has ("--fringe") && ! saveGreyImage (fringe, o.named.at ("--fringe")))
                return fail ("cannot write the fringe");

            print ("checksum", checksum (target));
            return finishColour (target, o.positional[3]);
        });

        const SxToolCommand castShadowsCommand ("cast-shadows",
            "cast-shadows IN.png HEIGHT.pgm OUT.png [--mask M.png] [--scale A] [--length L] [--height-scale H] "
            "[--lights AZ,EL[,R,G,B,A];...] [--radius R] [--shadow-height H] [--rect L,T,R,B] [--no-supersample]",
            [] (const Args& a)
        {
            Options o (a, { "--no-supersample" });
            juce::String error;
            float scale, length, heightScale, radius, shadowHeight;
            SxShading shading;

            if (o.positional.size() != 3 || o.error.isNotEmpty())
                return fail ("usage: cast-shadows IN.png HEIGHT.pgm OUT.png [--mask M.png] [--scale A] [--length L] [--height-scale H] "
                             "[--lights ...] [--radius R] [--shadow-height H] [--rect L,T,R,B] [--no-supersample]");

            if (! o.number ("--scale", scale, 1.0f) || ! o.number ("--length", length, 1.0f)
                 || ! o.number ("--height-scale", heightScale, 1.0f) || ! o.number ("--radius", radius, 10.0f)
                 || ! o.number ("--shadow-height", shadowHeight, 10.0f))
                return fail ("options take numbers");

            if (! applyLights (o, shading, error))
                return fail (error);

            // Every light the shading holds, whether given or default, gets the same shadow radius
            // and shadow height.
            for (auto* l : shading.lights)
            {
                l->shadowRadius = radius;
                l->shadowHeight = shadowHeight;
            }

            Scene scene;

            if (! scene.load (o, heightScale, error))
                return fail (error);

            auto& image = scene.image;
            auto& field = scene.field;
            auto& mask = scene.mask;

            // The default area is the whole image with inclusive far edges; 640 x 480 gives 0,0 to
            // 639,479.
            SxRect area (0.0f, 0.0f, (float) (image->width - 1), (float) (image->height - 1));

            if (o.has ("--rect"))
            {
                auto parts = juce::StringArray::fromTokens (o.named.at ("--rect"), ",", "");

                // --rect needs four numbers in left, top, right, bottom order, written straight
                // into the area.
                if (parts.size() != 4 || ! parseFloat (parts[0], area.left) || ! parseFloat (parts[1], area.top)
                     || ! parseFloat (parts[2], area.right) || ! parseFloat (parts[3], area.bottom))
                    return fail ("--rect takes L,T,R,B");
            }

            // castShadowBounds takes a copy of the area, so anything it does to that copy cannot
            // reach castShadows.
            SxRect bounds, in = area;
            castShadowBounds (shading, bounds, in, *field, scale, length);
            // Supersampling stays on unless --no-supersample is given.
            timed ([&] { castShadows (shading, *image, mask.get(), *field, &area, scale, length, ! o.has ("--no-supersample")); });
            print ("bounds", juce::String (bounds.left) + "," + juce::String (bounds.top) + ","
                               + juce::String (bounds.right) + "," + juce::String (bounds.bottom));
            print ("checksum", checksum (*image));
            return finishColour (*image, o.positional[2]);
        });

        const SxToolCommand shadowPaperCommand ("shadow-paper",
            "shadow-paper MODE(march|contact|paper) IN.png HEIGHT.pgm OUT.png [--paper P.pgm] [--height-scale H] [--strength S] "
            "[--lights ...] [--threads N]",
            [] (const Args& a)
        {
            Options o (a);
            juce::String error;
            float heightScale, strength;
            SxShading shading;

            if (o.positional.size() != 4 || o.error.isNotEmpty())
                return fail ("usage: shadow-paper MODE(march|contact|paper) IN.png HEIGHT.pgm OUT.png [--paper P.pgm] "
                             "[--height-scale H] [--strength S] [--lights ...] [--threads N]");

            // MODE is the first positional argument, ahead of the three files.
            const auto mode = o.positional[0];

            if (mode != "march" && mode != "contact" && mode != "paper")
                return fail ("MODE is march, contact or paper");

            if (! o.number ("--height-scale", heightScale, 10.0f) || ! o.number ("--strength", strength, 1.0f))
                return fail ("options take numbers");

            if (! applyLights (o, shading, error) || ! applyThreads (o, error))
                return fail (error);

            auto image = loadImage (o.positional[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + o.positional[1] + "'");

            // The same height scale applies to the height field and to any paper field.
            auto field = loadHeightField (o.positional[2], heightScale, error);

            if (field == nullptr)
                return fail (error);

            // Without --paper a field of the height field's own size is made, so the size check
            // below can only fail for a loaded paper.
            std::unique_ptr<SxHeightField> paper;

            if (o.has ("--paper"))
            {
                paper = loadHeightField (o.named.at ("--paper"), heightScale, error);

                if (paper == nullptr)
                    return fail (error);
            }
            else
            {
                paper = std::make_unique<SxHeightField> (field->width, field->height);
            }

            if (paper->width != field->width || paper->height != field->height)
                return fail ("the paper must have the height field's size");

            timed ([&]
            {
                // Only the paper mode uses the paper field, and none of the three modes is given a
                // mask.
                if (mode == "march")        rayMarchShadows (shading, *image, nullptr, *field, strength);
                else if (mode == "contact") contactShadows (shading, *image, nullptr, *field, strength);
                else                        renderShadowPaper (shading, *image, nullptr, *field, *paper, strength);
            });

            print ("checksum", checksum (*image));
            return finishColour (*image, o.positional[3]);
        });

        const SxToolCommand perspective ("perspective",
            "perspective IN.png HEIGHT.pgm OUT.png [--warp W] [--viewpoint X,Y] [--height-scale H] [--threads N]",
            [] (const Args& a)
        {
            Options o (a);
            juce::String error;
            float heightScale;
            SxMaterial material;

            if (o.positional.size() != 3 || o.error.isNotEmpty())
                return fail ("usage: perspective IN.png HEIGHT.pgm OUT.png [--warp W] [--viewpoint X,Y] [--height-scale H] [--threads N]");

            if (! o.number ("--warp", material.textureWarp, 1.0f) || ! o.number ("--height-scale", heightScale, 1.0f))
                return fail ("options take numbers");

            if (! applyThreads (o, error))
                return fail (error);

            auto image = loadImage (o.positional[0]);

            if (image == nullptr)
                return fail ("cannot read image '" + o.positional[0] + "'");

            auto field = loadHeightField (o.positional[1], heightScale, error);

            if (field == nullptr)
                return fail (error);

            // The default viewpoint is the image centre; 640 x 480 gives 320,240.
            SxPoint viewpoint ((float) image->width / 2.0f, (float) image->height / 2.0f);

            if (o.has ("--viewpoint") && ! parsePoint (o.named.at ("--viewpoint"), viewpoint))
                return fail ("--viewpoint takes X,Y");

            timed ([&] { renderPerspective (*image, *field, material, viewpoint); });
            print ("checksum", checksum (*image));
            return finishColour (*image, o.positional[2]);
        });

        const SxToolCommand emboss ("emboss",
            "emboss IN.png TEXTURE.png OUT.png [--azimuth DEG] [--elevation DEG] [--depth D] [--scale S] [--shadow L] "
            "[--bump] [--brightness B] [--highlight H] [--weight W.png]",
            [] (const Args& a)
        {
            Options o (a, { "--bump" });
            float azimuth, elevation, depth, scale, shadow, brightness, highlight;

            if (o.positional.size() != 3 || o.error.isNotEmpty())
                return fail ("usage: emboss IN.png TEXTURE.png OUT.png [--azimuth DEG] [--elevation DEG] [--depth D] [--scale S] "
                             "[--shadow L] [--bump] [--brightness B] [--highlight H] [--weight W.png]");

            if (! o.number ("--azimuth", azimuth, 135.0f) || ! o.number ("--elevation", elevation, 45.0f)
                 || ! o.number ("--depth", depth, 1.0f) || ! o.number ("--scale", scale, 1.0f)
                 || ! o.number ("--shadow", shadow, 128.0f) || ! o.number ("--brightness", brightness, 0.0f)
                 || ! o.number ("--highlight", highlight, 0.0f))
                return fail ("options take numbers");

            // Written as a negated comparison so that NaN is rejected along with zero and
            // negatives.
            if (! (scale > 0.0f))
                return fail ("--scale must be above 0");

            auto image = loadImage (o.positional[0]);
            auto texture = loadGreyImage (o.positional[1]);

            if (image == nullptr || texture == nullptr)
                return fail ("cannot read the image or the texture");

            // The weight mask uses the same release() deleter as the Scene fields.
            std::unique_ptr<SxImageAlphaByte, void (*) (SxImageAlphaByte*)> weight (nullptr, [] (SxImageAlphaByte* m) { if (m) m->release(); });

            if (o.has ("--weight"))
            {
                weight = loadGreyImage (o.named.at ("--weight"));

                if (weight == nullptr || weight->width != image->width || weight->height != image->height)
                    return fail ("the weight mask must be readable and have the image's size");
            }

            timed ([&]
            {
                // Only the bump path uses weight, brightness and highlight; plain emboss uses
                // shadow instead.
                if (o.has ("--bump"))
                    bumpLightTexture (*image, *texture, weight.get(), scale, azimuth, elevation, depth, brightness, highlight);
                else
                    embossWithTexture (*image, *texture, scale, azimuth, elevation, depth, shadow);
            });

            print ("checksum", checksum (*image));
            return finishColour (*image, o.positional[2]);
        });

        //==============================================================================
        juce::String numbers (const float* v, int n)
        {
            // Each value is printed with six decimals.
            juce::StringArray parts;

            for (int i = 0; i < n; ++i)
                parts.add (juce::String (v[i], 6));

            return parts.joinIntoString (",");
        }

        // Fails unless the text holds exactly count comma-separated numbers; for example "1,2,3"
        // with count 3.
        bool floatList (const juce::String& text, int count, float* out)
        {
            auto parts = juce::StringArray::fromTokens (text, ",", "");

            if (parts.size() != count)
                return false;

            for (int i = 0; i < count; ++i)
                if (! parseFloat (parts[i], out[i]))
                    return false;

            return true;
        }

        void printMatrix (const Matrix4f& m)
        {
            // Prints the 16 entries in storage order as m0 to m15.
            for (int i = 0; i < 16; ++i)
                print ("m" + juce::String (i), juce::String (m.m[i], 6));
        }

        const SxToolCommand math3d ("math3d",
            "math3d perspective FOV ASPECT NEAR FAR | inverse M0,...,M15 | quaternion AX,AY,AZ ANGLE | "
            "slerp AX,AY,AZ,A1 BX,BY,BZ,A2 T | ray SX,SY DX,DY P1X,P1Y P2X,P2Y | stack PUSHES",
            [] (const Args& a)
        {
            const juce::String usage = "usage: math3d perspective FOV ASPECT NEAR FAR | inverse M0,...,M15 | quaternion AX,AY,AZ ANGLE | "
                                       "slerp AX,AY,AZ,A1 BX,BY,BZ,A2 T | ray SX,SY DX,DY P1X,P1Y P2X,P2Y | stack PUSHES";

            if (a.empty())
                return fail (usage);

            const auto cmd = a[0];

            // Each form needs an exact argument count; a known name with the wrong count falls
            // through to the usage failure at the end.
            if (cmd == "perspective" && a.size() == 5)
            {
                float v[4];

                for (int i = 0; i < 4; ++i)
                    if (! parseFloat (a[(size_t) i + 1], v[i]))
                        return fail (usage);

                Matrix4f m;

                // A null return means these parameters give no matrix; that is reported as "none"
                // and still counts as success.
                if (mat4Perspective (&m, v[0], v[1], v[2], v[3]) == nullptr)
                {
                    print ("result", "none");
                    return 0;
                }

                printMatrix (m);
                return 0;
            }

            if (cmd == "inverse" && a.size() == 2)
            {
                Matrix4f m, inverse;

                if (! floatList (a[1], 16, m.m))
                    return fail ("inverse takes 16 numbers, column by column");

                // A null return from mat4Inverse is reported as "none" and still counts as
                // success.
                if (mat4Inverse (&inverse, &m) == nullptr)
                {
                    print ("result", "none");
                    return 0;
                }

                Matrix4f product;
                // The product is formed before mat4Identity overwrites m, which the check then
                // reuses as the identity to compare against.
                mat4Multiply (&product, &m, &inverse);
                printMatrix (inverse);
                print ("identityCheck", mat4AreEqual (&product, mat4Identity (&m)) ? "true" : "false");
                return 0;
            }

            if (cmd == "quaternion" && a.size() == 3)
            {
                Vector3f axis;
                float angle = 0;

                if (! floatList (a[1], 3, &axis.x) || ! parseFloat (a[2], angle))
                    return fail (usage);

                // The axis is normalised in place, so quatFromAxisAngle receives a unit axis.
                vec3Normalise (&axis, &axis);
                Quaternionf q, back;
                quatFromAxisAngle (&q, &axis, angle);
                Matrix3f m3;
                Matrix4f m4;
                // fromMatrix is rebuilt from the 3x3 matrix, and axis and angle from the 4x4, for
                // comparison with the input. timesInverse prints q multiplied by its inverse.
                mat3FromQuaternion (&m3, &q);
                mat4FromQuaternion (&m4, &q);
                quatFromMatrix3 (&back, &m3);
                Vector3f axisOut;
                float angleOut = 0;
                mat4ToAxisAngle (&m4, &axisOut, &angleOut);
                Quaternionf inverse, product;
                quatInverse (&inverse, &q);
                quatMultiply (&product, &q, &inverse);

                print ("quaternion", numbers (&q.x, 4));
                print ("fromMatrix", numbers (&back.x, 4));
                print ("axis", numbers (&axisOut.x, 3));
                print ("angle", juce::String (angleOut, 6));
                print ("timesInverse", numbers (&product.x, 4));
                return 0;
            }

            if (cmd == "slerp" && a.size() == 4)
            {
                float p[4], r[4], t = 0;

                if (! floatList (a[1], 4, p) || ! floatList (a[2], 4, r) || ! parseFloat (a[3], t))
                    return fail (usage);

                const Vector3f axisP { p[0], p[1], p[2] }, axisR { r[0], r[1], r[2] };
                Vector3f up, ur;
                // Both axes are normalised before the quaternions are built; the printed length
                // shows how close the interpolated result is to unit length.
                vec3Normalise (&up, &axisP);
                vec3Normalise (&ur, &axisR);
                Quaternionf qp, qr, out;
                quatFromAxisAngle (&qp, &up, p[3]);
                quatFromAxisAngle (&qr, &ur, r[3]);
                quatSlerp (&out, &qp, &qr, t);
                print ("quaternion", numbers (&out.x, 4));
                print ("length", juce::String (quatLength (&out), 6));
                return 0;
            }

            if (cmd == "ray" && a.size() == 5)
            {
                Ray2f ray;
                Vector2f p1, p2, hit;

                if (! floatList (a[1], 2, &ray.start.x) || ! floatList (a[2], 2, &ray.dir.x)
                     || ! floatList (a[3], 2, &p1.x) || ! floatList (a[4], 2, &p2.x))
                    return fail (usage);

                // Intersects the ray from start along dir with the segment from p1 to p2; the hit
                // point is printed only when there is one.
                const bool hits = ray2IntersectSegment (&ray, &p1, &p2, &hit);
                print ("hit", hits ? "true" : "false");

                if (hits)
                    print ("point", numbers (&hit.x, 2));

                return 0;
            }

            if (cmd == "stack" && a.size() == 2)
            {
                int pushes = 0;

                // The push count is limited to 0 to 100000.
                if (! parseInt (a[1], pushes) || pushes < 0 || pushes > 100000)
                    return fail ("stack takes 0 to 100000 pushes");

                // Freeing first keeps earlier commands' stacks from affecting the count; freeing
                // again at the end leaves nothing allocated.
                freeMatrixStacks();
                setMatrixMode (sxMatrixModeModelView);

                // Each push saves the current matrix before translating by one in x, so each later
                // slot holds one more translation than the one before.
                for (int i = 1; i <= pushes; ++i)
                {
                    pushCurrentMatrix();
                    translateCurrentMatrix (1.0f, 0.0f, 0.0f);
                }

                const auto* s = getModeStack (sxMatrixModeModelView);
                bool intact = true;

                // Element 12 of slot i must equal i; after 3 pushes the slots hold 0, 1 and 2. The
                // check runs over count slots, printed with capacity.
                for (int i = 0; i < s->count; ++i)
                    intact = intact && s->slots[i].m[12] == (float) i;

                print ("count", juce::String (s->count));
                print ("capacity", juce::String (s->capacity));
                print ("intact", intact ? "true" : "false");
                freeMatrixStacks();
                return 0;
            }

            return fail (usage);
        });
    }
}
