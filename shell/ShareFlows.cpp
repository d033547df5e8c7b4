/*
 * Drives the save-and-share call-out. startSearch makes the send-to controller once and then asks
 * the host to make the share list; fillShareList adds the list's entries the first time
 * showCallOut shows it. dispatch routes the top bar's buttons to the open popover, the call-out or
 * product tips, and treats a report from the call-out itself as a close by a click outside it.
 * itemChosen first closes the call-out, then sends ids 100 to 199 to the send-to controller and
 * the rest to the host's actions. release also exits the call-out's modal state, deletes it at
 * once and drops every object held here.
 */
#include "ShareFlows.h"
#include "WindowTimers.h"
#include "document/DocumentSession.h"
#include "document/SxDocumentFiles.h"

#include "core/images/SxImage.h"
#include "platform/SxApplicationSearch.h"
#include "services/SxNewsletterSignup.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxUiImages.h"

namespace
{
    // The list is made 1640 high so that fillShareList has room for every entry; showCallOut then
    // shrinks it to its content, at most 450.
    constexpr int shareListWidth = 280, shareListMaximumHeight = 450, shareListCreatedHeight = 1640;
    // Item ids 100 to 199 are reserved for found applications, so at most 100 of them get an
    // entry; lower ids are the fixed actions that itemChosen switches on.
    constexpr int firstSendToItem = 100, lastSendToItem = 199;

    const juce::String sendToFolderKey ("sendToApplicationsFolder");

    /** Percent-encodes a mail link's subject or body: mail programs read a link, and a
        blank or '&' left as it is would end the value early. */
    juce::String encodeMailText (const juce::String& text)
    {
        // Works byte by byte on the UTF-8 form, so a character outside ASCII becomes several %XX
        // groups. For example, "a b&c" gives "a%20b%26c": '&' is 0x26, so hex[0x26 >> 4] is '2'
        // and hex[0x26 & 15] is '6'.
        juce::String out;
        const char* hex = "0123456789ABCDEF";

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
GenericAppShare::GenericAppShare (DocumentSession& s, Host& o)  : session (s), owner (o)
{
}

GenericAppShare::~GenericAppShare()
{
    // release deletes a call-out that is still shown, so none outlives this object's controllers.
    release();
}

void GenericAppShare::setTooltips (juce::Component& component)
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

    // IDs with no matching child, or whose child takes no tooltip, are skipped without error.
    for (auto& t : tooltips)
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (component.findChildWithID (t.first)))
            client->setTooltip (t.second);
}

//==============================================================================
void GenericAppShare::startSearch()
{
    // Made only once, so a second start does not begin a new search; the list is made after it so
    // that the first fill can see its applications.
    if (sendToAppController == nullptr)
        sendToAppController = std::make_unique<SxProShareSendToAppController> (
            &owner.getSendToHost(), getSendToSearchFolder(), juce::File::getSpecialLocation (juce::File::currentExecutableFile));

    owner.createShareController();
}

bool GenericAppShare::dispatch (juce::Component* sender)
{
    // A null sender is reported as handled, so the caller does nothing further with it.
    if (sender == nullptr)
        return true;

    if (callOut != nullptr && sender == callOut)
    {
        // Closed by a click outside it: the list is built afresh next time (the search
        // may have found applications meanwhile).
        auto* box = std::exchange (callOut, nullptr);

        // Clearing the list makes showCallOut's isBuilt check fail, so the next show refills it.
        if (shareController != nullptr)
            shareController->clear();

        // Deleted later rather than at once because this report comes from the box itself.
        box->deleteLater();
        return true;
    }

    const auto id = sender->getComponentID();

    if (id == "getPhotoButton" && owner.hasProjects() && owner.isHost (0))
    {
        // Replacing the unique_ptr deletes the previous popover. The host's popover callback later
        // calls popoverItemChosen with this name.
        openPopover = std::make_unique<SxPopoverComboBox> ("openProjectImageComboBox", 100, 150, 0);
        openPopover->callback = &owner.getPopoverCallback();
        openPopover->addItem ("Open Image");
        openPopover->addItem ("Open Project");
        openPopover->showPopover (sender);
        return true;
    }

    if (id == "savePhotoButton" && owner.isHost (0))
    {
        showCallOut (sender);
        return true;
    }

    if (id == "infoButton" && owner.hasProductTips())
    {
        owner.showProductTips();
        return true;
    }

    return false;
}

void GenericAppShare::popoverItemChosen (SxPopoverComboBox* box, int index)
{
    if (box == nullptr)
        return;

    if (box->getName() == "openProjectImageComboBox")
    {
        // Index 0 is "Open Image"; any other index opens a project.
        if (index == 0)
            owner.openImageWithChooser();
        else
            owner.openProjectWithChooser();
    }
    else if (box->getName() == "saveProjectImageComboBox")
    {
        // The save runs from a host timer after saveChoiceDelayMs rather than inside the popover's
        // report; index 0 picks the image save and any other index the project save.
        owner.startTimedStep (index == 0 ? GenericAppTimers::saveImageTimer : GenericAppTimers::saveProjectTimer,
                          GenericAppTimers::saveChoiceDelayMs);
    }
}

//==============================================================================
void GenericAppShare::createShareController()
{
    // Makes the list only once; later calls keep the existing list and its entries.
    if (shareController != nullptr)
        return;

    shareController = std::make_unique<SxProShareController> (&owner.getShareListCallback());
    shareController->setBounds (0, 0, shareListWidth, shareListCreatedHeight);
}

