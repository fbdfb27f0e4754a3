// What the operations on the options record need of the running conversion.
// The conversion object builds one from its own fields for each call, so the
// silent rule of the message boxes sees the no-prompt copy as it is then.
#pragma once

#include <cstdint>
#include <functional>

#include "powerpoint/om/msppt.h"
#include "support/message_boxes.h"

struct ConversionOptionsContext {
    IDispatch* settingsObject = nullptr;  // the product's conversion settings
    int powerPointVersion = 0;            // PowerPoint's major version
    PowerPoint::_Presentation* presentation = nullptr;
    MessageBoxOwner boxes;            // silent request, no-prompt copy, strings, product, owner window
    int32_t* noPromptCopy = nullptr;  // receives setting 78 with the full population
    int32_t* errorShown = nullptr;    // set when a check showed its own message
    // Starts the conversion's analytics timing (creating the reporter when
    // there is none); run when the settings ask for the timing.
    std::function<void()> startConversionTiming;
};
