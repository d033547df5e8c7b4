/*
 * Toolbar handling for the layers variant: tooltips, an open image/project popover, and the share
 * call-out with save, social and send-to items. The share list is built once into shareController
 * and cleared whenever the call-out closes. The next showShareCallOut therefore refills it,
 * including applications the search has found meanwhile. The item numbers assigned by
 * fillShareList come back through shareItemChosen. The file also builds the support mail link,
 * picks the send-to folder, writes images for sending, and overrides openImage so unsaved edits
 * can first be saved as a project.
 */
#include "GenericAppComponentLayers.h"
#include "SxDocumentFiles.h"
#include "SxProjectFiles.h"

#include "core/images/SxImage.h"
#include "platform/SxApplicationSearch.h"
#include "services/SxNewsletterSignup.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxUiImages.h"

namespace
{
    // The list is first laid out 1640 tall so every item fits, then shrunk in showShareCallOut to
    // its content, at most 450 high and 280 wide.
    constexpr int shareListWidth = 280, shareListMaximumHeight = 450, shareListCreatedHeight = 1640;
    // Send-to items use ids 100 to 199, which allows at most 100 applications.
    constexpr int firstSendToItem = 100, lastSendToItem = 199;

    const juce::String sendToFolderKey ("sendToApplicationsFolder");

    /** Percent-encodes a mail link's subject or body: mail programs read a link, and a
        blank or '&' left as it is would end the value early. */
    juce::String encodeMailText (const juce::String& text)
    {
        juce::String out;
        const char* hex = "0123456789ABCDEF";

        // Works on the UTF-8 bytes, so each byte of a non-ASCII character is encoded separately. A
        // space (0x20) becomes "%20": c >> 4 is 2 and c & 15 is 0.
        for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        {
            const auto c = (unsigned char) *p;

            if (juce::CharacterFunctions::isLetterOrDigit ((char) c) || c == '-' || c == '.' || c == '_' || c == '~' || c == ':')
                out << (char) c;
            else
                out << '%' << hex[c >> 4] << hex[c & 15];
        }

        return out;
    }
}

//==============================================================================
void GenericAppComponentLayers::setTooltips()
{
    static const std::pair<const char*, const char*> tooltips[] = {
        { "getPhotoButton", "Load a photo or project" },
        { "savePhotoButton", "Save your image or project" },
        { "cropButton", "Cut out an area of your image hiding the rest" },
        { "zoomInButton", "Zoom in to examine small details : keyboard (+)" },
        { "panTool", "Move your image within the app (spacebar)" },
        { "zoomOutButton", "Zoom Out to view a larger proportion of your image : keyboard (-)" },
        { "redoButton", "Redo the last edit that was undone" },
        { "originalButton", "Hold down to view the original image for a quick comparison" },
        { "infoButton", "Opens up the Product Tips dialog" },
        { "productsButton", "Takes you to our website" },
        { "leftArrowButton", "Click to hide/show layers and settings" },
    };

    // Ids with no child, or a child that takes no tooltip, are skipped.
    for (auto& t : tooltips)
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (findChildWithID (t.first)))
            client->setTooltip (t.second);
}

//==============================================================================
void GenericAppComponentLayers::controlChanged (juce::Component* sender)
{
    if (sender == nullptr)
        return;

    // The call-out reports its own close here, because its closeCallback is this component.
    // std::exchange clears the field before deletion is scheduled, so showShareCallOut can open a
    // new box.
    if (shareCallOut != nullptr && sender == shareCallOut)
    {
        // Closed by a click outside it: the list is built afresh next time (the search
        // may have found applications meanwhile).
        auto* box = std::exchange (shareCallOut, nullptr);

        if (shareController != nullptr)
            shareController->clear();

        box->deleteLater();
        return;
    }

    const auto id = sender->getComponentID();

    // The popover appears only when projects exist and the host type is 0; otherwise the base
    // class handles the button.
    if (id == "getPhotoButton" && hasProjects() && isHost (0))
    {
        openPopover = std::make_unique<SxPopoverComboBox> ("openProjectImageComboBox", 100, 150, 0);
        openPopover->callback = this;
        openPopover->addItem ("Open Image");
        openPopover->addItem ("Open Project");
        openPopover->showPopover (sender);
        return;
    }

    if (id == "savePhotoButton" && isHost (0))
    {
        showShareCallOut (sender);
        return;
    }

    if (id == "infoButton" && hasProductTips())
    {
        showProductTips();
        return;
    }

    GenericAppComponent::controlChanged (sender);
}

