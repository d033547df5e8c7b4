#pragma once

#include "SxShapeToolSupport.h"
#include "algorithms/lighting/SxShading.h"

class SxImageButton;

//==============================================================================
/**
    The owner of a light tool, told when a light changed or another was selected.

    Never deleted through this interface.
*/
class SxLightToolCallback
{
public:
    /** A light's settings or direction changed. */
    virtual void lightChanged (SxLight* light)          { juce::ignoreUnused (light); }

    /** The selected light changed; null when the list is empty. */
    virtual void lightSelected (SxLight* light)         { juce::ignoreUnused (light); }

protected:
    ~SxLightToolCallback() = default;
};

//==============================================================================
/**
    Places and edits the lights of a shading over the photograph.

    Every light shows as a bulb whose place stands for its direction: the image centre
    is a light from straight above, the image border (in the corners' direction, a
    circle of sqrt 2 half sizes) the horizon, the angle around the centre the azimuth.
    Dragging a bulb turns its light at the release; the selected bulb carries buttons
    to delete it (while there are two lights or more), duplicate it, or open its
    controls in a call-out ("LightEditCalloutBox"). A reset button (added to a
    container by addResetLightButton) replaces every light by one default light.

    The shading owns its lights: the lights this tool removes are deleted here, and
    controls bound to a removed light are built again for the selected one.
*/
class SxLightTool  : public SxTool,
                     public SxControlChangedCallback,
                     public juce::Slider::Listener
{
public:
    /** Owner and shading may be null (nothing is reported or edited then). */
    SxLightTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                 const juce::Image& downImage, SxLightToolCallback* owner, SxShading* shading);
    ~SxLightTool() override;

    //==============================================================================
    void setSelected (bool shouldBeSelected) override;
    void paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds) override;
    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseMove (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDown (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDrag (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseEnter (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseExit (const juce::MouseEvent& e, SxToolDocument& view) override;

    //==============================================================================
    /** Adds the "resetLightButton" to the container at "0, 3, left + 38, top + 21". */
    virtual void addResetLightButton (juce::Component* container);

    /** The first light whose selected flag is set; null when none is (or no list). */
    virtual SxLight* getSelectedLight();

    /** Appends a slightly turned copy of the selected light and selects it. */
    virtual void duplicateSelectedLight();

    /** Removes and deletes the selected light unless it is the only one, and selects
        the first light. */
    virtual void deleteSelectedLight();

    virtual void setShading (SxShading* newShading);

    /** Opens the call-out with the light's controls under its bulb. */
    virtual void showLightEditor (SxLight* light);

    /** Builds the light's controls into the controls panel (only the layout without a
        light). */
    virtual void buildLightControls (SxLight* light);

    /** A panel of the owner's that receives the controls (not owned). */
    virtual void setLightControlsPanel (SxLayoutComponent* panel);

    /** Reloads every control from the light it is bound to. */
    virtual void refreshLightControls();

    /** The 21 x 21 square (inclusive edges, centre - 11 to centre + 10) of button 0
        (delete), 1 (edit) or 3 (duplicate) beside a bulb at the view point; any other
        value gives the square on the point itself. */
    virtual SxRect getButtonArea (const SxPoint& viewPoint, int button);

    virtual bool isLightSelected (const SxLight* light);

    /** The bulb's centre in view coordinates. */
    virtual SxPoint getLightPosition (const SxLight* light);

    /** Turns the light toward the view point (its direction vector is left alone). */
    virtual void setLightFromPosition (SxLight* light, const SxPoint& viewPoint);

    /** Sets the first light's direction from its own view position. */
    void snapFirstLight();

    //==============================================================================
    /** The mapping behind getLightPosition, for the image's area in the view. */
    static SxPoint lightPositionIn (const SxLight& light, const SxRect& imageViewBounds);

    /** The mapping behind setLightFromPosition. A point exactly on the centre keeps the
        azimuth (straight above has none); nothing changes while there is no image. */
    static void setLightFromPositionIn (SxLight& light, const SxPoint& viewPoint, const SxRect& imageViewBounds);

    //==============================================================================
    /** The call-out closing frees it and its controls; the reset button replaces the
        lights; every control reports the selected light as changed. */
    void controlChanged (juce::Component* sender) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button* button) override;

    //==============================================================================
    SxShading* getShading() const noexcept                  { return shading; }
    bool areLightsHidden() const noexcept                   { return lightsHidden; }

    /** What the last press grabbed: 0 nothing, 1 a light, 2 delete, 3 duplicate, 4 edit. */
    int getDragMode() const noexcept                        { return dragMode; }

    SxCallOutBox* getEditorCallOut() const noexcept         { return editor.box; }
    SxLayoutComponent* getControlsPanel() const noexcept    { return controlsPanel; }
    const juce::Array<juce::Component*>& getLightControls() const noexcept    { return lightControls; }

    /** The size the bulb is drawn at, centred on its position. */
    static constexpr int bulbWidth = 110, bulbHeight = 116;

private:
    std::vector<SxLight*>* lightList() const;
    void selectOnly (SxLight* light);
    juce::Rectangle<float> bulbArea (const SxPoint& centre) const;
    void lightsReplaced();
    void closeEditor();

    SxShading* shading;
    bool inGesture = false;
    SxShapeTools::EditorCallOut editor;
    SxLayoutComponent* controlsPanel = nullptr;
    SxLayoutComponent* externalPanel = nullptr;
    bool hasExternalPanel = false;
    juce::Array<juce::Component*> lightControls;
    SxLight* controlsLight = nullptr;
    SxLightToolCallback* callback;
    bool lightsHidden = false;
    int dragMode = 0;
    SxLight* lightAtPress = nullptr;
    SxPoint pressPosition, dragPosition, grabOffset;
    juce::Component::SafePointer<SxImageButton> resetButton;
    juce::Image bulbPicture, selectedBulbPicture, deletePicture, duplicatePicture, editPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLightTool)
};
