// The product's objects a step of a share makes on its own thread, and the
// one message a failed share shows.
#pragma once

#include <comdef.h>
#include <windows.h>

struct ShareProductObjects {
    IDispatchPtr product;
    IDispatchPtr strings;
};

// The product object and its strings object, made on the calling thread;
// false when either cannot be had.
bool ObtainShareProductObjects(ShareProductObjects& objects);
// "The PDF could not be shared." over the owner window; never raises.
void ShowShareFailedMessage(HWND owner);
void ShowShareFailedMessage(const ShareProductObjects& objects, HWND owner);
