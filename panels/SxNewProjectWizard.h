#pragma once

#include "SxNewProjectControls.h"
#include "toolkit/base/EaseComponentAnimator.h"
#include "toolkit/controls/GenericImageList.h"
#include "toolkit/controls/SxColorPicker.h"
#include "toolkit/controls/SxCustomImageComponent.h"

#include <vector>

class SxColorPickerStandAlone;
class SxImageButton;
class SxImageComponent;
class SxLabelSegmentController;
class SxPanelRoundedComponent;
class SxThreeImageButton;
class SxNewProjectWizard;

//==============================================================================
/** What the new-project wizard hands its owner: the project's size and background.
    The owner receives it and frees it. */
struct SxNewProjectSettings
{
    juce::int32 width = 0;
    juce::int32 height = 0;
    juce::int32 backgroundMode = 0;          ///< 0 Image, 1 Color, 2 Paper
    juce::uint32 backgroundColour = 0;       ///< packed: bytes in memory alpha, red, green, blue
    juce::String textureName;                ///< a paper of "ScrapbookPapers", without extension
    juce::File customImageFile;
};

/** Implemented by the owner of a new-project wizard. */
class SxNewProjectWizardCallback
{
public:
    virtual ~SxNewProjectWizardCallback() = default;

    /** The user finished: the settings are the owner's to delete. */
    virtual void newProjectChosen (SxNewProjectSettings* settings) = 0;

    /** The wizard is closing; it is deleted right after this returns. */
    virtual void newProjectWizardClosed (SxNewProjectWizard* wizard) = 0;

    /** The user asked to open an existing project; the wizard stays open. */
    virtual void openProjectRequested (SxNewProjectWizard* wizard) = 0;
};

