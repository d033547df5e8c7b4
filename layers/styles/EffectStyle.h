#pragma once

#include "SxStylePipeline.h"
#include "layers/Layer.h"

//==============================================================================
/**
    What the three effect styles (Antique, Faded, Patinelle) share: their settings
    and settings keys, built-in values and randomisation, the content images they
    take from the archive, and the render that runs their pipeline over the image
    of the layer below.

    A style keeps its overlay and border images from one render to the next until
    a name changes; the grain is decoded once per process and kept resized to the
    last output size, so it always has the size of the image it is applied to.
*/
class EffectStyle  : public Layer,
                     public EffectStyleSettings
{
public:
    ~EffectStyle() override;

    //==============================================================================
    // Layer operations.

    /** The overlay or border list reports a chosen position (see chooseOverlay); the
        editor, which holds the panel's lists, tells which. */
    void imageListSelectionChanged (GenericImageList* list, int index) override;

    /** Built-in values, then randomize. */
    void resetSettings() override;

    /** Draws new settings with randomFloat in a fixed order (see the source). */
    void randomize() override;

    juce::Component* createToolBar() override;
    bool hasScrollableTabs() const override              { return true; }

    void saveSettings (SxPropertySet& set, const bool& asChildSets) override;
    void loadSettings (const SxPropertySet& set, const bool& asChildSets) override;

    /** Reads a one-value-per-line preset text (see EffectStyleLegacyText.cpp); lines the
        text does not reach read as 0 or empty, non-numbers as 0. */
    void loadLegacySettings (const juce::StringArray& lines) override;

    /** Writes the style's embedded presets into its preset folder (FactoryPresets.h). */
    void installFactoryPresets() override;
    juce::String getFactoryPresetInstallError() const override  { return factoryPresetError; }

    /** Drops the output and the overlay and border images; the grain stays. */
    void sourceImageChanged (SxImageRgbaBytes* image, bool flag) override;
    void releaseImages() override;

    void beginFullSizeRender (SxImageRgbaBytes*, SxImageRgbaBytes*) override {}
    void endFullSizeRender (SxImageRgbaBytes*, SxImageRgbaBytes*) override {}

    /** Keeps a copy of the settings for the next render. */
    void captureRenderSettings() override;

    /** Runs the style's pipeline over params.inputImage into the output image, with the
        settings captured for it (or, when none were, a copy taken now). */
    void render (RenderParams& params) override;

    /** Loads whatever named content image is missing, and the grain at the output's size. */
    virtual void loadResources();

    /** The grain at the output's size, decoded and resized when the size changed (not
        during a full-size render, whose pipeline enlarges the grain rows it applies). */
    void loadGrain();

    /** The grain picture a full-size W x H render enlarges (see grainPictureForOutput),
        kept while the size stays; null without a grain in the archive. */
    const SxImageAlphaByte* grainPictureFor (int width, int height);

    /** For a render about to start while other work goes on: the overlay and border that
        the next randomize would draw from randomFloat's seeded generator, and the grain,
        start decoding on worker threads; the generator is left as it was. loadResources
        takes the pictures when the drawn names match (otherwise they are dropped, unused).
        Does nothing while randomFloat draws from the system generator. The pictures are
        decoded for a render of renderWidth x renderHeight (0 x 0: the whole pictures);
        loadResources takes them only for a render of that size. */
    void prefetchContentOfNextDraw (int renderWidth = 0, int renderHeight = 0);

    /** Waits for and frees whatever prefetched picture was not taken. */
    static void dropPrefetchedContent();

    /** Reserved for styles that free resources of their own; nothing here. */
    virtual void releaseStyleResources() {}

    /** A control changed: reload the controls, take an undo snapshot, render again. */
    void controlChanged (juce::Component* sender) override;

    /** Has the registered LayerControls build the "Adjust" page and shows the settings on it. */
    void createControls() override;

    /** Reloads the page's rows, then has the two lists select the current overlay and
        border by name (a name the thumbnails lack selects nothing). */
    void updateControls() override;

    /** Deletes the page; the editor forgets its pointers into it. */
    void deleteControls() override;

    //==============================================================================
    /** The overlay at that position of "Patinelle_Overlays" becomes the current one,
        with an undo snapshot and a render; a position outside the names changes nothing. */
    void chooseOverlay (int index);

    /** The same for the old border of "Patinelle_OldBorders". */
    void chooseBorder (int index);

    EffectStyleKind getStyleKind() const noexcept        { return kind; }

    //==============================================================================
    // The settings by their keys in the style's table (EffectStyleParameters.h): how the
    // editors read and write them. A value is written as given; the rows' ranges are
    // the table's.

    /** The value of a float setting, or of a choice as a number; 0 for a key the table
        lacks or that names a colour or a name. */
    float getParameter (const juce::String& key) const;

    /** Sets a float setting, or a choice (to the value's integer part). False, and
        nothing changed, for a key the table lacks or that names a colour or a name. */
    bool setParameter (const juce::String& key, float value);

    /** The packed colour of a colour setting; 0 for a key that names none. */
    uint32_t getColourParameter (const juce::String& key) const;

    /** Sets a colour setting; false, and nothing changed, for a key that names none. */
    bool setColourParameter (const juce::String& key, uint32_t colour);

    //==============================================================================
    /** Content groups the styles read. */
    static constexpr const char* overlayGroup = "Patinelle_Overlays";
    static constexpr const char* borderGroup = "Patinelle_OldBorders";
    static constexpr const char* overlayThumbnailGroup = "Patinelle_Thumbnail_Overlays";
    static constexpr const char* borderThumbnailGroup = "Patinelle_Thumbnail_OldBorders";
    static constexpr const char* supportGroup = "OstrelleSupport";
    static constexpr const char* grainName = "PatinelleGrain";

    /** The colour tables randomize draws from (index = trunc (10 r)), opaque. */
    static uint32_t ageTint (int index) noexcept;
    static uint32_t paperTint (int index) noexcept;

    /** A stored content name without a trailing ".jpg" or ".png" (any case). */
    static juce::String dropImageExtension (const juce::String& name);

    //==============================================================================
    SxRetained<SxImageRgbaBytes> overlayImage;          ///< the overlay, loaded lazily
    SxRetained<SxImageRgbaBytes> borderImage;           ///< the border, loaded lazily
    juce::String borderImageGroup;                      ///< the group (the shape) borderImage was decoded from
    SxRetained<SxImageAlphaByte> grainImage;            ///< the grain at the last output size
    SxRetained<SxImageAlphaByte> grainPicture;          ///< the last full-size render's grain picture
    int grainPictureWidth = 0, grainPictureHeight = 0;

protected:
    explicit EffectStyle (EffectStyleKind kind);

private:
    juce::String factoryPresetError;        ///< the last factory install's failure
    const EffectStyleKind kind;

    // The settings captured for the next render; the lock guards them between the
    // message thread and the render worker.
    juce::SpinLock renderSettingsLock;
    EffectStyleSettings renderSettings;
    bool renderSettingsCaptured = false;

    bool grainAtOwnSize = false;            ///< set while a full-size render loads its resources

    EffectStyleSettings takeRenderSettings();

    bool hasPaperAge() const noexcept                    { return kind != EffectStyleKind::patinelle; }
    void dropContentImages();
    void chooseContent (const char* group, int index, juce::String& nameToSet,
                        SxRetained<SxImageRgbaBytes>& imageToDrop);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectStyle)
};

