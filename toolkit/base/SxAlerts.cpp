/*
 * Builds the toolkit's transient messages: an alert with one OK button, a plugin alert with Apply,
 * Quit and Cancel, and a message that fades in and out. It also holds the text painter that wraps
 * and shrinks the alert message to fit its box. Both alerts are placed above the host's main
 * component, slide down, and rest at a top of -25. A click slides them up again, and one-shot
 * timers then tell the owner and delete the alert. The timers are tied to the slide length, so
 * these steps come after the animation. Every one of these components deletes itself, either from
 * its own timer or through the host's deleteLater.
 */
#include "SxAlerts.h"
#include "SxPanelComponent.h"
#include "SxToolkitHost.h"
#include "SxUiImages.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxImageComponent.h"

namespace
{
    // Colour of every label and of the painted message.
    const juce::Colour alertTextColour (250, 250, 250);

    // Ids of the one-shot timers; each timer callback stops its own timer first.
    enum TimerIds { restTimer = 1, notifyTimer = 2, deleteTimer = 3, quitTimer = 20 };

    // Length of each slide in ms; the notify and delete timers are set from it so they follow a
    // finished slide.
    constexpr int slideMs = 300;

    /** Adds the alert to the main component above everything, 600 x 200 and centred,
        hidden above the top edge. False when there is no main component. */
    bool placeAlert (SxComponent& alert)
    {
        auto* main = SxToolkitHost::mainComponent();

        if (main == nullptr)
            return false;

        // Z-order -1 puts the alert in front of the main component's other children.
        main->addAndMakeVisible (&alert, -1);
        alert.setSize (600, 200);
        // A top of -201 holds the 200 px alert one pixel above the visible area until slideIn
        // moves it.
        alert.setBounds (juce::String ("(parent.width / 2) - (width / 2), -201, left + 600, top + 200"));

        auto* background = new SxDialogPanelComponent();
        alert.addAndMakeVisible (background);
        background->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
        // The panel fills the alert and sits behind every later child because it is added first.
        background->buildPanel();
        return true;
    }

    void addIcon (SxComponent& alert, const char* bounds)
    {
        auto* icon = new SxImageComponent ({});
        icon->setImage (SxUiImages::get ("icon_png"), juce::RectanglePlacement::stretchToFit);
        alert.addAndMakeVisible (icon);
        icon->setBounds (juce::String (bounds));
    }

    juce::Label* addLabel (juce::Component& parent, const char* name, const juce::String& text, juce::Justification justification)
    {
        auto* label = new juce::Label (name, text);
        label->setColour (juce::Label::textColourId, alertTextColour);
        label->setJustificationType (justification);
        parent.addAndMakeVisible (label);
        return label;
    }

    /** A dialog button of half its image's size with its caption on it. */
    SxImageButton* addDialogButton (SxComponent& alert, juce::Button::Listener* listener, const char* name,
                                    const char* image, const char* labelName, const juce::String& caption)
    {
        auto* button = new SxImageButton (name);
        // Every dialog button takes the half size of the blue image, whichever image it shows.
        button->setSize (SxUiImages::getHalfSize ("butn_blu-dialog-r").getWidth(),
                         SxUiImages::getHalfSize ("butn_blu-dialog-r").getHeight());
        const auto none = juce::Colours::transparentBlack;
        button->setImages (false, true, true,
                           SxUiImages::get (image), 0.9f, none,
                           SxUiImages::get (image), 1.0f, none,
                           SxUiImages::get ("butn_blu-dialog-r-down"), 1.0f, none, 0.0f);
        button->addListener (listener);
        alert.addAndMakeVisible (button);

        auto* label = new juce::Label (labelName, caption);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, alertTextColour);
        label->setSize (190, 23);
        label->setJustificationType (juce::Justification::centred);
        // The caption lets clicks through to the button below it.
        label->setInterceptsMouseClicks (false, false);
        button->addAndMakeVisible (label);
        label->setCentreRelative (0.5f, 0.45f);
        return button;
    }

    /** The slide down until 24 px remain hidden (back-out curve). */
    void slideIn (juce::Component& alert, EaseComponentAnimator& animator)
    {
        // Drops the relative bounds expression, which would otherwise reset the position the
        // animator sets.
        alert.setPositioner (nullptr);
        const auto b = alert.getBounds();
        // From a top of -201 the slide ends at -201 + 200 - 24 = -25, the same top that
        // keepCentred fixes at rest.
        animator.animateComponent (&alert, b.withY (b.getY() + b.getHeight() - 24), 1.0f, slideMs, false, 0.5, 0.5, easeBackOut);
    }

    /** The slide back up out of sight (back-in curve). */
    void slideOut (juce::Component& alert, EaseComponentAnimator& animator)
    {
        alert.setPositioner (nullptr);
        const auto b = alert.getBounds();
        // From -25 the slide ends at -25 - 200 - 47 = -272, fully above the top edge.
        animator.animateComponent (&alert, b.withY (b.getY() - b.getHeight() - 47), 1.0f, slideMs, false, 0.5, 0.5, easeBackIn);
    }

    /** At rest: the expression keeps the alert centred when the window is resized. The
        slide ends first, so that a late animation tick cannot fight the expression and
        keep "OK" ignored as if it were still sliding. */
    void keepCentred (juce::Component& alert, EaseComponentAnimator& animator)
    {
        animator.cancelAnimation (&alert, true);
        alert.setBounds (juce::String ("(parent.width / 2) - (width / 2), -25, left + 600, top + 200"));
    }
}

