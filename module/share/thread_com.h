// COM for the length of a scope on a thread the module does not own (the
// upload thread, the cloud library's callback threads): each such thread
// makes and releases its own product objects inside one of these.
#pragma once

#include <objbase.h>

class ThreadCom {
public:
    ThreadCom() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ThreadCom() {
        if (initialised_) CoUninitialize();
    }
    ThreadCom(const ThreadCom&) = delete;
    ThreadCom& operator=(const ThreadCom&) = delete;

private:
    bool initialised_;
};
