#include "SxToolSnapshot.h"

#include "drawing/tools/SxBrushTool.h"
#include "drawing/tools/SxColorBrushTool.h"
#include "drawing/tools/SxEyeDropperTool.h"
#include "drawing/tools/SxToolRegistry.h"
#include "drawing/tools/SxToolTestView.h"
#include "toolkit/base/SxUiImages.h"

// `sxtool snapshot tool-options --tool NAME`: a registered drawing tool as a tool strip
// shows it, with the cursor it gives the document view.
namespace sxtool
{
    namespace
    {
        /** The picture the view's cursor shows for the tool once it is selected on a view
            at that zoom (null for tools that keep the system cursor), with the scale it
            is shown at and its hot spot in shown pixels. */
        juce::Image cursorPictureOf (SxTool& tool, float& shownScale, juce::Point<int>& hotSpot)
        {
            shownScale = 1.0f;

            if (auto* brush = dynamic_cast<SxBrushTool*> (&tool))
            {
                // The ring is drawn at twice its on-screen size, centred on the pointer.
                shownScale = 0.5f;
                const auto& ring = brush->getCursorImage();
                hotSpot = { ring.getWidth() / 4, ring.getHeight() / 4 };
                return ring;
            }

            if (auto* colour = dynamic_cast<SxColorBrushTool*> (&tool))
            {
                const auto& dab = colour->getCursorImage();
                hotSpot = { dab.getWidth() / 2, dab.getHeight() / 2 };
                return dab;
            }

            if (dynamic_cast<SxEyeDropperTool*> (&tool) != nullptr)
            {
                shownScale = 0.5f;
                const auto picture = SxUiImages::get (SxEyeDropperTool::cursorPictureName);
                hotSpot = { 1, (int) ((float) picture.getHeight() * 0.5f - 1.0f) };
                return picture;
            }

            return {};
        }

        /** A tool as a tool strip shows it: its button at rest and selected, a divider, its
            options panel, and the cursor it gives the view over a sample of the theme. */
        int snapshotToolOptions (const SnapshotOptions& o, const juce::String& out)
        {
            SxUiImages::useResourceStore();
            const auto name = o.get ("--tool", "brush");
            float zoom = 1.0f;

            if (! parseFloat (o.get ("--zoom", "1"), zoom) || ! (zoom >= 0.125f && zoom <= 8.0f))
                return fail ("--zoom must be 0.125..8");

            auto resting = SxToolRegistry::create (name);
            auto chosen = SxToolRegistry::create (name);

            if (resting == nullptr || chosen == nullptr)
                return fail ("unknown tool '" + name + "' (known: " + SxToolRegistry::getNames().joinIntoString (", ") + ")");

            SnapshotHost host;
            SxToolTestView view;
            view.setBlankImage (200, 200, SxPixel { 255, 96, 96, 96 });
            view.setSize (200, 200);
            view.setZoomAndOffset (zoom, {});
            chosen->attach (view);
            view.selectTool (&chosen->getTool());

            float shownScale = 1.0f;
            juce::Point<int> hotSpot;
            const auto cursor = cursorPictureOf (chosen->getTool(), shownScale, hotSpot);
            const int cursorW = (int) ((float) cursor.getWidth() * shownScale);
            const int cursorH = (int) ((float) cursor.getHeight() * shownScale);

            struct Strip  : juce::Component
            {
                void paint (juce::Graphics& g) override
                {
                    g.fillAll (juce::Colour (42, 42, 42));
                    g.setColour (juce::Colour (77, 77, 77));
                    g.fillRect (dividerX, 8, 2, 19);

                    if (cursor.isValid())
                    {
                        g.setColour (juce::Colour (96, 96, 96));
                        g.fillRect (cursorBox);
                        const auto at = cursorBox.getCentre() - hotSpot;
                        g.drawImage (cursor, juce::Rectangle<float> ((float) at.x, (float) at.y, (float) cursorW, (float) cursorH));
                    }
                }

                int dividerX = 0, cursorW = 0, cursorH = 0;
                juce::Rectangle<int> cursorBox;
                juce::Point<int> hotSpot;
                juce::Image cursor;
            };

            auto& restingTool = resting->getTool();
            auto& chosenTool = chosen->getTool();
            // Buttons at half their pictures' size, as the tool strip lays them out.
            juce::Image picture = restingTool.getNormalImage();
            const int bw = picture.isValid() ? picture.getWidth() / 2 : 24;
            const int bh = picture.isValid() ? picture.getHeight() / 2 : 24;

            Strip strip;
            const int optionsX = 5 + bw + 5 + bw + 15;
            const int optionsW = 220;
            const int boxSide = juce::jmax (64, juce::jmax (cursorW, cursorH) + 16);
            strip.setSize (optionsX + optionsW + 10 + (cursor.isValid() ? boxSide + 10 : 0), juce::jmax (bh + 10, cursor.isValid() ? boxSide + 10 : 0));
            strip.dividerX = 5 + bw + 5 + bw + 6;
            strip.cursor = cursor;
            strip.cursorW = cursorW;
            strip.cursorH = cursorH;
            strip.hotSpot = hotSpot;
            strip.cursorBox = { optionsX + optionsW + 10, 5, boxSide, boxSide };

            strip.addAndMakeVisible (restingTool);
            restingTool.setBounds (5, 5, bw, bh);
            strip.addAndMakeVisible (chosenTool);
            chosenTool.setBounds (5 + bw + 5, 5, bw, bh);

            int optionChildren = 0;

            if (auto* options = chosenTool.getOptionPanel())
            {
                strip.addAndMakeVisible (options);
                options->setBounds (optionsX, 4, optionsW, 27);
                optionChildren = options->getNumChildComponents();
            }

            print ("tool", name);
            print ("button", juce::String (bw) + "x" + juce::String (bh));
            print ("selected", chosenTool.isSelected() ? "true" : "false");
            print ("options-children", juce::String (optionChildren));
            print ("cursor", cursor.isValid() ? juce::String (cursorW) + "x" + juce::String (cursorH) : juce::String ("system"));
            const int result = saveSnapshot (strip, out);

            if (auto* options = chosenTool.getOptionPanel())
                strip.removeChildComponent (options);

            strip.removeAllChildren();
            view.selectTool (nullptr);
            return result;
        }

    }

    static SxToolSnapshot toolOptionsSnapshot ("tool-options", { "--tool", "--zoom" }, {}, snapshotToolOptions);
}
