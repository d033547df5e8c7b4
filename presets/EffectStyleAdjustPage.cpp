#include "EffectStyleAdjustPage.h"
#include "LayerEditors.h"

#include "layers/styles/EffectStyle.h"
#include "layers/styles/EffectStyleParameters.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxLabelSegmentController.h"
#include "toolkit/controls/SxLabelSlider.h"

#include "toolkit/controls/GenericImageList.h"
#include "toolkit/controls/SxColorChipSelectionSlider.h"
#include "toolkit/controls/SxColorPicker.h"
#include "toolkit/controls/SxColorPickerImageList.h"
#include "toolkit/controls/SxLabelColorPicker.h"
#include "toolkit/controls/SxLabelImageList.h"

namespace EffectStyleAdjustPage
{
    namespace
    {
        const char* const listBounds = "0, 0, left + parent.width, top + parent.height";

        // A row reads and writes a value the style's editor binds to the row's setting
        // of the table; the editor passes a change on through the style's setParameter.

        /** The value a slider row moves. */
        float* boundFloat (EffectStyle& style, const Row& row)
        {
            const auto* p = findRowParameter (style.getStyleKind(), row.name);
            auto* editor = EffectStyleEditor::of (style);
            jassert (p != nullptr && p->floatField != nullptr && editor != nullptr);
            return p != nullptr && editor != nullptr ? editor->bindNumber (*p) : nullptr;
        }

        /** The colour a colour row (chip or border picker) writes. */
        uint32_t* boundColour (EffectStyle& style, const Row& row)
        {
            const auto* p = findRowParameter (style.getStyleKind(), row.name, true);
            auto* editor = EffectStyleEditor::of (style);
            jassert (p != nullptr && p->colourField != nullptr && editor != nullptr);
            return p != nullptr && editor != nullptr ? editor->bindColour (*p) : nullptr;
        }

        /** The choice a segment row writes. */
        int32_t* boundChoice (EffectStyle& style, const Row& row)
        {
            const auto* p = findRowParameter (style.getStyleKind(), row.name);
            auto* editor = EffectStyleEditor::of (style);
            jassert (p != nullptr && p->choiceField != nullptr && editor != nullptr);
            return p != nullptr && editor != nullptr ? editor->bindChoice (*p) : nullptr;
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
            slider->setValuePointer (boundFloat (style, row));
            slider->addListener (EffectStyleEditor::of (style));
            slider->getSlider()->setTooltip (row.tooltip);
            page.addItemFullWidth (slider, false);
            return slider;
        }

        juce::Component* addSegment (EffectStyle& style, SxMainTabComponent& page, const Row& row)
        {
            auto* segment = new SxLabelSegmentController (row.name, row.caption, boundChoice (style, row), false, false);
            segment->owner = EffectStyleEditor::of (style);
            const auto* controller = page.getController();
            segment->setSize (controller != nullptr ? controller->getWidth() : page.getWidth(), 53);
            segment->setDefaultSegmentTooltip ({});
            // One segment per value, named by the style's table.
            if (const auto* p = findRowParameter (style.getStyleKind(), row.name))
                for (const auto* label : p->choiceLabels)
                    segment->addSegments (label, 1);
            segment->buildSegments();
            page.addItem (segment, false);
            segment->setDefaultSegmentTooltip (row.tooltip);
            if (auto* editor = EffectStyleEditor::of (style))
                editor->mergeStyleControl = segment;

            return segment;
        }

        juce::Component* addColourSlider (EffectStyle& style, SxMainTabComponent& page, const Row& row)
        {
            auto* slider = new SxColorChipSelectionSlider (row.name, nullptr, row.caption, boundColour (style, row), false, false);
            slider->setValuePointer (boundFloat (style, row));
            slider->addListener (EffectStyleEditor::of (style));
            slider->getSlider()->setTooltip (row.tooltip);
            slider->mColorPicker->setTooltip (row.chipTooltip);
            slider->mControlChangedCallback = EffectStyleEditor::of (style);
            page.addItemFullWidth (slider, false);
            return slider;
        }