void GenericAppComponentLayers::itemChosen (SxPopoverComboBox* box, int index)
{
    if (box == nullptr)
        return;

    // The two popovers are told apart by name; index 0 is the first item added.
    if (box->getName() == "openProjectImageComboBox")
    {
        if (index == 0)
            openImageWithChooser();
        else
            openProjectWithChooser();
    }
    else if (box->getName() == "saveProjectImageComboBox")
    {
        // The save choice runs later, from a timer after saveChoiceDelayMs.
        startTimer (index == 0 ? saveImageTimer : saveProjectTimer, saveChoiceDelayMs);
    }
}

//==============================================================================
void GenericAppComponentLayers::createShareController()
{
    // Created once; later calls keep the existing controller.
    if (shareController != nullptr)
        return;

    shareController = std::make_unique<SxProShareController> (this);
    shareController->setBounds (0, 0, shareListWidth, shareListCreatedHeight);
}

void GenericAppComponentLayers::fillShareList (SxProShareController& list, juce::Component* anchor, bool withProjectItem,
                                               const SxProShareSendToAppController* applications)
{
    // Ids: 0 saves the image, 1 the project, 2 a preset, and 8 to 10 open the social links;
    // shareItemChosen maps them back.
    list.beginItems (anchor);

    list.addSection ("Save");
    list.addItem ("Save", SxUiImages::get ("share_save"), 0);

    if (withProjectItem)
        list.addItem ("Save Project", SxUiImages::get ("share_save"), 1);

    list.addItem ("Save Preset", SxUiImages::get ("share_preset"), 2);

    list.addSection ("Social");
    list.addItem ("Follow Us", SxUiImages::get ("share_fb"), 8);
    list.addItem ("Newsletter Signup", SxUiImages::get ("share_newsletter"), 9);
    list.addItem ("Email Support", SxUiImages::get ("share_contact"), 10);

    if (applications == nullptr)
        return;

    const auto found = applications->getFound();

    if (found.empty())
        return;

    list.addSection ("Send To...");

    // The numbers 100 to 199 are the applications'.
    for (size_t n = 0; n < found.size() && (int) n <= lastSendToItem - firstSendToItem; ++n)
    {
        // An application without an icon shows the blank one rather than an empty square.
        auto icon = applications->getAppIcon (found[n]);

        if (! icon.isValid())
            icon = SxUiImages::get (SxProShareController::blankIconName);

        list.addItem (found[n].getFileNameWithoutExtension(), icon, firstSendToItem + (int) n);
    }
}

void GenericAppComponentLayers::showShareCallOut (juce::Component* button)
{
    // Nothing happens when the controller was never created, a box is already open, or there is no
    // button.
    if (shareController == nullptr || shareCallOut != nullptr || button == nullptr)
        return;

    // Filled only while the list is empty; closing the call-out clears it.
    if (! shareController->isBuilt())
        fillShareList (*shareController, button, hasProjects(), sendToAppController.get());

    // The height is capped: a content bottom of 600 shows 450, while 300 stays 300.
    shareController->setSize (shareListWidth, juce::jmin (shareListMaximumHeight, shareController->getContentBottom()));

    auto* window = getTopLevelComponent();
    // The button's bounds are converted into the top-level window's coordinates, where the box is
    // placed.
    const auto target = window->getLocalArea (button->getParentComponent(), button->getBounds());

    // shareCallOut owns the box until closeShareDialog or controlChanged schedules its deletion,
    // or releaseShareCallOut deletes it.
    shareCallOut = new SxCallOutBox (shareController.get(), target, window, false);
    shareCallOut->closeCallback = this;
    enterModalOverlay (shareCallOut, false);
}

void GenericAppComponentLayers::closeShareDialog()
{
    if (shareController != nullptr)
        shareController->clear();

    if (auto* box = std::exchange (shareCallOut, nullptr))
    {
        // The box leaves the overlay as it closes; it goes once its close has returned.
        box->mouseUpWhenModal();
        box->deleteLater();
    }
    else if (shareController != nullptr && shareController->getParentComponent() == this)
    {
        removeChildComponent (shareController.get());
    }
}

void GenericAppComponentLayers::releaseShareCallOut()
{
    if (auto* box = std::exchange (shareCallOut, nullptr))
    {
        if (box->isCurrentlyModal (false))
            box->exitModalState (0);

        // Deleted at once here, after leaving modal state; the other paths use deleteLater
        // instead.
        delete box;
    }

    if (shareController != nullptr)
        if (auto* parent = shareController->getParentComponent())
            parent->removeChildComponent (shareController.get());

    // After this, showShareCallOut does nothing until createShareController runs again.
    shareController.reset();
    openPopover.reset();
    sendToAppController.reset();
}

