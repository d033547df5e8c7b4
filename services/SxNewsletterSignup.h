#pragma once

#include "SxHttpRequest.h"
#include "toolkit/base/SxPanelComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class SxRoundRectangleButton;

/**
    The newsletter sign-up: the address and the application's name go to the maker's
    web service in the body of a POST (never in the address, where proxies and logs
    keep it), over https unless the configured address says otherwise.
*/
namespace SxNewsletter
{
    /** The longest address the field takes (what mail systems accept). */
    constexpr int maxEmailLength = 254;

    /** Whether the text has the form of one e-mail address: a local part and a domain
        with a dot, separated by one "@", no blanks or control characters. */
    bool isPlausibleEmail (const juce::String& address);

    /** "InApp Email Signup:" followed directly by the application's name. */
    juce::String signupMessage (const juce::String& applicationName);

    /** Whether the reply counts as signed up: a reply with a 2xx status. */
    bool succeeded (const SxHttpRequest::Response& reply);

    /** The texts shown afterwards. */
    extern const char* const successText;
    extern const char* const failureText;
}

/** Sends the sign-up and waits for the reply (owner is not used). */
SxHttpRequest::Response submitNewsletterSignup (void* owner, const juce::String& email,
                                                const juce::String& address = {});

//==============================================================================
/**
    The sign-up request as a worker, so the window goes on while it is sent.
*/
class SubmitEmailThread  : public juce::Thread
{
public:
    SubmitEmailThread (const juce::String& email, const juce::String& message, const juce::String& address);

    /** Sends the request; the reply is kept. */
    void run() override;

    const SxHttpRequest::Response& getResponse() const noexcept     { return response; }

    /** Ends a running request within a fraction of a second. */
    void abort() noexcept                                           { stopRequested = true; signalThreadShouldExit(); }

    juce::String email, message, address;

private:
    SxHttpRequest::Response response;
    std::atomic<bool> stopRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubmitEmailThread)
};

//==============================================================================
/**
    The sign-up dialog: slides in from the main component's top edge as its modal
    overlay, asks for an address, and on OK sends it without blocking the window. The
    outcome is shown as a passing message over the main component: "Registered" only
    when the service accepted the address. The dialog deletes itself; the creator
    keeps no pointer. A main component that goes first deletes it with its children,
    which stops a request still running.
*/
class SxEmailSignupDialog  : public SxDialogPanelComponent,
                             public juce::Button::Listener,
                             public juce::ChangeListener,
                             private juce::Timer
{
public:
    /** owner: the main component (not used beyond being kept). address: where the
        sign-up goes (empty: the maker's). */
    explicit SxEmailSignupDialog (void* owner, const juce::String& address = {});
    ~SxEmailSignupDialog() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Starts the request with the address typed (message thread). */
    void send (const juce::String& email);

    juce::TextEditor* getEmailField() const noexcept            { return emailField; }
    SxRoundRectangleButton* getOkButton() const noexcept        { return okButton; }
    SxRoundRectangleButton* getCancelButton() const noexcept    { return cancelButton; }
    EaseComponentAnimator& getAnimator() noexcept               { return animator; }
    bool isSending() const noexcept                             { return sender != nullptr; }

    /** What the last finished request showed (successText or failureText). */
    static juce::String getLastOutcome();

private:
    void* owner;
    juce::String address;
    EaseComponentAnimator animator;
    juce::TextEditor* emailField = nullptr;
    SxRoundRectangleButton* okButton = nullptr;
    SxRoundRectangleButton* cancelButton = nullptr;
    juce::Button* clickedButton = nullptr;
    std::unique_ptr<SubmitEmailThread> sender;

    void finishSending();
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxEmailSignupDialog)
};

//==============================================================================
/** Carries the typed address to the message thread after the dialog has closed. */
class SxEmailDialogPassMessage  : public juce::CallbackMessage
{
public:
    SxEmailDialogPassMessage (SxEmailSignupDialog* dialog, const juce::String& text);
    void messageCallback() override;

private:
    juce::Component::SafePointer<SxEmailSignupDialog> dialog;
    juce::String text;
};
