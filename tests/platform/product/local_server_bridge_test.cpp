// The cloud-connect library's bridge: a share lands in the local share
// folder, and answers meant to come later come on threads of their own.
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "product/server_bridge.h"
#include "product_fixture.h"
#include "win/files.h"
#include "win/unicode.h"

namespace product_test {
namespace {

// Carries one callback's result from the thread that runs it to the test that waits. A test passes
// its address as the callback context, so it must outlive the callback. Once wait() has returned
// true the tests read the fields without the lock, which works because one Answer serves one
// request.
struct Answer {
    std::mutex mutex;
    std::condition_variable done;
    bool arrived = false;
    // Differs from the 0 the tests expect, so a code that was not delivered cannot pass for
    // success.
    int32_t code = -99;
    std::u16string first, second, third;
    std::thread::id thread;

    // The fields change under the same lock wait() takes, so a waiter that sees arrived set also
    // sees the code, the strings and the thread id.
    void set(int32_t c, std::u16string a, std::u16string b, std::u16string t) {
        std::lock_guard lock(mutex);
        code = c, first = std::move(a), second = std::move(b), third = std::move(t);
        thread = std::this_thread::get_id();
        arrived = true;
        done.notify_all();
    }
    // The library answers at once; a lost callback is what this guards.
    bool wait() {
        // The predicate covers a callback that ran before the wait began: it then returns true at
        // once. After 30 seconds without an answer it returns false.
        std::unique_lock lock(mutex);
        return done.wait_for(lock, std::chrono::seconds(30), [&] { return arrived; });
    }
};

void on_link(int32_t code, const std::u16string& a, const std::u16string& b, const std::u16string& c, void* context) {
    static_cast<Answer*>(context)->set(code, a, b, c);
}
// Here the context comes before the last string, unlike in on_link. That last string becomes
// Answer::third, where the upload test finds the path of the copy.
void on_upload(int32_t code, std::u16string a, std::u16string b, void* context, std::u16string c) {
    static_cast<Answer*>(context)->set(code, a, b, c);
}

class ServerBridge : public ProductTest {
protected:
    // The base must run first: it creates folder_, which the PDF is written into, and points
    // SCRIBEX_SHARE_FOLDER below it.
    void SetUp() override {
        ProductTest::SetUp();
        bridge_.reset(CServerBridgeFactory::CreateServerBridge(ServerBridgeType::kDefault));
        ASSERT_TRUE(bridge_);
        std::ofstream(folder_ / "talk.pdf") << "%PDF-1.7\n";
        pdf_ = windows(folder_ / "talk.pdf");
    }
    // Owned by the fixture object, so the bridge is destroyed after TearDown has already removed
    // the folder.
    std::unique_ptr<IServerBridge> bridge_;
    std::u16string pdf_;
};

TEST_F(ServerBridge, LinkRequestsAnswerAtOnceOrThroughTheCallback) {
    std::u16string first, second;
    std::string narrow;
    // The share's id first, the link second, as answered at once and
    // through the callback.
    ASSERT_EQ(bridge_->RequestLink(first, pdf_, second, 0, nullptr, nullptr, 0, 1, narrow), 0);
    EXPECT_TRUE(second.starts_with(u"file://")) << win::to_utf8(second);
    EXPECT_TRUE(second.ends_with(u"/talk.pdf"));
    EXPECT_TRUE(first.starts_with(u"share-")) << win::to_utf8(first);

    Answer answer;
    ASSERT_EQ(bridge_->RequestLink(first, pdf_, second, 1, &on_link, &answer, 0, 1, narrow), 0);
    ASSERT_TRUE(answer.wait());
    EXPECT_EQ(answer.code, 0);
    EXPECT_TRUE(answer.first.starts_with(u"share-"));
    EXPECT_TRUE(answer.second.starts_with(u"file://"));
    // A different thread id shows that the callback did not run inside the RequestLink call
    // itself.
    EXPECT_NE(answer.thread, std::this_thread::get_id());

    EXPECT_NE(bridge_->RequestLink(first, windows(folder_ / "missing.pdf"), second, 0, nullptr, nullptr, 0, 1, narrow),
              0);
    EXPECT_EQ(bridge_->QueryLinkMode(), 0);
}

TEST_F(ServerBridge, UploadCopiesIntoTheShareFolderAndParcelAnswersTheLink) {
    std::u16string id, link;
    std::string narrow;
    // The id has to be fetched first, since the upload below names its share by it.
    ASSERT_EQ(bridge_->RequestLink(id, pdf_, link, 0, nullptr, nullptr, 0, 1, narrow), 0);
    ServerBridgeUploadRequest request;
    request.files = {pdf_};
    request.flag1 = 1, request.flag3 = 1;
    // Pairs a file with the share it goes to; the path is the same one listed in files.
    request.links = {{pdf_, id}};
    request.number = 7;
    Answer uploaded;
    ASSERT_EQ(bridge_->Upload(&request, &on_upload, nullptr, &uploaded), 0);
    ASSERT_TRUE(uploaded.wait());
    EXPECT_EQ(uploaded.code, 0);
    std::string copy;
    ASSERT_TRUE(win::to_linux_path(uploaded.third, copy));
    EXPECT_TRUE(std::filesystem::exists(copy)) << copy;
    // The file lands in the share its link named.
    EXPECT_EQ(std::filesystem::path(copy).parent_path(), folder_ / "share" / win::to_utf8(id));
    EXPECT_EQ(uploaded.second, id);

    // An id that is not one of the library's cannot lead the copy out of
    // the share folder.
    request.links = {{pdf_, u"../../escape"}};
    Answer elsewhere;
    ASSERT_EQ(bridge_->Upload(&request, &on_upload, nullptr, &elsewhere), 0);
    ASSERT_TRUE(elsewhere.wait());
    ASSERT_TRUE(win::to_linux_path(elsewhere.third, copy));
    EXPECT_EQ(std::filesystem::path(copy).parent_path().parent_path(), folder_ / "share");

    Answer parcel;
    std::u16string out;
    ASSERT_EQ(bridge_->Parcel(uploaded.third, uploaded.first, out, 1, &on_link, &parcel, 0, 1, narrow, u"", 7), 0);
    ASSERT_TRUE(parcel.wait());
    // The link comes back both in the out parameter and as the callback's second string, and the
    // two must agree.
    EXPECT_EQ(parcel.second, out);
    EXPECT_TRUE(out.starts_with(u"file://"));

    Answer nothing;
    ServerBridgeUploadRequest empty;
    // A request without files is refused through the return value, so there is no wait on this
    // Answer.
    EXPECT_NE(bridge_->Upload(&empty, &on_upload, nullptr, &nothing), 0);
}

}  // namespace
}  // namespace product_test
