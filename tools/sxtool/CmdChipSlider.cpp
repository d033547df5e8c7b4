/*
 * Adds the "chip-slider" snapshot, which places a colour-chip selection slider in a 44-pixel-high
 * panel of the requested width. It optionally binds the slider to a given colour and value, prints
 * the bounds of the slider and the chip, and saves an image of the row.
 */
#include "SxToolSnapshot.h"

#include "toolkit/controls/SxColorChipSelectionSlider.h"

namespace sxtool
{
    namespace
    {
        /** A panel of the given width holding the row. */
        struct Panel  : juce::Component
        {
            // The height is fixed at 44 pixels, and only the width comes from --width.
            Panel (int width)       { setSize (width, 44); }
        };

        int snapshotChipSlider (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0;

            if (! parseInt (o.get ("--width"), w) || w < 1 || w > maxSnapshotSide)
                return fail ("chip-slider needs --width W (1..8192)");

            // This colour is used when --colour is not given.
            uint32_t colour = packedFromColour (juce::Colour (135, 206, 250));
            const bool bound = o.get ("--colour").isNotEmpty();

            if (bound)
            {
                std::vector<int> v;

                // Requires four values, alpha included, each between 0 and 255.
                if (! parseIntList (o.get ("--colour"), 4, v)
                     || std::any_of (v.begin(), v.end(), [] (int x) { return x < 0 || x > 255; }))
                    return fail ("--colour needs R,G,B,A (each 0..255)");

                colour = packedFromColour (juce::Colour ((juce::uint8) v[0], (juce::uint8) v[1],
                                                         (juce::uint8) v[2], (juce::uint8) v[3]));
            }

            float value = 0.5f;

            if (o.get ("--value").isNotEmpty())
            {
                const auto text = o.get ("--value").trim();
                value = text.getFloatValue();

                // Only digits and dots are allowed, so "0.25" passes while "-0.5", "1e-1" and " "
                // fail.
                if (! text.containsOnly ("0123456789.") || text.isEmpty() || value < 0.0f || value > 1.0f)
                    return fail ("--value needs a number in 0..1");
            }

            SnapshotHost host;
            Panel panel (w);
            // The colour and value variables are declared before the row, so they outlive the
            // pointers the row holds to them.
            SxColorChipSelectionSlider row ("imageAgeSlider", nullptr, "Image Age", &colour, false,
                                            o.has ("--compact"));
            panel.addAndMakeVisible (row);
            row.setValuePointer (&value);

            // update runs only when an option supplied a colour or a value.
            if (bound || o.get ("--value").isNotEmpty())
                row.update();

            print ("slider", rectText (row.getSlider()->getBounds()));
            print ("chip", rectText (row.mColorPicker->getBounds()));
            const int rc = saveSnapshot (row, out);
            // The snapshot result is saved before the row is detached from the panel.
            panel.removeChildComponent (&row);
            return rc;
        }

        SxToolSnapshot chipSliderSnapshot ("chip-slider", { "--width", "--colour", "--value" }, { "--compact" },
                                           snapshotChipSlider);
    }
}
