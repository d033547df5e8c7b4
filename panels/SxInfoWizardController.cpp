/*
 * Shows pictures in a modal panel over the main component, once per name unless forced. The
 * constructor checks the name's setting, builds page dots, arrows and an optional link button,
 * clears the setting, and blocks in a modal loop. Arrow clicks and clicks on the picture change
 * currentPage, and afterNavigation then refreshes the arrows, dots and painting. For the optional
 * sign-up, submitEmail checks the typed address and starts a worker thread that a 20 ms timer
 * polls. When the thread ends, the outcome goes into a file-scope string, a fade message shows it,
 * and on success the sign-up controls fade out.
 */
#include "SxInfoWizardController.h"
#include "SxPanelHost.h"
#include "SxPanelImages.h"
#include "SxTipWizards.h"

#include "core/util/SxAppHost.h"
#include "services/SxOnlineAddresses.h"
#include "toolkit/base/SxAlerts.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxImageComponent.h"
#include "toolkit/controls/SxThreeImageButton.h"

namespace
{
    // Shared by every wizard and read through getLastSignUpOutcome; it stays empty until a sign-up
    // finishes.
    juce::String lastSignUpOutcome;

    // The wizard shares the page dots and arrows of the framework's other wizard.
    const char* const dotImage = "newproject_dot";
    const char* const currentDotImage = "newproject_dot-selected";

    // Normal uses one image; hover and pressed both use the second image, hover at 0.8 opacity.
    SxImageButton* makeArrow (const juce::String& name, const char* normal, const char* pressed)
    {
        auto* button = new SxImageButton (name);
        button->setImages (true, true, true,
                           SxPanelImages::get (normal), 1.0f, {},
                           SxPanelImages::get (pressed), 0.8f, {},
                           SxPanelImages::get (pressed), 1.0f, {});
        return button;
    }
}

//==============================================================================
SxInfoWizardControllerEmailThread::SxInfoWizardControllerEmailThread (const juce::String& e, const juce::String& m,
                                                                      const juce::String& a)
    : juce::Thread ("SxInfoWizardControllerEmailThread"), email (e), message (m), address (a)
{
}

SxInfoWizardControllerEmailThread::~SxInfoWizardControllerEmailThread()
{
    // Sets the stop flag and signals the thread before waiting up to 5000 ms, so the thread is
    // stopped before its strings and response are destroyed.
    abort();
    stopThread (5000);
}

void SxInfoWizardControllerEmailThread::run()
{
    // The request runs synchronously on this thread. Its response is copied into the member that
    // timerCallback reads only after isThreadRunning turns false.
    SubmitEmailThread request (email, message, address);
    request.run();
    response = request.getResponse();
}

//==============================================================================
SxInfoWizardController::SxInfoWizardController (std::vector<juce::Image> pages, const juce::String& name, bool forceOpen,
                                                const juce::String& u, int, std::pair<float, float> pictureSize)
    : SxComponent ({}), url (u),
      signUpAddress (SxPanelHost::getStringSetting (SxOnlineAddresses::newsletterKey, SxOnlineAddresses::defaultNewsletter))
{
    const auto key = settingPrefix + name;
    auto* main = SxToolkitHost::mainComponent();

    // The setting defaults to true, so a name seen for the first time is shown. A false setting is
    // skipped unless forced, and nothing is shown without a main component.
    if ((! SxPanelHost::getBoolSetting (key, true) && ! forceOpen) || main == nullptr)
    {
        // Not shown: gone as soon as the caller's statement has ended.
        SxToolkitHost::deleteLater (this);
        return;
    }

    pageImages = std::move (pages);
    const int n = (int) pageImages.size();
    // The float size is truncated: 680.9 becomes 680.
    const int width = (int) pictureSize.first, height = (int) pictureSize.second;

    main->addAndMakeVisible (this);
    setSize (width, height + bottomBarHeight);
    // The picture area keeps the given width, and the height gains 35 px for the bottom bar of
    // dots and arrows.
    setBounds (juce::String ("((effectControlComponent.left) / 2) - 340, ((presetControlComponent.top) / 2) - 230, left + ")
               + juce::String (width) + ", top + " + juce::String (height) + " + 35");
    repaint();

    pageButtonHolder = new SxComponent ("wizardPageHolderComp");
    // The 9 px dots are spaced 19 px apart, so the last dot ends at 19n - 10: for three pages the
    // strip is 47 px wide.
    const int strip = 19 * n - 10;

    // With one page, the dots and arrows are still created but stay hidden.
    if (n > 1)
    {
        addAndMakeVisible (pageButtonHolder);
        pageButtonHolder->setBounds (juce::String::formatted ("(parent.width / 2) - (%d / 2), parent.height - %d, left + %d, top + %d",
                                                              strip, 35, strip, 35));
    }
    else
    {
        addChildComponent (pageButtonHolder);
    }

    for (int i = 0; i < n; ++i)
    {
        auto* dot = new SxImageComponent (juce::String::formatted ("PageButton%d", i));
        pageButtonHolder->addAndMakeVisible (dot);
        dot->setBounds (juce::String::formatted ("%d, (parent.height / 2) - (9/2) - 2, left + 9, top + 9", i * 19));
        dot->setImage (SxPanelImages::get (i == 0 ? currentDotImage : dotImage));
        pageButtons.push_back (dot);
    }

    rightButton = makeArrow ("rightButton", "newproject_arrow-right", "newproject_arrow-right-hover");
    rightButton->addListener (this);
    n > 1 ? addAndMakeVisible (rightButton) : addChildComponent (rightButton);
    // 35 / 2 + 18 is 35 in integer arithmetic, so both arrows sit at the top of the bottom bar, 41
    // by 30 px.
    rightButton->setBounds (juce::String::formatted ("parent.width - 51, parent.height - %d, left + 41, top + 30", bottomBarHeight / 2 + 18));

    leftButton = makeArrow ("leftButton", "newproject_arrow-left", "newproject_arrow-left-hover");
    leftButton->addListener (this);
    n > 1 ? addAndMakeVisible (leftButton) : addChildComponent (leftButton);
    leftButton->setBounds (juce::String::formatted ("10, parent.height - %d, left + 41, top + 30", bottomBarHeight / 2 + 18));
    // The wizard starts on page 0, where there is nothing to the left.
    leftButton->setEnabled (false);

    urlButton = new SxThreeImageButton ("urlButton", "More Info...", false);
    addChildComponent (urlButton);
    urlButton->setBounds (juce::String::formatted ("parent.width - 51 - 100 - 10, parent.height - %d, left + 100, top + 23",
                                                   bottomBarHeight / 2 + 14));
    urlButton->addListener (this);
    urlButton->setVisible (url.isNotEmpty());

    // The name's setting is overwritten with a void var and saved before the modal loop starts.
    SxPanelHost::setSetting (key, juce::var());
    SxPanelHost::saveSettings();

    SxToolkitHost::enterOverlay (this, false);
    // Blocks until the modal state ends; the constructor returns only then.
    runModalLoop();
}

