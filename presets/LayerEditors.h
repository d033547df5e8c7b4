#pragma once

#include "layers/LayerEditor.h"
#include "layers/styles/EffectStyleParameters.h"
#include "toolkit/base/SxControlCallbacks.h"
#include "toolkit/controls/SxColorPicker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <list>

class Layer;
class EffectStyle;
class SxLabelImageList;
class SxLabelImageListWithColorPickerInImageList;
class SxLabelSegmentController;

//==============================================================================
/**
    The editor of a layer (LayerEditor): the owner and listener that the controls of
    its panel, its addons' controls and its tools report to. Every change goes on to
    the layer: a button, slider, combo box or control change as Layer::controlChanged
    with the control, a list's choice as Layer::imageListSelectionChanged; a segment
    choice and a page becoming selected change nothing here. The layer's timers run
    here and stop when they fire.

    Made by LayerPanelControls (and the addon hosts' controls) through
    LayerControls::createEditor; the layer owns it.
*/
class LayerWidgetEditor  : public LayerEditor,
                           public GenericImageListCallback,
                           public SegmentControllerCallback,
                           public juce::Button::Listener,
                           public SxControlChangedCallback,
                           public juce::Slider::Listener,
                           public juce::MultiTimer,
                           public SxMainTabComponentCallback,
                           public SxComboBoxCallback
{
public:
    explicit LayerWidgetEditor (Layer& layerToEdit) noexcept  : layer (layerToEdit) {}
    ~LayerWidgetEditor() override;

    Layer& getLayer() const noexcept                     { return layer; }

    void imageListSelectionChanged (GenericImageList* list, int index) override;
    void controlChanged (juce::Component* sender) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::Component* sender) override;
    void segmentChanged (int index, juce::Component* controller) override;

    /** Stops the timer with that id. */
    void timerCallback (int timerId) override;

    /** Before the panel's rows reload: the values they show are the layer's (nothing
        here; a style's editor reads them). */
    virtual void showLayerValues() {}

    /** The editor of a layer, made when it has none yet; null while no layer controls
        are registered (then no panel shows the layer either). */
    static LayerWidgetEditor* of (Layer& layer);

    /** For the controls of a layer: its editor as a listener or owner (null without one). */
    static juce::Button::Listener* buttonListener (Layer& layer)     { return of (layer); }
    static juce::Slider::Listener* sliderListener (Layer& layer)     { return of (layer); }
    static SxControlChangedCallback* changeCallback (Layer& layer)   { return of (layer); }

protected:
    /** Before a report of the controls reaches the layer: what the rows changed goes to
        the layer first (nothing here; a style's editor writes its settings). */
    virtual void takeRowValues() {}

private:
    Layer& layer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerWidgetEditor)
};

//==============================================================================
/**
    The editor of an effect style: beside the layer's roles it holds the rows of the
    "Adjust" page that build sets and selection reach again (not owned: they are the
    page's children), and tells which of its lists reported a choice.

    The rows are bound to values of the editor, one per setting of the style's table,
    not to the style's members: the editor fills them from the style before the rows
    reload (showLayerValues) and, before a row's report reaches the style, writes each
    value a row changed through EffectStyle::setParameter (or setColourParameter).
    Rows write their value just before they report, so the style sees a change when
    it did before: a slider at release, a segment or a colour chip at once. The border
    list's colour row is the exception: it writes as the colour is picked but the list
    reports only when its panel closes, so the editor listens to the row itself and the
    style holds the colour at once (the undo snapshot and the render still come with
    the list's report). A panel deleted while open (another style chosen, the page
    rebuilt) then loses nothing.
*/
class EffectStyleEditor  : public LayerWidgetEditor,
                           public SxColorPickerCallback
{
public:
    explicit EffectStyleEditor (EffectStyle& styleToEdit) noexcept;

    EffectStyle& getStyle() const noexcept               { return style; }

    /** The overlay list's inner list chooses the overlay, the border list's the border. */
    void contentListChosen (GenericImageList* list, int index) override;

    /** The rows went with the page: every pointer becomes null and the bound values go. */
    void pagesDeleted() override;

    void showLayerValues() override;

    /** The border list's colour row wrote a new colour: it goes to the style now. */
    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;

    /** The value a row of that setting reads and writes, filled from the style; one per
        setting, kept until the page goes. Null for a setting of another kind. */
    float* bindNumber (const StyleParameter& setting);
    int32_t* bindChoice (const StyleParameter& setting);
    uint32_t* bindColour (const StyleParameter& setting);

    /** The setting a bound value belongs to, or null. */
    const StyleParameter* findBoundSetting (const void* value) const;

    /** The editor of a style (see LayerWidgetEditor::of). */
    static EffectStyleEditor* of (EffectStyle& style);

    SxLabelSegmentController* mergeStyleControl = nullptr;              ///< Antique's panel only
    SxLabelImageList* overlayList = nullptr;
    SxLabelImageListWithColorPickerInImageList* borderList = nullptr;

    /** The inner chooser lists of the two rows, which report choices. */
    GenericImageList* overlayChooser = nullptr;
    GenericImageList* borderChooser = nullptr;

protected:
    void takeRowValues() override;

private:
    /** A bound value and the style's value it was last filled with. */
    struct BoundSetting
    {
        const StyleParameter* setting = nullptr;
        float number = 0.0f, shownNumber = 0.0f;
        int32_t choice = 0, shownChoice = 0;
        uint32_t colour = 0, shownColour = 0;
    };

    EffectStyle& style;
    std::list<BoundSetting> bound;      ///< a list: rows keep pointers into it

    BoundSetting& bindingFor (const StyleParameter& setting);
    void show (BoundSetting& b);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectStyleEditor)
};

/** The editor LayerControls::createEditor makes for a layer: an EffectStyleEditor for an
    effect style, else a LayerWidgetEditor. */
LayerEditor* createLayerWidgetEditor (Layer& layer);
