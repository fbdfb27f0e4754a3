#include "folio_fixture.h"
#include "tuk/tuk.h"

using folio_test::in_frame;

namespace {

class Core : public folio_test::FolioTest {};

TEST_F(Core, AtomsAreStableAndRoundTrip) {
    FolioAtom a = AtomFromString("StructElem");
    EXPECT_EQ(a, AtomFromString("StructElem"));
    EXPECT_NE(a, AtomFromString("MC"));
    EXPECT_STREQ(AtomGetString(a), "StructElem");
    EXPECT_TRUE(AtomExistsForString("StructElem"));
    EXPECT_FALSE(AtomExistsForString("never made as an atom"));
    EXPECT_EQ(AtomGetString(FOLIO_NULL_ATOM), nullptr);
}

TEST_F(Core, TablesAnswerTheVersionsTheLoaderSearches) {
    struct Case {
        const char* name;
        uint32_t version;
        bool found;
    } cases[] = {
        {"LumoSupport", 0xD0000, true},
        {"LumoSupport", 0x80000, true},
        {"LumoSupport", 0xE0000, false},
        {"LumoColorHFT", 0xD0000, false},
        {"LumoColorHFT", 0xC0000, true},
        {"FolioPriv", 0xB0000, true},
        {"FolioPriv", 0xC0000, false},
        {"CoreTool", 0x80001, true},
        {"PDSysFont", 0xD0000, true},
        {"PDDynamicViewPrivate", 0x800D0000, true},
        {"PDDynamicViewPrivate", 0x800C0000, false},
        {"PDDynamicViewPrivate", 0xD0000, false},
        {"FTPDFCreationPrivate", 0x800D0000, true},
        {"NoSuchTable", 0xD0000, false},
    };
    for (const auto& c : cases) {
        const auto* t = static_cast<const FolioHFTHeader*>(GetHFT(AtomFromString(c.name), c.version));
        EXPECT_EQ(t != nullptr, c.found) << c.name << " " << std::hex << c.version;
        if (t) {
            EXPECT_STREQ(AtomGetString(t->name), c.name);
        }
    }
}

void raise_deep(int depth, FolioError code) {
    if (depth == 0)
        RaiseError(code);
    else
        raise_deep(depth - 1, code);
}

TEST_F(Core, ErrorRaisedThreeCallsDeepReachesTheHandlerWithItsCode) {
    EXPECT_EQ(in_frame([] { raise_deep(3, kPDErrBadPageIndex); }), kPDErrBadPageIndex);
    EXPECT_EQ(ErrorFrameDepth(), 0);

    // Nested frames: the inner handler sees the error, the outer frame stays.
    FolioError inner = 0;
    EXPECT_EQ(in_frame([&] {
                  inner = in_frame([] { raise_deep(2, kCosErrBadType); });
                  EXPECT_EQ(ErrorFrameDepth(), 1);
              }),
              0);
    EXPECT_EQ(inner, kCosErrBadType);
    EXPECT_EQ(ErrorFrameDepth(), 0);
}

TEST_F(Core, LibraryErrorsRaiseThroughTheFrame) {
    EXPECT_EQ(in_frame([] { PDEObjectGetType(nullptr); }), kFolioErrBadParameter);
    EXPECT_EQ(in_frame([] { CosArrayLength(CosNewNull()); }), kCosErrBadType);
    EXPECT_EQ(in_frame([] { PDDocGetNumPages(reinterpret_cast<PDDoc>(0x1234)); }), kFolioErrBadParameter);
    char buf[64];
    EXPECT_STREQ(GetErrorString(kPDErrBadPassword, buf, sizeof buf), "Incorrect password");
}

TEST_F(Core, RaiseWithoutAFrameThrowsInsteadOfEndingTheProcess) {
    EXPECT_THROW(RaiseError(kFolioErrGeneral), folio::UnhandledError);
}

// The start-up order of the support libraries and its undo, as the loader runs them.
TEST(Broker, SupportLibrariesStartInOrderAndStopAgain) {
    ASSERT_EQ(TUKGetGetProcAddress(), nullptr);
    TUKGetProcFn broker = TUKInitialize4(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, 1, 0);
    ASSERT_NE(broker, nullptr);
    EXPECT_EQ(TUKGetGetProcAddress(), broker);
    for (const char* proc : {"TUKRegisterProcAddress", "TUKReportError", "TUKUnregisterInterface",
                             "TUKGetUnregisterCountAddr", "TUKIsMultiThreaded"})
        EXPECT_NE(broker("TUK", proc, proc), nullptr) << proc;

    EXPECT_EQ(QuillInitialize(broker, 0x70113, nullptr, nullptr), 0) << "Quill needs Tint first";
    EXPECT_NE(TintInitialize(broker, 0), 0);
    EXPECT_NE(QuillInitialize(broker, 0x70113, nullptr, nullptr), 0);

    auto shared_new = reinterpret_cast<TUKSharedBuffNewBufferV3Proc>(
        broker("TUKSharedBuffInterface", "NewBuffer", "TUKSharedBuffNewBufferV3Proc"));
    auto shared_release = reinterpret_cast<TUKSharedBuffReleaseProc>(
        broker("TUKSharedBuffInterface", "Release", "TUKSharedBuffReleaseProc"));
    auto shared_data = reinterpret_cast<TUKSharedBuffGetBufferProc>(
        broker("TUKSharedBuffInterface", "GetBuffer", "TUKSharedBuffGetBufferProc"));
    ASSERT_TRUE(shared_new && shared_release && shared_data);
    static TUKSharedBuffNewBufferV3Proc s_new;
    static TUKSharedBuffReleaseProc s_release;
    static TUKSharedBuffGetBufferProc s_data;
    s_new = shared_new, s_release = shared_release, s_data = shared_data;
    MosaicAllocCallbacks cb{};
    cb.newBlock = [](size_t n) -> void* { return s_new(n); };
    cb.blockData = [](void* b) { return s_data(b); };
    cb.zero = [] { return 0; };
    cb.deleteBlock = [](void* b) { s_release(b); };
    cb.mallocFn = &malloc;
    cb.freeFn = &free;
    cb.copy = &memcpy;
    cb.fill = [](void* d, int c, size_t n) { memset(d, c, n); };
    EXPECT_EQ(MosaicLibInit(&cb), 0);
    EXPECT_NE(Ochre_Initialize(broker), 0);
    FontEngineInitRecord fw{};
    fw.one = 1;
    EXPECT_EQ(FWInit(broker, 137, nullptr, &fw), 0) << "wrong font-engine version";
    EXPECT_NE(FWInit(broker, 138, nullptr, &fw), 0);

    FolioInitData data{};
    data.size = sizeof data;
    FolioFriendsData friends{broker, nullptr};
    EXPECT_NE(FolioInitFriends(&data, &friends), 0) << "TUKUtils is not up yet";
    EXPECT_NE(TUKUtilsInitialize(broker), 0);
    EXPECT_EQ(FolioInitFriends(&data, &friends), 0);
    data.size = 7;
    EXPECT_EQ(FolioInitFriends(&data, &friends), -1);
    FolioTermFriends();

    // Undo in reverse order; each service is gone from the broker afterwards.
    TUKUtilsTerminate();
    FWCleanup();
    Ochre_Terminate();
    MosaicLibShutDown();
    QuillTerminate();
    TintTerminate();
    EXPECT_EQ(broker("TintService", TUK_SERVICE_METHOD, "TintReadyProc"), nullptr);
    data.size = sizeof data;
    EXPECT_NE(FolioInitFriends(&data, &friends), 0);
    int32_t generation = TUKTerminate();
    EXPECT_EQ(generation, 2);
    EXPECT_EQ(TUKGetGetProcAddress(), nullptr);
}

}  // namespace
