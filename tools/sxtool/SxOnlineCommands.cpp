/*
 * Exposes the program's online services as sxtool commands and snapshots, each printing its
 * findings as named lines through print and returning 0, or the value of fail. notify-fetch and
 * recommended-apps build the service objects the application uses, point them at a given URL and
 * report what came back. host-decode and host-encode work on an exchange folder: one reads a
 * request and can write a reply, the other writes a request as a host would. The snapshot entries
 * build the sign-up dialog and the three wizard kinds in an offscreen scene. For the modal
 * wizards, the capture step has to be queued with callAsync before the wizard is constructed, so
 * that it runs inside the wizard's own loop.
 */
#include "SxToolPanelHost.h"
#include "SxToolSnapshot.h"

#include "core/util/SxAppHost.h"
#include "panels/SxInfoWizardController.h"
#include "panels/SxTipWizards.h"

#include "services/SxHostExchange.h"
#include "services/SxNewsletterSignup.h"
#include "services/SxNotifications.h"
#include "services/SxOnlineAddresses.h"
#include "services/SxRecommendedApps.h"

#include <mutex>

/*
    The online services from outside: one notification fetch, one download of the
    recommended applications, the host exchange's files, and the sign-up dialog.
*/
namespace sxtool
{
    namespace
    {
        // Formats a size as width, "x", height; for example 680 and 425 give 680x425.
        juce::String sizeText (int w, int h)        { return juce::String (w) + "x" + juce::String (h); }

        // Resolves a command-line path against the current working directory, so relative paths
        // are taken from where the tool was started.
        juce::File argumentFile (const juce::String& path)
        {
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        // Receives the downloader's list and deletes the received apps in its destructor, so it
        // owns them. The lock guards the handover, and told records that a list arrived at all,
        // even an empty one.
        struct CollectedApps  : SxRecommendedAppsReceiver
        {
            ~CollectedApps() override
            {
                for (auto* app : apps)
                    delete app;
            }

            void recommendedAppsDownloaded (std::vector<SxQuorProRecommendedApp*> list) override
            {
                const std::lock_guard<std::mutex> l (lock);
                // The list is moved in, so the pointers change hands without copying and only this
                // object deletes them.
                apps = std::move (list);
                told = true;
            }

            std::mutex lock;
            std::vector<SxQuorProRecommendedApp*> apps;
            // Checked only after the download thread has exited, so false means the downloader
            // never delivered a list.
            bool told = false;
        };
    }

    static SxToolCommand notifyFetch ("notify-fetch", "notify-fetch URL [--save-count N] [--id BUNDLE]", [] (const Args& a)
    {
        // A save count of 6 applies when --save-count is absent. It goes into a fresh property
        // set, so the decision below depends on this value alone and not on stored settings.
        int saveCount = 6;
        juce::String identifier;

        if (a.empty())
            return fail ("usage: notify-fetch URL [--save-count N] [--id BUNDLE]");

        // Options after the URL come as option/value pairs. For "URL --id x", i=1 reads the pair
        // (--id, x). For "URL --id", i+1 equals the size and the usage message is returned.
        for (size_t i = 1; i < a.size(); i += 2)
        {
            if (i + 1 >= a.size())
                return fail ("usage: notify-fetch URL [--save-count N] [--id BUNDLE]");

            // A --save-count whose value does not parse falls through to the usage failure below.
            if (a[i] == "--save-count" && parseInt (a[i + 1], saveCount))
                continue;

            if (a[i] == "--id")
            {
                identifier = a[i + 1];
                continue;
            }

            return fail ("usage: notify-fetch URL [--save-count N] [--id BUNDLE]");
        }

        juce::PropertySet settings;
        settings.setValue ("currentSaveCount_v2", saveCount);

        // When no notification is wanted at this save count, nothing is downloaded and only
        // requested=no is printed.
        if (! SxAdvertisementClass::isWantedForNewDocument (&settings, false))
        {
            print ("requested", "no");
            return 0;
        }

        SxAdvertisementClass presenter;
        presenter.setFeedAddress (a[0]);
        presenter.setApplicationIdentifier (identifier);
        SxQuorNotification notification (a[0]);
        // The presenter lives on the stack for the whole command, so this pointer stays valid as
        // long as the notification does.
        notification.owner = &presenter;

        print ("requested", "yes");
        // A failed descriptor read is a result rather than an error: the command prints
        // feed=failed and returns 0.
        const bool read = notification.downloadDescriptor();
        print ("feed", read ? "read" : "failed");

        if (! read)
            return 0;

        print ("id", notification.notificationID);
        print ("id-usable", SxOnlineAddresses::isSafeIdentifier (notification.notificationID) ? "yes" : "no");
        print ("image-url", notification.imageURL);
        // Each remote address is checked against the feed URL it came from, which is passed as the
        // second argument.
        print ("image-url-allowed", SxOnlineAddresses::isAllowedRemoteAddress (notification.imageURL, a[0]) ? "yes" : "no");
        print ("link", notification.navigateToURL);
        print ("link-allowed", SxOnlineAddresses::isAllowedRemoteAddress (notification.navigateToURL, a[0]) ? "yes" : "no");
        print ("blacklisted", notification.isBlacklisted() ? "yes" : "no");
        print ("shown-before", presenter.wasShown (&notification) ? "yes" : "no");

        // prepare decides whether the notification would be shown. The picture size is printed
        // either way, and an image that never loaded prints as 0x0.
        const bool ready = notification.prepare();
        print ("picture", sizeText (notification.image.getWidth(), notification.image.getHeight()));

        if (ready)
        {
            // The popup size is computed only for a prepared picture.
            const auto popup = SxAdvertisementClass::popupContentSize (notification.image.getWidth(), notification.image.getHeight());
            print ("popup", sizeText (popup.x, popup.y));
        }

        print ("would-show", ready ? "yes" : "no");
        return 0;
    });

