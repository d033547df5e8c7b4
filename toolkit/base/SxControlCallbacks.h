#pragma once

#include <juce_core/juce_core.h>

namespace juce { class Component; }

class GenericImageList;
class SxMainTabComponent;

//==============================================================================
/*
    The owner interfaces of the widget toolkit: a control holds a non-owning pointer
    to its owner through one of these and tells it when the user changed something.

    A layer knows no widget: the controls of a layer's panel report to the layer's
    editor (presets/LayerEditors.h), which implements these and passes each change on
    to the layer.
*/

//==============================================================================
/**
    Implemented by owners of controls: a control holds a non-owning pointer to its
    owner's callback and reports itself as the sender whenever it changed.

    Never deleted through this interface, hence the protected destructor.
*/
class SxControlChangedCallback
{
public:
    /** Does nothing by default. */
    virtual void controlChanged (juce::Component* sender)   { juce::ignoreUnused (sender); }

protected:
    ~SxControlChangedCallback() = default;
};

//==============================================================================
/**
    Owner interface of a segment control: told when the user picks another segment.

    Never deleted through this interface, hence the protected destructor.
*/
class SegmentControllerCallback
{
public:
    /** The segment at index of controller became the selected one. Does nothing by default. */
    virtual void segmentChanged (int index, juce::Component* controller)   { juce::ignoreUnused (index, controller); }

protected:
    ~SegmentControllerCallback() = default;
};

//==============================================================================
/**
    Owner interface of the sliding image chooser: told which item the user chose.
*/
class GenericImageListCallback
{
public:
    virtual ~GenericImageListCallback() = default;

    /** The user chose the item at index of the list's names. Does nothing by default. */
    virtual void imageListSelectionChanged (GenericImageList* list, int index)   { juce::ignoreUnused (list, index); }
};

//==============================================================================
/**
    Owner interface of a combo-box control: told after the user picked an entry.
*/
class SxComboBoxCallback
{
public:
    virtual ~SxComboBoxCallback() = default;

    /** The combo box (or the row holding it) that changed. Does nothing by default. */
    virtual void comboBoxChanged (juce::Component* sender)   { juce::ignoreUnused (sender); }
};

//==============================================================================
/**
    Owner interface of a tab page: told when the tab host makes the page the selected one.
*/
class SxMainTabComponentCallback
{
public:
    virtual ~SxMainTabComponentCallback() = default;

    /** The page became the selected one. Does nothing by default. */
    virtual void tabSelected (SxMainTabComponent* page)   { juce::ignoreUnused (page); }
};