void GenericAppShare::fillShareList (SxProShareController& list, juce::Component* anchor, bool withProjectItem,
                                     const SxProShareSendToAppController* applications)
{
    // The ids given here are the ones itemChosen receives: 0, 1 and 2 for saving, 8, 9 and 10 for
    // the social entries, and 100 upward for applications.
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

    // Without the controller or with nothing found yet, the "Send To..." section is left out
    // entirely.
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

        // The n-th application found gets id 100 + n, so the third one is 102.
        list.addItem (found[n].getFileNameWithoutExtension(), icon, firstSendToItem + (int) n);
    }
}

void GenericAppShare::showCallOut (juce::Component* button)
{
    // Does nothing while a call-out is already shown or before createShareController has run.
    if (shareController == nullptr || callOut != nullptr || button == nullptr)
        return;

    if (! shareController->isBuilt())
        fillShareList (*shareController, button, owner.hasProjects(), sendToAppController.get());

    // Fits the list to its content, capped at 450: content ending at 600 gives 450, content ending
    // at 300 gives 300.
    shareController->setSize (shareListWidth, juce::jmin (shareListMaximumHeight, shareController->getContentBottom()));

    auto* window = owner.getShareWindow().getTopLevelComponent();
    // Converts the button's bounds from its parent into the top-level window's coordinates, where
    // the call-out box is placed.
    const auto target = window->getLocalArea (button->getParentComponent(), button->getBounds());

    callOut = new SxCallOutBox (shareController.get(), target, window, false);
    callOut->closeCallback = &owner.getCallOutCloseTarget();
    // The host makes the box a modal overlay; a click outside it reaches dispatch with the box as
    // sender.
    owner.enterModalOverlay (callOut, false);
}

void GenericAppShare::close()
{
    // Cleared first, so the list is built afresh the next time it is shown.
    if (shareController != nullptr)
        shareController->clear();

    if (auto* box = std::exchange (callOut, nullptr))
    {
        // The box leaves the overlay as it closes; it goes once its close has returned.
        box->mouseUpWhenModal();
        // A box that was never shown leaves the else branch to remove the list if the window took
        // it as a child directly.
        box->deleteLater();
    }
    else if (shareController != nullptr && shareController->getParentComponent() == &owner.getShareWindow())
    {
        owner.getShareWindow().removeChildComponent (shareController.get());
    }
}

void GenericAppShare::release()
{
    if (auto* box = std::exchange (callOut, nullptr))
    {
        // Exits the modal state before the box is deleted at once; unlike close, nothing later is
        // left to delete it.
        if (box->isCurrentlyModal (false))
            box->exitModalState (0);

        delete box;
    }

    if (shareController != nullptr)
        if (auto* parent = shareController->getParentComponent())
            parent->removeChildComponent (shareController.get());

    // Children are detached before being destroyed, so the window holds no pointer to a freed
    // component.
    shareController.reset();
    openPopover.reset();
    sendToAppController.reset();
}

juce::String GenericAppShare::getSupportMailLink() const
{
    // Adds the send-to controller's extra text to the subject when the controller exists.
    const auto info = sendToAppController != nullptr ? sendToAppController->getSupportMailInfo() : juce::String();
    const auto subject = "Request For Service : " + owner.getApplicationName() + "  Platform : "
                       + juce::SystemStats::getOperatingSystemName() + " " + info;

    // Both subject and body go through encodeMailText; the single-blank body becomes "%20".
    return "mailto:" + owner.getSupportEmail() + "?Subject=" + encodeMailText (subject) + "&Body=" + encodeMailText (" ");
}

void GenericAppShare::itemChosen (int id)
{
    // Closes first, so the call-out is gone before an action opens a dialog or another
    // application.
    close();

    // Without a send-to controller, ids in this range fall through to the switch's default and do
    // nothing.
    if (sendToAppController != nullptr && id >= firstSendToItem && id <= lastSendToItem)
    {
        sendToAppController->sendToApp (id);
        return;
    }

    switch (id)
    {
        case 0:     owner.saveImage(); break;
        case 1:     owner.saveProjectWithChooser (false); break;
        case 2:     owner.showSavePresetDialog(); break;
        case 4:     owner.openInfoPage(); break;
        case 5:     owner.openProductsPage(); break;
        case 8:     owner.openURL (owner.getSocialPageURL()); break;
        case 9:     owner.openURL (owner.getNewsletterPageURL()); break;
        case 10:    owner.openURL (getSupportMailLink()); break;
        case 11:    new SxEmailSignupDialog (&owner.getShareWindow()); break;   // deletes itself when it closes
        default:    break;  // 3 is a share hook this product leaves empty
    }
}

//==============================================================================
juce::File GenericAppShare::getSendToSearchFolder() const
{
    auto* user = owner.getUserSettings();
    const auto configured = user != nullptr ? user->getValue (sendToFolderKey, {}) : juce::String();

    // An empty or relative setting falls back to the default folder named after the application.
    if (juce::File::isAbsolutePath (configured))
        return juce::File (configured);

    return SxApplicationSearch::defaultFolder (owner.getApplicationName());
}

juce::String GenericAppShare::writeImageForSend (SxImageRgbaBytes* result, const juce::File& file) const
{
    // Takes ownership of result through adopt; the file is written with the session's resolution
    // and image properties.
    return SxDocumentFiles::writeImage (SxRetained<SxImageRgbaBytes>::adopt (result), file, session.resolutionX,
                                        session.resolutionY, session.imageProperties);
}
