#include "LayerEditors.h"

#include "layers/styles/EffectStyle.h"

//==============================================================================
// The framework's timer base stops every timer when it goes.
LayerWidgetEditor::~LayerWidgetEditor() = default;

void LayerWidgetEditor::imageListSelectionChanged (GenericImageList* list, int index)
{
    layer.imageListSelectionChanged (list, index);
}

void LayerWidgetEditor::controlChanged (juce::Component* sender)   { layer.controlChanged (sender); }
void LayerWidgetEditor::buttonClicked (juce::Button* button)       { layer.controlChanged (button); }
void LayerWidgetEditor::sliderValueChanged (juce::Slider* slider)  { layer.controlChanged (slider); }
void LayerWidgetEditor::comboBoxChanged (juce::Component* sender)  { layer.controlChanged (sender); }
void LayerWidgetEditor::segmentChanged (int, juce::Component*) {}

void LayerWidgetEditor::timerCallback (int timerId)
{
    stopTimer (timerId);
}

LayerWidgetEditor* LayerWidgetEditor::of (Layer& layer)
{
    return dynamic_cast<LayerWidgetEditor*> (layer.getEditor());
}

//==============================================================================
EffectStyleEditor::EffectStyleEditor (EffectStyle& styleToEdit) noexcept
    : LayerWidgetEditor (styleToEdit), style (styleToEdit)
{
}

void EffectStyleEditor::contentListChosen (GenericImageList* list, int index)
{
    if (list == nullptr)
        return;

    if (list == overlayChooser)
        style.chooseOverlay (index);
    else if (list == borderChooser)
        style.chooseBorder (index);
}

void EffectStyleEditor::pagesDeleted()
{
    mergeStyleControl = nullptr;
    overlayList = nullptr;
    borderList = nullptr;
    overlayChooser = nullptr;
    borderChooser = nullptr;
}

EffectStyleEditor* EffectStyleEditor::of (EffectStyle& style)
{
    return dynamic_cast<EffectStyleEditor*> (style.getEditor());
}

//==============================================================================
LayerEditor* createLayerWidgetEditor (Layer& layer)
{
    if (auto* style = dynamic_cast<EffectStyle*> (&layer))
        return new EffectStyleEditor (*style);

    return new LayerWidgetEditor (layer);
}
