/*
 * Keeps a stack of full-size pages as children, only one meant to be visible, chosen by an int the
 * owner holds. update() refreshes every page, then showSelectedPage() fades the previously shown
 * page out at once and starts a one-shot timer. timerCallback() fades the wanted page in and
 * records it as shown. update() then resizes the controller to that page's layout height,
 * rewriting the last term of the last layout expression so the relative bounds keep that height.
 */
#include "SxTabController.h"

#include "toolkit/base/SxLayoutComponent.h"

SxTabController::SxTabController (int* index, const juce::String& name)
    : SxComponent ({}), selectedIndex (index)
{
    setName (name);
}

SxTabController::~SxTabController()
{
    stopTimer (fadeInTimerId);
    animator.cancelAllAnimations (false);
}

void SxTabController::createPages (int count, int spacing, int topMargin)
{
    // Only the vector is emptied; pages from an earlier call stay children of this component.
    pages.clear();
    pageSpacing = spacing;
    pageTopMargin = topMargin;

    for (int i = 0; i < count; ++i)
    {
        auto* page = new SxLayoutComponent (true, false);
        page->createLayout (spacing, topMargin);
        addAndMakeVisible (page);
        // The expression makes each page fill the controller until resized() replaces it with
        // fixed bounds.
        page->setBounds ("0, 0, left + parent.width, top + parent.height");
        // Pages start invisible, so only a fade-in ever reveals one.
        page->setAlpha (0.0f);
        pages.push_back (page);
    }
}

void SxTabController::showSelectedPage()
{
    const int wanted = selectedIndex != nullptr ? *selectedIndex : -1;

    if (shownIndex == wanted)
        return;

    if (isValidPage (shownIndex))
        animator.fadeOut (pages[(size_t) shownIndex], fadeMs);

    // An index of -1 only fades the old page out; no timer, so nothing fades in.
    if (wanted >= 0)
        startTimer (fadeInTimerId, fadeInDelayMs);
}

void SxTabController::timerCallback (int timerId)
{
    // Stopped at once so each showSelectedPage() gives a single fade-in.
    stopTimer (timerId);
    // Read again when the timer fires, so the index current after the delay wins.
    const int wanted = selectedIndex != nullptr ? *selectedIndex : -1;

    // An index past the pages shows nothing, as -1 does.
    if (! isValidPage (wanted))
        return;

    if (timerId == fadeInTimerId)
        animator.fadeIn (pages[(size_t) wanted], fadeMs);

    // shownIndex changes only here, after the delay.
    shownIndex = wanted;
}

void SxTabController::resized()
{
    for (auto* page : pages)
    {
        // The positioner is dropped so the page's creation-time expression no longer drives its
        // bounds.
        page->setPositioner (nullptr);
        page->setBounds (0, 0, getWidth(), getHeight());
    }
}

juce::String SxTabController::fitExpressionToHeight (const juce::String& expression, int height)
{
    juce::StringArray terms;
    terms.addTokens (expression, ",", {});

    // "0, 0, left + parent.width, top + parent.height" with height 120 gives "0, 0,
    // left+parent.width, top + 120", because spaces are removed from the three kept terms.
    if (terms.size() != 4)
        return {};

    juce::StringArray kept;

    for (int i = 0; i < 3; ++i)
        kept.add (terms[i].removeCharacters (" "));

    return kept.joinIntoString (", ") + ", top + " + juce::String (height);
}

void SxTabController::update()
{
    for (auto* page : pages)
        page->update();

    showSelectedPage();

    const int wanted = selectedIndex != nullptr ? *selectedIndex : -1;

    // Without a page to show there is no height to take.
    if (! isValidPage (wanted))
        return;

    // A page without a layout controller counts as height 0.
    const int h = pages[(size_t) wanted]->getController() != nullptr ? pages[(size_t) wanted]->getController()->totalHeight : 0;
    const auto fitted = fitExpressionToHeight (getLastLayoutExpression(), h);

    // An expression that is not four terms gives an empty string; then only setSize applies the
    // height.
    if (fitted.isNotEmpty())
        setBounds (fitted);

    setSize (getWidth(), h);
}
