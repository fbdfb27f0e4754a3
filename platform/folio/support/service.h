// What each support library does with the broker: announce its service while
// it is initialised, and check the services it builds on.
#pragma once

#include <string>

#include "tuk/tuk.h"

#define SUPPORT_EXPORT extern "C" __attribute__((visibility("default")))

namespace support {

inline int32_t ready() { return 1; }

class Service {
public:
    explicit Service(const char* name) : name_(name) {}

    bool up() const { return broker_ != nullptr; }

    bool needs(TUKGetProcFn broker, const char* other) const {
        std::string iface = std::string(other) + "Service";
        std::string proc = std::string(other) + "ReadyProc";
        return broker && broker(iface.c_str(), TUK_SERVICE_METHOD, proc.c_str()) != nullptr;
    }

    // Counts nested initialisations; only the first registers.
    bool start(TUKGetProcFn broker) {
        if (!broker) return false;
        if (users_++ > 0) return true;
        auto reg = reinterpret_cast<TUKRegisterProcAddressProc>(
            broker("TUK", "TUKRegisterProcAddress", "TUKRegisterProcAddress"));
        if (!reg || !reg(iface().c_str(), TUK_SERVICE_METHOD, proc().c_str(), reinterpret_cast<void*>(&ready))) {
            users_ = 0;
            return false;
        }
        broker_ = broker;
        return true;
    }

    void stop() {
        if (users_ == 0 || --users_ > 0) return;
        if (auto unreg = reinterpret_cast<TUKUnregisterInterfaceProc>(
                broker_("TUK", "TUKUnregisterInterface", "TUKUnregisterInterface")))
            unreg(iface().c_str());
        broker_ = nullptr;
    }

private:
    std::string iface() const { return name_ + "Service"; }
    std::string proc() const { return name_ + "ReadyProc"; }

    std::string name_;
    TUKGetProcFn broker_ = nullptr;
    int users_ = 0;
};

}  // namespace support
