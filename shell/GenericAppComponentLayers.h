#pragma once

#include "GenericAppComponent.h"

/**
    The product's extension of the main component: finishes start-up through timer
    1000 and handles the save choices of its popover.
*/
class GenericAppComponentLayers  : public GenericAppComponent
{
public:
    GenericAppComponentLayers();
    ~GenericAppComponentLayers() override = default;

    void initialiseComplete() override;
    void timerCallback (int timerId) override;

private:
    bool startUpFinished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppComponentLayers)
};
