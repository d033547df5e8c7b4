#include "SxToolkitHost.h"

namespace
{
    SxToolkitHost* registeredHost = nullptr;
}

void SxToolkitHost::setInstance (SxToolkitHost* host) noexcept     { registeredHost = host; }
SxToolkitHost* SxToolkitHost::getInstance() noexcept               { return registeredHost; }
