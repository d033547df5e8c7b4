#pragma once

#include <juce_graphics/juce_graphics.h>
#include <mutex>

//==============================================================================
/**
    Shared palette and drawing helpers of the interface picture generator.

    One dark theme: grounds from (32,32,32) to (77,77,77), text (250,250,250), the
    accent (79,195,212) and its highlight (142,210,219). Pictures are stored at twice
    the size the interface draws them, so line widths here are in stored pixels.
*/
namespace UiArt
{
    namespace Palette
    {
        const juce::Colour ground0 { 32, 32, 32 };
        const juce::Colour ground1 { 42, 42, 42 };
        const juce::Colour ground2 { 52, 52, 52 };
        const juce::Colour ground3 { 64, 64, 64 };
        const juce::Colour ground4 { 77, 77, 77 };
        const juce::Colour text { 250, 250, 250 };
        const juce::Colour glyph { 214, 214, 214 };
        const juce::Colour dim { 150, 150, 150 };
        const juce::Colour accent { 79, 195, 212 };
        const juce::Colour accentDark { 44, 132, 146 };
        const juce::Colour highlight { 142, 210, 219 };
        const juce::Colour onLight { 45, 45, 45 };
        const juce::Colour danger { 214, 84, 72 };
    }

    /** The visual state a picture name asks for. */
    enum class State { normal, hover, down, active, disabled };

    /** A picture name split into its drawing key and state: "tool_flip-h-hover" gives
        key "tool flip h", state hover. Light variants ("_light") are dark on light. */
    struct PictureName
    {
        juce::String full;
        juce::StringArray tokens;   // the name's words without the state words
        State state = State::normal;
        bool light = false;

        explicit PictureName (const juce::String& name);
        bool has (const char* token) const { return tokens.contains (token, true); }
        bool isDown() const noexcept       { return state == State::down; }
        bool isActive() const noexcept     { return state == State::active || state == State::down; }
        juce::String key() const           { return tokens.joinIntoString (" "); }
    };

    /** The glyph colour of a state (accent when down or active). */
    juce::Colour glyphColour (const PictureName& name);

    //==============================================================================
    /** Draws the glyph that best matches the name's words into the square box;
        false when no glyph matches. */
    bool drawGlyphFor (juce::Graphics& g, const PictureName& name, juce::Rectangle<float> box, juce::Colour colour,
                       bool shadow = true);

    /** Draws the glyph with a given key (see UiGlyphs.cpp); false for an unknown key. */
    bool drawGlyph (juce::Graphics& g, const juce::String& key, juce::Rectangle<float> box, juce::Colour colour,
                    bool shadow = true);

    /** The glyph key the name's words select, or empty. */
    juce::String glyphKeyFor (const PictureName& name);

    //==============================================================================
    /** The text face (DejaVu Sans, bold or regular) at a pixel height. */
    juce::Font font (float height, bool bold = true);

    /** Held while laying out or drawing text: the shared faces load their glyphs and
        kerning lazily, and that is not safe from several drawing threads at once. */
    std::mutex& textLock();

    /** Text with a soft dark shadow below it. */
    void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                    juce::Colour colour, juce::Justification just = juce::Justification::centred, bool bold = true);

    /** A raised rounded plate: vertical gradient, light top edge, dark outline. */
    void drawPlate (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour top, juce::Colour bottom,
                    bool pressed = false);

    /** A deterministic generator for textures (fixed seed per picture). */
    struct Noise
    {
        explicit Noise (juce::uint32 seed) : state (seed * 2654435761u + 1u) {}
        float next() noexcept { state = state * 1664525u + 1013904223u; return (float) (state >> 8) / 16777216.0f; }
        juce::uint32 state;
    };

    //==============================================================================
    /** Draws the picture of that name at the given stored size (see UiPictures.cpp). */
    juce::Image drawPicture (const juce::String& name, int width, int height);

    /** Draws a picture of the framework's panels (see PanelPictures.cpp); false when the
        name is not one of theirs. */
    bool drawPanelPicture (juce::Graphics& g, const juce::String& name, int width, int height);

    /** Draws a picture of the drawing tools' shapes (see ShapeToolPictures.cpp): light
        bulbs and the lights' reset button; false when the name is not one of theirs. */
    bool drawShapeToolPicture (juce::Graphics& g, const juce::String& name, int width, int height);

    /** The application icon at a size. */
    juce::Image drawAppIcon (int size);
}
