#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

class PresetManager;

//==============================================================================
/**
    What the style browser asks of the main component: applying a chosen preset,
    switching the active style or effect group, randomising the active style.

    The main component implements it and sets itself as PresetManager::host right
    after constructing the browser. Every operation is empty (or answers nothing) by
    default; the browser never deletes its host through this interface.

    Every call runs on the message thread.
*/
class PresetManagerCallback
{
public:
    /** Never called by the browser. */
    virtual bool isBusy()                                               { return false; }

    /** A thumbnail was clicked: apply the preset file to the active style. */
    virtual void presetChosen (const juce::File& presetFile)            { juce::ignoreUnused (presetFile); }

    /** The thumbnail list deleted a preset file: refresh what depends on the set. */
    virtual void presetsChanged (const juce::File& file)                { juce::ignoreUnused (file); }

    /** Randomise the active style's settings. */
    virtual void randomizeEffect()                                      {}

    /** A style tab was clicked: make effect effectIndex of the current group the active
        layer, then call PresetManager::selectEffectByName with its effect name (only
        that moves the thumbnails to the new style's folder). */
    virtual void effectChosen (int effectIndex)                         { juce::ignoreUnused (effectIndex); }

    /** Never called by the browser. */
    virtual std::vector<juce::Image> getEffectGroupIcons()              { return {}; }

    /** The names of the effect groups, in the host's order. */
    virtual std::vector<juce::String> getEffectGroupNames()             { return {}; }

    /** Make group groupIndex current, set the browser's title, call
        PresetManager::updateLayout and select effect effectIndex. The browser always
        passes effectIndex 0 and flag true. */
    virtual void selectEffectGroup (int groupIndex, int effectIndex, bool flag)
                                                                        { juce::ignoreUnused (groupIndex, effectIndex, flag); }

    /** Never called by the browser. */
    virtual void selectEffectGroupByName (const juce::String& groupName, int effectIndex, bool flag)
                                                                        { juce::ignoreUnused (groupName, effectIndex, flag); }

    /** Another preset folder is shown (the category browser only). */
    virtual void presetFolderChanged (int index, int value, bool flag)  { juce::ignoreUnused (index, value, flag); }

protected:
    ~PresetManagerCallback() = default;
};
