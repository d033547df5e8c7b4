/*
 * Registers two basic image commands. roundtrip loads an image and converts it to a framework
 * image, which is the timed step. It then converts that back into an RGBA byte image and saves it,
 * so comparing IN with OUT checks both conversions. newimage only creates an image of the given
 * size and prints its width, height and unique name.
 */
#include "SxToolCommon.h"

namespace sxtool
{
    static SxToolCommand roundtrip ("roundtrip", "roundtrip IN.png OUT.png", [] (const Args& a)
    {
        if (a.size() != 2)
            return fail ("usage: roundtrip IN.png OUT.png");

        auto image = loadImage (a[0]);

        if (image == nullptr)
            return fail ("cannot read image '" + a[0] + "'");

        juce::Image back;
        timed ([&] { back = image->toJuceImage(); });

        SxImageRgbaBytes again (back);

        if (! saveImage (again, a[1]))
            return fail ("cannot write '" + a[1] + "'");

        print ("width", juce::String (again.width));
        print ("height", juce::String (again.height));
        return 0;
    });

    static SxToolCommand newImage ("newimage", "newimage W H", [] (const Args& a)
    {
        int w = 0, h = 0;

        if (a.size() != 2 || ! parseInt (a[0], w) || ! parseInt (a[1], h))
            return fail ("usage: newimage W H (integers)");

        // The failure message below reports the reason create gives null: sizes that are not
        // positive or that exceed sxMaxImagePixels in all.
        std::unique_ptr<SxImageRgbaBytes> image (SxImageRgbaBytes::create (w, h));

        if (image == nullptr)
            return fail ("cannot make a " + a[0] + " x " + a[1] + " image: sizes must be positive and at most "
                         + juce::String (sxMaxImagePixels) + " pixels in all");

        print ("width", juce::String (image->width));
        print ("height", juce::String (image->height));
        print ("name", image->uniqueName);
        return 0;
    });
}