    static SxToolCommand recommendedApps ("recommended-apps", "recommended-apps URL CACHEDIR [--id BUNDLE]", [] (const Args& a)
    {
        // Accepts exactly "URL CACHEDIR" or "URL CACHEDIR --id BUNDLE". With two arguments, an
        // empty identifier is passed to the downloader.
        if ((a.size() != 2 && a.size() != 4) || (a.size() == 4 && a[2] != "--id"))
            return fail ("usage: recommended-apps URL CACHEDIR [--id BUNDLE]");

        const auto cache = argumentFile (a[1]);
        CollectedApps collected;
        SxRecommendedAppsDownloader downloader (a[0], a.size() == 4 ? a[3] : juce::String(), &collected, cache);
        // The download runs on the downloader's own thread. The command blocks for up to 120000 ms
        // waiting for it to finish.
        downloader.startThread();

        if (! downloader.waitForThreadToExit (120000))
            return fail ("the download did not end");

        // Read without the lock because the thread has already exited at this point.
        if (! collected.told)
            return fail ("the list could not be read");

        print ("apps", juce::String ((int) collected.apps.size()));

        for (size_t i = 0; i < collected.apps.size(); ++i)
        {
            const auto& app = *collected.apps[i];
            // Apps are numbered from 0 in list order, giving keys such as app0-bundle and
            // app1-name.
            const auto prefix = "app" + juce::String ((int) i) + "-";
            print (prefix + "bundle", app.bundleID);
            print (prefix + "name", app.productName);
            print (prefix + "icon", sizeText (app.icon.getWidth(), app.icon.getHeight()));
            print (prefix + "icon-from-cache", app.iconFromCache ? "yes" : "no");
            const auto file = app.getCacheFile();
            // A cache file that does not exist on disk prints as none.
            print (prefix + "cache-file", file.existsAsFile() ? file.getFullPathName() : juce::String ("none"));
        }

        return 0;
    });