SxInfoWizardController::~SxInfoWizardController()
{
    stopTimer();
    // Resetting the pointer runs the thread's destructor, which aborts and waits for any request
    // in flight.
    emailThread.reset();

    if (isCurrentlyModal (false))
        SxToolkitHost::exitOverlay (this);
}

juce::String SxInfoWizardController::getLastSignUpOutcome()
{
    return lastSignUpOutcome;
}

void SxInfoWizardController::setSignUpControls (juce::TextEditor* editor, juce::Component* part1, juce::Component* part2,
                                                juce::Button* submit)
{
    emailEditor = editor;
    signUpPart1 = part1;
    signUpPart2 = part2;

    // Only parentless controls are adopted as children; ones the caller already placed stay where
    // they are.
    for (auto* c : { (juce::Component*) editor, part1, part2, (juce::Component*) submit })
        if (c != nullptr && c->getParentComponent() == nullptr)
            addAndMakeVisible (c);

    if (editor != nullptr)
    {
        editor->addListener (this);
        editor->setInputRestrictions (SxNewsletter::maxEmailLength);
    }

    if (submit != nullptr)
    {
        submit->setName ("submitButton");
        submit->addListener (this);
    }
}

void SxInfoWizardController::close()
{
    SxWizardParts::close (*this, closing);
}

//==============================================================================
void SxInfoWizardController::updateShape()
{
    // The outline is inset 2 px with 10 px corners and clamped at zero size. A 680 by 565
    // component gives 676 by 561 at (2, 2), so the 3 px stroke stays inside.
    outline.clear();
    const auto body = getLocalBounds().toFloat().reduced (2.0f);
    outline.addRoundedRectangle (body.getX(), body.getY(), juce::jmax (0.0f, body.getWidth()),
                                 juce::jmax (0.0f, body.getHeight()), 10.0f);
    repaint();
}

void SxInfoWizardController::updatePageButtons()
{
    for (size_t i = 0; i < pageButtons.size(); ++i)
        pageButtons[i]->setImage (SxPanelImages::get ((int) i == currentPage ? currentDotImage : dotImage));
}

void SxInfoWizardController::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    g.saveState();
    // Clipping to the outline gives the picture rounded corners. The state is restored before
    // stroking so the white border is not clipped.
    g.reduceClipRegion (outline);
    g.setColour (juce::Colour::greyLevel (0.23f));
    g.fillPath (outline);

    // Paints only the grey body when there are no pages.
    if (currentPage >= 0 && currentPage < (int) pageImages.size())
    {
        const auto& page = pageImages[(size_t) currentPage];
        // The whole picture is scaled into the area above the bottom bar.
        g.drawImage (page, 0, 0, getWidth(), getHeight() - bottomBarHeight, 0, 0, page.getWidth(), page.getHeight());
    }

    g.restoreState();
    g.setColour (juce::Colours::white);
    g.strokePath (outline, juce::PathStrokeType (3.0f));
}

