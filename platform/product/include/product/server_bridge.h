// The cloud server bridge as the module and the cloud-connect library share
// it. The module exports IServerBridge (its constructors, destructor,
// assignment and virtual table); every member here is inline, so the
// library carries identical copies and loads without the module.
//
// Virtual table order is binding: the destructor, then 27 operations. The
// module calls the 4th, 5th, 10th, 25th and 28th (counting the destructor
// as the 1st); the others keep their places and are not called.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(SCRIBEX_CLOUD_BUILD)
#define SCRIBEX_CLOUD_API __attribute__((visibility("default")))
#else
#define SCRIBEX_CLOUD_API
#endif

// Code 0 is success. For RequestLink the three strings are its results;
// for Parcel only the second is read.
typedef void (*ServerBridgeCallback)(int32_t code, const std::u16string& first, const std::u16string& second,
                                     const std::u16string& third, void* context);
// The strings pass by value: the callee owns them.
typedef void (*ServerBridgeUploadCallback)(int32_t code, std::u16string first, std::u16string second, void* context,
                                           std::u16string third);

struct ServerBridgeUploadRequest {
    std::vector<std::u16string> files;
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
    uint8_t flag3 = 0;
    std::unordered_map<std::u16string, std::u16string> links;
    uint32_t number = 0;
};

namespace ServerBridgeType {
enum SBridge : int32_t { kDefault = 0 };
}

class IServerBridge {
public:
    IServerBridge() = default;
    IServerBridge(const IServerBridge&) = default;
    IServerBridge& operator=(const IServerBridge&) { return *this; }
    virtual ~IServerBridge() {}

    virtual int32_t Reserved2() = 0;
    virtual int32_t Reserved3() = 0;
    virtual int32_t RequestLink(std::u16string& first, const std::u16string& pdf_path, std::u16string& second,
                                int16_t answer_by_callback, ServerBridgeCallback callback, void* context, uint8_t zero,
                                uint8_t review, std::string& narrow) = 0;
    virtual int32_t Upload(ServerBridgeUploadRequest* request, ServerBridgeUploadCallback callback, void* reserved,
                           void* context) = 0;
    virtual int32_t Reserved6() = 0;
    virtual int32_t Reserved7() = 0;
    virtual int32_t Reserved8() = 0;
    virtual int32_t Reserved9() = 0;
    virtual int32_t Parcel(const std::u16string& last_upload_string, const std::u16string& first_upload_string,
                           std::u16string& out, int16_t flag, ServerBridgeCallback callback, void* context,
                           uint8_t zero, uint8_t review, std::string& narrow, const std::u16string& third_link_string,
                           uint32_t request_number) = 0;
    virtual int32_t Reserved11() = 0;
    virtual int32_t Reserved12() = 0;
    virtual int32_t Reserved13() = 0;
    virtual int32_t Reserved14() = 0;
    virtual int32_t Reserved15() = 0;
    virtual int32_t Reserved16() = 0;
    virtual int32_t Reserved17() = 0;
    virtual int32_t Reserved18() = 0;
    virtual int32_t Reserved19() = 0;
    virtual int32_t Reserved20() = 0;
    virtual int32_t Reserved21() = 0;
    virtual int32_t Reserved22() = 0;
    virtual int32_t Reserved23() = 0;
    virtual int32_t Reserved24() = 0;
    virtual int16_t QueryLinkMode() = 0;
    virtual int32_t Reserved26() = 0;
    virtual int32_t Reserved27() = 0;
    virtual bool GetMailFlag() = 0;
};

class SCRIBEX_CLOUD_API CServerBridgeFactory {
public:
    CServerBridgeFactory& operator=(const CServerBridgeFactory&) { return *this; }
    CServerBridgeFactory& operator=(CServerBridgeFactory&&) { return *this; }
    // A new bridge owned by the caller, who destroys it through its virtual
    // destructor; null when the library cannot make one.
    static IServerBridge* CreateServerBridge(const ServerBridgeType::SBridge& type);
};
