/*
 * Registers three command-line commands and one snapshot for the preset browsers and style
 * renderers. category-list and the category-browser snapshot both build a CategoryScene, which
 * puts a RootedCategoryBrowser on an offscreen main component while ToolHosts answers the global
 * host queries. preset-render-thumbs runs the preview render thread against a ThumbnailWriter,
 * which saves each delivered thumbnail as PNG, then pumps the message loop until the pending files
 * have reported back. half-render renders a style over a photograph in two overlapping halves and
 * writes the result. Paths resolve against the working directory, and every failure returns
 * through fail.
 */
#include "SxToolSnapshot.h"

#include "layers/HalfImageRender.h"
#include "layers/styles/StyleHalfRenderLayer.h"
#include "presets/PresetBrowserHost.h"
#include "presets/PresetCategoryHost.h"
#include "presets/PresetManagerCategory.h"
#include "presets/PresetPreviewHost.h"
#include "presets/RenderPresetImagePreviewsThread.h"
#include "core/util/SxRandom.h"
#include "core/util/SxPresetFolders.h"

namespace sxtool
{
    namespace
    {
        const char* categoryListUsage = "category-list DIR [--projects]";
        const char* thumbsUsage = "preset-render-thumbs DIR STYLE OUTDIR [--photo IMAGE] [--archive A.bin] [--seed N]";
        const char* halfUsage = "half-render IN OUT --style S --overlap N [--archive A.bin] [--seed N] [--scale S]";