void SxInfoWizardController::resized()
{
    updateShape();
}

void SxInfoWizardController::afterNavigation()
{
    const int n = (int) pageImages.size();
    // With three pages on page 2, the left arrow is enabled and the right one disabled.
    leftButton->setEnabled (currentPage > 0);
    rightButton->setEnabled (currentPage < n - 1);
    updatePageButtons();
    repaint();
}

void SxInfoWizardController::buttonClicked (juce::Button* button)
{
    const int n = (int) pageImages.size();
    // Clamps first, so any stored page is brought back into range; with no pages the range is 0 to
    // 0.
    currentPage = juce::jlimit (0, juce::jmax (0, n - 1), currentPage);
    // Dispatch is by name, which is how the caller's button, renamed "submitButton" in
    // setSignUpControls, is recognised.
    const auto name = button != nullptr ? button->getName() : juce::String();

    if (name == "rightButton")
    {
        // With no pages, n - 1 is -1, so the right arrow never advances.
        if (currentPage >= n - 1)
            return;

        ++currentPage;
    }
    else if (name == "leftButton")
    {
        if (currentPage == 0)
            return;

        --currentPage;
    }
    else if (name == "urlButton")
    {
        // "infoPage" asks the panel host for its information page instead of opening a link.
        if (url == "infoPage")
        {
            if (auto* host = SxPanelHost::getInstance())
                host->openInfoPage();
        }
        else
        {
            SxPanelHost::openLink (url);
        }

        // The link and submit buttons leave the page unchanged, so afterNavigation is skipped.
        return;
    }
    else if (name == "submitButton")
    {
        submitEmail();
        return;
    }

    afterNavigation();
}

void SxInfoWizardController::mouseDown (const juce::MouseEvent& e)
{
    // Clicks in the bottom bar are left to its controls, and nothing happens once closing has
    // begun.
    if (e.y > getHeight() - bottomBarHeight || closing)
        return;

    // On the last page a click closes the wizard: with one page, 0 < 0 is false, so the first
    // click closes.
    if (currentPage < (int) pageImages.size() - 1)
        buttonClicked (rightButton);
    else
        close();
}

void SxInfoWizardController::mouseUpWhenModal()
{
    close();
}

bool SxInfoWizardController::isInterestedInFileDrag (const juce::StringArray& files)
{
    // The wizard accepts exactly the drags the main component would accept. filesDropped closes
    // the wizard and hands the files on.
    auto* target = dynamic_cast<juce::FileDragAndDropTarget*> (SxToolkitHost::mainComponent());
    return target != nullptr && target->isInterestedInFileDrag (files);
}

void SxInfoWizardController::filesDropped (const juce::StringArray& files, int x, int y)
{
    close();

    if (auto* target = dynamic_cast<juce::FileDragAndDropTarget*> (SxToolkitHost::mainComponent()))
        target->filesDropped (files, x, y);
}

void SxInfoWizardController::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Focus is dropped before submitting so the editor no longer takes keys while the request
    // runs.
    juce::Component::unfocusAllComponents();
    submitEmail();
}

//==============================================================================
void SxInfoWizardController::submitEmail()
{
    // A request already in flight blocks another, so repeated Return presses or clicks start only
    // one thread.
    if (emailEditor == nullptr || emailThread != nullptr)
        return;

    const auto address = emailEditor->getText().trim();

    // An address without the form of one only turns the editor's outline red; nothing is sent.
    if (! SxNewsletter::isPlausibleEmail (address))
    {
        emailEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::red);
        emailEditor->repaint();
        return;
    }

    emailThread = std::make_unique<SxInfoWizardControllerEmailThread> (address, SxNewsletter::signupMessage (SxAppHost::applicationName()),
                                                                       signUpAddress);
    emailThread->startThread();
    // Polls every 20 ms for the thread to end.
    startTimer (20);
}

void SxInfoWizardController::timerCallback()
{
    // Keeps waiting while the thread still runs; the response is read before the reset destroys
    // the thread.
    if (emailThread == nullptr || emailThread->isThreadRunning())
        return;

    stopTimer();
    const bool ok = SxNewsletter::succeeded (emailThread->getResponse());
    emailThread.reset();
    lastSignUpOutcome = ok ? SxNewsletter::successText : SxNewsletter::failureText;

    if (ok)
    {
        SxPanelHost::setSetting ("SxInfoWizardPageSignedUp", true);
        SxPanelHost::saveSettings();
    }

    // The outcome text is shown in a fade message whether the sign-up succeeded or not.
    new SxAlertFadeMessage ("sxInfoWizardFadeMessage", lastSignUpOutcome, nullptr, 800, this);

    // On success the editor and both companions fade out; the submit button is not in this list.
    if (ok)
        for (auto* c : { (juce::Component*) emailEditor, signUpPart1, signUpPart2 })
            if (c != nullptr)
                animator.fadeOut (c, 1000);
}
