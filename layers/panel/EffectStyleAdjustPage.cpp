/*
 * Builds an effect style's Adjust page. getRows picks the row descriptions for the style's kind.
 * build turns each row into a control bound to a field of the style, and the style keeps pointers
 * to the segment and list controls it needs later. Colour-chip and image-list rows are compiled
 * only when their toolkit headers exist; without those headers such rows add nothing.
 * selectContentNames pushes the style's chosen overlay and border names into the lists. describe
 * and findRow read the finished page back by row name and caption.
 */
#include "EffectStyleAdjustPage.h"

#include "layers/styles/EffectStyle.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxLabelSegmentController.h"
#include "toolkit/controls/SxLabelSlider.h"

#if __has_include("toolkit/controls/SxColorChipSelectionSlider.h")
 // The macro is defined only when the header exists; an undefined macro in the #if tests below
 // evaluates to 0.
 #define OSTRELLE_ADJUST_CHIPS 1
 #include "toolkit/controls/SxColorChipSelectionSlider.h"
 #include "toolkit/controls/SxColorPicker.h"
#endif

#if __has_include("toolkit/controls/SxLabelImageList.h")
 #define OSTRELLE_ADJUST_LISTS 1
 #include "toolkit/controls/GenericImageList.h"
 #include "toolkit/controls/SxColorPickerImageList.h"
 #include "toolkit/controls/SxLabelColorPicker.h"
 #include "toolkit/controls/SxLabelImageList.h"
#endif

namespace EffectStyleAdjustPage
{
    namespace
    {
        const char* const ageTooltip = "Change the image age and color.";
        const char* const listTooltip = "Select an Overlay.";
        const char* const listBounds = "0, 0, left + parent.width, top + parent.height";

        // Each row carries its kind, the control name, the caption, the tooltip and the chip
        // tooltip, which is null for rows without a colour chip.
        const Row mergeStyleRow { RowKind::segment, "mergeStyleSegment", "Texture Style",
                                  "Controls how much the texture bleeds into the image.", nullptr };
        const Row imageAgeRow { RowKind::colourSlider, "imageAgeSlider", "Image Age", ageTooltip, "Select a new color." };
        const Row fadeOutRow { RowKind::slider, "fadeOutSlider", "Fade Out",
                               "Controls how the edge of the image fades into the backgound. Move the slider to the right to fade more.", nullptr };
        const Row imageStrengthRow { RowKind::slider, "imageStrengthSlider", "Image Strength",
                                     "Controls how the image fades into the paper.", nullptr };
        const Row enhanceRow { RowKind::slider, "imageEnhanceSlider", "Enhance Image",
                               "Enhances the image by making it more vibrant and contrasted.", nullptr };
        const Row textureRow { RowKind::slider, "textureStrengthSlider", "Texture Strength",
                               "Controls how strong the texture is on the paper. Move the slider right for a stronger texture.", nullptr };
        // The row name is the key that findRow and describe match on, so callers must use it
        // exactly as spelled here.
        const Row overlayRow { RowKind::overlayList, "ovleryImageList", "Worn Paper", listTooltip, nullptr };
        const Row borderRow { RowKind::borderList, "borderImageList", "Old Border", listTooltip, nullptr };

        /** The float a slider row moves. */
        float* boundFloat (EffectStyle& style, const juce::String& rowName)
        {
            // The Image Age slider moves the style's strength field, not a field named after age.
            if (rowName == "imageAgeSlider")         return &style.strength;
            if (rowName == "paperAgeSlider")         return &style.paperAge;
            if (rowName == "fadeOutSlider")          return &style.imageFadeOut;
            if (rowName == "imageStrengthSlider")    return &style.imageFade;
            if (rowName == "imageEnhanceSlider")     return &style.contrast;
            if (rowName == "textureStrengthSlider")  return &style.textureStrength;
            // A name outside this list asserts in debug builds and gives the slider a null value
            // pointer.
            jassertfalse;
            return nullptr;
        }

        void setTabButton (SxMainTabComponent& page)
        {
            const auto adjust = SxUiImages::get ("icon_Mtab_adjust");
            const auto active = SxUiImages::get ("icon_Mtab_adjust_active");
            const auto clear = juce::Colours::transparentBlack;

            // The page's replacement button carries the three own images; the framework
            // images then show the plain icon at full strength, also under the mouse.
            page.setTabButtonImages (adjust, active, active);

            if (auto* button = page.getTabButton())
            {
                button->setSize (24, 24);
                button->setImages (false, true, true, adjust, 1.0f, clear, adjust, 1.0f, clear,
                                   active, 1.0f, clear, 0.0f);
                button->normalImage = adjust;
                button->overImage = active;
                button->selectedImage = active;
                // The page's title went to the button this one replaced.
                button->title = {};
            }
        }

