/*
 * Lets the user sign up for the newsletter from a dialog, and also offers a blocking sign-up call.
 * SxEmailSignupDialog slides in as a modal overlay. When OK is pressed with a plausible address,
 * it slides out, empties and hides itself, and posts an SxEmailDialogPassMessage whose callback
 * calls send. send starts a SubmitEmailThread, which posts the email and message fields through
 * SxHttpRequest::post. A 20 ms timer on the message thread notices when the worker has ended, and
 * finishSending records and shows the outcome and schedules the dialog's deletion; Cancel deletes
 * it once the slide-out has ended.
 */
#include "SxNewsletterSignup.h"
#include "SxOnlineAddresses.h"

#include "core/util/SxAppHost.h"
#include "toolkit/base/SxAlerts.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/controls/SxRoundRectangleButton.h"

namespace
{
    // Shared by all dialogs; it holds the text of the latest finishSending and stays empty until
    // the first one.
    juce::String lastOutcome;
}

namespace SxNewsletter
{
    const char* const successText = "Registered";
    const char* const failureText = "Sign-up failed. Please try again later.";

    bool isPlausibleEmail (const juce::String& address)
    {
        if (address.isEmpty() || address.length() > maxEmailLength)
            return false;

        for (auto c : address)
            if (c <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == '"' || c == ',' || c == ';')
                return false;

        const auto at = address.indexOfChar ('@');

        if (at <= 0 || at != address.lastIndexOfChar ('@'))
            return false;

        const auto domain = address.substring (at + 1);
        const auto dot = domain.lastIndexOfChar ('.');
        return dot > 0 && dot < domain.length() - 1 && ! domain.contains ("..");
    }

    juce::String signupMessage (const juce::String& applicationName)
    {
        // No blank goes between the colon and the name.
        return "InApp Email Signup:" + applicationName;
    }

    bool succeeded (const SxHttpRequest::Response& reply)
    {
        // A 3xx reply counts as a failure, since redirects are not followed.
        return reply.completed && reply.statusCode >= 200 && reply.statusCode < 300;
    }
}

SxHttpRequest::Response submitNewsletterSignup (void*, const juce::String& email, const juce::String& address)
{
    // run is called directly rather than started as a thread, so this returns only when the reply
    // is in; the first parameter is not used.
    SubmitEmailThread thread (email, SxNewsletter::signupMessage (SxAppHost::applicationName()), address);
    thread.run();
    return thread.getResponse();
}

//==============================================================================
SubmitEmailThread::SubmitEmailThread (const juce::String& e, const juce::String& m, const juce::String& a)
    : juce::Thread ("SubmitEmailThread"), email (e), message (m),
      address (a.isNotEmpty() ? a : juce::String (SxOnlineAddresses::defaultNewsletter))
{
}

void SubmitEmailThread::run()
{
    SxHttpForm form;
    form.addParameter ("email", email);
    form.addParameter ("message", message);
    // stopRequested serves as the abort flag, so abort() ends the transfer through libcurl's
    // progress callback.
    response = SxHttpRequest::post (address, form, {}, SxOnlineAddresses::requestTimeoutMs, &stopRequested);
}

//==============================================================================
SxEmailSignupDialog::SxEmailSignupDialog (void* o, const juce::String& a)
    : owner (o), address (a)
{
    setName ("EmailSignup");
    setComponentID ("EmailSignup");

    // Without a main component the dialog has no parent.
    if (auto* main = SxToolkitHost::mainComponent())
        main->addAndMakeVisible (this);

    setSize (300, 200);
    // The top at -201 is above the parent's top edge, one pixel more than the dialog's height of
    // 200.
    setBounds (juce::String ("(parent.width / 2) - (width / 2), -201, left+300, top+200"));
    setTitle ({});
    buildPanel();

    // Owned as a child and deleted by deleteAllChildren, either in changeListenerCallback or in
    // the destructor.
    auto* text = new juce::TextEditor ("savePresetLabel");
    addAndMakeVisible (text);
    // The four lines of the text need a little more room in DejaVu Sans than the box the
    // dialog was laid out for (up to the e-mail field at y 100).
    text->setBounds (juce::String ("20, 35, left+245, top+62"));
    text->setMultiLine (true, true);
    // Read-only, without caret or outline, the editor serves as a wrapping label.
    text->setReturnKeyStartsNewLine (false);
    text->setReadOnly (true);
    text->setCaretVisible (false);
    text->setScrollbarsShown (false);
    text->setPopupMenuEnabled (false);
    text->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    text->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    text->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    text->setFont (juce::Font (13.0f, juce::Font::plain));
    text->setText ("Fill in email address to sign up for Quorvant Newsletters and new product announcements. "
                   "(You can opt-out at any time)", false);

    emailField = new juce::TextEditor ("presetNameBox");
    addAndMakeVisible (emailField);
    emailField->setSize (150, 25);
    emailField->setBounds (juce::String ("parent.width / 2 - (width / 2), 100, left+150, top+25"));
    emailField->setPopupMenuEnabled (false);
    // An ordinary address fits; the form is checked on OK.
    emailField->setInputRestrictions (SxNewsletter::maxEmailLength);
    // Escape and Return are not consumed, so they reach the dialog's keyPressed.
    emailField->setEscapeAndReturnKeysConsumed (false);

    // The buttons start 12 pixels below the field's bottom: 100 + 25 + 12 = 137.
    SxDialogParts::addButtons (*this, this, emailField->getBottom() + 12, "savePresetDoneButton",
                               "cancelPresetDoneButton", okButton, cancelButton);

    SxDialogParts::slideIn (*this, animator);
    SxToolkitHost::enterOverlay (this, true);
    emailField->grabKeyboardFocus();
}