    static SxToolCommand hostDecode ("host-decode", "host-decode DIR [OUT.png] [--reply]", [] (const Args& a)
    {
        // The arguments are the folder, then an optional output image, then an optional trailing
        // --reply. "DIR --reply" sets reply and leaves out empty. "DIR a.png --reply" sets both.
        if (a.empty() || a.size() > 3)
            return fail ("usage: host-decode DIR [OUT.png] [--reply]");

        const SxHostExchange::Files files (argumentFile (a[0]));
        const bool reply = a.size() > 1 && a[a.size() - 1] == "--reply";
        const auto out = a.size() > 1 && a[1] != "--reply" ? a[1] : juce::String();

        // Read without the exchange's delete, so the tool leaves the request in place.
        SxHostExchange::Request request;
        juce::String error;
        const auto input = files.openRequestFile (error);

        // The error text is whatever the open or the read left behind; a null stream means the
        // request file could not be opened.
        if (input == nullptr || ! SxHostExchange::readRequest (*input, request, false, error))
            return fail (error);

        const auto& r = request.record;
        print ("pending", files.isPending() ? "yes" : "no");
        print ("name", request.name);
        print ("replay", juce::String (request.replay));
        print ("mode", juce::String (r.mode));
        print ("channels", juce::String (r.getChannels()));
        print ("size", sizeText (r.getWidth(), r.getHeight()));
        print ("row-bytes", juce::String (r.rowBytes));
        print ("bytes-per-pixel", juce::String (r.bytesPerPixel()));
        // A mask is reported only when the record flags one and mask bytes actually came with the
        // request.
        print ("mask", r.maskPresent != 0 && request.mask.getSize() > 0 ? "yes" : "no");

        SxRetained<SxImageRgbaBytes> image;
        SxRetained<SxImageAlphaByte> mask;

        // decode converts the request's pixels into an RGBA image plus an optional mask. The first
        // pixel is then printed as r g b a.
        if (! SxHostExchange::decode (request, image, mask, error))
            return fail (error);

        const auto first = image->getPixel (0, 0);
        print ("first-pixel", juce::String (first.r) + " " + juce::String (first.g) + " " + juce::String (first.b)
                                + " " + juce::String (first.a));

        // An empty output path skips writing the image.
        if (out.isNotEmpty() && ! saveImage (*image, out))
            return fail ("cannot write " + out);

        if (reply)
        {
            juce::MemoryBlock pixels;

            // The reply re-encodes the decoded image with the request's own record, so it keeps
            // that request's mode, size and row layout. It is written under the application's
            // name, with action data built from an empty set.
            if (! SxHostExchange::encode (r, *image, mask.get(), pixels, error)
                  || ! files.writeReply (SxAppHost::applicationName(), SxHostExchange::actionDataText ({}), pixels, error))
                return fail (error);

            print ("reply-pixel-bytes", juce::String ((juce::int64) pixels.getSize()));
            // Prints 32 when the exchange's data file is exactly 4 bytes long, otherwise 0.
            print ("marker", juce::String (files.data.getSize() == 4 ? 32 : 0));
        }

        return 0;
    });

    static SxToolCommand hostEncode ("host-encode", "host-encode DIR IN.png [--mode M] [--channels C]", [] (const Args& a)
    {
        // Without options, mode is rgb8 with 3 channels. Because options follow DIR and IN.png in
        // pairs, the argument count must be even.
        int mode = SxHostExchange::rgb8, channels = 3;

        if (a.size() < 2 || a.size() % 2 != 0)
            return fail ("usage: host-encode DIR IN.png [--mode M] [--channels C]");

        for (size_t i = 2; i + 1 < a.size(); i += 2)
        {
            if (a[i] == "--mode" && parseInt (a[i + 1], mode))
                continue;

            // --channels accepts only 1 to 5; any other value gives the usage message.
            if (a[i] == "--channels" && parseInt (a[i + 1], channels) && channels >= 1 && channels <= 5)
                continue;

            return fail ("usage: host-encode DIR IN.png [--mode M] [--channels C]");
        }

        auto picture = loadImage (a[1]);

        if (picture == nullptr)
            return fail ("cannot read " + a[1]);

        // Both width and height must fit in 16 bits, that is at most 65535.
        if (picture->width > 0xffff || picture->height > 0xffff)
            return fail ("the picture is too large for the exchange");

        // What a host's plug-in writes: the record of the picture, then its pixels in
        // the mode's encoding, and the flag beside it.
        SxHostExchange::Request request;
        request.name = "sxtool";
        auto& r = request.record;
        r.lowestChannel = 0;
        // C channels span indices 0 to C-1; for example 3 channels give lowest 0 and highest 2.
        r.highestChannel = channels - 1;
        r.right = picture->width;
        r.bottom = picture->height;
        r.mode = mode;
        // Rows are unpadded: the width times the mode's bytes per pixel, with at least 1 byte per
        // pixel. A 640-wide picture in a 3-byte mode gives 1920.
        r.rowBytes = picture->width * juce::jmax (1, r.bytesPerPixel());
        juce::String error;

        if (! SxHostExchange::encode (r, *picture, nullptr, request.pixels, error))
            return fail (error);

        const SxHostExchange::Files files (argumentFile (a[0]));
        juce::MemoryOutputStream bytes;

        // The steps run in order: create the folder, serialise the request into memory, replace
        // the image file with it, then write the flag file empty. The first failure stops the rest
        // and produces one message.
        if (! files.folder.createDirectory() || ! SxHostExchange::writeRequest (bytes, request)
              || ! files.image.replaceWithData (bytes.getData(), bytes.getDataSize()) || ! files.flag.replaceWithText ({}))
            return fail ("cannot write the exchange files in " + files.folder.getFullPathName());

        print ("size", sizeText (r.getWidth(), r.getHeight()));
        print ("bytes-per-pixel", juce::String (r.bytesPerPixel()));
        print ("row-bytes", juce::String (r.rowBytes));
        print ("request-bytes", juce::String ((juce::int64) bytes.getDataSize()));
        return 0;
    });

