#pragma once

#include "SxToolSnapshot.h"

#include "shell/OstrelleAppComponent.h"
#include "presets/PresetManager.h"
#include "toolkit/base/SxUiImages.h"

#include <cstdlib>

/**
    The application's main component built offscreen for the window's commands and
    snapshots, with HOME pointed at a scratch folder so the user's own settings,
    presets and swap file are never touched.
*/
namespace sxtool
{
    /** HOME pointed at a fresh folder while the window exists, so its settings and
        presets never touch the user's own. */
    struct ScratchHome
    {
        ScratchHome()
        {
            const char* old = std::getenv ("HOME");
            saved = old != nullptr ? old : "";
            // A name of its own: runs started side by side must not share a home (their
            // settings and the unedited photograph's swap file live there).
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("sxtool-main-window-" + juce::Uuid().toString());
            folder.createDirectory();
            ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);

            // The framework takes the settings folder from XDG_CONFIG_HOME before HOME.
            if (const char* config = std::getenv ("XDG_CONFIG_HOME"))
            {
                savedConfig = config;
                ::unsetenv ("XDG_CONFIG_HOME");
            }
        }

        ~ScratchHome()
        {
            ::setenv ("HOME", saved.toRawUTF8(), 1);

            if (savedConfig.isNotEmpty())
                ::setenv ("XDG_CONFIG_HOME", savedConfig.toRawUTF8(), 1);

            folder.deleteRecursively();
        }

        juce::String saved, savedConfig;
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

        /** A small generated photograph in the scratch folder: a sky-to-field gradient
            with a sun. */
        juce::File writeSamplePhotograph()
        {
            auto photo = home.folder.getChildFile ("sample.png");
            juce::Image image (juce::Image::RGB, 900, 600, true);
            juce::Graphics g (image);
            g.setGradientFill (juce::ColourGradient (juce::Colour (92, 142, 196), 0, 0, juce::Colour (96, 128, 64), 0, 600, false));
            g.fillAll();
            g.setColour (juce::Colour (246, 214, 120));
            g.fillEllipse (620.0f, 90.0f, 120.0f, 120.0f);
            juce::FileOutputStream stream (photo);
            juce::PNGImageFormat().writeImageToStream (image, stream);
            return photo;
        }

        /** Opens the photograph and waits for its first render. */
        bool open (const juce::File& photo)
        {
            if (! component->getDocuments().open (photo, false))
                return false;

            for (int i = 0; i < 200 && component->isRenderRunning(); ++i)
                settle (50);

            return true;
        }

        ScratchHome home;
        std::unique_ptr<OstrelleAppComponent> component;
    };
}