//==============================================================================
SxAlertPaintComponent::SxAlertPaintComponent()  : SxComponent ({}) {}

void SxAlertPaintComponent::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    g.setColour (alertTextColour);

    // The layout is cached and redone only when the text or the size changed.
    if (text != laidOutText || getWidth() != laidOutWidth || getHeight() != laidOutHeight)
    {
        laidOut = layOut (text, (float) getWidth(), (float) getHeight());
        laidOutText = text;
        laidOutWidth = getWidth();
        laidOutHeight = getHeight();
    }

    const auto& layout = laidOut;
    g.setFont (layout.font);
    // Lines are stacked from the top, one rounded font height apart, with no extra gap.
    const int lineHeight = juce::roundToInt (layout.font.getHeight());

    // A line wider than the box is one piece that must not break: it is drawn narrower.
    for (int i = 0; i < layout.lines.size(); ++i)
        g.drawFittedText (layout.lines[i], 0, i * lineHeight, getWidth(), lineHeight, juce::Justification::left, 1, 0.5f);
}

namespace
{
    /** A word's pieces, each ending after a path separator (the last one may not):
        where a too long word may go on to the next line. */
    juce::StringArray piecesOf (const juce::String& word)
    {
        juce::StringArray pieces;
        int start = 0;

        // Example: "a/b/c" → "a/", "b/", "c". "dir/" stays one piece because a trailing separator
        // makes no split, and an empty word gives one empty piece.
        for (int i = 0; i < word.length(); ++i)
        {
            if (word[i] == '/' && i + 1 < word.length())
            {
                pieces.add (word.substring (start, i + 1));
                start = i + 1;
            }
        }

        pieces.add (word.substring (start));
        return pieces;
    }

    /** Greedy lines of one paragraph at this font. */
    void wrapParagraph (const juce::String& paragraph, const juce::Font& font, float width, juce::StringArray& lines)
    {
        const auto fits = [&font, width] (const juce::String& s) { return font.getStringWidthFloat (s) <= width; };
        // Runs of spaces give empty tokens, which are dropped.
        auto words = juce::StringArray::fromTokens (paragraph, " ", {});
        words.removeEmptyStrings();
        juce::String line;

        for (auto& word : words)
        {
            const auto joined = line.isEmpty() ? word : line + " " + word;

            if (fits (joined))
            {
                line = joined;
                continue;
            }

            // Reached only when the line is not empty: with an empty line, joined is the word
            // itself and has already failed.
            if (fits (word))
            {
                lines.add (line);
                line = word;
                continue;
            }

            // Too long for any line: it goes on, piece by piece, from where the line is.
            juce::String current = line.isEmpty() ? juce::String() : line + " ";
            // On an empty line the first piece is always taken, even when it alone is too wide;
            // paint then squeezes that line.
            bool lineHasText = line.isNotEmpty();

            for (auto& piece : piecesOf (word))
            {
                if (! lineHasText || fits (current + piece))
                {
                    current += piece;
                }
                else
                {
                    // trimEnd drops the space left after the earlier text when the first piece did
                    // not fit behind it.
                    lines.add (current.trimEnd());
                    current = piece;
                }

                lineHasText = true;
            }

            // The last piece stays on an open line, so the next word may join it.
            line = current;
        }

        lines.add (line);       // an empty paragraph is an empty line
    }
}