//==============================================================================
/** "Antique Photo": the full pipeline with a choice of merge styles. */
class Antique  : public EffectStyle
{
public:
    Antique() : EffectStyle (EffectStyleKind::antique) {}
    SX_DECLARE_CLASS_NAME ("Antique")

    Layer* createInstance() const override               { return new Antique(); }
    juce::String getEffectName() const override          { return "Antique Photo"; }
};

/** "Faded Time": a softened photograph on a flat paper colour, the texture as grain. */
class Faded  : public EffectStyle
{
public:
    Faded() : EffectStyle (EffectStyleKind::faded) {}
    SX_DECLARE_CLASS_NAME ("Faded")

    Layer* createInstance() const override               { return new Faded(); }
    juce::String getEffectName() const override          { return "Faded Time"; }
};

/** "Ostrelle": the paper tinted with the age colour, a transparent background by default. */
class Patinelle  : public EffectStyle
{
public:
    Patinelle() : EffectStyle (EffectStyleKind::patinelle) {}
    SX_DECLARE_CLASS_NAME ("Patinelle")

    Layer* createInstance() const override               { return new Patinelle(); }
    juce::String getEffectName() const override          { return "Ostrelle"; }
    juce::String getPresetFolderName() const override    { return "Ostrelle"; }
};

/** A new style object of that class name ("Antique", "Faded", "Patinelle"), or null. */
EffectStyle* createEffectStyle (const juce::String& className);
