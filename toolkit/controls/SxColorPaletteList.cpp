/*
 * Shows the saved palettes in a panel that slides in from the right and lets the user pick or
 * delete one. showPalettes loads three parallel vectors (colours, names, files), adds the list to
 * the main component or its effect column, and builds a titled panel, an inner area, a scrolling
 * grid of previews and a close button. Each preview and each delete badge is named with its
 * palette index, which buttonClicked reads back to choose or delete. A deletion rebuilds the grid
 * on the refresh timer and keeps the scroll position. Closing slides the list out and deletes it
 * on the delete timer.
 */
#include "SxColorPaletteList.h"

#include "SxColorPalettes.h"
#include "SxImageButton.h"
#include "SxThreeImageButton.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"

void SxColorPaletteListCallback::colorPaletteChosen (juce::String, std::vector<uint32_t>) {}

//==============================================================================
SxColorPaletteList::SxColorPaletteList()
    : SxComponent ({}),
      paletteFolder (SxColorPalettes::getPaletteFolder())
{
}

// Stops all three timers so none can fire into a destroyed list, then deletes the child components
// created here with new.
SxColorPaletteList::~SxColorPaletteList()
{
    stopTimer (slideInTimerId);
    stopTimer (deleteTimerId);
    stopTimer (refreshTimerId);
    deleteAllChildren();
}

juce::Array<juce::File> SxColorPaletteList::listPaletteFiles()
{
    return SxColorPalettes::listPaletteFiles (paletteFolder);
}

std::vector<uint32_t> SxColorPaletteList::readPaletteFile (juce::File file)
{
    return SxColorPalettes::readPaletteFile (file);
}

// Refills the three vectors in listing order, one entry each per file, so index i names the same
// palette in palettes, names and files; buttonClicked and deletePalette depend on this.
void SxColorPaletteList::reloadPalettes()
{
    palettes.clear();
    names.clear();
    files.clear();

    for (auto& f : listPaletteFiles())
    {
        palettes.push_back (readPaletteFile (f));
        names.push_back (f.getFileNameWithoutExtension());
        files.push_back (f);
    }
}

// The bounds put the list at x = parent.width with the parent's size, just off the right edge; the
// slide-in timer later animates it to x 0.
void SxColorPaletteList::showPalettes (SxColorPaletteListCallback* owner)
{
    callback = owner;
    reloadPalettes();

    setBounds (juce::String ("parent.width, 0, left + parent.width, top+parent.height"));

    if (auto* main = SxToolkitHost::mainComponent())
    {
        if (auto* column = main->findChildWithID ("effectControlComponent"))
            column->addAndMakeVisible (this);
        else
            main->addAndMakeVisible (this);
    }

    // The panel covers the whole list, and the inner area is 33 pixels shorter so the close button
    // (height 23, top at parent.height - 30) sits below it.
    panel = new SxPanelComponent (false, true);
    addAndMakeVisible (panel);
    panel->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
    panel->setTitle ("Color Palette Presets");
    panel->buildPanel();

    insideComponent = new SxComponent ("PanelInsideComponent");
    addAndMakeVisible (insideComponent);
    insideComponent->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height - 33"));

    buildList();

    auto* close = new SxThreeImageButton ("closeButton", "Close", false);
    addAndMakeVisible (close);
    close->setBounds (juce::String ("(parent.width / 2) - (100 / 2), parent.height - 30, left + 100, top + 23"));
    close->addListener (this);

    // The slide-in starts 100 ms later; timerCallback then animates to x 0 over 300 ms.
    startTimer (slideInTimerId, 100);
    SxToolkitHost::enterOverlay (this, false);
}