juce::String GenericAppComponentLayers::getSupportMailLink() const
{
    const auto info = sendToAppController != nullptr ? sendToAppController->getSupportMailInfo() : juce::String();
    const auto subject = "Request For Service : " + getApplicationName() + "  Platform : "
                       + juce::SystemStats::getOperatingSystemName() + " " + info;

    // The body is a single space, encoded as "%20".
    return "mailto:" + getSupportEmail() + "?Subject=" + encodeMailText (subject) + "&Body=" + encodeMailText (" ");
}

void GenericAppComponentLayers::shareItemChosen (int id)
{
    // The dialog closes first, even for ids that do nothing.
    closeShareDialog();

    // Send-to ids are passed on unchanged to the application controller.
    if (sendToAppController != nullptr && id >= firstSendToItem && id <= lastSendToItem)
    {
        sendToAppController->sendToApp (id);
        return;
    }

    switch (id)
    {
        case 0:     saveImage(); break;
        case 1:     saveProjectWithChooser (false); break;
        case 2:     showSavePresetDialog(); break;
        case 4:     openInfoPage(); break;
        case 5:     openProductsPage(); break;
        case 8:     openURL (getSocialPageURL()); break;
        case 9:     openURL (getNewsletterPageURL()); break;
        case 10:    openURL (getSupportMailLink()); break;
        case 11:    new SxEmailSignupDialog (this); break;   // deletes itself when it closes
        default:    break;  // 3 is a share hook this product leaves empty
    }
}

//==============================================================================
juce::File GenericAppComponentLayers::getSendToSearchFolder()
{
    const auto configured = getUserSettings() != nullptr ? getUserSettings()->getValue (sendToFolderKey, {}) : juce::String();

    // An absolute folder in the settings wins; anything else falls back to the default folder for
    // the application name.
    if (juce::File::isAbsolutePath (configured))
        return juce::File (configured);

    return SxApplicationSearch::defaultFolder (getApplicationName());
}

juce::String GenericAppComponentLayers::writeImageForSend (SxImageRgbaBytes* result, const juce::File& file)
{
    // adopt takes over the reference the caller passed in.
    return SxDocumentFiles::writeImage (SxRetained<SxImageRgbaBytes>::adopt (result), file,
                                        documentResolutionX, documentResolutionY, imageProperties);
}

//==============================================================================
void GenericAppComponentLayers::openImage (const juce::File& file, bool fitLater)
{
    auto* user = getUserSettings();

    // The question is asked only when this component asks about changes and "freshProject" is
    // false.
    if (user != nullptr && asksAboutUnsavedChanges() && ! user->getBoolValue ("freshProject", true))
    {
        const int answer = askToSaveChanges();

        if (answer == 0)
            return;

        if (answer == 1)
        {
            // This is the same key as the projects file's pending-open key. Because false is
            // passed below, a successful save clears it without opening anything, and the image is
            // opened here instead.
            if (! SxProjectFiles::isProjectPath (user->getValue ("ImagePath", {}), getProjectExtension()))
            {
                user->setValue ("NeedsToLoadImagePath", file.getFullPathName());
                settings->save();
            }

            // A save that was cancelled or failed keeps the edits on screen.
            if (! saveProjectWithChooser (false))
                return;
        }
    }

    GenericAppComponent::openImage (file, fitLater);
}

void GenericAppComponentLayers::openProjectWithChooser()
{
    // The lambda captures the shared_ptr, which keeps the chooser alive until the async callback
    // runs.
    auto chooser = std::make_shared<juce::FileChooser> ("Image Selection", juce::File(), "*" + getProjectFileSuffix() + ";");
    juce::Component::SafePointer<GenericAppComponentLayers> safe (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe, chooser] (const juce::FileChooser& fc)
    {
        const auto result = fc.getResult();

        // A cancelled chooser gives a file that does not exist, and a deleted component is
        // skipped.
        if (safe != nullptr && result.existsAsFile())
            safe->openProject (result);
    });
}

void GenericAppComponentLayers::selectAllInTool()
{
    // In layer mode this selects every layer; otherwise the base class tool handles it.
    if (isLayerMode() && layerPanel != nullptr)
        layerPanel->selectAllLayers();
    else
        GenericAppComponent::selectAllInTool();
}