        /** The settings both lists share: a chosen thumbnail goes to the style, and a
            name the thumbnails lack selects nothing rather than the first thumbnail, so
            no texture seems chosen that the style does not use. */
        /** The face of a list whose style uses none of its thumbnails: a plain tile
            saying so (the drop card would offer what the list cannot do). */
        juce::Image noneFace()
        {
            juce::Image image (juce::Image::ARGB, 108, 108, true);
            juce::Graphics g (image);
            g.setColour (juce::Colour (74, 74, 74));
            g.fillRoundedRectangle (4.0f, 4.0f, 100.0f, 100.0f, 6.0f);
            g.setColour (juce::Colour (150, 150, 150));
            g.drawRoundedRectangle (5.5f, 5.5f, 97.0f, 97.0f, 6.0f, 3.0f);
            g.setColour (juce::Colour (235, 235, 235));
            g.setFont (juce::Font (34.0f, juce::Font::bold));
            g.drawText ("None", image.getBounds(), juce::Justification::centred, false);
            return image;
        }

        void bindList (EffectStyle& style, GenericImageList& list, const Row& row)
        {
            list.noSelectionForm = true;
            list.noSelectionFace = noneFace();
            list.callback = EffectStyleEditor::of (style);

            if (auto* face = list.getFace())
                face->setTooltip (row.tooltip);
        }

        juce::Component* addOverlayList (EffectStyle& style, SxMainTabComponent& page, const Row& row)
        {
            auto* list = new SxLabelImageList (row.name, row.caption, EffectStyle::overlayThumbnailGroup, "Worn Paper",
                                               false, false, listBounds, true, true);
            bindList (style, *list->getImageList(), row);
            page.addItem (list, false);
            if (auto* editor = EffectStyleEditor::of (style))
            {
                editor->overlayList = list;
                editor->overlayChooser = list->getImageList();
            }

            return list;
        }

        juce::Component* addBorderList (EffectStyle& style, SxMainTabComponent& page, const Row& row)
        {
            auto* list = new SxLabelImageListWithColorPickerInImageList (row.name, row.caption, "Background Color",
                                                                         boundColour (style, row), EffectStyle::borderThumbnailGroup,
                                                                         "Old Border", false, false, listBounds);
            // The row ignores its name; it carries it here so the page can be searched by it.
            list->setName (row.name);
            list->setAlphaEnabled (true);
            bindList (style, *list->getImageList(), row);
            page.addItem (list, false);
            if (auto* editor = EffectStyleEditor::of (style))
            {
                editor->borderList = list;
                editor->borderChooser = list->getImageList();
                list->getImageList()->setColourListener (editor);
            }

            return list;
        }

        juce::Component* addRow (EffectStyle& style, SxMainTabComponent& page, const Row& row)
        {
            switch (row.kind)
            {
                case RowKind::segment:       return addSegment (style, page, row);
                case RowKind::slider:        return addSlider (style, page, row);
                case RowKind::colourSlider:  return addColourSlider (style, page, row);
                case RowKind::overlayList:   return addOverlayList (style, page, row);
                case RowKind::borderList:    return addBorderList (style, page, row);
                case RowKind::none:          break;
            }

            return nullptr;
        }

        /** The caption a row shows: its first child label. */
        juce::String captionOf (juce::Component& row)
        {
            for (auto* child : row.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label->getText();

            return {};
        }

        /** A row's own name, or, for rows that leave theirs empty, the first named child
            that is not a caption. */
        juce::String nameOf (juce::Component& row)
        {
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
        std::vector<Row> rows;

        for (const auto* p : getStyleRows (style.getStyleKind()))
            rows.push_back ({ p->row.kind, p->row.name, p->row.caption, p->row.tooltip, p->row.chipTooltip });

        return rows;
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

        page.layoutItems();
    }

    void selectContentNames (EffectStyle& style)
    {
        auto* editor = EffectStyleEditor::of (style);

        if (editor == nullptr)
            return;

        if (editor->overlayList != nullptr)
            editor->overlayList->setSelectedItemName (style.backGroundFileName);

        if (editor->borderList != nullptr)
            editor->borderList->setSelectedItemName (style.borderFileName);
    }

    std::vector<std::pair<juce::String, juce::String>> describe (SxMainTabComponent& page)
    {
        std::vector<std::pair<juce::String, juce::String>> rows;

        if (auto* controller = page.getController())
            for (auto* item : controller->getItems())
                if (item != nullptr)
                    rows.emplace_back (nameOf (*item), captionOf (*item));

        return rows;
    }

    juce::Component* findRow (SxMainTabComponent& page, const juce::String& name)
    {
        if (auto* controller = page.getController())
            for (auto* item : controller->getItems())
                if (item != nullptr && nameOf (*item) == name)
                    return item;

        return nullptr;
    }
}
