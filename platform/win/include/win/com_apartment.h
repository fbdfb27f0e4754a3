// What the activation functions ask of the apartment code.
#pragma once

namespace win::com {

// CoInitialize(Ex) ran on this thread, or some thread is in the MTA.
bool thread_can_use_com();

}  // namespace win::com
