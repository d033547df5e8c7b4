#include "SxToolSnapshot.h"

#include "shell/GenericAppCommands.h"
#include "shell/GenericAppDocument.h"
#include "shell/OstrelleAppComponent.h"
#include "presets/PresetManager.h"
#include "toolkit/base/SxUiImages.h"

#include <cstdlib>

namespace sxtool
{
    namespace
    {
        /** HOME pointed at a fresh folder while the window exists, so its settings and
            presets never touch the user's own. */
        struct ScratchHome
        {
            ScratchHome()
            {
                const char* old = std::getenv ("HOME");
                saved = old != nullptr ? old : "";
                folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("sxtool-main-window", {}, false);
                folder.createDirectory();
                ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
            }

            ~ScratchHome()
            {
                ::setenv ("HOME", saved.toRawUTF8(), 1);
                folder.deleteRecursively();
            }

            juce::String saved;
            juce::File folder;
        };

        /** The application's main component built offscreen at a client size. */
        struct OffscreenWindow
        {
            OffscreenWindow (int w, int h)
            {
                SxUiImages::useResourceStore();
                component = std::make_unique<OstrelleAppComponent>();
                component->initialise();
                component->buildUI();
                component->setSize (w, h);
            }

            ~OffscreenWindow()
            {
                component.reset();
            }

            /** Opens (or closes) both panels and lets their slides end. */
            void setPanels (bool open)
            {
                auto& c = *component;
                auto& layout = c.getWindowLayout();

                if (auto* browser = c.getPresetManager(); browser != nullptr && layout.isStyleBrowserOpen() != open)
                    open ? browser->openBrowser() : browser->closeBrowser();

                open ? layout.openEffectPanel() : layout.closeEffectPanel();
                settle();
            }

            void settle (int ms = 500)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
            }

            ScratchHome home;
            std::unique_ptr<OstrelleAppComponent> component;
        };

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
            const auto keys = GenericAppCommands::keyText (c);
            const auto menu = GenericAppCommands::menuOf (c.id);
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

        if (! parseClientSize (a, 0, w, h) || a.size() > 3 || (a.size() == 3 && a[2] != "--closed"))
            return fail ("usage: main-layout W H [--closed] (client size 200..8192 each)");

        OffscreenWindow window (w, h);
        window.setPanels (a.size() != 3);
        printLayout (*window.component);
        return 0;
    });

    namespace
    {
        int snapshotMainWindow (const SnapshotOptions& o, const juce::String& out)
        {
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

            if (o.values.count ("--image") == 0)
            {
                // A small generated photograph: a sky-to-field gradient with a sun.
                photo = window.home.folder.getChildFile ("sample.png");
                juce::Image image (juce::Image::RGB, 900, 600, true);
                juce::Graphics g (image);
                g.setGradientFill (juce::ColourGradient (juce::Colour (92, 142, 196), 0, 0, juce::Colour (96, 128, 64), 0, 600, false));
                g.fillAll();
                g.setColour (juce::Colour (246, 214, 120));
                g.fillEllipse (620.0f, 90.0f, 120.0f, 120.0f);
                juce::FileOutputStream stream (photo);
                juce::PNGImageFormat().writeImageToStream (image, stream);
            }

            if (! c.openImageFile (photo, false))
                return fail ("cannot open '" + photo.getFullPathName() + "'");

            for (int i = 0; i < 200 && c.isRenderRunning(); ++i)
                window.settle (50);

            window.setPanels (panels == "open");

            if (auto* view = c.getDocument())
                view->zoomToFit (false);

            printLayout (c);
            return saveSnapshot (c, out);
        }

        static SxToolSnapshot mainWindowSnapshot ("main-window", { "--panels", "--image", "--width", "--height" }, {},
                                                  snapshotMainWindow);
    }
}
