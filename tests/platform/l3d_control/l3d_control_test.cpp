// The 3D control as its container and the add-in meet it: created from its
// ProgID, choosing the command line's file, and keeping it in a stream.
#include <gtest/gtest.h>

#include <fstream>
#include <objidl.h>
#include <ocidl.h>
#include <shlwapi.h>

#include "l3d_control/l3d_control.h"
#include "l3d_control_object.h"
#include "product_fixture.h"

namespace {

using product_test::get;
using product_test::method;

// Writes nine 32-bit words, low byte first, then the tail. The first word becomes the bytes 55 33
// 44 00, which read "U3D" and a zero. The 24 is the byte count of the six words after the first
// three, so the header takes 36 bytes. The seventh word holds the whole length: 41 for the tail
// "model".
std::string U3DFile(const std::string& tail) {
    std::string b;
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += char(v >> (8 * i) & 0xFF);
    };
    le32(0x00443355), le32(24), le32(0);
    le32(0), le32(0), le32(0), le32(uint32_t(36 + tail.size())), le32(0), le32(106);
    return b + tail;
}

// The control's data as its reader takes it.
std::string DataOf(IDispatch* control) {
    _variant_t data = get(control, l3d::kDispData);
    if (data.vt != VT_DISPATCH || !data.pdispVal) return "(none)";
    I3DDataObject* object = nullptr;
    EXPECT_EQ(data.pdispVal->QueryInterface(uuid_of<I3DDataObject>(), reinterpret_cast<void**>(&object)), S_OK);
    ULONGLONG size = 0;
    object->GetSize(&size);
    std::string bytes(size_t(size), '\0');
    // The count goes in as the room in the buffer and is used afterwards as the bytes delivered,
    // so a short read shows as a shorter string.
    ULONG count = ULONG(size);
    object->Reset(0);
    object->Read(reinterpret_cast<BYTE*>(bytes.data()), &count);
    object->Release();
    return bytes.substr(0, count);
}

class L3DControlTest : public product_test::ProductTest {
protected:
    void TearDown() override {
        // The variable belongs to the process, not to the test. Left set, it would give the next
        // test's controls a file to choose.
        unsetenv(l3d::kFileEnv);
        ProductTest::TearDown();
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = (folder_ / name).string();
        // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before its path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(L3DControlTest, TheInstallRegistersBothProgIds) {
    for (const char16_t* progId : {l3d::kProgId, l3d::kProgIdVersion1}) {
        IDispatchPtr control = product_test::create(progId);
        ASSERT_TRUE(control) << win::to_utf8(progId);
        I3DControl* typed = nullptr;
        EXPECT_EQ(control->QueryInterface(uuid_of<I3DControl>(), reinterpret_cast<void**>(&typed)), S_OK);
        if (typed) typed->Release();
        // A new control shows nothing until it is given a file.
        EXPECT_EQ(long(method(control, l3d::kDispChooseFile)), 0);
        EXPECT_EQ(DataOf(control), "(none)");
    }
}

TEST_F(L3DControlTest, TakesOnlyAU3DFile) {
    const std::string model = U3DFile("model");
    struct Case {
        const char* what;
        std::string path;
        long taken;
    };
    // The cut header keeps the first 20 of 36 bytes: its marker is right, so it has to be refused
    // for what is missing.
    const Case cases[] = {
        {"no such file", (folder_ / "gone.u3d").string(), 0},
        {"text", file("notes.u3d", "not a model at all, just some words"), 0},
        {"a cut header", file("cut.u3d", model.substr(0, 20)), 0},
        {"a model", file("model.u3d", model), 1},
    };
    for (const Case& c : cases) {
        // Each case gets its own control, so a model taken in one case cannot hide a refusal in
        // another.
        IDispatchPtr control = l3d::NewControl();
        setenv(l3d::kFileEnv, c.path.c_str(), 1);
        EXPECT_EQ(long(method(control, l3d::kDispChooseFile)), c.taken) << c.what;
        if (!c.taken) continue;
        EXPECT_EQ(DataOf(control), model);
        const long handle = long(get(control, l3d::kDispPosterHandle));
        EXPECT_NE(handle, 0);
        _variant_t poster = get(control, l3d::kDispPoster);
        ASSERT_EQ(poster.vt, VT_DISPATCH);
        _variant_t pictureHandle;
        // GetIDsOfNames takes a non-const name, hence the cast. The picture's Handle, found by
        // name as a late-bound caller would, must equal the handle the control gives directly.
        LPOLESTR name = const_cast<LPOLESTR>(u"Handle");
        DISPID id = 0;
        ASSERT_EQ(poster.pdispVal->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        EXPECT_EQ(long(get(poster.pdispVal, id)), handle);
        EXPECT_EQ(long(get(control, l3d::kDispViewCount)), 3);
    }
}

TEST_F(L3DControlTest, KeepsItsModelInAStream) {
    // With the header this makes 70036 bytes, more than a 16-bit length can count.
    const std::string model = U3DFile(std::string(70000, 'q'));
    setenv(l3d::kFileEnv, file("model.u3d", model).c_str(), 1);
    IDispatchPtr first = l3d::NewControl();
    ASSERT_EQ(long(method(first, l3d::kDispChooseFile)), 1);
    IPersistStreamInit* persist = nullptr;
    ASSERT_EQ(first->QueryInterface(uuid_of<IPersistStreamInit>(), reinterpret_cast<void**>(&persist)), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    IStream* stream = SHCreateMemStream(nullptr, 0);
    // TRUE asks Save to clear the dirty flag, which is why IsDirty turns from S_OK to S_FALSE.
    ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    persist->Release();

    IDispatchPtr second = l3d::NewControl();
    ASSERT_EQ(second->QueryInterface(uuid_of<IPersistStreamInit>(), reinterpret_cast<void**>(&persist)), S_OK);
    LARGE_INTEGER start{};
    // Saving left the position behind the last byte. Load reads from the current position, so
    // without the rewind it would find nothing.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(persist->Load(stream), S_OK);
    stream->Release();
    EXPECT_EQ(DataOf(second), model);

    // Bytes that are no model are refused, and the control stays empty.
    const std::string junk = "junk";
    IStream* bad = SHCreateMemStream(reinterpret_cast<const BYTE*>(junk.data()), UINT(junk.size()));
    IDispatchPtr third = l3d::NewControl();
    IPersistStreamInit* other = nullptr;
    ASSERT_EQ(third->QueryInterface(uuid_of<IPersistStreamInit>(), reinterpret_cast<void**>(&other)), S_OK);
    EXPECT_EQ(other->Load(bad), E_FAIL);
    EXPECT_EQ(DataOf(third), "(none)");
    other->Release();
    bad->Release();
    persist->Release();
}

}  // namespace