SxAlertPaintComponent::Layout SxAlertPaintComponent::layOut (const juce::String& text, float width, float height, int maximumLines)
{
    // No smaller than 8 px, nor than the size at which the most lines fill the box.
    constexpr float largest = 17.0f;
    // Example: a height of 90 with maximumLines 10 gives floor(9) = 9 px as the smallest size;
    // results below 8 or above 17 are clamped.
    const float smallest = juce::jlimit (8.0f, largest, std::floor (height / (float) juce::jmax (1, maximumLines)));
    // Each line of the text is a paragraph and is wrapped on its own.
    auto paragraphs = juce::StringArray::fromLines (text.trim());
    Layout layout;

    for (float size = largest;;)
    {
        layout.font = juce::Font (size, juce::Font::plain);
        layout.lines.clear();

        for (auto& paragraph : paragraphs)
            wrapParagraph (paragraph, layout.font, width, layout.lines);

        const int needed = layout.lines.size();

        // Stops at the first size whose lines fit both the line limit and the height, or once the
        // smallest size is reached.
        if ((needed <= maximumLines && (float) needed * size <= height) || size <= smallest)
            break;

        // Jumps to the size at which the needed lines would fill the height: 7 lines at 17 px in
        // 90 px give min(16, floor(90/7)) = 12. Each pass drops at least 1 px, so the loop ends.
        size = juce::jmax (smallest, juce::jmin (size - 1.0f, std::floor (height / (float) needed)));
    }

    // Still more than the box holds at the smallest size: what is left is cut short.
    const int room = juce::jmax (1, juce::jmin (maximumLines, (int) (height / layout.font.getHeight())));

    if (layout.lines.size() > room)
    {
        layout.lines.removeRange (room, layout.lines.size());
        layout.lines.set (room - 1, layout.lines[room - 1] + juce::String::fromUTF8 (" \xe2\x80\xa6"));
    }

    return layout;
}

//==============================================================================
SxAlertComponent::SxAlertComponent (juce::String name, juce::String title, juce::String message,
                                    SxControlChangedCallback* ownerToTell)
    : SxComponent ({}), owner (ownerToTell)
{
    setName (name);

    if (! placeAlert (*this))
    {
        // Nowhere to show it: nothing can ever close it, so it goes by itself.
        SxToolkitHost::deleteLater (this);
        return;
    }

    // The icon is 120 px square, with its top-left corner at 20, 55.
    addIcon (*this, "20, 55, left + 120, top + 120");

    auto* titleLabel = addLabel (*this, "SxAlertLabel", title, juce::Justification::centred);
    titleLabel->setSize (190, 23);
    titleLabel->setBounds (juce::String ("(parent.width / 2) - (190 / 2), 35, left + 190, top + 23"));

    auto* text = new SxAlertPaintComponent();
    text->text = message;
    addAndMakeVisible (text);
    // The text box runs from x 150 to 15 px short of the right edge and is 90 px tall, between the
    // icon and the button.
    text->setBounds (juce::String ("150, 55, left + parent.width - 150 - 15, top + 90"));

    doneButton = addDialogButton (*this, this, "sxAlertDoneButton", "butn_blu-dialog-r", "doneLabel", "OK");
    // OK is 97 x 31 and centred, with its bottom 20 px above the alert's bottom; these relative
    // bounds replace the size set in addDialogButton.
    doneButton->setBounds (juce::String ("(parent.width / 2) - (97 / 2), parent.height - 31 - 20, left + 97, top + 31"));

    slideIn (*this, animator);
    // The rest timer fires when the slide ends and fixes the alert at rest.
    startTimer (restTimer, slideMs);
    SxToolkitHost::enterOverlay (this, true);
}