SxEmailSignupDialog::~SxEmailSignupDialog()
{
    // The listener goes first so the animator cannot call back into a dialog being destroyed.
    animator.removeChangeListener (this);

    stopTimer();

    // A request still running ends with the dialog (for example at shutdown).
    if (sender != nullptr)
    {
        // The flag stops libcurl at its next progress call; stopThread then waits up to 5 seconds
        // for the worker.
        sender->abort();
        sender->stopThread (5000);
    }

    if (isCurrentlyModal (false))
        SxToolkitHost::exitOverlay (this);

    deleteAllChildren();
}

juce::String SxEmailSignupDialog::getLastOutcome()
{
    return lastOutcome;
}

bool SxEmailSignupDialog::keyPressed (const juce::KeyPress& key)
{
    return SxDialogParts::keyPressed (key, *this, okButton, cancelButton);
}

void SxEmailSignupDialog::buttonClicked (juce::Button* button)
{
    // Clicks during an animation, or after a button was already taken, are ignored, so a second
    // click cannot start a second slide-out.
    if (animator.isAnimating (this) || clickedButton != nullptr || button == nullptr)
        return;

    // An address that cannot be one keeps the dialog open, marked, rather than being sent.
    if (button == okButton && emailField != nullptr && ! SxNewsletter::isPlausibleEmail (emailField->getText().trim()))
    {
        emailField->setColour (juce::TextEditor::outlineColourId, juce::Colours::red);
        emailField->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::red);
        emailField->repaint();
        return;
    }

    SxDialogParts::slideOut (*this, animator);
    juce::Component::unfocusAllComponents();
    // changeListenerCallback acts on this button once the slide-out ends.
    clickedButton = button;
    animator.addChangeListener (this);
    SxToolkitHost::exitOverlay (this);
}

void SxEmailSignupDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Changes while the slide-out still runs are ignored.
    if (animator.isAnimating (this) || clickedButton == nullptr)
        return;

    animator.removeChangeListener (this);

    if (clickedButton == okButton)
    {
        // The text is read first because deleteAllChildren deletes the field; the pointers are
        // then cleared so the getters return null.
        const auto text = emailField->getText().trim();
        deleteAllChildren();
        emailField = nullptr;
        okButton = cancelButton = nullptr;
        clickedButton = nullptr;
        // Hidden rather than deleted, because the dialog must live on to run the request;
        // finishSending deletes it.
        setVisible (false);
        (new SxEmailDialogPassMessage (this, text))->post();
    }
    else
    {
        SxToolkitHost::deleteLater (this);
    }
}

void SxEmailSignupDialog::send (const juce::String& email)
{
    // A second call while a request runs is ignored.
    if (sender != nullptr)
        return;

    sender = std::make_unique<SubmitEmailThread> (email, SxNewsletter::signupMessage (SxAppHost::applicationName()), address);
    sender->startThread();

    // The end of the request is looked for on the message thread: the worker itself
    // never touches the dialog.
    startTimer (20);
}

void SxEmailSignupDialog::timerCallback()
{
    // Polling from the message thread keeps all dialog changes off the worker.
    if (sender != nullptr && ! sender->isThreadRunning())
    {
        stopTimer();
        finishSending();
    }
}

void SxEmailSignupDialog::finishSending()
{
    // Returns at once, since the worker was already seen to have ended; the thread object can then
    // be destroyed.
    sender->waitForThreadToExit (-1);
    const bool ok = SxNewsletter::succeeded (sender->getResponse());
    sender.reset();
    // Set before the alert, so getLastOutcome already gives the shown text.
    lastOutcome = ok ? SxNewsletter::successText : SxNewsletter::failureText;

    if (auto* main = SxToolkitHost::mainComponent())
        new SxAlertFadeMessage ("sxEmailSignupFadeMessage", lastOutcome, nullptr, 800, main);

    SxToolkitHost::deleteLater (this);
}

//==============================================================================
SxEmailDialogPassMessage::SxEmailDialogPassMessage (SxEmailSignupDialog* d, const juce::String& t)
    : dialog (d), text (t)
{
}

void SxEmailDialogPassMessage::messageCallback()
{
    // The SafePointer is null when the dialog was deleted before the message arrived, and then
    // nothing is sent.
    if (dialog == nullptr)
        return;

    // Focus goes back to the document view, now that the dialog holds none.
    if (auto* host = SxToolkitHost::getInstance())
        if (auto* view = host->getDocumentView())
            if (view->isShowing())
                view->grabKeyboardFocus();

    dialog->send (text);
}
