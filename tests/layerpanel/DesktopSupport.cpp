// The desktop helpers (mouse through the peer, tolerant X error handling) are the
// toolkit tests' own; this executable builds them in as they are.
#include "toolkit/ToolkitTestSupport.cpp"
