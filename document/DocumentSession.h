#pragma once

#include <juce_graphics/juce_graphics.h>
#include "document/SxDocumentFiles.h"
#include "document/SxUndo.h"
#include "layers/LayerCallbacks.h"

#include <juce_data_structures/juce_data_structures.h>
#include <functional>
#include <memory>
#include <vector>

class ColorHistoryAddon;
class Layer;
class LayerManager;
class StaticImageLayer;
class SxImageRgbaBytes;

//==============================================================================
/**
    One open document without any component: the photograph at full size and its
    working (preview-size) image, where it came from, the layer stack over it, the undo
    history, and the renders and the save. The main component owns one and adds the
    window's part (panels, overlay, worker threads, choosers); the batch render and
    sxtool's render run one on their own.

    The stack's host (LayerManagerCallback) is the main component when there is one;
    on its own the session answers the render scale itself and schedules nothing.

    Everything runs on the calling thread except runFullSizeRender, which a caller may
    hand to a worker between beginFullSizeRender and endFullSizeRender.
*/
class DocumentSession  : private LayerManagerCallback
{
public:
    /** What a session tells whoever follows it. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A photograph was opened (the working image is not made yet). */
        virtual void documentOpened (DocumentSession&) {}

        /** A render finished; image: the result (a preview, or the full-size one). */
        virtual void renderFinished (DocumentSession&, SxImageRgbaBytes* image, bool fullSize)   { juce::ignoreUnused (image, fullSize); }
    };

    DocumentSession();
    ~DocumentSession() override;

    void addListener (Listener* listener)                  { listeners.add (listener); }
    void removeListener (Listener* listener)               { listeners.remove (listener); }

    //==============================================================================
    /** Makes the layer stack (replacing any): host is its callback, or null for the
        session's own answers. */
    LayerManager& createLayerManager (LayerManagerCallback* host, bool singleEffectMode);

    /** Reads the photograph into temporaries; on success it becomes the full-size image
        (the working image is dropped until makeWorkingImage) and the file, resolution and
        properties are the document's. False with the reader's reason otherwise, the
        document as it was. runRead, when given, is handed the reading (which touches
        nothing but temporaries) to run it where it likes, e.g. behind a busy box. */
    using WorkRunner = std::function<void (const std::function<void()>&)>;

    /** What an open also does where the reading runs, after a successful read: the
        working image for these bounds is made there (makeWorkingImage then takes it
        instead of building it again), and withPhotograph is handed the photograph
        (e.g. to keep a copy on disk). Both touch only the new photograph. */
    struct OpenExtras
    {
        juce::Rectangle<int> previewBounds;                   ///< empty: no working image ahead
        bool boxResample = false;
        std::function<void (const SxImageRgbaBytes&)> withPhotograph;
    };

    bool open (const juce::File& file, juce::String& reason, const WorkRunner& runRead = nullptr,
               const OpenExtras* extras = nullptr);

    /** A photograph read but not yet the document's: open is read then take, and a
        caller that must ask the user first reads, asks, then takes (or drops it). */
    struct ReadPhotograph
    {
        juce::File file;
        SxDocumentFiles::Photograph photograph;
        std::unique_ptr<SxImageRgbaBytes> workingImage;     ///< made ahead for these bounds, or null
        juce::Rectangle<int> workingBounds;
        bool boxResample = false;
    };

    /** The reading half of open: the document is not touched. False with the reason. */
    bool read (const juce::File& file, ReadPhotograph& out, juce::String& reason,
               const WorkRunner& runRead = nullptr, const OpenExtras* extras = nullptr);

    /** The other half: the photograph read becomes the document's full-size image. */
    void take (ReadPhotograph&& photograph);

    /** Builds the working image from the full-size one within the preview bounds
        (inclusive edges, SxProductAnswers::previewBounds). The session owns it.
        showFirst, when given, is handed the new image before the old one goes, so a view
        never holds a deleted one. Null (nothing changed) without a photograph. */
    SxImageRgbaBytes* makeWorkingImage (juce::Rectangle<int> previewBounds, bool boxResample,
                                        const std::function<void (SxImageRgbaBytes*)>& showFirst = nullptr);

    /** The base layer with the working image, made on first use (null without a stack). */
    StaticImageLayer* attachBaseLayer();

    /** A new document over the working image: the base layer is attached and every
        style (and an effect layer of the stack's that is not among them) is told of the
        new source; host, when given, becomes the styles' layer callback. The undo
        history is emptied. */
    void startDocument (const std::vector<Layer*>& styles, LayerCallback* host, bool fresh);

    /** What an opened photograph leaves in the user's settings: its path, the notes of
        a fresh document, and no photograph still waiting to be loaded. */
    static void noteOpened (juce::PropertiesFile& userSettings, const juce::File& file);

    /** What a save (the window's or the batch's) leaves in the user's settings: its path
        as "ImagePath" unless the save chooser starts at the photograph's folder, and as
        the last save's path, which every open leaves alone. */
    static void noteSaved (juce::PropertiesFile& userSettings, const juce::File& file, bool useImageLocation);

    /** The path the save chooser starts from: "ImagePath", or with "Last Saved Location"
        chosen (useImageLocation false) the last save's, when one is known. */
    static juce::String saveStartPath (const juce::PropertiesFile& userSettings, bool useImageLocation);

    //==============================================================================
    /** The swap file that keeps the unedited photograph for the crop. */
    static constexpr const char* uneditedSwapFileName = "origBeforeEdit.tmp";

    /** Keeps the unedited photograph for the crop in the swap file (any thread; it
        touches only the file). When the file cannot be written (a read-only or full
        folder, sides its header cannot hold) a copy comes back to be kept in memory
        (uneditedInMemory) instead, and error, when the system gave a reason, says so in
        a sentence naming the file. Null when the file holds it (or no copy could be made). */
    static std::unique_ptr<SxImageRgbaBytes> keepUneditedPhotograph (const SxImageRgbaBytes& photograph, juce::String& error);

    /** The unedited photograph for a crop: the copy kept in memory when there is one,
        else read back from the swap file. Null when neither holds it. */
    std::shared_ptr<SxImageRgbaBytes> getUneditedPhotograph() const;

    /** The stack's first layer when it is the photograph's base layer, else null. */
    StaticImageLayer* getBaseLayer() const;

    /** Makes the style the effect layer above the base (single-effect stack): released
        images, selected, marked for a render; host becomes its layer callback. */
    void chooseStyle (Layer& style, LayerCallback* host, bool requestRender);

    /** The document properties in a project: the full-size photograph and the resolution.
        Reading replaces the photograph only when the set holds one. */
    void writeDocumentProperties (SxPropertySet& set) const;
    void readDocumentProperties (const SxPropertySet& set);

    /** Writes the document as a project (the stack, the colours when given, the
        photograph and its resolution) with a preview of the stack as it is. Empty on
        success, otherwise the reason; the target is then as it was. */
    juce::String saveProject (const juce::File& target, const ColorHistoryAddon* colours = nullptr);

    /** Loads the settings of a single-effect undo snapshot into the effect layer and
        marks it for a render. False (nothing changed) for an empty snapshot or
        without an effect layer. */
    bool loadEffectSnapshot (SxPropertySet snapshot);

    /** Loads a preset file (XML property set, or one value per line) into the effect
        layer. False with a reason when the file gives nothing; the style as it was. */
    bool applyPreset (const juce::File& file, juce::String& reason);

    //==============================================================================
    /** Pushes a snapshot of the effect (or, in layer mode, the stack) onto the history. */
    void pushUndoSnapshot (bool layerMode);

    /** The document as it is now counts as saved (the same snapshot undo keeps). */
    void markSaved (bool layerMode);

    /** Whether the settings differ from when the document was last marked saved (an
        undo back to that state counts as unchanged), or the pixels were changed outside
        the settings (a crop) since. False without a document. */
    bool hasUnsavedChanges (bool layerMode) const;

    /** The pixels changed in a way no settings snapshot holds (a crop starts a fresh
        document over the cut picture): unsaved until the next save or open. */
    void markPixelsChanged() noexcept                   { pixelsChanged = true; }

    //==============================================================================
    /** Renders the working image's stack on the calling thread (area null: all); the
        result belongs to its layer and becomes the preview result. */
    SxImageRgbaBytes* renderPreview (const SxRect* area = nullptr, bool regionFlag = false);

    /** Steps of a full-size render: begin switches the stack to the full-size source
        (false when nothing is open); run renders it (on any one thread) and, with
        rerenderPreview, renders the preview again; end puts the working image back and
        hands over the result (the caller releases it), null when nothing was made. */
    bool beginFullSizeRender();
    void runFullSizeRender (bool rerenderPreview);
    SxImageRgbaBytes* endFullSizeRender (bool rerenderPreview);

    /** For a session that never shows a preview (the batch): the full-size render then
        goes ahead without a working image, so none need be made. */
    void setFullSizeOnly (bool only) noexcept              { fullSizeOnly = only; }

    /** The three steps on the calling thread. */
    SxImageRgbaBytes* renderFullSize (bool rerenderPreview);

    /** Writes a full-size result (taken over) with the document's resolution and
        properties; an empty text on success, else the reason. runWrite, when given, is
        handed the writing (which touches only the taken-over result) to run it. With a
        batch request the result takes the first of the batch output's names that is
        free when the finished file is moved into place (see SxDocumentFiles::writeImage). */
    juce::String save (SxImageRgbaBytes* result, const juce::File& file, const WorkRunner& runWrite = nullptr,
                       SxDocumentFiles::BatchOutput* batch = nullptr);

    /** 1 without a full-size photograph; otherwise the base layer's current image's
        longer side / 1024, or the override when one is set (above 0). */
    float getRenderScale() override;
    void setRenderScaleOverride (float scale) noexcept     { scaleOverride = scale; }

    //==============================================================================
    /** The start-up rule for a style's factory presets: when it has no user presets,
        and for every style when defaultPresetsVersion is not -1 and the last run is
        older than both it and the running version. */
    static bool shouldInstallFactoryPresets (bool hasUserPresets, int lastRunVersion,
                                             int defaultPresetsVersion, int runningVersion);

    /** Installs the factory presets of every style the rule picks, in order. Empty when
        all went in; otherwise one sentence for the user naming the first failure. */
    static juce::String installFactoryPresets (const std::vector<Layer*>& styles, int lastRunVersion,
                                               int defaultPresetsVersion, int runningVersion);

    //==============================================================================
    // The document's state. The main component's own members of these names refer
    // to them.
    std::unique_ptr<SxImageRgbaBytes> fullSizeImage, workingImage;
    SxImageRgbaBytes* previewResult = nullptr;          ///< owned by the layer that made it
    SxImageRgbaBytes* fullSizeResult = nullptr;         ///< owned; lives during a save
    juce::File currentFile;
    float resolutionX = 72.0f, resolutionY = 72.0f;
    juce::NamedValueSet imageProperties;
    bool photographDamaged = false;                     ///< the open photograph was cut short
    std::shared_ptr<SxImageRgbaBytes> uneditedInMemory; ///< the unedited photograph when its swap file could not be written
    std::unique_ptr<LayerManager> layerManager;
    SxUndo undoHistory;

private:
    juce::ListenerList<Listener> listeners;
    juce::String savedState;                            ///< the settings when last opened or saved
    bool pixelsChanged = false;                         ///< cropped since last opened or saved
    SxImageRgbaBytes* fullSizeSource = nullptr;
    float scaleOverride = 0.0f;
    bool fullSizeOnly = false;

    /** A working image made while the photograph was read, until makeWorkingImage
        takes it: valid only for that photograph and those bounds. */
    struct PreparedWorkingImage
    {
        std::unique_ptr<SxImageRgbaBytes> image;
        const SxImageRgbaBytes* from = nullptr;
        juce::Rectangle<int> bounds;
        bool boxResample = false;
    };

    PreparedWorkingImage prepared;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DocumentSession)
};
