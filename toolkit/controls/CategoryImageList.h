#pragma once

#include "toolkit/base/SxComponent.h"

#include <utility>
#include <vector>

class SxImageButton;

/** One category: a label and the content-archive group its images come from. */
using CategoryImageListItem = std::pair<juce::String, juce::String>;
using CategoryImageListItems = std::vector<CategoryImageListItem>;

//==============================================================================
/**
    The shape of an image list organised by content categories, with the listener
    bases of GenericImageList. Abstract: a concrete list supplies the listener
    operations. Deletes all its children.
*/
class CategoryImageList  : public SxComponent,
                           public juce::Button::Listener,
                           public juce::MultiTimer,
                           public juce::ChangeListener,
                           public juce::AsyncUpdater,
                           public SxControlChangedCallback,
                           public juce::KeyListener
{
public:
    CategoryImageList();
    ~CategoryImageList() override;

    void buttonClicked (juce::Button*) override = 0;
    void timerCallback (int timerId) override = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override = 0;
    void handleAsyncUpdate() override = 0;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override = 0;

    /** Does nothing. */
    void controlChanged (juce::Component*) override;
    void buttonStateChanged (juce::Button*) override;

    using juce::Component::keyPressed;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryImageList)
};

/** The sliding panel of such a list: the same shape. */
class CategoryImageListSlideComponent  : public CategoryImageList
{
public:
    CategoryImageListSlideComponent() = default;
};

//==============================================================================
/**
    A thumbnail button for a category: the first image of the first item's content
    group, under a soft shadow and the list border. A group without images, or whose
    first image does not decode, leaves the button without images.
*/
class CategoryImageListButton  : public SxComponent,
                                 public juce::Button::Listener
{
public:
    CategoryImageListButton();

    /** Builds for the items, when there are any. */
    virtual void setItems (CategoryImageListItems items);

    /** Button, thumbnail, shadow and border, in this order (so the last two lie over
        the button). Nothing for an empty list. */
    virtual void build (CategoryImageListItems items);

    /** A valid image becomes all three images of the button. */
    virtual void setThumbnail (juce::Image image);

    /** Replaces the button by a new one inset by 2 pixels. */
    virtual void createButton();
    virtual void addShadow();
    virtual void addBorder();

    /** The first image of the first item's group, from the image cache or decoded
        (and then cached). */
    virtual void loadThumbnail (CategoryImageListItems items);

    /** Does nothing. */
    void buttonClicked (juce::Button*) override;

    SxImageButton* getButton() const noexcept               { return button; }

private:
    SxImageButton* button = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryImageListButton)
};
