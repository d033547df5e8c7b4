#pragma once

#include "services/SxNewsletterSignup.h"
#include "toolkit/base/EaseComponentAnimator.h"
#include "toolkit/base/SxComponent.h"

#include <memory>
#include <vector>

class SxImageButton;
class SxImageComponent;
class SxThreeImageButton;

//==============================================================================
/**
    The sign-up request of the information wizard, on a worker so the wizard stays
    responsive: the address and the application's name go to the newsletter service
    in a POST body.
*/
class SxInfoWizardControllerEmailThread  : public juce::Thread
{
public:
    SxInfoWizardControllerEmailThread (const juce::String& email, const juce::String& message, const juce::String& address);
    ~SxInfoWizardControllerEmailThread() override;

    void run() override;

    /** Ends a running request within a fraction of a second. */
    void abort() noexcept                                           { stopRequested = true; signalThreadShouldExit(); }

    const SxHttpRequest::Response& getResponse() const noexcept     { return response; }

    juce::String email, message, address;

private:
    SxHttpRequest::Response response;
    std::atomic<bool> stopRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxInfoWizardControllerEmailThread)
};

//==============================================================================
/**
    A modal introduction panel over the main component: full-page pictures with
    arrows, page dots, an optional "More Info..." button and an optional e-mail
    sign-up step. Shown at most once per name ("SxInfoWizardControllerShouldOpen_" +
    name in the user settings) unless forced.

    Construction is one blocking call: the wizard enters the modal overlay and runs a
    modal loop until the user leaves it (a click on the last page, a click outside,
    a file drop). Then, or at once when it is not to be shown, it removes itself and
    is deleted from the message queue; the caller creates it with new and keeps no
    pointer.

    The sign-up controls are the caller's (setSignUpControls): the wizard sends the
    typed address when it has the form of one and reports "Registered" only when the
    service accepted it.
*/
class SxInfoWizardController  : public SxComponent,
                                public juce::Button::Listener,
                                public juce::FileDragAndDropTarget,
                                public juce::TextEditor::Listener,
                                private juce::Timer
{
public:
    /** pages: the pictures; url: what "More Info..." opens ("infoPage" for the
        product's information page; empty hides the button); the int is not used;
        pictureWidth and pictureHeight: the size of the picture area. */
    SxInfoWizardController (std::vector<juce::Image> pages, const juce::String& name, bool forceOpen,
                            const juce::String& url, int unused, std::pair<float, float> pictureSize);
    ~SxInfoWizardController() override;

    virtual void updateShape();
    virtual void updatePageButtons();
    virtual void submitEmail();

    /** Attaches the sign-up controls (children the wizard takes over): the e-mail
        field, two companions that fade out with it, and the button named
        "submitButton". Any may be null. */
    void setSignUpControls (juce::TextEditor* editor, juce::Component* part1, juce::Component* part2, juce::Button* submit);

    /** Where the sign-up goes (default: the newsletter address of the settings). */
    void setSignUpAddress (const juce::String& address)     { signUpAddress = address; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUpWhenModal() override;
    void buttonClicked (juce::Button*) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void textEditorTextChanged (juce::TextEditor&) override     {}
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override       {}

    int getCurrentPage() const noexcept                     { return currentPage; }
    SxImageButton* getRightButton() const noexcept          { return rightButton; }
    SxImageButton* getLeftButton() const noexcept           { return leftButton; }
    SxThreeImageButton* getUrlButton() const noexcept       { return urlButton; }
    juce::Component* getPageButtonHolder() const noexcept   { return pageButtonHolder; }
    bool isSendingEmail() const noexcept                    { return emailThread != nullptr; }

    /** What the last sign-up showed (empty before the first). */
    static juce::String getLastSignUpOutcome();

    static constexpr const char* settingPrefix = "SxInfoWizardControllerShouldOpen_";

private:
    int currentPage = 0;
    int bottomBarHeight = 35;
    std::vector<juce::Image> pageImages;
    SxImageButton* rightButton = nullptr;
    SxImageButton* leftButton = nullptr;
    SxThreeImageButton* urlButton = nullptr;
    juce::TextEditor* emailEditor = nullptr;
    juce::Component* signUpPart1 = nullptr;
    juce::Component* signUpPart2 = nullptr;
    std::vector<SxImageComponent*> pageButtons;
    SxComponent* pageButtonHolder = nullptr;
    EaseComponentAnimator animator;
    juce::Path outline;
    juce::String url;
    juce::String signUpAddress;
    std::unique_ptr<SxInfoWizardControllerEmailThread> emailThread;
    bool closing = false;

    /** Leaves the modal overlay and goes (deleted from the message queue). */
    void close();
    void afterNavigation();
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxInfoWizardController)
};
