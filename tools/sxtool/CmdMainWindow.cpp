/*
 * Registers sxtool commands that drive the main window offscreen. `commands` lists the generic app
 * commands with their key and menu text, then the menu names. `main-layout` and the `main-window`
 * snapshot each build an `OffscreenWindow` at a given client size, set the panels open or closed
 * and print the bounds of a fixed list of named children. The snapshot also opens a photo (a
 * generated sample when `--image` is absent) and zooms the document to fit before saving an image
 * of the component. Children are found by component ID, so only those whose ID matches a listed
 * name are printed.
 */
#include "SxToolMainWindow.h"

#include "shell/WindowCommands.h"
#include "shell/DocumentView.h"
#include "shell/OstrelleAppComponent.h"
#include "presets/PresetManager.h"
#include "toolkit/base/SxUiImages.h"

#include <cstdlib>

namespace sxtool
{
    namespace
    {
        // Component IDs searched for by `printLayout`. Output follows this order, and an ID with
        // no matching child is skipped without any message.
        const char* const namedParts[] = {
            "topBar", "topBarShadow", "getPhotoButton", "savePhotoButton", "cropButton", "undoButton",
            "zoomInButton", "panTool", "zoomOutButton", "redoButton", "originalButton", "infoButton",
            "productsButton", "randomizeButton", "presetControlComponent", "effectControlComponent",
            "arrowRightButton", "leftArrowButton", "subToolBarComp", "subToolInsideControlComponent", "documentView"
        };

        void printLayout (juce::Component& main)
        {
            for (auto* id : namedParts)
                if (auto* c = main.findChildWithID (id))
                    print (id, rectText (c->getBounds()));
        }

        // Reads W from `a[first]` and H from `a[first + 1]`. Both must be present, both must be
        // accepted by `parseSide`, and each must be at least 200. For example, "150 400" fails on
        // the 200 floor whatever `parseSide` allows; any upper limit comes from `parseSide`.
        bool parseClientSize (const Args& a, size_t first, int& w, int& h)
        {
            return a.size() > first + 1 && parseSide (a[first], w) && parseSide (a[first + 1], h) && w >= 200 && h >= 200;
        }
    }

    static SxToolCommand commandsCommand ("commands", "commands", [] (const Args& a)
    {
        if (! a.empty())
            return fail ("usage: commands");

        for (auto& c : GenericAppCommands::table())
        {
            // A command with no key or no menu is printed as "-" in that column, so every line
            // keeps the same three fields.
            const auto keys = GenericAppCommands::keyText (c);
            const auto menu = GenericAppCommands::menuOf (c.id);
            // The command ID is printed in hex with a "0x" prefix, followed by its name as given
            // for "Ostrelle".
            print ("0x" + juce::String::toHexString (c.id),
                   GenericAppCommands::nameOf (c, "Ostrelle") + " | keys: " + (keys.isEmpty() ? "-" : keys)
                     + " | menu: " + (menu.isEmpty() ? "-" : menu));
        }

        for (int i = 0; i < GenericAppCommands::menuNames().size(); ++i)
            print ("menu", GenericAppCommands::menuNames()[i]);

        return 0;
    });

    static SxToolCommand mainLayout ("main-layout", "main-layout W H [--closed]", [] (const Args& a)
    {
        int w = 0, h = 0;

        // Accepts exactly "W H" or "W H --closed". A fourth argument, or a third that is not
        // `--closed`, is rejected before any window is built.
        if (! parseClientSize (a, 0, w, h) || a.size() > 3 || (a.size() == 3 && a[2] != "--closed"))
            return fail ("usage: main-layout W H [--closed] (client size 200..8192 each)");

        OffscreenWindow window (w, h);
        // The panels are open unless the third argument `--closed` was given.
        window.setPanels (a.size() != 3);
        printLayout (*window.component);
        return 0;
    });

    namespace
    {
        int snapshotMainWindow (const SnapshotOptions& o, const juce::String& out)
        {
            // These defaults apply when a flag is absent. A supplied value must parse, and the
            // resulting width and height, defaulted or given, must each be at least 200.
            int w = 1024, h = 663;

            if ((o.values.count ("--width") != 0 && ! parseSide (o.get ("--width"), w))
                 || (o.values.count ("--height") != 0 && ! parseSide (o.get ("--height"), h)) || w < 200 || h < 200)
                return fail ("--width and --height must be 200..8192");

            const auto panels = o.get ("--panels", "open");

            if (panels != "open" && panels != "closed")
                return fail ("--panels must be open or closed");

            OffscreenWindow window (w, h);
            auto& c = *window.component;
            juce::File photo (o.get ("--image"));

            // Tests for the flag's presence rather than the path's value, so an explicitly given
            // path is never replaced by the sample photograph.
            if (o.values.count ("--image") == 0)
                photo = window.writeSamplePhotograph();

            // A photo that fails to open ends the command before the panels are set or anything is
            // printed.
            if (! window.open (photo))
                return fail ("cannot open '" + photo.getFullPathName() + "'");

            // Panels are set after the photo opens and before `zoomToFit`, the layout print and
            // the snapshot. The printed bounds and the saved image therefore reflect the chosen
            // panel state.
            window.setPanels (panels == "open");

            // The zoom is skipped when the component has no document view.
            if (auto* view = c.getDocument())
                view->zoomToFit (false);

            printLayout (c);
            return saveSnapshot (c, out);
        }

        // Registered with the four option names the snapshot reads through `o.values` and `o.get`.
        static SxToolSnapshot mainWindowSnapshot ("main-window", { "--panels", "--image", "--width", "--height" }, {},
                                                  snapshotMainWindow);
    }
}