void SxColorPaletteList::buildList()
{
    // The list itself takes no clicks, but its children do.
    setInterceptsMouseClicks (false, true);

    scroller = new SxScroller ("ImageListScroller");
    insideComponent->addAndMakeVisible (scroller);
    scroller->setComponentID ("scrollerComponent");
    scroller->setBounds (juce::String ("3, 27, left+parent.width - 6, top + parent.height - 27 - 5"));
    scroller->setInterceptsMouseClicks (true, true);
    scroller->addMouseListener (this, true);

    const int width = scroller->getWidth();
    // With a 300-pixel scroller: cellSize = (300 - 16) / 2 - 12 = 130 and gap = (300 - 260) / 3 =
    // 13, so cells start at x 13 and 156 (two columns).
    cellSize = (width - 16) / 2 - 12;
    const int gap = (width - 2 * cellSize) / 3;
    int x = gap, y = 10;

    auto* grid = new SxComponent ("insideComponent");
    grid->setBounds (0, 0, width, (int) palettes.size() * cellSize * 2);

    const auto frameImage = SxUiImages::get (frameImageName);
    const auto badgeImage = SxUiImages::get (badgeImageName);
    // The top of the last row given a preview, or -1 when none was placed; the final height is
    // checked against it.
    int lastTop = -1;

    // A palette with no preview file is skipped without advancing x or y, but later buttons still
    // carry their own index i, so names keep mapping into the vectors.
    for (size_t i = 0; i < palettes.size(); ++i)
    {
        const auto preview = SxColorPalettes::previewFileFor (files[i]);

        if (! preview.existsAsFile())
            continue;

        const auto picture = juce::ImageFileFormat::loadFrom (preview);

        auto* frame = new juce::ImageComponent (juce::String());
        frame->setImage (frameImage, juce::RectanglePlacement::fillDestination);
        frame->setBounds (x, y, cellSize + 8, cellSize + 8);
        frame->setInterceptsMouseClicks (false, false);
        grid->addAndMakeVisible (frame);

        auto* button = new SxImageButton (juce::String ((int) i));
        button->setVisible (true);
        // The picture is drawn at full opacity normally and at 0.7 when hovered or pressed.
        button->juce::ImageButton::setImages (true, true, true, picture, 1.0f, {}, picture, 0.7f, {}, picture, 0.7f, {}, 0.0f);
        button->setBufferedToImage (true);
        button->setBounds (x, y, cellSize, cellSize);
        button->addListener (this);
        grid->addAndMakeVisible (button);

        // The badge carries the same index as its preview. It is a 23 x 23 child at the preview's
        // top-left corner and is listed in deleteBadges so buttonClicked can tell a delete from a
        // choice.
        auto* badge = new SxImageButton (juce::String ((int) i));
        badge->juce::ImageButton::setImages (false, true, true, badgeImage, 0.8f, {}, badgeImage, 0.9f, {}, badgeImage,
                                             1.0f, {}, 0.0f);
        button->addAndMakeVisible (badge);
        badge->setBounds (0, 0, 23, 23);
        badge->addListener (this);
        deleteBadges.add (badge);

        auto* label = new juce::Label ("textLabel", names[i]);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setBounds (x, y + cellSize + 5, cellSize, 12);
        label->setMinimumHorizontalScale (0.65f);
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        grid->addAndMakeVisible (label);

        previewButtons.push_back (button);
        // Raises the preview above the label added after it.
        button->toFront (false);
        lastTop = y;

        x += cellSize + gap;

        // Wraps when the next cell would pass the grid's right edge. In the example above the
        // third cell would end at 299 + 130, so y advances by 130 + 13 + 15 = 158.
        if (x + cellSize > grid->getWidth())
        {
            x = gap;
            y += cellSize + gap + 15;
        }
    }

    // The height becomes the top of the current row. If the last row did not wrap (lastTop equals
    // y), one more row is added. Three previews: lastTop 158, so the height is 158 + 13 + 130 + 15
    // = 316. Four previews wrap to y 316, so 316 is kept.
    if (! previewButtons.empty())
    {
        grid->setSize (width, y);

        if (lastTop >= grid->getHeight())
            grid->setSize (width, y + gap + cellSize + 15);
    }

    scroller->setScrollBarsShown (true, false);
    scroller->setScrollBarThickness (10);
    scroller->horizontal = false;
    // The scroller takes ownership of the grid, so deleting the scroller also deletes the grid.
    scroller->setViewedComponent (grid, true);
    grid->addMouseListener (scroller, true);
    // Restores the position saved by refreshList; it is 0 on the first build.
    scroller->setViewPosition (0, savedScrollY);
}

void SxColorPaletteList::buttonClicked (juce::Button* button)
{
    if (button->getName() == "closeButton")
    {
        closePanel();
        return;
    }

    // The badge test comes before the range check because deletePalette checks the range itself.
    const int index = button->getName().getIntValue();

    if (deleteBadges.contains (button))
    {
        deletePalette (index);
        return;
    }

    if (index < 0 || index >= (int) palettes.size())
        return;

    if (callback != nullptr)
        callback->colorPaletteChosen (names[(size_t) index], palettes[(size_t) index]);

    closePanel();
}

void SxColorPaletteList::deletePalette (int index)
{
    // The files shown, not a fresh listing: the folder may have changed since, and
    // deleting by position would then remove another palette. Only files go.
    if (index < 0 || index >= (int) files.size())
        return;

    const auto file = files[(size_t) index];
    const auto preview = SxColorPalettes::previewFileFor (file);

    // The preview is only touched once the palette file is gone. A missing preview counts as gone;
    // a preview path that exists but is not a regular file does not, so no rebuild follows.
    const bool paletteGone = file.existsAsFile() && file.deleteFile();
    const bool previewGone = paletteGone && (! preview.exists() || (preview.existsAsFile() && preview.deleteFile()));

    if (paletteGone && previewGone)
        startTimer (refreshTimerId, 300);
}

// Deleting every child of the inner area also deletes the scroller and the grid it owns. The
// cleared pointers would otherwise point into deleted components before buildList makes new ones.
void SxColorPaletteList::refreshList()
{
    if (insideComponent == nullptr)
        return;

    if (scroller != nullptr)
        savedScrollY = scroller->getViewPositionY();

    while (insideComponent->getNumChildComponents() > 0)
        delete insideComponent->getChildComponent (0);

    scroller = nullptr;
    previewButtons.clear();
    deleteBadges.clear();
    reloadPalettes();
    buildList();
}

void SxColorPaletteList::closePanel()
{
    // A click outside and the close button can both arrive; the flag keeps the slide-out and the
    // deletion from being started twice.
    if (closing)
        return;

    closing = true;
    // Slides to x = width + 1 over 500 ms. The delete timer fires at 400 ms, and the overlay ends
    // at once.
    animator.animateComponent (this, { getWidth() + 1, 0, getWidth(), getHeight() }, 1.0f, 500, false, 0.5, 0.5,
                               easeBackOut);
    startTimer (deleteTimerId, 400);
    SxToolkitHost::exitOverlay (this);
}

void SxColorPaletteList::mouseUpWhenModal()
{
    closePanel();
}

void SxColorPaletteList::timerCallback (int timerId)
{
    // Stopping the firing timer first makes each timer fire only once.
    stopTimer (timerId);

    if (timerId == slideInTimerId)
        animator.animateComponent (this, { 0, 0, getWidth(), getHeight() }, 1.0f, 300, false, 0.5, 0.5, easeBackOut);
    else if (timerId == deleteTimerId)
        SxToolkitHost::deleteLater (this);
    else if (timerId == refreshTimerId)
        refreshList();
}
