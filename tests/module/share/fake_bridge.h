// A cloud bridge whose answers a test chooses: each answer comes on a
// thread of its own, as the library's do, and the calls are recorded.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "share/server_bridge.h"

namespace share_test {

// Answers share calls from public fields: a test sets them, runs a share, then reads what was
// recorded. Upload and Parcel return 0 at once and pass their result code to the callback;
// RequestLink does so too, unless it is asked to answer directly through its out parameters. The
// detached threads read the answer fields through this when they run, so the object must outlive
// them and the fields must not change until the share has ended.
class FakeBridge final : public IServerBridge {
public:
    // What the bridge answers.
    int32_t linkCode = 0;
    std::u16string linkFirst = u"share-1", linkSecond = u"file:///share/deck.pdf", linkThird = u"view";
    int32_t uploadCode = 0;
    int32_t parcelCode = 0;
    std::u16string parcelLink = u"file:///share/deck.pdf";
    int16_t linkMode = 0;

    // What it was asked.
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<int> reviewBytes;
    std::vector<int16_t> linkFlags;
    ServerBridgeUploadRequest uploaded;
    std::u16string parcelThird;

    // The default -1 stands for a call without a review byte, as from Upload. A real byte is 0 to
    // 255 and is kept, so one RequestLink and one Parcel with review 1 leave {1, 1}.
    void record(const std::string& call, int review = -1) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
        if (review >= 0) reviewBytes.push_back(review);
    }

// clang-format off
#define FAKE_RESERVED(n) \
    int32_t Reserved##n() override { return -1; }
    FAKE_RESERVED(2)
    FAKE_RESERVED(3) FAKE_RESERVED(6) FAKE_RESERVED(7) FAKE_RESERVED(8) FAKE_RESERVED(9) FAKE_RESERVED(11)
        FAKE_RESERVED(12) FAKE_RESERVED(13) FAKE_RESERVED(14) FAKE_RESERVED(15) FAKE_RESERVED(16) FAKE_RESERVED(17)
            FAKE_RESERVED(18) FAKE_RESERVED(19) FAKE_RESERVED(20) FAKE_RESERVED(21) FAKE_RESERVED(22) FAKE_RESERVED(23)
                FAKE_RESERVED(24) FAKE_RESERVED(26) FAKE_RESERVED(27)
#undef FAKE_RESERVED
        // clang-format on

        int32_t
        RequestLink(std::u16string& first, const std::u16string&, std::u16string& second, int16_t byCallback,
                    ServerBridgeCallback callback, void* context, uint8_t, uint8_t review, std::string&) override {
        record("RequestLink", review);
        {
            std::lock_guard<std::mutex> lock(mutex);
            linkFlags.push_back(byCallback);
        }
        // Any flag but 1 means a direct answer: linkCode is then the return value, and linkThird
        // is not delivered. With 1, the returned 0 says that the call was accepted, and linkCode
        // goes to the callback.
        if (byCallback != 1) {
            first = linkFirst;
            second = linkSecond;
            return linkCode;
        }
        std::thread([=, this] { callback(linkCode, linkFirst, linkSecond, linkThird, context); }).detach();
        return 0;
    }

    int32_t Upload(ServerBridgeUploadRequest* request, ServerBridgeUploadCallback callback, void*,
                   void* context) override {
        record("Upload");
        {
            std::lock_guard<std::mutex> lock(mutex);
            uploaded = *request;
        }
        // Copied before the thread starts, so the callback does not depend on the request still
        // existing. The request must hold at least one link.
        std::u16string link = request->links.begin()->second;
        std::thread([=, this] { callback(uploadCode, link, u"upload-id", context, u"Z:\\share\\deck.pdf"); }).detach();
        return 0;
    }

    int32_t Parcel(const std::u16string&, const std::u16string&, std::u16string&, int16_t,
                   ServerBridgeCallback callback, void* context, uint8_t, uint8_t review, std::string&,
                   const std::u16string& third, uint32_t) override {
        record("Parcel", review);
        {
            std::lock_guard<std::mutex> lock(mutex);
            parcelThird = third;
        }
        std::thread([=, this] { callback(parcelCode, u"", parcelLink, u"", context); }).detach();
        return 0;
    }

    int16_t QueryLinkMode() override { return linkMode; }
    bool GetMailFlag() override { return false; }
};

}  // namespace share_test