//==============================================================================
/**
    The start panel of a project-based product: a welcome, a slide show of tips, and
    the choice of a new project's size and background (a picture of the user's own, a
    plain colour or a paper of "ScrapbookPapers").

    The owner adds it over its main window, sizes it and calls buildWizard. The last
    choice is kept in the user settings (SxPanelHost). The wizard deletes itself in
    closeWizard: after "New Project", a dropped picture, a chosen custom picture, a
    click on the document view behind it, or when the owner calls it.
*/
class SxNewProjectWizard  : public SxComponent,
                            public juce::Button::Listener,
                            public SxControlChangedCallback,
                            public GenericImageListCallback,
                            public SxCustomImageComponentCallback,
                            public SxColorPickerCallback,
                            public juce::FileDragAndDropTarget,
                            public juce::MultiTimer,
                            public SxPaintComponentCallback
{
public:
    /** At least one tip image and at least as many captions as images. */
    SxNewProjectWizard (SxNewProjectWizardCallback* owner, std::vector<juce::Image> tipImages,
                        juce::String moreInfoURL, std::vector<juce::String> tipCaptions);
    ~SxNewProjectWizard() override;

    /** The state before the settings are read: white, Color, Wide, 4000 x 2500,
        "sketch00", a random tip; forgets every child (without deleting it). */
    virtual void resetState();

    /** Whether buildWizard made the tree. */
    virtual bool isBuilt();

    /** Reads the settings and builds the tree; the owner sizes the wizard first. */
    virtual void buildWizard();

    /** Stops listening to the document view, tells the owner, deletes the children and
        deletes the wizard. */
    virtual void closeWizard();

    void buttonClicked (juce::Button*) override;
    void controlChanged (juce::Component* sender) override;
    void imageListSelectionChanged (GenericImageList*, int index) override;
    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;

    void imageSelected (SxImageRgbaBytes* image, juce::File file) override;
    void imageSelectionCancelled() override;
    void imageRemoved() override;

    /** Any path ending in JPG, PNG, JPEG, TIF or TIFF (any case). */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;

    /** Starts a project on the first accepted picture of the drop. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void timerCallback (int timerId) override;
    void paintComponent (juce::Component* component, juce::Graphics& g) override;

    /** Moves the editing from the width box to the height box or back; false when
        neither had the focus. */
    bool switchSizeBoxFocus();

    /** The dot of the current tip selected, the others plain. */
    void updatePageDots();

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override {}

    //==============================================================================
    /** The size of a preset size mode (0 Square, 1 Tall, 2 Wide); {0, 0} otherwise. */
    static juce::Point<int> presetSize (int sizeMode) noexcept;

    /** Whether a dragged path names a picture the wizard takes. */
    static bool isAcceptedPicture (const juce::String& path);

    /** The settings keys. */
    static constexpr const char* backgroundModeKey = "newProjectWizardBackgroundMode";
    static constexpr const char* sizeModeKey = "newProjectWizardCurrentSelectedSizeMode";
    static constexpr const char* customWidthKey = "newProjectWizardCustomWidth";
    static constexpr const char* customHeightKey = "newProjectWizardCustomHeight";
    static constexpr const char* redKey = "newProjectWizardImageColor.red";
    static constexpr const char* greenKey = "newProjectWizardImageColor.green";
    static constexpr const char* blueKey = "newProjectWizardImageColor.blue";
    static constexpr const char* textureKey = "newProjectWizardTextureImage";

    /** The timer that finishes after a custom picture was chosen: "DONE" in four bytes. */
    static constexpr int doneTimerId = 1146048069;

    /** The picture names the wizard draws (stored at twice their shown size). */
    static constexpr const char* stepIconNames[3] = { "newproject_step1", "newproject_step2", "newproject_step3" };
    static constexpr const char* dotImageName = "newproject_dot";
    static constexpr const char* selectedDotImageName = "newproject_dot-selected";
    static constexpr const char* leftArrowName = "newproject_arrow-left";
    static constexpr const char* leftArrowHighlightName = "newproject_arrow-left-hover";
    static constexpr const char* rightArrowName = "newproject_arrow-right";
    static constexpr const char* rightArrowHighlightName = "newproject_arrow-right-hover";

    //==============================================================================
    /** Set when Square, Tall or Wide is chosen; read and cleared by the number boxes. */
    bool sizePresetJustChosen = false;

    int getTipIndex() const noexcept                       { return tipIndex; }
    int getBackgroundMode() const noexcept                 { return backgroundMode; }
    int getSizeMode() const noexcept                       { return sizeMode; }
    juce::uint32 getBackgroundColour() const noexcept      { return backgroundColour; }
    const juce::String& getTextureName() const noexcept    { return textureName; }
    const juce::File& getCustomImageFile() const noexcept  { return customImageFile; }
    int getProjectWidth() const noexcept                   { return width; }
    int getProjectHeight() const noexcept                  { return height; }

    SxNewProjectImageSizeButton* getSizeButton (int mode) const noexcept;
    SxNewProjectTextBoxItem* getWidthBox() const noexcept  { return widthBox; }
    SxNewProjectTextBoxItem* getHeightBox() const noexcept { return heightBox; }
    juce::Component* getCustomSizeArea() const noexcept    { return customSizeArea; }
    juce::Component* getStartArea() const noexcept         { return startArea; }
    SxImageButton* getLeftButton() const noexcept          { return leftButton; }
    SxImageButton* getRightButton() const noexcept         { return rightButton; }
    SxThreeImageButton* getDoneButton() const noexcept     { return doneButton; }
    SxLabelSegmentController* getSegmentControl() const noexcept   { return segmentControl; }
    SxCustomImageComponent* getCustomImageControl() const noexcept { return customImageControl; }
    SxColorPickerStandAlone* getColourPicker() const noexcept      { return colourPicker; }
    GenericImageList* getImageList() const noexcept                { return imageList; }
    juce::Label* getCaptionLabel() const noexcept                  { return captionLabel; }
    juce::Component* getPageDotHolder() const noexcept             { return pageDotHolder; }
    const std::vector<SxImageComponent*>& getPageDots() const noexcept   { return pageDots; }
    EaseComponentAnimator& getAnimator() noexcept                  { return animator; }

private:
    void commonTail();
    void storeColourAndTexture();
    void chooseSizePreset (int mode, juce::Component* sender);
    void chooseCustomSize();
    void backgroundModeChanged();
    void finish();
    void detachFromDocument();
    void forgetChildren();

    SxNewProjectWizardCallback* owner;
    EaseComponentAnimator animator;
    int tipIndex = 0;
    std::vector<juce::Image> tipImages;
    juce::String moreInfoURL;
    int backgroundMode = 1;
    int sizeMode = 2;
    juce::uint32 backgroundColour = 0xffffffffu;
    juce::String textureName;
    juce::File customImageFile;
    int width = 4000, height = 2500;

    juce::Component* separator = nullptr;
    SxPanelRoundedComponent* container = nullptr;
    SxLabelSegmentController* segmentControl = nullptr;
    SxCustomImageComponent* customImageControl = nullptr;
    SxColorPickerStandAlone* colourPicker = nullptr;
    GenericImageList* imageList = nullptr;
    juce::Label* captionLabel = nullptr;
    std::vector<SxImageComponent*> pageDots;
    std::vector<juce::String> tipCaptions;
    juce::Component* pageDotHolder = nullptr;
    juce::Component* tipsPaintArea = nullptr;
    juce::Component* customSizeArea = nullptr;
    juce::Component* startArea = nullptr;
    SxNewProjectImageSizeButton* sizeButtons[4] = {};
    juce::Label* labels[3] = {};
    SxImageButton* rightButton = nullptr;
    SxImageButton* leftButton = nullptr;
    SxNewProjectTextBoxItem* widthBox = nullptr;
    SxNewProjectTextBoxItem* heightBox = nullptr;
    SxThreeImageButton* doneButton = nullptr;

    /** The document view the wizard listens to, while it does. */
    juce::Component::SafePointer<juce::Component> documentView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxNewProjectWizard)
};