        // Relative paths resolve against the working directory; an absolute path passes through
        // getChildFile unchanged.
        juce::File argumentFile (const juce::String& path)
        {
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        /** Options after the positional arguments: "--name value" pairs and flags. */
        bool parseOptions (const Args& a, size_t first, const juce::StringArray& valued, const juce::StringArray& flags,
                           SnapshotOptions& out)
        {
            // Scans from index first to the end: a flag is recorded by name, and a valued option
            // consumes the next argument as its value. Repeating an option appends another value
            // to its list rather than replacing it. Anything else, including a valued option in
            // last place with no value, rejects the whole line. Example: with first 1 and
            // arguments "dir --projects", index 1 is a flag and the result is true.
            for (size_t i = first; i < a.size(); ++i)
            {
                if (flags.contains (a[i]))
                    out.flags.add (a[i]);
                else if (valued.contains (a[i]) && i + 1 < a.size())
                {
                    out.values[a[i]].add (a[i + 1]);
                    // Skips the value so it is not read as an option of its own.
                    ++i;
                }
                else
                    return false;
            }

            return true;
        }

        /** Archive and seed, as the style commands take them. */
        juce::String applyStyleOptions (const SnapshotOptions& o)
        {
            // The archive is opened before the seed is read, and the first error is returned as
            // the message. An empty string means both options were absent or applied.
            if (o.get ("--archive").isNotEmpty())
                if (auto error = openContentArchive (o.get ("--archive")); error.isNotEmpty())
                    return error;

            if (o.get ("--seed").isNotEmpty())
            {
                juce::int64 seed = 0;

                if (! parseInt64 (o.get ("--seed"), seed))
                    return "--seed needs a whole number";

                // Reached only when the text parsed as a whole number, so a malformed seed returns
                // the message above without seeding anything.
                seedRandomFloat (seed);
            }

            return {};
        }

        /** A style by class name ("Antique") or effect name ("Antique Photo"). */
        std::unique_ptr<EffectStyle> makeStyle (const juce::String& name)
        {
            // Each candidate is created just to read its effect name. The first whose class or
            // effect name matches, ignoring case, is returned, and the others are released by
            // their unique_ptr. A name matching none gives an empty pointer, which callers report
            // as an unknown style.
            for (auto className : { "Antique", "Faded", "Patinelle" })
            {
                std::unique_ptr<EffectStyle> style (createEffectStyle (className));

                if (name.equalsIgnoreCase (className) || name.equalsIgnoreCase (style->getEffectName()))
                    return style;
            }

            return {};
        }

        //==============================================================================
        /** Settings in a temporary file that is never saved; what the browsers ask of the
            main component answered as a window with a photograph would. */
        struct ToolHosts  : PresetBrowserHost, PresetCategoryHost, PresetPreviewHost
        {
            // The temporary file is built by its member initializer before this body runs, so the
            // settings can be opened on it.
            explicit ToolHosts (bool projectsOn) : projects (projectsOn)
            {
                juce::PropertiesFile::Options options;
                options.applicationName = "sxtool";
                options.storageFormat = juce::PropertiesFile::storeAsXML;
                // A negative delay stops JUCE's PropertiesFile from saving on its own, and
                // savePresetSettings does nothing. Changes therefore stay in memory, and the file
                // goes away with the TemporaryFile.
                options.millisecondsBeforeSaving = -1;
                settings = std::make_unique<juce::PropertiesFile> (temp.getFile(), options);
                // From here until destruction the three global host pointers lead to this object;
                // the destructor clears them so nothing reaches it once it is gone.
                PresetBrowserHost::setInstance (this);
                PresetCategoryHost::setInstance (this);
                PresetPreviewHost::setInstance (this);
            }

            ~ToolHosts() override
            {
                PresetBrowserHost::setInstance (nullptr);
                PresetCategoryHost::setInstance (nullptr);
                PresetPreviewHost::setInstance (nullptr);
            }

            juce::PropertiesFile* getPresetSettings() override      { return settings.get(); }
            void savePresetSettings() override                      {}
            // Both report an image as present, so the browsers act as they would with a photograph
            // open.
            bool hasSourceImage() override                          { return true; }
            bool hasDocumentImage() override                        { return true; }
            std::vector<Layer*> getCurrentGroupEffects() override   { return {}; }
            Layer* getEffectLayer() override                        { return effect; }

            bool hasProjects() const override                       { return projects; }
            juce::String getProjectExtension() const override       { return "vzp"; }
            void showActivityOverlay (const juce::String&) override {}
            void hideActivityOverlay() override                     {}
            // Project actions are refused: writing returns this message as its error, and
            // replacement is never confirmed.
            juce::String writeProject (const juce::File&) override  { return "the tool writes no projects"; }
            void openProject (const juce::File&) override           {}
            bool confirmReplaceProject (const juce::String&) override   { return false; }

            PresetManager* getStyleBrowser() override               { return browser; }
            SxImageRgbaBytes* getWorkingImage() override            { return photo.get(); }

            // Declared before settings, so it is constructed first and destroyed after the
            // PropertiesFile that uses it.
            juce::TemporaryFile temp { ".plist" };
            std::unique_ptr<juce::PropertiesFile> settings;
            bool projects;
            // Non-owning pointers set by the caller; left null, they report no effect layer and no
            // style browser.
            Layer* effect = nullptr;
            PresetManager* browser = nullptr;
            // Returned by getWorkingImage; it stays empty in the category scenes and is filled by
            // thumbsCommand.
            SxRetained<SxImageRgbaBytes> photo;
        };

        /** The category browser over any presets root. */
        struct RootedCategoryBrowser  : PresetManagerCategory
        {
            explicit RootedCategoryBrowser (const juce::File& r) : root (r) {}

            juce::String getPresetsRoot() override
            {
                // Ends in a separator, the same form ThumbnailWriter gives presetsRoot, so a
                // folder name can be appended directly.
                return root.getFullPathName() + juce::File::getSeparatorString();
            }

            juce::File root;
        };

        /** The browser laid along the bottom of the offscreen main component and built. */
        struct CategoryScene
        {
            // Members are built in declaration order, so the offscreen main component and the
            // hosts exist before the browser is constructed.
            CategoryScene (const juce::File& root, bool projects) : hosts (projects), browser (root)
            {
                // With the main component 600 tall, the bounds below put the 140-high browser at y
                // 460, spanning the full 1024 width.
                toolkit.main.setSize (1024, 600);
                // The browser's callback is an empty PresetManagerCallback, so its notifications
                // reach nothing.
                browser.host = &nobody;
                browser.setProjectsCategoryEnabled (projects);
                toolkit.main.addAndMakeVisible (browser);
                browser.setComponentID ("presetControlComponent");
                browser.setBounds ("0, parent.height - 140, left + parent.width, top + 140");
                // The preset list exists only after buildUI, so hover previews are turned off
                // afterwards.
                browser.buildUI();
                browser.getPresetList()->hoverPreviewsEnabled = false;
            }

            // The browser is removed from the main component here, before the members are
            // destroyed in reverse order with the browser first.
            ~CategoryScene()    { toolkit.main.removeChildComponent (&browser); }

            struct Nobody : PresetManagerCallback {} nobody;
            SnapshotHost toolkit;
            ToolHosts hosts;
            RootedCategoryBrowser browser;
        };

        int categoryListCommand (const Args& a)
        {
            SnapshotOptions o;

            // Only the folder is positional, and --projects is the one option, a flag. Empty
            // arguments or any other token print the usage.
            if (a.empty() || ! parseOptions (a, 1, {}, { "--projects" }, o))
                return fail (juce::String ("usage: ") + categoryListUsage);

            const auto root = argumentFile (a[0]);

            if (! root.isDirectory())
                return fail ("no folder '" + a[0] + "'");

            // Output is one "tabs" line with the count. Then, per tab in order, a "tab" line gives
            // its caption, followed by one "entry" line per preset file.
            CategoryScene scene (root, o.has ("--projects"));
            auto* strip = scene.browser.getTabStrip();
            print ("tabs", juce::String (strip->getNumTiles()));

            for (int i = 0; i < strip->getNumTiles(); ++i)
            {
                // The list is read only after its tab is selected, so the entries printed under
                // each caption are those that tab shows.
                scene.browser.selectEffectTab (i);
                print ("tab", strip->getCaption (i));

                for (auto& f : scene.browser.getPresetList()->getPresetFiles())
                    print ("entry", f.getFileName());
            }

            return 0;
        }

        int snapshotCategoryBrowser (const SnapshotOptions& o, const juce::String& out)
        {
            // Options come from the snapshot registration below: --presets and --tab take values,
            // and --projects is a flag.
            const auto dir = o.get ("--presets");

            if (dir.isEmpty())
                return fail ("category-browser needs --presets DIR");

            const auto root = argumentFile (dir);

            if (! root.isDirectory())
                return fail ("no folder '" + dir + "'");

            CategoryScene scene (root, o.has ("--projects"));

            // Without --tab the browser keeps whichever tab buildUI left selected. The printed
            // folder name shows which list is current.
            if (o.get ("--tab").isNotEmpty())
                scene.browser.selectTabByName (o.get ("--tab"));

            print ("tab", scene.browser.getPresetList()->folderName);
            return saveSnapshot (scene.browser, out);
        }

        //==============================================================================
        /** A browser whose thumbnails are the folder's presets, and the layer presets of a
            "Layer_Presets" folder inside it (the renderer passes those over); every
            thumbnail handed to it is written as PNG. */
        struct ThumbnailWriter  : PresetManager
        {
            ThumbnailWriter (const juce::File& f, const juce::File& out) : folder (f), outFolder (out) {}

            struct FolderList  : PresetImageListCategory
            {
                juce::Array<juce::File> listAllPresetFiles() override
                {
                    // The layer folder is searched without recursion for names matching "*.pre*",
                    // and its files are appended after the folder's own.
                    auto files = PresetImageListCategory::listAllPresetFiles();
                    files.addArray (juce::File (getPresetFolder (SxPresetFolders::name (SxPresetFolders::Kind::layer))).findChildFiles (juce::File::findFiles, false, "*.pre*"));
                    return files;
                }
            };

            PresetImageList* createPresetList() override
            {
                auto* list = new FolderList();
                // The list is rooted at the folder's parent with the folder's name, so it resolves
                // back to the same folder. For example, /p/Styles becomes root "/p/" and name
                // "Styles".
                list->presetsRoot = folder.getParentDirectory().getFullPathName() + juce::File::getSeparatorString();
                list->folderName = folder.getFileName();
                list->hoverPreviewsEnabled = false;
                return list;
            }

            void cacheRenderedPreview (const juce::String& path, SxImageRgbaBytes* image) override
            {
                // Counted before any check, so null images and failed writes still count toward
                // the number thumbsCommand waits for.
                ++received;

                if (image == nullptr)
                    return;

                // Output is named after the preset file without its extension, e.g. "Warm.pre"
                // becomes "Warm.png" in outFolder.
                const auto name = juce::File (path).getFileNameWithoutExtension() + ".png";

                if (! saveImage (*image, outFolder.getChildFile (name).getFullPathName()))
                {
                    // A failed write is recorded and the image is not cached; thumbsCommand fails
                    // on this flag once the wait ends.
                    failed = true;
                    return;
                }

                print ("thumbnail", name + " " + juce::String (image->width) + "x" + juce::String (image->height));
                // Only thumbnails that were written reach the base class cache.
                PresetManager::cacheRenderedPreview (path, image);
            }

            juce::File folder, outFolder;
            int received = 0;
            bool failed = false;
        };

        /** A deterministic stand-in photograph: soft gradients with a few shapes. */
        SxRetained<SxImageRgbaBytes> makeStandInPhoto()
        {
            // Fixed sizes and colours give the same 1300 by 975 image on every run, used as the
            // working photograph when --photo is absent. The image starts cleared and a diagonal
            // gradient fills it. A 260-pixel disc and a 275-pixel band along the bottom from y 700
            // are then drawn over it.
            juce::Image picture (juce::Image::ARGB, 1300, 975, true);
            juce::Graphics g (picture);
            g.setGradientFill (juce::ColourGradient (juce::Colour (214, 180, 140), 0.0f, 0.0f,
                                                     juce::Colour (40, 70, 110), 1300.0f, 975.0f, false));
            g.fillAll();
            g.setColour (juce::Colour (240, 230, 200));
            g.fillEllipse (820.0f, 120.0f, 260.0f, 260.0f);
            g.setColour (juce::Colour (30, 50, 40));
            g.fillRect (0, 700, 1300, 275);
            return SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (picture));
        }

