/*
 * Builds a captioned strip whose divider image holds one or two tool components, with the layout
 * fixed at construction by relative bounds expressions.
 */
#include "SxToolHoldingComponent.h"

#include "SxImageComponent.h"
#include "toolkit/base/SxUiImages.h"

SxToolHoldingComponent::SxToolHoldingComponent (juce::String name, juce::String labelText,
                                                juce::Component* firstTool, juce::Component* secondTool)
    : SxComponent (name)
{
    // Returning here skips the bounds, the caption and the divider, so a second tool given alone
    // is neither shown nor kept.
    if (firstTool == nullptr)
        return;

    setBounds (juce::String ("0, 0, left + parent.width, top + 50"));
    tools.push_back (firstTool);

    if (secondTool != nullptr)
        tools.push_back (secondTool);

    auto* caption = new juce::Label ("SxLabelSliderLabel", labelText);
    caption->setFont (juce::Font (12.0f));
    caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    addAndMakeVisible (caption);
    caption->setSize (190, 23);
    caption->setTopLeftPosition (0, 0);
    caption->setJustificationType (juce::Justification::left);
    caption->setInterceptsMouseClicks (false, false);

    divider = new SxImageComponent ({});
    // The divider image depends on the tool count: one image for a single tool, another for two.
    divider->setImage (SxUiImages::get (secondTool == nullptr ? "tool_divider_1" : "tool_divider_2or4"));
    divider->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (divider);
    divider->setBounds (juce::String ("5, 15, left + 251, top + 47"));

    divider->addAndMakeVisible (firstTool);

    if (secondTool == nullptr)
    {
        firstTool->setBounds (juce::String ("100, 0, left + 50, top + 30"));
    }
    else
    {
        // The two tools are centred at 38.5 % and 61 % of the divider width; at 251 px that puts
        // the 50 px tools at about x 72 and x 128.
        firstTool->setBounds (juce::String ("parent.width * 0.385 - (50 / 2), 0, left + 50, top + 30"));
        divider->addAndMakeVisible (secondTool);
        secondTool->setBounds (juce::String ("parent.width * 0.61 - (50 / 2), 0, left + 50, top + 30"));
    }
}

void SxToolHoldingComponent::toolsChanged() {}
