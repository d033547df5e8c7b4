#pragma once

#include "services/SxProShareController.h"
#include "services/SxProShareSendToAppController.h"
#include "toolkit/controls/SxPopoverComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class DocumentSession;
class SxCallOutBox;
class SxControlChangedCallback;

//==============================================================================
/**
    The save button's save-and-share call-out and what goes with it: the share list
    ("Save", "Social", "Send To..." with the maker's other installed applications found
    by the send-to controller's search), the call-out that shows it, the open and save
    popovers of a product with projects, the mail link of "Email Support" and the top
    bar's tooltips.

    The main component owns one, stays the owner interface of the list, the call-out
    and the popovers (it forwards their reports here) and keeps the product answers
    (pages, support address, projects) that this reads. Message thread only.
*/
class GenericAppShare
{
public:
    /** What the share list, the call-out and the popovers need of the window. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The window: the call-out shows in its top-level component, the sign-up
            dialog is kept with it. */
        virtual juce::Component& getShareWindow() = 0;

        /** Whom the send-to controller, the share list, the popovers and the call-out
            report to. */
        virtual SxSendToAppHost& getSendToHost() = 0;
        virtual SxProShareDialogCallback& getShareListCallback() = 0;
        virtual SxPopoverComboBoxCallback& getPopoverCallback() = 0;
        virtual SxControlChangedCallback& getCallOutCloseTarget() = 0;

        /** The component's hook that makes the share list. */
        virtual void createShareController() = 0;

        virtual juce::String getApplicationName() const = 0;
        virtual juce::PropertiesFile* getUserSettings() const noexcept = 0;
        virtual bool isHost (int kind) const = 0;
        virtual bool hasProjects() const = 0;
        virtual bool hasProductTips() const = 0;
        virtual juce::String getSupportEmail() const = 0;
        virtual juce::String getSocialPageURL() const = 0;
        virtual juce::String getNewsletterPageURL() const = 0;

        virtual void showProductTips() = 0;
        virtual void openImageWithChooser() = 0;
        virtual void openProjectWithChooser() = 0;
        virtual void saveImage() = 0;
        virtual bool saveProjectWithChooser (bool openPending = false) = 0;
        virtual void showSavePresetDialog() = 0;
        virtual void openInfoPage() = 0;
        virtual void openProductsPage() = 0;
        virtual bool openURL (const juce::String& address) = 0;
        virtual void startTimedStep (int timerId, int delayMs) = 0;
        virtual void enterModalOverlay (juce::Component* c, bool updates) = 0;
    };

    GenericAppShare (DocumentSession& session, Host& owner);
    ~GenericAppShare();

    /** Start-up: the send-to controller (its search starts at once, on its own
        thread), then the share list through the component's hook. */
    void startSearch();

    /** Makes the share list (280 x 1640 at the origin); once. */
    void createShareController();

    /** The buttons the call-out and popovers answer ("getPhotoButton" with projects,
        "savePhotoButton", "infoButton" with product tips) and the call-out closed by a
        click outside it. True when the sender was handled here. */
    bool dispatch (juce::Component* sender);

    /** A choice in the open or save popover. */
    void popoverItemChosen (SxPopoverComboBox* box, int index);

    /** Fills the share list when it is empty and shows it in a call-out at the button. */
    void showCallOut (juce::Component* button);

    /** An item of the list: the send-to applications, or the numbered actions. */
    void itemChosen (int id);

    /** Closes the call-out (the list is built afresh next time). */
    void close();

    /** Closes and deletes a shown call-out and lets go of the list, the popover and
        the send-to controller (the call-out is a child of the window, which may outlive
        the component). */
    void release();

    /** A mail to the support address whose subject names the application and system. */
    juce::String getSupportMailLink() const;

    /** The setting "sendToApplicationsFolder" when it names an absolute path, else
        "Applications" in the application's data folder. */
    juce::File getSendToSearchFolder() const;

    /** Writes a full-size result (taken over) for another application. */
    juce::String writeImageForSend (SxImageRgbaBytes* result, const juce::File& file) const;

    /** The share list's entries: "Save" (with "Save Project" when asked) and "Social",
        then "Send To..." with every application found. */
    static void fillShareList (SxProShareController& list, juce::Component* anchor, bool withProjectItem,
                               const SxProShareSendToAppController* applications);

    /** The top bar's tooltips on the component's children. */
    static void setTooltips (juce::Component& component);

    SxProShareController* getShareController() const noexcept              { return shareController.get(); }
    SxCallOutBox* getCallOut() const noexcept                               { return callOut; }
    SxProShareSendToAppController* getSendToAppController() const noexcept  { return sendToAppController.get(); }

private:
    DocumentSession& session;
    Host& owner;
    std::unique_ptr<SxProShareController> shareController;
    SxCallOutBox* callOut = nullptr;
    std::unique_ptr<SxProShareSendToAppController> sendToAppController;
    std::unique_ptr<SxPopoverComboBox> openPopover;     ///< the last open/save popover (deleted with the next)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppShare)
};
