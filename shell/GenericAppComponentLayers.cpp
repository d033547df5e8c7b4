#include "GenericAppComponentLayers.h"

GenericAppComponentLayers::GenericAppComponentLayers()
{
    registerAsInstance();
}

void GenericAppComponentLayers::initialiseComplete()
{
    // The message loop runs now; the framework's part follows 100 ms later. The share
    // controllers are made here once the online services are part of the build.
    startTimer (initialiseCompleteTimer, initialiseCompleteDelayMs);
}

void GenericAppComponentLayers::timerCallback (int timerId)
{
    switch (timerId)
    {
        case initialiseCompleteTimer:
            stopTimer (timerId);
            GenericAppComponent::initialiseComplete();
            break;

        case saveImageTimer:
            stopTimer (timerId);
            saveImage();
            break;

        case saveProjectTimer:
            stopTimer (timerId);
            saveProjectWithChooser();
            break;

        case layerProjectSaveTimer:
            stopTimer (timerId);
            break;

        default:
            GenericAppComponent::timerCallback (timerId);
            break;
    }
}
