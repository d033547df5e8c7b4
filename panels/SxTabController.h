#pragma once

#include "toolkit/base/SxComponent.h"

#include <vector>

class SxLayoutComponent;

/**
    A stack of pages (each an SxLayoutComponent) of which one shows at a time. The
    wanted page index lives in an int the owner holds (a tab strip may change it); after
    changing it the owner calls update(): the old page fades out at once and the new one
    fades in 210 ms later, and the controller takes the new page's height.

    An index of -1 (or one past the pages) shows no page.
*/
class SxTabController  : public SxComponent,
                         public juce::MultiTimer
{
public:
    /** The index must outlive the controller. */
    SxTabController (int* selectedIndex, const juce::String& name);
    ~SxTabController() override;

    /** Adds count pages, each laid out with the spacing and top margin; pages of an
        earlier call stay children but leave the page list. */
    virtual void createPages (int count, int spacing, int topMargin);

    /** Fades the shown page out and, after 210 ms, the selected one in. */
    virtual void showSelectedPage();

    /** Updates every page, shows the selected one and fits the height to it. */
    void update() override;

    void resized() override;
    void timerCallback (int timerId) override;

    const std::vector<SxLayoutComponent*>& getPages() const noexcept   { return pages; }
    int getShownIndex() const noexcept                                  { return shownIndex; }
    juce::ComponentAnimator& getAnimator() noexcept                     { return animator; }

    /** The timer that fades the new page in, and its delay and the fades' length. */
    static constexpr int fadeInTimerId = 100, fadeInDelayMs = 210, fadeMs = 200;

    /** The expression with its last term replaced by "top + height": the first three
        of exactly four comma-separated terms, spaces removed, joined by ", ". Any other
        expression gives an empty string. */
    static juce::String fitExpressionToHeight (const juce::String& expression, int height);

private:
    bool isValidPage (int index) const noexcept    { return index >= 0 && index < (int) pages.size(); }

    int* selectedIndex;
    int shownIndex = -1;
    std::vector<SxLayoutComponent*> pages;
    juce::ComponentAnimator animator;
    int pageTopMargin = 0;
    int pageSpacing = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTabController)
};
