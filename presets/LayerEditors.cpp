/*
 * Passes control events from a layer's rows to the layer. LayerWidgetEditor calls takeRowValues
 * before forwarding each event, so the layer handles it with the values the rows hold.
 * EffectStyleEditor keeps one BoundSetting per style setting, pairing the value a row edits with
 * the value last shown. It creates a binding on first request and fills it from the style.
 * takeRowValues writes back only the values that differ, and showLayerValues refills every binding
 * from the style. createLayerWidgetEditor chooses the editor type from the layer's type.
 */
#include "LayerEditors.h"

#include "layers/styles/EffectStyle.h"

//==============================================================================
// The framework's timer base stops every timer when it goes.
LayerWidgetEditor::~LayerWidgetEditor() = default;

void LayerWidgetEditor::imageListSelectionChanged (GenericImageList* list, int index)
{
    takeRowValues();
    layer.imageListSelectionChanged (list, index);
}

void LayerWidgetEditor::controlChanged (juce::Component* sender)
{
    takeRowValues();
    layer.controlChanged (sender);
}

void LayerWidgetEditor::buttonClicked (juce::Button* button)       { controlChanged (button); }
void LayerWidgetEditor::sliderValueChanged (juce::Slider* slider)  { controlChanged (slider); }
void LayerWidgetEditor::comboBoxChanged (juce::Component* sender)  { controlChanged (sender); }
// Segment changes are not forwarded here.
void LayerWidgetEditor::segmentChanged (int, juce::Component*) {}

void LayerWidgetEditor::timerCallback (int timerId)
{
    // Stopping inside the callback makes each started timer fire only once.
    stopTimer (timerId);
}

LayerWidgetEditor* LayerWidgetEditor::of (Layer& layer)
{
    // Null when the layer has no editor or its editor is of another type.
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

    // Lists are matched by identity; an event from a list that is neither chooser is ignored.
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
    // Dropping the bindings means a rebuilt page binds afresh and starts from the style's current
    // values.
    bound.clear();
}

EffectStyleEditor::BoundSetting& EffectStyleEditor::bindingFor (const StyleParameter& setting)
{
    for (auto& b : bound)
        if (b.setting == &setting)
            return b;

    // A setting gets its record once, so a repeated bind for the same setting returns the same
    // value and rows bound to it share that value.
    bound.push_back ({});
    auto& b = bound.back();
    b.setting = &setting;
    show (b);
    return b;
}

void EffectStyleEditor::show (BoundSetting& b)
{
    const juce::String key (b.setting->key);

    if (b.setting->colourField != nullptr)
        b.colour = b.shownColour = style.getColourParameter (key);
    else if (b.setting->choiceField != nullptr)
        b.choice = b.shownChoice = (int32_t) style.getParameter (key);
    else
        b.number = b.shownNumber = style.getParameter (key);
}

float* EffectStyleEditor::bindNumber (const StyleParameter& setting)
{
    return setting.floatField != nullptr ? &bindingFor (setting).number : nullptr;
}

int32_t* EffectStyleEditor::bindChoice (const StyleParameter& setting)
{
    return setting.choiceField != nullptr ? &bindingFor (setting).choice : nullptr;
}

uint32_t* EffectStyleEditor::bindColour (const StyleParameter& setting)
{
    return setting.colourField != nullptr ? &bindingFor (setting).colour : nullptr;
}

// Maps a pointer handed out by a bind call back to its setting; any other pointer gives null.
const StyleParameter* EffectStyleEditor::findBoundSetting (const void* value) const
{
    for (const auto& b : bound)
        if (value == &b.number || value == &b.choice || value == &b.colour)
            return b.setting;

    return nullptr;
}

void EffectStyleEditor::showLayerValues()
{
    for (auto& b : bound)
        show (b);
}

void EffectStyleEditor::colorPickerChanged (juce::Component*, uint32_t)
{
    takeRowValues();
}

void EffectStyleEditor::takeRowValues()
{
    // Only what a row changed: a setting changed elsewhere since the rows were filled
    // keeps its new value.
    for (auto& b : bound)
    {
        const juce::String key (b.setting->key);

        if (b.setting->colourField != nullptr)
        {
            // Example: shownNumber 0.5 and a row set to 0.7 write 0.7 and make 0.7 the shown
            // value, so a second call writes nothing.
            if (b.colour != b.shownColour)
                style.setColourParameter (key, b.shownColour = b.colour);
        }
        else if (b.setting->choiceField != nullptr)
        {
            if (b.choice != b.shownChoice)
                style.setParameter (key, (float) (b.shownChoice = b.choice));
        }
        else if (b.number != b.shownNumber)
        {
            style.setParameter (key, b.shownNumber = b.number);
        }
    }
}

EffectStyleEditor* EffectStyleEditor::of (EffectStyle& style)
{
    return dynamic_cast<EffectStyleEditor*> (style.getEditor());
}

//==============================================================================
LayerEditor* createLayerWidgetEditor (Layer& layer)
{
    // Effect styles get EffectStyleEditor; every other layer gets the base editor.
    if (auto* style = dynamic_cast<EffectStyle*> (&layer))
        return new EffectStyleEditor (*style);

    return new LayerWidgetEditor (layer);
}
