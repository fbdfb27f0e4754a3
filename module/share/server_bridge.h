// The cloud server bridge: the one interface through which the module
// reaches the product's cloud-connect library. The module declares and
// exports it (constructors, destructor, assignment and virtual table), so
// the library's implementation and the module agree on one class.
//
// Virtual table order is binding: the destructor, then 27 operations. The
// module calls the 4th, 5th, 10th, 25th and 28th (counting the destructor
// as the 1st); the others keep their places and are never called.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// Code 0 is success. For RequestLink the three strings are its results;
// for Parcel only the second is read.
typedef void (*ServerBridgeCallback)(int32_t code, const std::u16string& first, const std::u16string& second,
                                     const std::u16string& third, void* context);
// The strings pass by value: the callee owns them.
typedef void (*ServerBridgeUploadCallback)(int32_t code, std::u16string first, std::u16string second, void* context,
                                           std::u16string last);

struct ServerBridgeUploadRequest {
    ServerBridgeUploadRequest() { links.max_load_factor(1.0f); }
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
    IServerBridge();
    IServerBridge(const IServerBridge&);
    virtual ~IServerBridge();
    IServerBridge& operator=(const IServerBridge&);

    virtual int32_t Reserved2() = 0;
    virtual int32_t Reserved3() = 0;
    virtual int32_t RequestLink(std::u16string& first, const std::u16string& pdfPath, std::u16string& second,
                                int16_t answerByCallback, ServerBridgeCallback callback, void* context, uint8_t zero,
                                uint8_t review, std::string& narrow) = 0;
    virtual int32_t Upload(ServerBridgeUploadRequest* request, ServerBridgeUploadCallback callback, void* reserved,
                           void* context) = 0;
    virtual int32_t Reserved6() = 0;
    virtual int32_t Reserved7() = 0;
    virtual int32_t Reserved8() = 0;
    virtual int32_t Reserved9() = 0;
    virtual int32_t Parcel(const std::u16string& lastUploadString, const std::u16string& firstUploadString,
                           std::u16string& out, int16_t flag, ServerBridgeCallback callback, void* context,
                           uint8_t zero, uint8_t review, std::string& narrow, const std::u16string& thirdLinkString,
                           uint32_t requestNumber) = 0;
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

// A delayed load that could not find the library or its factory.
class DelayLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CServerBridgeFactory {
public:
    CServerBridgeFactory& operator=(const CServerBridgeFactory&);
    CServerBridgeFactory& operator=(CServerBridgeFactory&&);
    // The library's bridge, owned by the caller. The first call loads the
    // cloud-connect library by name, from the folder set with
    // SetDllDirectoryW; raises DelayLoadError when it or its factory
    // cannot be had.
    static IServerBridge* CreateServerBridge(const ServerBridgeType::SBridge& type);
};

// The process-wide bridge, created on first use under one lock; null when
// the library's folder is not found. The caller does not own it. Raises
// what the delayed load or the factory raise.
IServerBridge* GetServerBridge();
// Destroys the bridge and forgets that it was looked for.
void ReleaseServerBridge();

// The library's folder from the registry; true when one was found.
bool GetServerBridgeFolder(std::u16string& folder);
// Whether the product is the 64-bit one; read once per process.
bool IsProductInstalled64Bit();
// Releases the bridge and drops the cached 64-bit answer, so a test starts
// as a fresh process does.
void ResetServerBridgeForTesting();
// Makes the bridge (owned from then on) the process-wide one, as if it had
// been loaded.
void SetServerBridgeForTesting(IServerBridge* bridge);
