#pragma once

#include "toolkit/base/EaseComponentAnimator.h"
#include "toolkit/base/SxComponent.h"

#include <vector>

class SxPanelComponent;
class SxScroller;

//==============================================================================
/** Told which saved palette the user chose. */
class SxColorPaletteListCallback
{
public:
    virtual ~SxColorPaletteListCallback() = default;

    /** The palette's name and colours (packed: bytes alpha, red, green, blue). Does
        nothing by default. */
    virtual void colorPaletteChosen (juce::String name, std::vector<uint32_t> colours);
};

//==============================================================================
/**
    A slide-in panel "Color Palette Presets" beside the effect column showing the
    user's saved palettes as previews with their names. A click on a preview hands the
    palette to the owner and closes the panel; each preview's delete badge removes
    that palette's two files. A click outside closes the panel without a choice.

    Usage: new, then showPalettes with the owner; the panel is modal and deletes itself
    after closing, so the owner drops its pointer. A list never shown is the owner's to
    delete.
*/
class SxColorPaletteList  : public SxComponent,
                            public juce::Button::Listener,
                            public juce::MultiTimer
{
public:
    SxColorPaletteList();
    ~SxColorPaletteList() override;

    virtual juce::Array<juce::File> listPaletteFiles();
    virtual void reloadPalettes();
    virtual std::vector<uint32_t> readPaletteFile (juce::File file);

    /** Deletes the palette file shown at the index and its preview (files only; the
        files listed when the grid was built, whatever the folder holds now); the grid
        is rebuilt 300 ms later when both are gone. */
    virtual void deletePalette (int index);
    virtual void showPalettes (SxColorPaletteListCallback* owner);
    virtual void refreshList();
    virtual void buildList();
    void closePanel();

    void mouseUpWhenModal() override;
    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerId) override;

    /** The folder the palettes are read from (the application's by default). */
    juce::File paletteFolder;

    const std::vector<juce::String>& getNames() const noexcept              { return names; }
    const std::vector<std::vector<uint32_t>>& getPalettes() const noexcept  { return palettes; }
    const std::vector<juce::Component*>& getPreviewButtons() const noexcept { return previewButtons; }
    const juce::Array<juce::Component*>& getDeleteBadges() const noexcept   { return deleteBadges; }
    SxScroller* getScroller() const noexcept                                { return scroller; }
    int getCellSize() const noexcept                                        { return cellSize; }
    bool isClosing() const noexcept                                         { return closing; }
    const EaseComponentAnimator& getAnimator() const noexcept               { return animator; }

    /** The timers: slide in, delete after closing, rebuild after a deletion. */
    enum { slideInTimerId = 50, deleteTimerId = 200, refreshTimerId = 300 };

    /** The pictures the grid is drawn with. */
    static constexpr const char* frameImageName = "ImageListBorder";
    static constexpr const char* badgeImageName = "butn_close";

private:
    std::vector<std::vector<uint32_t>> palettes;
    std::vector<juce::String> names;
    std::vector<juce::File> files;
    EaseComponentAnimator animator;
    SxPanelComponent* panel = nullptr;
    SxComponent* insideComponent = nullptr;
    SxColorPaletteListCallback* callback = nullptr;
    int cellSize = 0;
    SxScroller* scroller = nullptr;
    int savedScrollY = 0;
    std::vector<juce::Component*> previewButtons;
    juce::Array<juce::Component*> deleteBadges;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorPaletteList)
};
