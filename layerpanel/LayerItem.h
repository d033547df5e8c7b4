#pragma once

#include "toolkit/base/EaseComponentAnimator.h"
#include "toolkit/base/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>
#include <vector>

class Layer;
class LayerController;
class LayerItem;
class SubLayerItem;
class SxImageButton;
class SxImageComponent;
class SxLabel;
class SxSliderBase;

//==============================================================================
/** The slot of a stack of rows whose centre is nearest to centre: slots are laid from
    y 0 downwards starting with the last item, each item's slot centre at its top plus
    half its height plus 1, the next top a step further. On equal distances the later
    index (visited first) wins; fallback when there are no items. */
template <typename Item, typename HeightOf, typename StepOf>
int nearestSlotIndex (const std::vector<Item*>& items, int centre, int fallback, HeightOf heightOf, StepOf stepOf)
{
    int best = 10000, result = fallback, top = 0;

    for (int i = (int) items.size() - 1; i >= 0; --i)
    {
        const int d = std::abs (top + heightOf (items[(size_t) i]) / 2 + 1 - centre);

        if (d < best)
        {
            best = d;
            result = i;
        }

        top += stepOf (items[(size_t) i]);
    }

    return result;
}

//==============================================================================
/**
    Told when the name in a row's centre item was edited.
*/
class LayerCenterItemCallback
{
public:
    virtual ~LayerCenterItemCallback() = default;

    virtual void nameEdited (juce::String text)        { juce::ignoreUnused (text); }
};

//==============================================================================
/**
    The middle of a layer row: the layer's name on its field, editable by a single
    click while the row's layer is selected. A click on an unselected row's name
    selects the row.
*/
class LayerCenterItem  : public SxComponent,
                         public juce::Button::Listener,
                         public juce::Label::Listener
{
public:
    LayerCenterItem (juce::String name, LayerCenterItemCallback* callback);
    ~LayerCenterItem() override;

    /** Called for clicks of buttons the centre listens to; it owns none. */
    virtual void itemButtonClicked (juce::Button* button)      { juce::ignoreUnused (button); }

    /** Makes the name field and the label. */
    virtual void buildItem();

    void buttonClicked (juce::Button* button) override         { itemButtonClicked (button); }
    void labelTextChanged (juce::Label* label) override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;

    SxLabel* nameLabel = nullptr;                   ///< a child
    LayerCenterItemCallback* callback = nullptr;    ///< the owning row; not owned
    juce::String name;                              ///< the text shown
    LayerItem* ownerRow = nullptr;                  ///< set by the row

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerCenterItem)
};

//==============================================================================
/** The name of a sub-row: dark text, not editable. */
class SubLayerCenterItem  : public LayerCenterItem
{
public:
    SubLayerCenterItem (juce::String name, LayerCenterItemCallback* callback);

    void buildItem() override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubLayerCenterItem)
};

//==============================================================================
/**
    One row of the layer panel: a background that shows whether the layer is
    selected, the name, an eye button that hides and shows the layer, an opacity
    slider for layers that have one, a lock for the pinned layer, and below them one
    sub-row per sub-layer (the last sub-layer at the top).

    A row's own part is 41 px high; each sub-row adds 26 px while the layer shows its
    sub-layers. The row shows the layer's state after update(); the selection and the
    visibility live in the layer. The panel sets controller and calls buildItem.
*/
class LayerItem  : public SxComponent,
                   public juce::Button::Listener,
                   public SxControlChangedCallback,
                   public juce::MultiTimer,
                   public LayerCenterItemCallback,
                   public juce::Slider::Listener,
                   public juce::ComboBox::Listener
{
public:
    explicit LayerItem (Layer* layer);
    ~LayerItem() override;

    static constexpr int baseHeight = 41, subRowHeight = 26;
    enum { fadeInTimer = 150 };

    virtual int getBaseHeight()                                  { return baseHeight; }

    /** 41 plus 26 per sub-layer while the layer shows its sub-layers, else 41. */
    virtual int getItemHeight();

    virtual bool hasSelectedSubLayer();

    /** Makes the children: background, name, opacity slider, lock, eye, sub-rows. */
    virtual void buildItem();

    /** "layer_layer_selected" or "layer_layer_inactive". */
    virtual juce::Image getBackgroundImage (bool selected);

    virtual int getSubLayerCount();

    /** Adds the sub-layer to the layer (index -1 appends, else after that position)
        and its sub-row to the row; the layer owns the sub-layer from now on. */
    virtual SubLayerItem* addSubLayer (Layer* subLayer, int index);

    /** Moves a sub-row and its sub-layer to position index. */
    virtual void moveSubItem (int index, SubLayerItem* subRow);

    /** Stacks the sub-rows from y 1 in steps of 26, the last at the top, animated. */
    virtual void layoutSubItems();

    /** The sub-row position whose slot centre is nearest the component's centre. */
    virtual int getSubDropIndex (juce::Component* dragged);

    virtual void hideVisibilityBox();

    void update() override;
    void controlChanged (juce::Component* sender) override;
    void nameEdited (juce::String text) override;
    void timerCallback (int timerId) override;

    void buttonClicked (juce::Button* button) override          { controlChanged (button); }
    void sliderValueChanged (juce::Slider* slider) override     { controlChanged (slider); }
    void comboBoxChanged (juce::ComboBox* box) override          { controlChanged (box); }

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;

    /** The eye button's normal / over and down images for a visibility. */
    static void showVisibility (SxImageButton& button, const juce::Image& normal, const juce::Image& down);

    Layer* layer = nullptr;                          ///< not owned
    LayerController* controller = nullptr;           ///< the panel; not owned
    EaseComponentAnimator animator;                  ///< moves the sub-rows
    bool dragged = false;                            ///< a release selects nothing while set
    bool pinned = false;                             ///< the layer is pinned above the base
    LayerCenterItem* centerItem = nullptr;           ///< children, or null before buildItem
    SxSliderBase* opacitySlider = nullptr;
    std::vector<SubLayerItem*> subRows;              ///< in sub-layer order; children of subLayerContainer
    SxImageComponent* background = nullptr;
    SxImageButton* visibilityButton = nullptr;
    SxComponent* subLayerContainer = nullptr;

protected:
    /** Replaces the fourth part of the row's bounds expression with "top + " and the
        row's height (x, y and right kept); other expressions are left alone. */
    void refreshHeightExpression (bool keepCurrentY);

    /** Sets up an eye button. */
    SxImageButton* makeVisibilityButton (const juce::String& bounds);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerItem)
};

//==============================================================================
/**
    A sub-layer's row inside its parent's row: 26 px high, its own background, name
    and eye; no opacity slider, lock or sub-rows.
*/
class SubLayerItem  : public LayerItem
{
public:
    explicit SubLayerItem (Layer* subLayer);

    void buildItem() override;
    void update() override;
    void controlChanged (juce::Component* sender) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    Layer* subLayer = nullptr;                       ///< the same layer as `layer`; not owned
    LayerItem* parentRow = nullptr;                  ///< not owned

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubLayerItem)
};
