/*
 * Adds two sxtool subcommands built around an effect style's adjust pages. panel-rows creates the
 * named style's controls and prints the first page's title and one name|caption line per row.
 * adjust-panel rebuilds the effect panel in a snapshot host as a dark column with a title strip
 * over the tab host, prints viewport measurements and saves an image. Both go through
 * makeStyleWithPage, which opens the optional archive and seeds the random draws before it creates
 * the style, and both delete the style's controls before returning.
 */
#include "SxToolSnapshot.h"

#include "core/util/SxRandom.h"
#include "layers/styles/EffectStyle.h"
#include "presets/EffectStyleAdjustPage.h"
#include "presets/LayerPanelControls.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/base/SxSimpleComponents.h"

namespace sxtool
{
    namespace
    {
        const char* rowsUsage = "panel-rows --style Antique|Faded|Patinelle [--archive A.bin]";

        /** The style of that class with its page built, the archive opened first (the
            image lists read their thumbnails from it) and the random draws seeded. */
        std::unique_ptr<EffectStyle> makeStyleWithPage (const juce::String& className, const juce::String& archive,
                                                        int seed, juce::String& error)
        {
            // An empty archive argument skips opening; an error from opening stops everything
            // before the style exists.
            if (archive.isNotEmpty())
                if (error = openContentArchive (archive); error.isNotEmpty())
                    return nullptr;

            // Seeding before createControls makes the draws taken while the page is built repeat
            // from run to run with the same seed.
            seedRandomFloat (seed);
            std::unique_ptr<EffectStyle> style (createEffectStyle (className));

            if (style == nullptr)
            {
                error = "unknown style '" + className + "' (Antique, Faded or Patinelle)";
                return nullptr;
            }

            style->createControls();

            if (style->getTabComponents().empty())
            {
                error = "the style made no page";
                return nullptr;
            }

            return style;
        }

        int panelRowsCommand (const Args& a)
        {
            juce::String className, archive;

            // Each flag takes the next word as its value; a flag at the end with no value, or any
            // other word, prints the usage.
            for (size_t i = 0; i < a.size(); ++i)
            {
                if (a[i] == "--style" && i + 1 < a.size())         className = a[++i];
                else if (a[i] == "--archive" && i + 1 < a.size())  archive = a[++i];
                else return fail (juce::String ("usage: ") + rowsUsage);
            }

            if (className.isEmpty())
                return fail (juce::String ("usage: ") + rowsUsage);

            // These are declared before the style, so as locals they are destroyed after it.
            LayerPanelControls controls;
            SnapshotHost host;
            juce::String error;
            auto style = makeStyleWithPage (className, archive, 1, error);

            if (style == nullptr)
                return fail (error);

            auto& page = *style->getTabComponents().front();
            print ("page", page.getTitle());

            // Prints one line per row, such as "row name|caption", in the order that describe
            // returns them.
            for (const auto& [name, caption] : EffectStyleAdjustPage::describe (page))
                print ("row", name + "|" + caption);

            style->deleteControls();
            return 0;
        }

        /** The effect panel as the main component lays it out: a title strip with the
            effect's name and the tab strip, and below it the tab host showing the page. */
        int snapshotAdjustPanel (const SnapshotOptions& o, const juce::String& out)
        {
            // The defaults are seed 1 and a 700 px tall panel; given values must parse, and the
            // height must lie from 60 to 4000.
            int seed = 1, height = 700;

            if (o.get ("--seed").isNotEmpty() && ! parseInt (o.get ("--seed"), seed))
                return fail ("--seed must be a whole number");

            if (o.get ("--height").isNotEmpty() && (! parseInt (o.get ("--height"), height) || height < 60 || height > 4000))
                return fail ("--height must be a whole number from 60 to 4000");

            LayerPanelControls controls;
            SnapshotHost host;
            host.main.setSize (1024, 768);

            juce::String error;
            auto style = makeStyleWithPage (o.get ("--style"), o.get ("--archive"), seed, error);

            if (style == nullptr)
                return fail (error.isNotEmpty() ? error : "adjust-panel needs --style Antique|Faded|Patinelle");

            auto panel = std::make_unique<SxColorComponent>();
            panel->setComponentID ("effectControlComponent");
            panel->setColor (sxPackColour (255, 52, 52, 52));
            host.main.addAndMakeVisible (*panel);
            // 1024 - 256 places the 256 px panel flush with the right edge of the 1024 x 768 main
            // component.
            panel->setBounds (1024 - 256, 0, 256, height);

            auto* titleStrip = new SxColorComponent();
            titleStrip->setColor (sxPackColour (255, 77, 77, 77));
            panel->addAndMakeVisible (titleStrip);
            titleStrip->setBounds (juce::String ("0,0,parent.width, 30"));

            auto* title = new SxLabel ({}, style->getEffectName());
            title->setFont (juce::Font (13.0f));
            title->setJustificationType (juce::Justification::centred);
            title->setColour (juce::Label::textColourId, juce::Colours::white);
            titleStrip->addAndMakeVisible (title);
            title->setBounds (juce::String ("0,5, parent.width, top + 23"));

            auto* strip = new SxTabSegmentController();
            titleStrip->addAndMakeVisible (strip);
            // The tab strip starts 40 px in from the title strip's left edge, on top of the title.
            strip->setBounds (juce::String ("40, 0, parent.width, parent.height"));

            auto* tabs = new SxMainTabController();
            panel->addAndMakeVisible (tabs);
            tabs->setBounds (juce::String ("0, 30, left + parent.width, parent.height"));
            // The host and the strip are linked in both directions before any tab is added.
            tabs->strip = strip;
            strip->owner = tabs;

            for (auto* page : style->getTabComponents())
                tabs->addTab (page);

            tabs->layoutTabStrip();
            // Shows the first page, which is the page the viewport loop below inspects.
            tabs->selectTab (0, false);

            // With --scroll-end the page shows its end, as after scrolling down.
            for (auto* child : style->getTabComponents().front()->getChildren())
                if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
                {
                    if (o.has ("--scroll-end"))
                        viewport->setViewPosition (0, viewport->getViewedComponent()->getHeight());

                    // For each viewport directly under the first page this prints the visible
                    // height, the content height, and 1 or 0 for a shown vertical scroll bar.
                    print ("visible", juce::String (viewport->getViewHeight()));
                    print ("content", juce::String (viewport->getViewedComponent()->getHeight()));
                    print ("scrollBar", viewport->getVerticalScrollBar().isVisible() ? "1" : "0");
                }

            // The save's return code is kept and returned after cleanup, so a failed save still
            // clears the tabs and deletes the controls.
            const int rc = saveSnapshot (*panel, out);

            // The pages are the style's: out of the host before the style deletes them.
            tabs->clearTabs();
            style->deleteControls();
            return rc;
        }

        // These static objects pair each subcommand's name and usage or options with its function;
        // adjust-panel takes four options with values and the --scroll-end switch.
        SxToolCommand panelRowsCmd ("panel-rows", rowsUsage, panelRowsCommand);
        SxToolSnapshot adjustPanelSnapshot ("adjust-panel", { "--style", "--archive", "--seed", "--height" }, { "--scroll-end" }, snapshotAdjustPanel);
    }
}
