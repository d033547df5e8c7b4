/*
 * Implements preset-list, preset-thumb and a style-browser snapshot over an arbitrary preset
 * folder. FolderPresetList points the thumbnail list at that folder. ToolPresetHost registers
 * itself as the browser host instance for its lifetime and supplies the application's styles, plus
 * a throwaway settings file holding the favourites string. Each command builds the host before the
 * list or browser and keeps it alive until they finish. The browser snapshot picks the tab whose
 * style's preset folder name matches the given folder.
 */
#include "SxToolSnapshot.h"

#include "layers/EffectStyles.h"
#include "presets/PresetBrowserHost.h"
#include "presets/PresetManager.h"
#include "toolkit/base/SxUiImages.h"

namespace sxtool
{
    namespace
    {
        const char* listUsage = "preset-list DIR [FAVSTRING]";
        const char* thumbUsage = "preset-thumb FILE OUT.png";

        /** A thumbnail list over any folder instead of a style's preset folder. */
        struct FolderPresetList  : PresetImageList
        {
            // Hover previews are turned off. The folder name is the folder's last path component.
            explicit FolderPresetList (const juce::File& f)
                : PresetImageList ("presetImageList", false), folder (f)
            {
                folderName = folder.getFileName();
                hoverPreviewsEnabled = false;
            }

            juce::String getPresetFolder (const juce::String& subFolder) override
            {
                // A subfolder is resolved under the folder, and the result always ends with a
                // separator. For example, folder "/p/Antique" with "Old" gives "/p/Antique/Old/".
                auto f = subFolder.isNotEmpty() ? folder.getChildFile (subFolder) : folder;
                return f.getFullPathName() + juce::File::getSeparatorString();
            }

            juce::File folder;
        };

        /** The browser's host for the tool: favourites from the command line (in a
            settings file that is never saved), the application's styles, a photograph
            "loaded". */
        struct ToolPresetHost  : PresetBrowserHost
        {
            explicit ToolPresetHost (const juce::String& favourites)
                : styles (createEffectStyles())
            {
                // A negative saving delay turns off timed saving. The file lives in a temporary
                // file that is removed when the host is destroyed.
                juce::PropertiesFile::Options options;
                options.applicationName = "sxtool";
                options.storageFormat = juce::PropertiesFile::storeAsXML;
                options.millisecondsBeforeSaving = -1;
                settings = std::make_unique<juce::PropertiesFile> (temp.getFile(), options);
                settings->setValue ("presetFavString", favourites);
                PresetBrowserHost::setInstance (this);
            }

            ~ToolPresetHost() override    { PresetBrowserHost::setInstance (nullptr); }

            juce::PropertiesFile* getPresetSettings() override    { return settings.get(); }
            bool hasSourceImage() override                        { return true; }
            bool hasDocumentImage() override                      { return true; }
            // Returns the first style, or null when there are none.
            Layer* getEffectLayer() override                      { return styles.empty() ? nullptr : styles.front().get(); }

            // The pointers stay owned by the host, so they are valid only while it lives.
            std::vector<Layer*> getCurrentGroupEffects() override
            {
                std::vector<Layer*> result;
                for (auto& s : styles) result.push_back (s.get());
                return result;
            }

            // temp is declared before settings, so the file is created before the PropertiesFile
            // opens it and is removed only after that object is gone.
            juce::TemporaryFile temp { ".plist" };
            std::unique_ptr<juce::PropertiesFile> settings;
            std::vector<std::unique_ptr<Layer>> styles;
        };

        int presetListCommand (const Args& a)
        {
            // Takes one or two arguments. Without a favourites string, an empty one is stored.
            if (a.empty() || a.size() > 2)
                return fail (juce::String ("usage: ") + listUsage);

            const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (a[0]);
            ToolPresetHost host (a.size() > 1 ? a[1] : juce::String());

            FolderPresetList list (folder);
            // The list is given a size before reload, because its thumbnails are laid out at that
            // size.
            list.setSize (1024, 113);
            list.reload();

            // Prints one line per thumbnail, in list order, then the total.
            for (auto* button : list.getButtons())
                print ("preset", button->presetFile.getFileName());

            print ("count", juce::String ((int) list.getButtons().size()));
            return 0;
        }

        int presetThumbCommand (const Args& a)
        {
            if (a.size() != 2)
                return fail (juce::String ("usage: ") + thumbUsage);

            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (a[0]);

            if (! file.existsAsFile())
                return fail ("no such file '" + a[0] + "'");

            // Candidates are the .jpg files beside the preset, not searched recursively. They are
            // sorted naturally, so "2.jpg" comes before "10.jpg".
            auto previews = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.jpg");
            PresetImageList::sortNatural (previews);

            PresetPictures::Source source;
            // choosePicture reports through source where the picture came from, and that name is
            // printed before saving.
            const auto image = PresetImageList::choosePicture (file, previews, nullptr, source);

            if (! image.isValid())
                return fail ("no picture for '" + a[0] + "'");

            print ("source", PresetPictures::sourceName (source));
            return saveSnapshotImage (image, a[1]);
        }

        /** The browser listing a given folder on the tab whose style keeps its presets
            in a folder of that name (else the first tab). */
        struct FolderBrowser  : PresetManager
        {
            explicit FolderBrowser (const juce::File& f) : folder (f) {}

            PresetImageList* createPresetList() override
            {
                auto* list = new FolderPresetList (folder);
                return list;
            }

            juce::File folder;
        };

        int snapshotStyleBrowser (const SnapshotOptions& o, const juce::String& out)
        {
            const auto dir = o.get ("--presets");

            if (dir.isEmpty())
                return fail ("style-browser needs --presets DIR");

            const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (dir);
            SnapshotHost toolkit;
            toolkit.main.setSize (1024, 600);
            ToolPresetHost host (o.get ("--favourites"));

            // An empty callback satisfies the browser's host pointer.
            struct Nobody : PresetManagerCallback {} nobody;
            FolderBrowser browser (folder);
            browser.host = &nobody;
            toolkit.main.addAndMakeVisible (browser);
            browser.setComponentID ("presetControlComponent");
            // Pins the browser to a 140-pixel strip along the bottom of its parent, spanning its
            // full width.
            browser.setBounds ("0, parent.height - 140, left + parent.width, top + 140");
            browser.buildUI();

            int tab = 0;
            const auto effects = host.getCurrentGroupEffects();

            // The last style whose preset folder name matches the folder's name wins. Tab 0 is
            // used when none match.
            for (size_t i = 0; i < effects.size(); ++i)
                if (effects[i]->getPresetFolderName() == folder.getFileName())
                    tab = (int) i;

            browser.selectEffectTab (tab);

            const int rc = saveSnapshot (browser, out);
            // The browser is detached from the host before the locals are destroyed.
            toolkit.main.removeChildComponent (&browser);
            return rc;
        }

        SxToolCommand presetListCmd ("preset-list", listUsage, presetListCommand);
        SxToolCommand presetThumbCmd ("preset-thumb", thumbUsage, presetThumbCommand);
        SxToolSnapshot styleBrowserSnapshot ("style-browser", { "--presets", "--favourites" }, {}, snapshotStyleBrowser);
    }
}