    //==============================================================================
    static int snapshotNewsletter (const SnapshotOptions&, const juce::String& outPath)
    {
        SnapshotHost host;
        host.main.setSize (900, 600);
        // The dialog is parented to the 900x600 main component and deleted by the tool once the
        // snapshot is saved. The email field is filled only when the dialog exposes one.
        auto* dialog = new SxEmailSignupDialog (&host.main);

        if (auto* field = dialog->getEmailField())
            field->setText ("someone@example.org");

        const int result = saveSnapshot (*dialog, outPath);
        delete dialog;
        return result;
    }

    static SxToolSnapshot newsletterSnapshot ("newsletter", {}, {}, snapshotNewsletter);

    namespace
    {
        /** A main component with the effect column and the preset strip, as the
            wizards place themselves against them. */
        struct WizardScene
        {
            // Gives the two placeholders their component IDs and fixed places in the 1200x800
            // window. The effect column sits at the right edge, 34 pixels from the top; the preset
            // strip fills the bottom 150 pixels.
            WizardScene()
            {
                host.main.setSize (1200, 800);
                effects.setComponentID ("effectControlComponent");
                presets.setComponentID ("presetControlComponent");
                host.main.addAndMakeVisible (backdrop);
                host.main.addAndMakeVisible (effects);
                host.main.addAndMakeVisible (presets);
                backdrop.setBounds (0, 0, 1200, 800);
                effects.setBounds (944, 34, 256, 616);
                presets.setBounds (0, 650, 1200, 150);
            }

            struct Backdrop  : juce::Component
            {
                void paint (juce::Graphics& g) override
                {
                    // Paints the placeholder areas a lighter grey, because the placeholder
                    // components paint nothing themselves.
                    g.fillAll (juce::Colour (40, 40, 40));
                    g.setColour (juce::Colour (60, 60, 60));
                    g.fillRect (944, 34, 256, 616);
                    g.fillRect (0, 650, 1200, 150);
                }
            };

            /** Runs the step inside the modal loop the next construction starts. */
            void whileShown (std::function<void()> step)     { juce::MessageManager::callAsync (std::move (step)); }

            // Returns the first direct child of the main component that is of type T, or null.
            // This is how the scene locates a wizard that has added itself to the main component.
            template <typename T>
            T* find()
            {
                for (auto* c : host.main.getChildren())
                    if (auto* t = dynamic_cast<T*> (c))
                        return t;

                return nullptr;
            }

            SnapshotHost host;
            ToolPanelHost panelHost;
            Backdrop backdrop;
            juce::Component effects, presets;
        };

        juce::Image wizardPage (int index, int w, int h)
        {
            juce::Image page (juce::Image::RGB, w, h, true);
            juce::Graphics g (page);
            g.setGradientFill (juce::ColourGradient (juce::Colour::fromHSV (0.08f * (float) index + 0.5f, 0.5f, 0.5f, 1.0f), 0, 0,
                                                     juce::Colour::fromHSV (0.08f * (float) index + 0.6f, 0.6f, 0.25f, 1.0f), 0, (float) h, false));
            g.fillAll();
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (48.0f, juce::Font::bold));
            g.drawText ("Page " + juce::String (index + 1), page.getBounds(), juce::Justification::centred);
            return page;
        }
    }

