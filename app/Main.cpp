/*
 * Entry point: passes the command line and an OstrelleApp factory to GenericApplication::run and
 * returns its result.
 */
#include "shell/GenericApplication.h"

namespace
{
    juce::JUCEApplicationBase* createApplication()
    {
        return new OstrelleApp();
    }
}

int main (int argc, char* argv[])
{
    return GenericApplication::run (argc, argv, createApplication);
}
