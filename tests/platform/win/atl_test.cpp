/*
 * Checks the ATL string classes, their memory manager and CAtlException for the results that
 * ported code relies on. Each test builds its own strings and heaps; the thread's last error and
 * the process heap are the only state from outside. Positions count from 0, and a failed search
 * gives -1.
 */
#include <gtest/gtest.h>

#include <atlbase.h>
#include <atlstr.h>

#include <string>

namespace {

TEST(AtlString, EditingMembers) {
    CStringW s(u"  Deck.Final.PPTX  ");
    s.Trim();
    EXPECT_EQ(s, u"Deck.Final.PPTX");
    EXPECT_EQ(s.GetLength(), 15);
    // Deck takes 0 to 3, Final 5 to 9 and PPTX 11 to 14, so the last dot is at 10 and the
    // extension starts one after it.
    EXPECT_EQ(s.ReverseFind(u'.'), 10);
    EXPECT_EQ(s.Mid(s.ReverseFind(u'.') + 1), u"PPTX");
    EXPECT_EQ(s.Left(4), u"Deck");
    // Right returns a new string, so MakeLower changes that copy and leaves s alone.
    EXPECT_EQ(s.Right(4).MakeLower(), u"pptx");
    EXPECT_EQ(s.Mid(20), u"");  // out of range is clamped, not an error
    EXPECT_EQ(s.Find(u"Final"), 5);
    EXPECT_EQ(s.Find(u'z'), -1);
    EXPECT_EQ(s.CompareNoCase(u"deck.final.pptx"), 0);

    CStringW subject(u"Share %s with %s");
    EXPECT_EQ(subject.Replace(u"%s", u"%s%s"), 2);  // replacement text is not searched again
    EXPECT_EQ(subject, u"Share %s%s with %s%s");

    CStringW f;
    f.Format(u"%s-%d", u"p", 16);
    f += u'!';
    f.AppendFormat(u"[%04X]", 0xAB);
    EXPECT_EQ(f, u"p-16![00AB]");
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(u"<" + f + u">")), u"<p-16![00AB]>");

    // pos carries the place from call to call and must start at 0. Leading and doubled separators
    // are skipped, so ";a;;b;" gives a and b; the next call returns an empty string and sets pos
    // to -1, which marks the end.
    int pos = 0;
    CStringW list(u";a;;b;");
    EXPECT_EQ(list.Tokenize(u";", pos), u"a");
    EXPECT_EQ(list.Tokenize(u";", pos), u"b");
    EXPECT_EQ(list.Tokenize(u";", pos), u"");
    EXPECT_EQ(pos, -1);
}

TEST(AtlString, BufferAndWidthConversion) {
    CStringA utf8;
    char* p = utf8.GetBuffer(8);
    // Eight bytes are three letters, a zero, three more letters and the literal's own terminator.
    std::memcpy(p, "abc\0zzz", 8);
    utf8.ReleaseBuffer();  // length up to the first zero
    EXPECT_EQ(utf8.GetLength(), 3);
    EXPECT_STREQ(utf8, "abc");
    utf8.GetBuffer(10);
    // A given length is used as it is, with no search for a zero, so "abc" is cut to "ab".
    utf8.ReleaseBuffer(2);
    EXPECT_STREQ(utf8, "ab");

    // Between widths through the ANSI code page, as ATL converts.
    CStringW wide("caf\xE9 \x80");
    // In Windows-1252 the byte E9 is e acute and 80 is the euro sign.
    EXPECT_EQ(wide, u"caf\u00e9 \u20ac");
    CStringA back(wide);
    EXPECT_STREQ(back, "caf\xE9 \x80");
    // An explicit code page replaces the ANSI one, so the same letter becomes two bytes.
    EXPECT_STREQ(CW2A(u"\u00e9", CP_UTF8), "\xC3\xA9");
    EXPECT_EQ(std::u16string(CA2W("\xC3\xA9", CP_UTF8)), u"\u00e9");
    EXPECT_EQ(static_cast<LPSTR>(CW2A(nullptr)), nullptr);
    EXPECT_THROW(CStringW().GetAt(0), CAtlException);
}

TEST(AtlString, ManagerOverPrivateHeap) {
    // Declared in this order so that destruction runs backwards: the string goes before its
    // manager, and the manager before the heap it draws on.
    CWin32Heap heap(0, 0, 0);
    CAtlStringMgr manager(&heap);
    CStringA s(&manager);
    EXPECT_EQ(s.GetManager(), &manager);
    EXPECT_TRUE(s.IsEmpty());
    void* block = manager.GetMemoryManager()->Allocate(64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(heap.GetSize(block), 64u);
    block = heap.Reallocate(block, 128);
    EXPECT_EQ(heap.GetSize(block), 128u);
    heap.Free(block);
    // A block belongs to its heap: another heap refuses it.
    void* foreign = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 16);
    EXPECT_FALSE(HeapFree(heap.m_hHeap, 0, foreign));
    // The refused free must leave the block intact, so its last byte still reads as zero and its
    // own heap can free it afterwards.
    EXPECT_EQ(static_cast<char*>(foreign)[15], 0);
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, foreign));
}

TEST(AtlException, CarriesTheHresult) {
    try {
        AtlThrow(E_INVALIDARG);
        // Reached only if AtlThrow returns.
        FAIL();
    } catch (const CAtlException& e) {
        EXPECT_EQ(HRESULT(e), E_INVALIDARG);
    }
    // AtlThrowLastWin32 reads the thread's last error, so it is set immediately before the call.
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    try {
        AtlThrowLastWin32();
    } catch (const CAtlException& e) {
        EXPECT_EQ(e.m_hr, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION));
    }
}

}  // namespace