SxAlertComponent::~SxAlertComponent()
{
    // All timers and animations stop before the children go, so no callback reaches a
    // half-destroyed alert.
    stopTimer (restTimer);
    stopTimer (notifyTimer);
    stopTimer (deleteTimer);
    animator.cancelAllAnimations (false);
    // The alert owns the children it created with new.
    deleteAllChildren();
}

void SxAlertComponent::buttonClicked (juce::Button*)
{
    // Clicks during either slide are ignored, which also stops a second click from starting a
    // second close.
    if (animator.isAnimating (this))
        return;

    slideOut (*this, animator);
    // The owner is told when the slide up ends (300 ms); deletion follows one slide later (600
    // ms).
    startTimer (notifyTimer, slideMs);
    startTimer (deleteTimer, 2 * slideMs);
}

void SxAlertComponent::timerCallback (int timerID)
{
    stopTimer (timerID);

    switch (timerID)
    {
        case restTimer:
            keepCentred (*this, animator);
            break;

        case notifyTimer:
            SxToolkitHost::exitOverlay (this);

            if (owner != nullptr)
                owner->controlChanged (this);
            break;

        case deleteTimer:
            // A timer callback of its own, not the animator's: deleting here is safe.
            delete this;
            break;

        default:
            break;
    }
}

//==============================================================================
SxPluginAlertComponent::SxPluginAlertComponent (juce::String name, juce::String title, juce::String message,
                                                SxControlChangedCallback* ownerToTell)
    : SxComponent ({}), owner (ownerToTell)
{
    setName (name);

    if (! placeAlert (*this))
    {
        SxToolkitHost::deleteLater (this);
        return;
    }

    // The icon is 130 px square, with its corners at 40, 40 and 170, 170.
    addIcon (*this, "40, 40, 170, 170");

    auto* titleLabel = addLabel (*this, "SxAlertLabel", title, juce::Justification::left);
    titleLabel->setSize (190, 23);
    titleLabel->setBounds (juce::String ("220, 35, left + 190, top + 23"));

    auto* messageLabel = addLabel (*this, "SxAlertLabel", message, juce::Justification::left);
    messageLabel->setBounds (juce::String ("220, 55, 600, top + 70"));

    const auto half = SxUiImages::getHalfSize ("butn_blu-dialog-r");
    const int w = half.getWidth(), h = half.getHeight();
    // Quit and Cancel are placed by the full width of the black image, while every button keeps
    // the blue half size.
    const int fullBlack = SxUiImages::get ("butn_blk-dialog-r").getWidth();
    // The button row starts at 135, 10 px below the message label, which spans 55 to 125.
    const int y = 55 + 70 + 10;
    const auto n = [] (int v) { return juce::String (v); };

    applyButton = addDialogButton (*this, this, "pluginQuitAlertApplyButton", "butn_blu-dialog-r", "doneLabel", "Apply");
    // Apply's right edge sits 30 px inside the alert's right edge.
    applyButton->setBounds ("parent.width - " + n (w) + " - 30, " + n (y) + ", left + " + n (w) + ", top + " + n (h));

    quitButton = addDialogButton (*this, this, "pluginQuitAlertQuitButton", "butn_blk-dialog-r", "quitLabel", "Quit");
    quitButton->setBounds ("parent.width - " + n (fullBlack) + " - 40, " + n (y) + ", left + " + n (w) + ", top + " + n (h));

    cancelButton = addDialogButton (*this, this, "pluginQuitAlertCancelButton", "butn_blk-dialog-r", "cancelLabel", "Cancel");
    cancelButton->setBounds ("0 + " + n (fullBlack) + ", " + n (y) + ", left + " + n (w) + ", top + " + n (h));

    slideIn (*this, animator);
    startTimer (restTimer, slideMs);
    SxToolkitHost::enterOverlay (this, true);
}

SxPluginAlertComponent::~SxPluginAlertComponent()
{
    for (int id : { (int) restTimer, (int) notifyTimer, (int) deleteTimer, (int) quitTimer })
        stopTimer (id);

    animator.cancelAllAnimations (false);
    deleteAllChildren();
}

