/*
 * Command-line commands that open a photograph, compute a working-size rectangle, re-save a
 * photograph and choose a free batch output name, all through SxDocumentFiles. Paths given as
 * arguments are resolved against the working directory. A single 1300-square rectangle serves as
 * the working bounds for both open and fit-inside. Each command prints key-value lines, and it
 * returns through fail when arguments or file operations go wrong.
 */
#include "SxToolCommon.h"

#include "document/SxDocumentFiles.h"

namespace sxtool
{
    namespace
    {
        juce::File fileArgument (const juce::String& path)
        {
            // Relative paths resolve against the current working directory;
            // juce::File::getChildFile returns an absolute path unchanged.
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        const SxRect previewBounds (0.0f, 0.0f, 1300.0f, 1300.0f);

        void printResolution (float x, float y)
        {
            print ("dpiX", juce::String (x));
            print ("dpiY", juce::String (y));
        }
    }

    static SxToolCommand openDocument ("open", "open IN", [] (const Args& a)
    {
        if (a.size() != 1)
            return fail ("usage: open IN");

        const auto file = fileArgument (a[0]);
        SxDocumentFiles::Photograph photograph;
        juce::String error;
        SxRetained<SxImageRgbaBytes> working;
        bool ok = false;

        // The timing spans the read and, when the read succeeds, the working-image build; failures
        // are reported only after the clock stops.
        const auto start = juce::Time::getHighResolutionTicks();
        ok = SxDocumentFiles::readPhotograph (file, photograph, error);

        // The working image is derived from the full image and previewBounds; a null result gets
        // its own message below.
        if (ok)
            working = SxRetained<SxImageRgbaBytes>::adopt (SxDocumentFiles::createWorkingImage (*photograph.image, previewBounds, false));

        const auto ms = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 1000.0;

        if (! ok)
            return fail (SxDocumentFiles::openErrorMessage (file, error));

        if (working == nullptr)
            return fail ("the working image cannot be made");

        print ("fullWidth", juce::String (photograph.image->width));
        print ("fullHeight", juce::String (photograph.image->height));
        print ("workingWidth", juce::String (working->width));
        print ("workingHeight", juce::String (working->height));
        printResolution (photograph.resolutionX, photograph.resolutionY);
        print ("ms", juce::String (ms, 3));
        return 0;
    });

    static SxToolCommand fitInside ("fit-inside", "fit-inside W H", [] (const Args& a)
    {
        int w = 0, h = 0;

        if (a.size() != 2 || ! parseInt (a[0], w) || ! parseInt (a[1], h) || w < 1 || h < 1)
            return fail ("usage: fit-inside W H (both at least 1)");

        const auto r = SxDocumentFiles::workingRectFor (w, h, previewBounds);
        print ("left", juce::String ((int) r.left));
        print ("top", juce::String ((int) r.top));
        print ("right", juce::String ((int) r.right));
        print ("bottom", juce::String ((int) r.bottom));
        // Width and height count both edges, so left 0 and right 1299 print a width of 1300.
        print ("width", juce::String ((int) (r.right - r.left) + 1));
        print ("height", juce::String ((int) (r.bottom - r.top) + 1));
        return 0;
    });

    static SxToolCommand saveImageCommand ("save-image", "save-image IN OUT", [] (const Args& a)
    {
        if (a.size() != 2)
            return fail ("usage: save-image IN OUT");

        const auto input = fileArgument (a[0]);
        SxDocumentFiles::Photograph photograph;
        juce::String error;

        if (! SxDocumentFiles::readPhotograph (input, photograph, error))
            return fail (SxDocumentFiles::openErrorMessage (input, error));

        // A name without an extension takes the photograph's, as the save does.
        auto output = fileArgument (a[1]);

        // For example, input photo.jpg with output result gives result.jpg.
        if (output.getFileExtension().isEmpty())
            output = juce::File (output.getFullPathName() + input.getFileExtension());

        // The format is taken from the final output path, extension included.
        const auto format = SxDocumentFiles::formatForPath (output.getFullPathName());
        // The size is read before the image is moved into writeImage, because photograph.image
        // cannot be used after that move.
        const int width = photograph.image->width, height = photograph.image->height;
        juce::String writeError;

        timed ([&]
        {
            writeError = SxDocumentFiles::writeImage (std::move (photograph.image), output,
                                                      photograph.resolutionX, photograph.resolutionY, photograph.properties);
        });

        // An empty writeError means success; any text is wrapped in the "Could not save" message.
        if (writeError.isNotEmpty())
            return fail ("Could not save " + output.getFileName().quoted() + ": " + writeError + ".");

        print ("width", juce::String (width));
        print ("height", juce::String (height));
        printResolution (photograph.resolutionX, photograph.resolutionY);
        print ("format", SxDocumentFiles::formatName (format));
        return 0;
    });

    static SxToolCommand batchName ("batch-name", "batch-name OUT [IN]", [] (const Args& a)
    {
        if (a.empty() || a.size() > 2)
            return fail ("usage: batch-name OUT [IN]");

        juce::File result;
        juce::String error;

        // Without IN, an empty juce::File is passed; on failure, error holds the text that fail
        // prints.
        if (! SxDocumentFiles::freeBatchOutputFile (fileArgument (a[0]), a.size() > 1 ? fileArgument (a[1]) : juce::File(),
                                                    result, error))
            return fail (error);

        print ("name", result.getFullPathName());
        return 0;
    });
}