        juce::Component* addSlider (EffectStyle& style, SxMainTabComponent& page, const Row& row)
        {
            auto* slider = new SxLabelSlider (row.name, nullptr, row.caption, false);
            // The slider writes straight into the style's float, and the style hears each change
            // as a listener.
            slider->setValuePointer (boundFloat (style, row.name));
            slider->addListener (&style);
            slider->getSlider()->setTooltip (row.tooltip);
            page.addItemFullWidth (slider, false);
            return slider;
        }

        juce::Component* addSegment (EffectStyle& style, SxMainTabComponent& page, const Row& row)
        {
            auto* segment = new SxLabelSegmentController (row.name, row.caption, &style.mergeStyle, false, false);
            segment->owner = &style;
            const auto* controller = page.getController();
            // The segment takes the controller's width when there is one, otherwise the page's,
            // and a fixed height of 53.
            segment->setSize (controller != nullptr ? controller->getWidth() : page.getWidth(), 53);
            // The segments are built with an empty default tooltip; the row's tooltip is set only
            // once the control is on the page.
            segment->setDefaultSegmentTooltip ({});
            segment->addSegments ("Normal", 1);
            segment->addSegments ("Strong", 1);
            segment->buildSegments();
            page.addItem (segment, false);
            segment->setDefaultSegmentTooltip (row.tooltip);
            // The style keeps this pointer to reach the control later.
            style.mergeStyleControl = segment;
            return segment;
        }

       #if OSTRELLE_ADJUST_CHIPS
        juce::Component* addColourSlider (EffectStyle& style, SxMainTabComponent& page, const Row& row)
        {
            // Only imageAgeSlider binds ageColor; every other colour row binds paperAgeColor.
            auto* colour = juce::String (row.name) == "imageAgeSlider" ? &style.ageColor : &style.paperAgeColor;
            auto* slider = new SxColorChipSelectionSlider (row.name, nullptr, row.caption, colour, false, false);
            slider->setValuePointer (boundFloat (style, row.name));
            slider->addListener (&style);
            slider->getSlider()->setTooltip (row.tooltip);
            slider->mColorPicker->setTooltip (row.chipTooltip);
            // The style is also the callback for chip changes, besides being the slider listener.
            slider->mControlChangedCallback = &style;
            page.addItemFullWidth (slider, false);
            return slider;
        }
       #endif

       #if OSTRELLE_ADJUST_LISTS
        /** The settings both lists share: a chosen thumbnail goes to the style, and a
            name the thumbnails lack selects nothing rather than the first thumbnail, so
            no texture seems chosen that the style does not use. */
        void bindList (EffectStyle& style, GenericImageList& list, const Row& row)
        {
            list.noSelectionForm = true;
            list.callback = &style;

            if (auto* face = list.getFace())
                face->setTooltip (row.tooltip);
        }

        juce::Component* addOverlayList (EffectStyle& style, SxMainTabComponent& page, const Row& row)
        {
            auto* list = new SxLabelImageList (row.name, row.caption, EffectStyle::overlayThumbnailGroup, "Worn Paper",
                                               false, false, listBounds, true, true);
            bindList (style, *list->getImageList(), row);
            page.addItem (list, false);
            style.overlayList = list;
            // The style holds both the labelled row and its inner image list.
            style.overlayChooser = list->getImageList();
            return list;
        }

        juce::Component* addBorderList (EffectStyle& style, SxMainTabComponent& page, const Row& row)
        {
            auto* list = new SxLabelImageListWithColorPickerInImageList (row.name, row.caption, "Background Color",
                                                                         &style.paperColor, EffectStyle::borderThumbnailGroup,
                                                                         "Old Border", false, false, listBounds);
            // The row ignores its name; it carries it here so the page can be searched by it.
            list->setName (row.name);
            list->setAlphaEnabled (true);
            bindList (style, *list->getImageList(), row);
            page.addItem (list, false);
            style.borderList = list;
            style.borderChooser = list->getImageList();
            return list;
        }
       #endif

