/*
 * Tests BrushAddon. Its mask is rebuilt at the working image's size whenever the image changes.
 * The bracket keys and either size slider set one shared brush size for both tools. The mask
 * buttons pass through it without touching the mask. applyMask blends effect and input by the mask
 * inside the dirty area. The brush size is static and shared, so the tests that change it put back
 * 120 at the end.
 */
#include "AddonTestSupport.h"

#include "drawing/addons/BrushAddon.h"
#include "toolkit/controls/SxSlider.h"

#include <gtest/gtest.h>

namespace
{
    // True when every byte equals value; a mask with no pixels counts as true.
    bool allBytesAre (const SxImageAlphaByte& m, uint8_t value)
    {
        for (int i = 0; i < m.width * m.height; ++i)
            if (m.data[i] != value)
                return false;
        return true;
    }
}

TEST (BrushAddon, NewSourceImageResetsTheMask)
{
    // The start state decides the fill of each fresh mask: 255 when it starts filled, 0 otherwise.
    for (bool startFilled : { false, true })
    {
        AddonTestLayer rig (40, 30);
        auto* addon = new BrushAddon (*rig.layer, startFilled);
        // No mask exists until a source image arrives.
        EXPECT_EQ (addon->getBrushMask(), nullptr);

        rig.layer->sourceImageChanged (rig.host.source.get(), true);
        auto* mask = addon->getBrushMask();
        ASSERT_NE (mask, nullptr);
        EXPECT_EQ (mask->width, 40);
        EXPECT_EQ (mask->height, 30);
        EXPECT_TRUE (allBytesAre (*mask, startFilled ? 255 : 0));

        // Paint in it, then a new photograph: what was painted is gone.
        mask->data[5] = 77;
        SxImageRgbaBytes next (20, 10);
        // A 20 x 10 image replaces the 40 x 30 mask, and the byte set to 77 is gone.
        rig.layer->sourceImageChanged (&next, true);
        mask = addon->getBrushMask();
        EXPECT_EQ (mask->width, 20);
        EXPECT_TRUE (allBytesAre (*mask, startFilled ? 255 : 0));
    }
}

TEST (BrushAddon, SizeKeysStepATenthOfTheRange)
{
    AddonTestLayer rig;
    auto* addon = new BrushAddon (*rig.layer, false);
    rig.layer->createToolBar();
    ASSERT_NE (addon->getPaintTool(), nullptr);
    ASSERT_NE (addon->getEraseSizeSlider(), nullptr);

    // Each key carries both the typed character and the key code.
    const juce::KeyPress larger ('}', 0, ']'), smaller ('{', 0, '[');
    struct Case { float start; bool grow; bool handled; float expected; };
    // The cases show a step of 25, clamped to the range 5 to 250. For example, 240 grows only to
    // 250. At 250 growing, or at 5 shrinking, the key is reported as not handled and the size is
    // unchanged.
    const Case cases[] = { { 240.0f, true, true, 250.0f }, { 250.0f, true, false, 250.0f },
                           { 20.0f, false, true, 5.0f }, { 5.0f, false, false, 5.0f },
                           { 100.0f, true, true, 125.0f }, { 100.0f, false, true, 75.0f } };

    for (const auto& c : cases)
    {
        BrushAddon::sharedBrushSize() = c.start;
        EXPECT_EQ (addon->handleBrushSizeKey (c.grow ? larger : smaller), c.handled) << c.start;
        EXPECT_EQ (BrushAddon::sharedBrushSize(), c.expected) << c.start;

        // A handled key pushes the new size into both tools and both sliders.
        if (c.handled)
        {
            EXPECT_EQ (addon->getPaintTool()->getBrushSize(), c.expected);
            EXPECT_EQ (addon->getEraseTool()->getBrushSize(), c.expected);
            EXPECT_EQ (addon->getPaintSizeSlider()->getSlider()->getValue(), c.expected);
            EXPECT_EQ (addon->getEraseSizeSlider()->getSlider()->getValue(), c.expected);
        }
    }

    EXPECT_FALSE (addon->handleBrushSizeKey (juce::KeyPress ('a')));
    // Restores the shared default so later tests do not start from the last case.
    BrushAddon::sharedBrushSize() = 120.0f;
}

TEST (BrushAddon, EitherSizeSliderSetsBothToolsAndButtonsChangeNothing)
{
    AddonTestLayer rig;
    auto* addon = new BrushAddon (*rig.layer, false);
    rig.layer->createToolBar();
    rig.layer->sourceImageChanged (rig.host.source.get(), true);

    auto* inner = addon->getEraseSizeSlider()->getSlider();
    // The value is set silently and then passed through the layer, so the addon sees the change
    // only by way of controlChanged.
    inner->setValue (61.0, juce::dontSendNotification);
    rig.layer->controlChanged (inner);
    EXPECT_EQ (BrushAddon::sharedBrushSize(), 61.0f);
    EXPECT_EQ (addon->getPaintTool()->getBrushSize(), 61.0f);
    EXPECT_EQ (addon->getEraseTool()->getBrushSize(), 61.0f);

    // The mask buttons sit in both panels and reach the layer, not this addon.
    auto* panel = addon->getPaintTool()->getOptionPanel();
    // The paint panel holds the copies with suffix 1. The all-zero mask afterwards shows the addon
    // ignored all three.
    for (auto* name : { "fillButton1", "clearButton1", "invertButton1" })
    {
        auto* button = panel->findChildWithID (name);
        ASSERT_NE (button, nullptr) << name;
        rig.layer->controlChanged (button);
    }
    EXPECT_TRUE (allBytesAre (*addon->getBrushMask(), 0));
    EXPECT_NE (addon->getEraseTool()->getOptionPanel()->findChildWithID ("invertButton2"), nullptr);

    // Dropping the controls also clears the addon's tool pointers.
    rig.layer->deleteControls();
    EXPECT_EQ (addon->getPaintTool(), nullptr);
    BrushAddon::sharedBrushSize() = 120.0f;
}

TEST (BrushAddon, ApplyMaskCompositesTheEffectThroughTheMaskInTheDirtyArea)
{
    AddonTestLayer rig (4, 1);
    auto* addon = new BrushAddon (*rig.layer, false);
    rig.layer->sourceImageChanged (rig.host.source.get(), true);
    auto* mask = addon->getBrushMask();
    // Pixel 2 is the only masked-out one; pixel 3 is fully on but lies outside the area.
    mask->data[0] = 255; mask->data[1] = 255; mask->data[2] = 0; mask->data[3] = 255;

    SxImageRgbaBytes input (4, 1), effect (4, 1), output (4, 1);
    input.fill (SxPixel { 255, 10, 20, 30 }.toWord());
    effect.fill (SxPixel { 255, 200, 200, 200 }.toWord());
    output.fill (SxPixel { 255, 1, 1, 1 }.toWord());

    RenderParams params;
    params.inputImage = &input;
    // The expectations treat the values as left, top, right and bottom. x 1 to 2 takes pixels 1
    // and 2, and y from -5 to 5 is clipped to the single row.
    params.dirtyArea = { 1.0f, -5.0f, 2.0f, 5.0f };
    addon->applyMask (params, output, &effect);

    EXPECT_EQ (output.getPixel (0, 0).r, 1);     // outside the area
    EXPECT_EQ (output.getPixel (1, 0).r, 200);   // mask 255: the effect
    EXPECT_EQ (output.getPixel (2, 0).r, 10);    // mask 0: the input copied in
    EXPECT_EQ (output.getPixel (3, 0).r, 1);
}