        int thumbsCommand (const Args& a)
        {
            SnapshotOptions o;

            // Three positional arguments (folder, style, output folder) come first; only valued
            // options follow.
            if (a.size() < 3 || ! parseOptions (a, 3, { "--photo", "--archive", "--seed" }, {}, o))
                return fail (juce::String ("usage: ") + thumbsUsage);

            const auto folder = argumentFile (a[0]);
            const auto outFolder = argumentFile (a[2]);

            if (! folder.isDirectory())
                return fail ("no folder '" + a[0] + "'");

            // A missing output folder is created, and a failure is reported before rendering
            // starts.
            if (! outFolder.isDirectory() && ! outFolder.createDirectory())
                return fail ("cannot make '" + a[2] + "'");

            // Options are applied before the style is made, so a bad archive or seed stops the
            // command before any rendering object exists.
            if (auto error = applyStyleOptions (o); error.isNotEmpty())
                return fail (error);

            auto style = makeStyle (a[1]);

            if (style == nullptr)
                return fail ("no style '" + a[1] + "'");

            // Declared after style, so style outlives the raw effect pointer handed to the hosts.
            ToolHosts hosts (false);
            hosts.effect = style.get();

            if (o.get ("--photo").isNotEmpty())
            {
                auto loaded = loadImage (argumentFile (o.get ("--photo")).getFullPathName());

                if (loaded == nullptr)
                    return fail ("cannot read '" + o.get ("--photo") + "'");

                // Ownership moves from the loaded image into the retained handle that the hosts
                // return as the working image.
                hosts.photo = SxRetained<SxImageRgbaBytes>::adopt (loaded.release());
            }
            else
            {
                hosts.photo = makeStandInPhoto();
            }

            ThumbnailWriter browser (folder, outFolder);
            // Sized and built before the hosts point at it, so the browser is complete once
            // anything asks for it.
            browser.setSize (1024, 140);
            browser.buildUI();
            hosts.browser = &browser;

            RenderPresetImagePreviewsThread thread;
            // Stays 0 if the thread does not start.
            int expected = 0;

            timed ([&]
            {
                if (! thread.start())
                    return;

                // The pending list is read right after start, giving the number of thumbnails to
                // wait for. The next call then blocks until the thread has finished.
                expected = thread.getPendingFiles().size();
                thread.waitForThreadToExit (-1);
            });

            // The thumbnails arrive in their messages.
            const auto until = juce::Time::getMillisecondCounter() + 60000;

            // The dispatch loop runs in 10 ms slices until received reaches expected or 60000 ms
            // have passed since the render finished. Example: expecting 12 and getting 11 by then
            // ends the loop, and the check below fails.
            while (browser.received < expected && juce::Time::getMillisecondCounter() < until)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

            print ("count", juce::String (browser.received));

            // Success needs every expected thumbnail counted and every write to have succeeded.
            if (browser.failed || browser.received != expected)
                return fail ("not every thumbnail could be written");

            return 0;
        }