        juce::Component* addRow (EffectStyle& style, SxMainTabComponent& page, const Row& row)
        {
            // Each kind either builds its control or, when its header is absent, returns null,
            // which build skips.
            switch (row.kind)
            {
                case RowKind::segment:       return addSegment (style, page, row);
                case RowKind::slider:        return addSlider (style, page, row);
               #if OSTRELLE_ADJUST_CHIPS
                case RowKind::colourSlider:  return addColourSlider (style, page, row);
               #else
                // Without the chip header the Image Age and Paper Age rows are simply left off the
                // page.
                case RowKind::colourSlider:  return nullptr;
               #endif
               #if OSTRELLE_ADJUST_LISTS
                case RowKind::overlayList:   return addOverlayList (style, page, row);
                case RowKind::borderList:    return addBorderList (style, page, row);
               #else
                case RowKind::overlayList:
                case RowKind::borderList:    return nullptr;
               #endif
            }

            // Reached only for a kind value outside the enumerators.
            return nullptr;
        }

        /** The caption a row shows: its first child label. */
        juce::String captionOf (juce::Component& row)
        {
            // Only the first Label child counts, so a row with several labels reports the first.
            for (auto* child : row.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label->getText();

            return {};
        }

        /** A row's own name, or, for rows that leave theirs empty, the first named child
            that is not a caption. */
        juce::String nameOf (juce::Component& row)
        {
            // A row's own name wins; the border list sets its own explicitly, so it is found by
            // its row name.
            if (row.getName().isNotEmpty())
                return row.getName();

            for (auto* child : row.getChildren())
                if (dynamic_cast<juce::Label*> (child) == nullptr && child->getName().isNotEmpty())
                    return child->getName();

            return {};
        }
    }

    //==============================================================================
    std::vector<Row> getRows (const EffectStyle& style)
    {
        // Antique adds the texture-style segment and a Paper Age row, while faded drops the
        // segment and uses its own Paper Age tooltip. Patinelle, and any kind not listed, falls
        // through to the rows below.
        switch (style.getStyleKind())
        {
            case EffectStyleKind::antique:
                return { mergeStyleRow, imageAgeRow,
                         { RowKind::colourSlider, "paperAgeSlider", "Paper Age", ageTooltip, "Select a new tint color." },
                         fadeOutRow, imageStrengthRow, enhanceRow, textureRow, overlayRow, borderRow };

            case EffectStyleKind::faded:
                return { imageAgeRow,
                         { RowKind::colourSlider, "paperAgeSlider", "Paper Age", "Controls the strength and tint of the paper",
                           "Select a new tint color." },
                         fadeOutRow, imageStrengthRow, enhanceRow, textureRow, overlayRow, borderRow };

            case EffectStyleKind::patinelle:
                break;
        }

        // The copy keeps the name textureStrengthSlider, so Paper Strength still moves
        // textureStrength; only its caption changes.
        auto paperStrength = textureRow;
        paperStrength.caption = "Paper Strength";
        return { imageAgeRow, fadeOutRow, imageStrengthRow, enhanceRow, paperStrength, overlayRow, borderRow };
    }

    void build (EffectStyle& style, SxMainTabComponent& page)
    {
        page.createLayout (5, 3);
        page.setName ("Adjust");

        if (auto* host = SxToolkitHost::getInstance())
            page.owner = host->getMainComponent();

        setTabButton (page);

        for (const auto& row : getRows (style))
            if (auto* added = addRow (style, page, row))
                // The page reloads only rows given through its own one-argument addItem;
                // the style reloads the rest through its registered controls.
                if (auto* updatable = dynamic_cast<SxUpdateComponent*> (added))
                    style.registeredControls.push_back (updatable);

        // Layout runs once, after every row has been added.
        page.layoutItems();
    }

    void selectContentNames (EffectStyle& style)
    {
       #if OSTRELLE_ADJUST_LISTS
        // A list that was never built, because its header was absent or build was not called, is
        // skipped.
        if (style.overlayList != nullptr)
            style.overlayList->setSelectedItemName (style.backGroundFileName);

        if (style.borderList != nullptr)
            style.borderList->setSelectedItemName (style.borderFileName);
       #else
        juce::ignoreUnused (style);
       #endif
    }

    std::vector<std::pair<juce::String, juce::String>> describe (SxMainTabComponent& page)
    {
        std::vector<std::pair<juce::String, juce::String>> rows;

        // Rows come back in the controller's order; a page without a controller gives an empty
        // list.
        if (auto* controller = page.getController())
            for (auto* item : controller->getItems())
                if (item != nullptr)
                    rows.emplace_back (nameOf (*item), captionOf (*item));

        return rows;
    }

    juce::Component* findRow (SxMainTabComponent& page, const juce::String& name)
    {
        // The first row whose name matches is returned, and null is returned when none does or
        // there is no controller.
        if (auto* controller = page.getController())
            for (auto* item : controller->getItems())
                if (item != nullptr && nameOf (*item) == name)
                    return item;

        return nullptr;
    }
}
