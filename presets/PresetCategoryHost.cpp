/*
 * Keeps the registered PresetCategoryHost in a file-scope pointer, answers projects() as false
 * while none is registered, and supplies the default "Replace Project?" question as an OK/Cancel
 * alert.
 */
#include "PresetCategoryHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    PresetCategoryHost* registeredCategoryHost = nullptr;
}

void PresetCategoryHost::setInstance (PresetCategoryHost* host) noexcept     { registeredCategoryHost = host; }
PresetCategoryHost* PresetCategoryHost::getInstance() noexcept               { return registeredCategoryHost; }
bool PresetCategoryHost::projects()        { return registeredCategoryHost != nullptr && registeredCategoryHost->hasProjects(); }

bool PresetCategoryHost::confirmReplaceProject (const juce::String& name)
{
    // With no associated component and no callback, the call returns the user's answer directly:
    // true for OK.
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Replace Project?",
                                               "You already have a project named \"" + name + "\". Would you like to replace it?",
                                               {}, {}, nullptr, nullptr);
}