void SxPluginAlertComponent::buttonClicked (juce::Button* button)
{
    if (animator.isAnimating (this))
        return;

    slideOut (*this, animator);
    // Unlike in the OK alert, the overlay is left at the click, not after the slide.
    SxToolkitHost::exitOverlay (this);

    if (button == applyButton)
    {
        if (owner != nullptr)
            owner->controlChanged (applyButton);
    }
    else if (button == cancelButton)
    {
        // Cancel: the owner is handed the alert itself after the slide, and the alert deletes
        // itself one slide later.
        startTimer (notifyTimer, slideMs);
        startTimer (deleteTimer, 2 * slideMs);
    }
    else if (button == quitButton)
    {
        // Quit: the owner is handed the Quit button after the slide; no delete timer is started
        // here.
        startTimer (quitTimer, slideMs);
    }
}

void SxPluginAlertComponent::timerCallback (int timerID)
{
    stopTimer (timerID);

    switch (timerID)
    {
        case restTimer:    keepCentred (*this, animator); break;
        case notifyTimer:  if (owner != nullptr) owner->controlChanged (this); break;
        // The owner can tell the choices apart by the control it is given: quitButton here, the
        // alert itself on notify.
        case quitTimer:    if (owner != nullptr) owner->controlChanged (quitButton); break;
        case deleteTimer:  delete this; break;
        default:           break;
    }
}

//==============================================================================
SxAlertFadeMessage::SxAlertFadeMessage (juce::String name, juce::String message, void* ownerToKeep, int fadeTime,
                                        juce::Component* parent)
    : SxComponent ({}), fadeMs (juce::jmax (0, fadeTime)), owner (ownerToKeep)
{
    setName (name);

    // Without a given parent, the host's main component is used; with neither, the message deletes
    // itself, as the alerts do.
    if (parent == nullptr)
        parent = SxToolkitHost::mainComponent();

    if (parent == nullptr)
    {
        SxToolkitHost::deleteLater (this);
        return;
    }

    parent->addAndMakeVisible (this, -1);
    // Covers the whole parent, so a mouse-down anywhere on it dismisses the message. It stays
    // invisible (alpha 0) until the fade in.
    setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
    setAlpha (0.0f);

    auto* background = new SxImageComponent ({});
    background->setImage (SxUiImages::get ("activity-window2"), juce::RectanglePlacement::stretchToFit);
    background->setSize (SxUiImages::getHalfSize ("activity-window2").getWidth(),
                         SxUiImages::getHalfSize ("activity-window2").getHeight());
    addAndMakeVisible (background);
    // The box is centred horizontally, slightly above the middle.
    background->setCentreRelative (0.5f, 0.45f);

    auto* label = new juce::Label ("SxAlertFadeMessageLabel", message);
    label->setFont (juce::Font (26.0f));
    label->setColour (juce::Label::textColourId, alertTextColour);
    background->addAndMakeVisible (label);
    label->setSize (190, 40);
    label->setCentreRelative (0.5f, 0.5f);
    label->setJustificationType (juce::Justification::centred);

    // The fade in starts from the first timer tick, not in the constructor.
    startTimer (1, 1);
}

SxAlertFadeMessage::~SxAlertFadeMessage()
{
    for (int id : { 1, 2, 3 })
        stopTimer (id);

    animator.cancelAllAnimations (false);
    deleteAllChildren();
}

void SxAlertFadeMessage::mouseDown (const juce::MouseEvent&)
{
    // Stopping all three keeps a pending fade or delete timer from firing on a message that is
    // already going.
    for (int id : { 1, 2, 3 })
        stopTimer (id);

    // Inside the framework's mouse dispatch: go once it has finished with this.
    setVisible (false);
    SxToolkitHost::deleteLater (this);
}

void SxAlertFadeMessage::timerCallback (int timerID)
{
    stopTimer (timerID);

    switch (timerID)
    {
        case 1:
            animator.fadeIn (this, fadeMs);
            // Example with fadeTime 500: the fade in starts at about 1 ms, the fade out starts
            // 2000 ms later (500 in plus 1500 shown), and deletion comes 500 ms after that.
            startTimer (2, fadeMs + 1500);
            break;

        case 2:
            animator.fadeOut (this, fadeMs);
            // At least 1 ms, so a zero fade still gets its delete timer.
            startTimer (3, juce::jmax (1, fadeMs));
            break;

        case 3:
            // Deleted from its own timer callback once the fade out has had its full length.
            delete this;
            break;

        default:
            break;
    }
}
