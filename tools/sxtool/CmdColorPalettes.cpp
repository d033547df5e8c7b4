#include "SxToolCommon.h"

#include "toolkit/controls/SxColorPalettes.h"

/*
    The user's colour palettes: listing a palette folder and saving a palette into one,
    as the colour-history controls do.
*/
namespace sxtool
{
    static SxToolCommand palettes ("palettes", "palettes DIR", [] (const Args& a)
    {
        if (a.size() != 1)
            return fail ("usage: palettes DIR");

        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (a[0]);
        const auto files = SxColorPalettes::listPaletteFiles (folder);
        print ("palettes", juce::String (files.size()));

        // One line per palette in list order: colour count, preview present, name
        // (last, as it may hold blanks).
        for (auto& f : files)
            print ("palette", juce::String ((int) SxColorPalettes::readPaletteFile (f).size()) + " "
                                  + (SxColorPalettes::previewFileFor (f).existsAsFile() ? "preview" : "no-preview") + " "
                                  + f.getFileNameWithoutExtension());

        return 0;
    });

    static SxToolCommand paletteSave ("palette-save", "palette-save DIR NAME [R,G,B[,A]...] [--overwrite]",
                                      [] (const Args& a)
    {
        if (a.size() < 2)
            return fail ("usage: palette-save DIR NAME [R,G,B[,A]...] [--overwrite]");

        bool overwrite = false;
        std::vector<uint32_t> colours;

        for (size_t i = 2; i < a.size(); ++i)
        {
            if (a[i] == "--overwrite")
            {
                overwrite = true;
                continue;
            }

            std::vector<int> v;

            if (! parseIntList (a[i], 4, v) && ! parseIntList (a[i], 3, v))
                return fail ("colours are R,G,B or R,G,B,A (each 0..255): '" + a[i] + "'");

            if (v.size() == 3)
                v.push_back (255);

            for (int x : v)
                if (x < 0 || x > 255)
                    return fail ("colour values are 0..255: '" + a[i] + "'");

            colours.push_back ((uint32_t) v[3] | ((uint32_t) v[0] << 8) | ((uint32_t) v[1] << 16) | ((uint32_t) v[2] << 24));
        }

        // The palette is the colour history as the controls hold it: the user's own,
        // or the colours given, filling the 27 cells from the front.
        if (colours.empty())
        {
            ColorHistoryAddon history;
            history.loadFromSettingsFile();
            colours = history.getColors();
        }
        else
        {
            colours.resize ((size_t) ColorHistoryAddon::capacity, 0);
        }

        juce::File paletteFile, previewFile;
        juce::String message;
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (a[0]);
        const auto result = SxColorPalettes::savePalette (folder, a[1], colours, [overwrite] { return overwrite; },
                                                          paletteFile, previewFile, message);

        if (result != SxColorPalettes::SaveResult::saved)
        {
            print ("saved", "no");
            print ("reason", message);
            return result == SxColorPalettes::SaveResult::failed ? 1 : 0;
        }

        print ("saved", "yes");
        print ("palette", paletteFile.getFullPathName());
        print ("preview", previewFile.getFullPathName());
        return 0;
    });
}