    static int snapshotInfoWizard (const SnapshotOptions& options, const juce::String& outPath)
    {
        int pages = 3, page = 1;

        // --pages must be 1 to 12 (default 3) and --page must be 1 to pages (default 1). Anything
        // else fails before a scene is built.
        if (! parseInt (options.get ("--pages", "3"), pages) || pages < 1 || pages > 12
              || ! parseInt (options.get ("--page", "1"), page) || page < 1 || page > pages)
            return fail ("info-wizard: --pages 1..12, --page 1..pages");

        WizardScene scene;
        std::vector<juce::Image> images;

        for (int i = 0; i < pages; ++i)
            images.push_back (wizardPage (i, 680, 425));

        // Stays 1 if the queued step never finds a wizard, so a missing wizard counts as a
        // failure.
        int result = 1;
        scene.whileShown ([&]
        {
            if (auto* wizard = scene.find<SxInfoWizardController>())
            {
                // Reaches the requested page by clicking the right button page-1 times; for page 3
                // that is two clicks.
                for (int i = 1; i < page; ++i)
                    wizard->buttonClicked (wizard->getRightButton());

                result = saveSnapshot (*wizard, outPath);
                // Dismisses the wizard after the capture so that its modal loop ends.
                wizard->mouseUpWhenModal();
            }
        });

        new SxInfoWizardController (images, "snapshot", true, options.get ("--url"), 0, { 680.0f, 425.0f });
        // Runs queued messages for 20 ms before the scene goes out of scope.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return result;
    }

    static int snapshotTipWizard (const SnapshotOptions& options, const juce::String& outPath)
    {
        WizardScene scene;
        const auto picture = wizardPage (0, 400, 300);

        // With --single, the capture runs straight after construction with no queued step, and the
        // wizard is then dismissed through mouseUpWhenModal. Without it, the capture is queued to
        // run inside the wizard's modal loop.
        if (options.has ("--single"))
        {
            new SxSingleWizardController (picture, "snapshot", true, false, 40, false);
            const int result = saveSnapshot (scene.host.main, outPath);

            if (auto* single = scene.find<SxSingleWizardController>())
                single->mouseUpWhenModal();

            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            return result;
        }

        int result = 1;
        scene.whileShown ([&]
        {
            if (auto* wizard = scene.find<SxWizardController>())
            {
                result = saveSnapshot (scene.host.main, outPath);
                delete wizard;      // ends its modal loop
            }
        });

        new SxWizardController (picture, "snapshot", true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return result;
    }

    static int snapshotPopupWizard (const SnapshotOptions& options, const juce::String& outPath)
    {
        WizardScene scene;
        juce::TextButton target ("Layers");
        scene.host.main.addAndMakeVisible (target);
        const bool nearBottom = options.has ("--near-bottom");
        // --near-bottom puts the target 10 pixels above the bottom edge, at y = 800 - 10 - 30 =
        // 760; otherwise it sits at y = 120.
        target.setBounds (500, nearBottom ? 800 - 10 - 30 : 120, 120, 30);

        int result = 1;
        scene.whileShown ([&]
        {
            if (auto* box = scene.find<SxWizardCallOutBox>())
            {
                print ("bubble", rectText (box->getBounds()));
                result = saveSnapshot (scene.host.main, outPath);
                box->exitModalState (0);
            }
        });

        // The third field is false when --sideways is given and true otherwise. The text falls
        // back to the layer-order hint when --text is absent.
        new SxPopupWizardController ("snapshot", { { options.get ("--text", "Drag a layer up or down to change the order in which the layers are drawn."),
                                                     &target, ! options.has ("--sideways") } }, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return result;
    }

    // Each registration lists the options that take a value, then the bare flags.
    static SxToolSnapshot infoWizardSnapshot ("info-wizard", { "--pages", "--page", "--url" }, {}, snapshotInfoWizard);
    static SxToolSnapshot tipWizardSnapshot ("tip-wizard", {}, { "--single" }, snapshotTipWizard);
    static SxToolSnapshot popupWizardSnapshot ("popup-wizard", { "--text" }, { "--near-bottom", "--sideways" }, snapshotPopupWizard);
}