        //==============================================================================
        int halfRenderCommand (const Args& a)
        {
            SnapshotOptions o;

            // Two positional arguments, input and output, come first; --style and --overlap must
            // both be present.
            if (a.size() < 2 || ! parseOptions (a, 2, { "--style", "--overlap", "--archive", "--seed", "--scale" }, {}, o)
                 || o.get ("--style").isEmpty() || o.get ("--overlap").isEmpty())
                return fail (juce::String ("usage: ") + halfUsage);

            float overlap = 0.0f, scale = 1.0f;

            if (! parseFloat (o.get ("--overlap"), overlap))
                return fail ("--overlap needs a number");

            // Scale defaults to 1 and is checked only when given; zero or a negative value fails.
            if (o.get ("--scale").isNotEmpty() && (! parseFloat (o.get ("--scale"), scale) || scale <= 0.0f))
                return fail ("--scale needs a positive number");

            if (auto error = applyStyleOptions (o); error.isNotEmpty())
                return fail (error);

            auto style = makeStyle (o.get ("--style"));

            if (style == nullptr)
                return fail ("no style '" + o.get ("--style") + "'");

            auto photo = loadImage (argumentFile (a[0]).getFullPathName());

            if (photo == nullptr)
                return fail ("cannot read '" + a[0] + "'");

            // The layer takes ownership of the style.
            StyleHalfRenderLayer layer (std::move (style), overlap);
            RenderParams params;
            params.inputImage = photo.get();
            params.scale = scale;

            // The split is computed here only to report the halves. For a 1000-pixel photograph
            // whose split.half is 520, the lines read top 520 and bottom 480.
            const auto split = HalfImageSplit::forHeight (photo->height, overlap, scale);
            bool rendered = false;
            timed ([&] { rendered = renderLayerInTwoHalves (&layer, params); });

            // Read after the render; a false result or a null output both fail.
            auto* out = getHalfRenderOutput (layer);

            if (! rendered || out == nullptr)
                return fail ("nothing was rendered");

            print ("overlap", juce::String (split.overlap));
            print ("top", juce::String (split.half));
            print ("bottom", juce::String (photo->height - split.half));

            if (! saveImage (*out, argumentFile (a[1]).getFullPathName()))
                return fail ("cannot write '" + a[1] + "'");

            return 0;
        }

        // These objects tie each command name and usage text to its handler. The snapshot takes
        // the valued options, then the flags, that its handler reads.
        SxToolCommand categoryListCmd ("category-list", categoryListUsage, categoryListCommand);
        SxToolCommand thumbsCmd ("preset-render-thumbs", thumbsUsage, thumbsCommand);
        SxToolCommand halfRenderCmd ("half-render", halfUsage, halfRenderCommand);
        SxToolSnapshot categoryBrowserSnapshot ("category-browser", { "--presets", "--tab" }, { "--projects" },
                                                snapshotCategoryBrowser);
    }
}
