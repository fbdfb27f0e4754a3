/*
 * Exercises the library's calls and then judges saved files from outside, with qpdf, pikepdf and
 * poppler, so a mistake shared by the library's own reader and writer still shows. A typical test
 * has make_pdf write a small file, opens it as a PDDoc, changes it inside in_frame, saves, closes,
 * and then runs the outside tools. Errors raised by the library come back as in_frame's return
 * value: 0 is expected around ordinary work, a named code around a deliberate failure. A gtest
 * ASSERT inside such a lambda leaves just the lambda, after which in_frame still returns 0.
 */
#include <cstring>
#include <fstream>
#include <sstream>

#include "folio_fixture.h"

using folio_test::in_frame;
using folio_test::run;

namespace {

// Both helpers use EXPECT rather than ASSERT, because ASSERT needs a void function; after a failed
// command the test goes on with whatever output there was.
class Document : public folio_test::FolioTest {
protected:
    // qpdf exits with 0 when it has neither errors nor warnings, so a file that it can read but
    // complains about fails here too. The path sits in single quotes and must not contain one.
    std::string check(const std::string& file) {
        std::string out;
        EXPECT_EQ(run("qpdf --check '" + file + "'", &out), 0) << out;
        return out;
    }
    // The script reaches the shell inside double quotes, so it must hold no double quote, dollar
    // sign or backtick; Python strings in it use single quotes. The answer keeps print's final
    // newline and, through run, anything written to stderr, which is why expected strings end in
    // \n.
    std::string py(const std::string& script) {
        std::string out;
        EXPECT_EQ(run(std::string(PYTHON3) + " -c \"" + script + "\"", &out), 0) << out;
        return out;
    }
};

// Fixed is a 16.16 number: the value times 65536, so 1.0 is 0x10000 and -0.5 is -0x8000.
TEST_F(Document, FixedPointRoundsToNearestAndSaturates) {
    // The smallest step is 1/65536, and 1/131072 is exactly half of it: the tie has to go away
    // from zero, to 1 and to -1. 40000 is beyond the 16.16 range, which ends just below 32768, and
    // has to stop at the limit instead of wrapping round to the other sign.
    struct Case {
        double in;
        Fixed out;
    } cases[] = {{1.0, 0x10000},
                 {-0.5, -0x8000},
                 {1.0 / 131072, 1},
                 {-1.0 / 131072, -1},
                 {40000.0, FOLIO_FIXED_MAX},
                 {-40000.0, FOLIO_FIXED_MIN}};
    for (auto c : cases) EXPECT_EQ(DoubleToFixed(c.in), c.out) << c.in;
    // 65536 / 3 is 21845.33, and 21845 is 0x5555.
    EXPECT_EQ(FixedDiv(IntToFixed(1), IntToFixed(3)), 0x5555);
    FixedMatrix scale{2 * FOLIO_FIXED_ONE, 0, 0, 2 * FOLIO_FIXED_ONE, 0, 0},
        shift{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, 10 * FOLIO_FIXED_ONE, 0};
    FixedMatrix m;
    FixedMatrixConcat(&m, &scale, &shift);  // scale first, then shift
    // FixedRect lists left, top, right, bottom, so this is the unit square. Scaled by 2 and then
    // moved by 10, its right edge is 1 * 2 + 10 = 12; in the opposite order it would be (1 + 10) *
    // 2 = 22, so the numbers below pin the order of concatenation.
    FixedRect r{0, FOLIO_FIXED_ONE, FOLIO_FIXED_ONE, 0}, out;
    FixedMatrixTransformRect(&out, &m, &r);
    EXPECT_EQ(out.left, 10 * FOLIO_FIXED_ONE);
    EXPECT_EQ(out.right, 12 * FOLIO_FIXED_ONE);
    EXPECT_EQ(out.top, 2 * FOLIO_FIXED_ONE);
}

TEST_F(Document, FilesAndStreamsReadThroughWindowsPaths) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the library opens it. It holds 10000 + 3 bytes.
    std::ofstream(path("data.bin")) << std::string(10000, 'x') << "end";
    std::u16string w = windows_path("data.bin");
    ASSERT_EQ(
        in_frame([&] {
            LSFileSys fs = LSGetDefaultFileSys();
            LSPathName p = LSFileSysCreatePathName(fs, AtomFromString("WinUnicodePath"), w.c_str(), nullptr);
            ASSERT_NE(p, nullptr);
            LSFile f = nullptr;
            ASSERT_EQ(LSFileOpen(fs, p, LSFileModeRead, &f), 0);
            EXPECT_EQ(LSFileGetEOF(f), 10003);
            LSFileTimes times{};
            // The struct carries its own size, set by the caller before the call.
            times.size = sizeof times;
            EXPECT_EQ(LSFileSysGetFileTimes(fs, p, &times), 0);
            EXPECT_EQ(times.fileSize, 10003u);
            LSStm s = LSStmNewFromFile(f, 4096);
            // The buffer is larger than the file, so the read has to answer the short count 10003
            // and not fail for lack of data.
            std::string all(20000, '\0');
            EXPECT_EQ(LSStmRead(all.data(), 1, 20000, s), 10003);
            // Index 9999 holds the last x and 10000 the first byte of the tail, so this catches a
            // shift by one byte in either direction.
            EXPECT_EQ(all.substr(9999, 4), "xend");
            // The stream was made from the open file, so it is closed first, then the file, and
            // the path last.
            LSStmClose(s);
            LSFileClose(f);
            LSFileSysReleasePath(fs, p);
            // Another drive names a file, but there is none behind it.
            LSPathName other = LSFileSysCreatePathName(fs, AtomFromString("WinUnicodePath"), u"c:/d\\x.pdf", nullptr);
            ASSERT_NE(other, nullptr);
            char16_t* wide = LSFileSysPathToWide(fs, other);
            // The path went in with a small drive letter and one forward slash; it comes back with
            // a capital letter and backslashes throughout.
            EXPECT_EQ(std::u16string(wide), u"C:\\d\\x.pdf");
            // The wide string belongs to the caller and goes back through LSFree.
            LSFree(wide);
            LSFile none_there = nullptr;
            // Even with the create flag the answer is "not found": a path on a drive without a
            // counterpart must not lead to a new file somewhere else.
            EXPECT_EQ(LSFileOpen(fs, other, LSFileModeRead | LSFileModeWrite | LSFileModeCreate, &none_there),
                      kFileErrNotFound);
            // The same path fails in three ways: LSFileOpen returns a code, the temporary path is
            // null, and PDDocOpen raises. The raise needs a frame of its own, so that the outer
            // body can carry on and release the path.
            EXPECT_EQ(LSFileSysCreateTempPath(fs, other), nullptr);
            EXPECT_EQ(in_frame([&] { PDDocOpen(other, fs, nullptr, false); }), kFileErrNotFound);
            LSFileSysReleasePath(fs, other);
            LSFile none = nullptr;
            LSPathName missing = LSFileSysCreatePathName(fs, AtomFromString("Cstring"), "/nonexistent/x", nullptr);
            EXPECT_EQ(LSFileOpen(fs, missing, LSFileModeRead, &none), kFileErrNotFound);
            LSFileSysReleasePath(fs, missing);
        }),
        0);
}

TEST_F(Document, TextObjectsConvertBetweenEncodings) {
    ASSERT_EQ(in_frame([] {
                  LSText t = LSTextFromCString("caf\xE9 \x80");  // Windows-1252: é and the euro sign
                  auto* w = static_cast<char16_t*>(LSTextGetUnicodeCopy(t, LSUnicodeUTF16Host));
                  EXPECT_EQ(std::u16string(w), u"café €");
                  LSFree(w);
                  // The big-endian copy opens with the byte order mark FE FF. The first character
                  // follows in bytes 2 and 3, high byte first, so the letter is found at index 3.
                  auto* be = static_cast<uint8_t*>(LSTextGetUnicodeCopy(t, LSUnicodeUTF16BE));
                  EXPECT_EQ(be[0], 0xFE);
                  EXPECT_EQ(be[1], 0xFF);
                  EXPECT_EQ(be[3], 'c');
                  LSFree(be);
                  // The length counts bytes, not characters: one for the exclamation mark and two
                  // for the accented letter in UTF-8.
                  LSText tail = LSTextFromBytes("!\xC3\xA9", 3, LSEncodingUTF8);
                  LSTextCat(t, tail);
                  // The searched text spans the seam between the original and the appended part,
                  // so the replacement works only if LSTextCat has joined them into one run of
                  // text in one encoding.
                  LSText find = LSTextFromWide(u"€!");
                  LSText repl = LSTextFromWide(u"[x]");
                  EXPECT_TRUE(LSTextReplace(t, find, repl));
                  auto* u8 = static_cast<char*>(LSTextGetUnicodeCopy(t, LSUnicodeUTF8));
                  EXPECT_STREQ(u8, "café [x]é");
                  LSFree(u8);
                  EXPECT_FALSE(LSTextIsEmpty(t));
                  LSText empty = LSTextNew();
                  EXPECT_TRUE(LSTextIsEmpty(empty));
                  // Appending, searching and replacing leave their arguments with the caller, so
                  // each text is destroyed here once, tail included.
                  for (LSText x : {t, tail, find, repl, empty}) LSTextDestroy(x);
              }),
              0);
}

TEST_F(Document, CosObjectsOfEveryKindRoundTripThroughASave) {
    std::string in = make_pdf("in.pdf", 1), out = path("out.pdf");
    PDDoc doc = open(in);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(in_frame([&] {
                  CosDoc cd = PDDocGetCosDoc(doc);
                  CosObj root = CosDocGetRoot(cd);
                  EXPECT_EQ(CosObjGetType(root), kCosDict);
                  // The 4 is no limit: seven entries end up in this dictionary.
                  CosObj dict = CosNewDict(cd, true, 4);
                  CosDictPut(root, AtomFromString("FolioTest"), dict);
                  CosDictPut(dict, AtomFromString("I"), CosNewInteger(cd, false, 42));
                  // 0x18000 is 98304, and 98304 / 65536 = 1.5, the value pikepdf prints at the
                  // end.
                  CosDictPut(dict, AtomFromString("F"), CosNewFixed(cd, false, 0x18000));
                  CosDictPut(dict, AtomFromString("B"), CosNewBoolean(cd, false, true));
                  CosDictPut(dict, AtomFromString("N"), CosNewName(cd, false, AtomFromString("Sect")));
                  // The string has a zero byte in the middle, so its length is given as 3;
                  // measured as a C string it would end after the first letter.
                  CosDictPut(dict, AtomFromString("S"), CosNewString(cd, false, "a\0b", 3));
                  CosObj arr = CosNewArray(cd, false, 2);
                  // Inserting 2 and then 1 at index 0 gives [1, 2]. Index 99 lies past the end and
                  // appends, which makes [1, 2, 3].
                  CosArrayInsert(arr, 0, CosNewInteger(cd, false, 2));
                  CosArrayInsert(arr, 0, CosNewInteger(cd, false, 1));
                  CosArrayInsert(arr, 99, CosNewInteger(cd, false, 3));
                  CosDictPut(dict, AtomFromString("A"), arr);
                  const char raw[] = "q 1 0 0 1 0 0 cm Q";
                  // The - 1 leaves out the literal's terminating zero, so 18 bytes go in.
                  LSStm data = LSStmNewFromMemory(raw, sizeof raw - 1);
                  CosObj attrs = CosNewDict(cd, false, 1);
                  // The data handed over is plain while the dictionary names FlateDecode. The
                  // checks want the plain bytes back after decoding and the filter still named in
                  // the file, so the library has to do the compressing.
                  CosDictPut(attrs, AtomFromString("Filter"), CosNewName(cd, false, AtomFromString("FlateDecode")));
                  CosObj stream = CosNewStream(cd, true, data, 0, true, attrs, CosNewNull(), -1);
                  // The source stream is closed before anything reads the new one, so the Cos
                  // stream cannot depend on it later.
                  LSStmClose(data);
                  CosDictPut(dict, AtomFromString("St"), stream);

                  // A key that is absent gives a null Cos object, which compares equal to a newly
                  // made one; it is not an error.
                  EXPECT_EQ(CosObjGetType(CosDictGet(dict, AtomFromString("Missing"))), kCosNull);
                  EXPECT_TRUE(CosObjEqual(CosDictGet(dict, AtomFromString("Missing")), CosNewNull()));
                  EXPECT_TRUE(CosObjEqual(CosDictGet(root, AtomFromString("FolioTest")), dict));
                  EXPECT_EQ(CosArrayLength(arr), 3);
                  EXPECT_EQ(CosIntegerValue(CosArrayGet(arr, 2)), 3);
                  int64_t len = 0;
                  CosStringValue(CosDictGet(dict, AtomFromString("S")), &len);
                  EXPECT_EQ(len, 3);
                  EXPECT_EQ(CosFixedValue(CosDictGet(dict, AtomFromString("F"))), 0x18000);
                  EXPECT_EQ(CosNameValue(CosDictGet(dict, AtomFromString("N"))), AtomFromString("Sect"));
                  // Read before any save, so this tests the stream in memory; pikepdf repeats the
                  // test on the file below.
                  LSStm back = CosStreamOpenStm(stream, kCosStreamDecoded);
                  char buf[64] = {};
                  EXPECT_EQ(LSStmRead(buf, 1, 64, back), int32_t(sizeof raw - 1));
                  EXPECT_STREQ(buf, raw);
                  LSStmClose(back);
                  // CosNewInteger raises on the null document while the arguments are still being
                  // evaluated, so CosDictPut is not entered and X is not added. The count of seven
                  // below relies on that.
                  EXPECT_EQ(in_frame([&] { CosDictPut(dict, AtomFromString("X"), CosNewInteger(nullptr, false, 1)); }),
                            kFolioErrBadParameter);
                  // The callback is a plain function pointer and cannot capture, so the counter
                  // travels through the void pointer.
                  struct Count {
                      int n = 0;
                  } count;
                  // The comma expression counts the entry and then returns true. Seven are
                  // expected: I, F, B, N, S, A and St.
                  CosDictEnum(
                      dict, [](CosObj, CosObj, void* c) { return ++static_cast<Count*>(c)->n, true; }, &count);
                  EXPECT_EQ(count.n, 7);

                  // A deep copy into another document keeps the stream's bytes.
                  PDDoc other = PDDocCreate();
                  // The copy must belong to the other document. That document is closed before the
                  // source is saved, so the source must not lean on it either.
                  CosObj copy = CosObjCopy(dict, PDDocGetCosDoc(other), true);
                  EXPECT_EQ(CosObjGetDoc(copy), PDDocGetCosDoc(other));
                  EXPECT_EQ(CosObjGetType(CosDictGet(copy, AtomFromString("St"))), kCosStream);
                  PDDocClose(other);
              }),
              0);
    save(doc, out);
    PDDocClose(doc);
    check(out);
    // Each value is converted to a plain Python type, so the comparison does not depend on how
    // pikepdf prints its own objects.
    std::string got = py("import pikepdf; d=pikepdf.open('" + out +
                         "').Root.FolioTest; print(int(d.I), float(d.F), bool(d.B), d.N, list(map(int, d.A)), "
                         "d.St.read_bytes().decode(), d.St.Filter)");
    EXPECT_EQ(got, "42 1.5 True /Sect [1, 2, 3] q 1 0 0 1 0 0 cm Q /FlateDecode\n");
}

// Reals are written with five (fixed) or six (double) decimals at most and
// no trailing zeros; whole numbers keep their zeros.
TEST_F(Document, RealsAreWrittenShortest) {
    // The saved text itself is compared, because a numeric comparison would accept 1.50 for 1.5 or
    // 100.0 for 100.
    std::string in = make_pdf("in.pdf", 1), out = path("reals.pdf");
    PDDoc doc = open(in);
    ASSERT_EQ(in_frame([&] {
                  CosDoc cd = PDDocGetCosDoc(doc);
                  CosObj arr = CosNewArray(cd, false, 10);
                  // Fixed(1) is 1/65536, about 0.0000153, which five decimals round to 0.00002.
                  // 0x20000 must come out as 2 without a decimal point, and 100 must not lose its
                  // zeros when trailing ones are stripped.
                  for (Fixed f : {Fixed(0x18000), Fixed(0x20000), Fixed(-0x4000), Fixed(1), Fixed(0), Fixed(100 << 16)})
                      CosArrayInsert(arr, FOLIO_AFTER_LAST, CosNewFixed(cd, false, f));
                  // Six decimals cut 12345.678912345 to 12345.678912 and turn 1e-7 into a plain 0,
                  // without an exponent, which PDF syntax does not have.
                  for (double d : {12345.678912345, 1e-7, 100.0, -2.5})
                      CosArrayInsert(arr, FOLIO_AFTER_LAST, CosNewDouble(cd, false, d));
                  CosDictPut(CosDocGetRoot(cd), AtomFromString("Reals"), arr);
              }),
              0);
    save(doc, out);
    PDDocClose(doc);
    // The brackets are stripped and the rest is split and joined again, so the spacing inside the
    // array does not matter.
    std::string got = py("import pikepdf; print(' '.join(pikepdf.open('" + out +
                         "').Root.Reals.unparse().decode().strip('[] ').split()))");
    EXPECT_EQ(got, "1.5 2 -0.25 0.00002 0 100 12345.678912 0 100 -2.5\n");
}

TEST_F(Document, PagesBoxesAndInsertionSaveOverTheSource) {
    std::string file = make_pdf("pages.pdf", 3, "1.4");
    PDDoc doc = open(file);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(in_frame([&] {
                  int16_t major = 0, minor = 0;
                  PDDocGetVersion(doc, &major, &minor);
                  // Major and minor in one number: 1 * 10 + 4 is 14.
                  EXPECT_EQ(major * 10 + minor, 14);
                  EXPECT_EQ(PDDocGetNumPages(doc), 3);
                  PDPage p = PDDocAcquirePage(doc, 0);
                  FixedRect media, crop, trim;
                  PDPageGetMediaBox(p, &media);
                  EXPECT_EQ(media.right, 612 * FOLIO_FIXED_ONE);
                  EXPECT_EQ(media.top, 792 * FOLIO_FIXED_ONE);
                  PDPageGetCropBox(p, &crop);
                  EXPECT_EQ(crop.top, media.top) << "a missing crop box is the media box";
                  // The crop box is made smaller than the media box before the trim box is read.
                  // With a right edge of 400 against 612, the check can tell which of the two the
                  // trim box falls back to.
                  FixedRect small{0, 500 * FOLIO_FIXED_ONE, 400 * FOLIO_FIXED_ONE, 0};
                  PDPageSetCropBox(p, &small);
                  PDPageGetBox(p, AtomFromString("TrimBox"), &trim);
                  EXPECT_EQ(trim.right, small.right) << "a missing trim box is the crop box";
                  PDPageSetRotate(p, 90);
                  FixedMatrix m;
                  PDPageGetDefaultMatrix(p, &m);
                  // A quarter turn takes the scale out of a and d and puts it into b and c, so b
                  // is 1 here and would be 0 on an upright page.
                  EXPECT_EQ(m.b, FOLIO_FIXED_ONE);
                  PDPageRelease(p);
                  FixedRect box{0, 100 * FOLIO_FIXED_ONE, 200 * FOLIO_FIXED_ONE, 0};
                  // Creating after page 0 makes the new page number 1 and pushes the old second
                  // and third pages to 2 and 3.
                  PDPage added = PDDocCreatePage(doc, 0, &box);
                  EXPECT_EQ(PDPageGetNumber(added), 1);
                  PDPageRelease(added);
                  // Index 3 is now the original third page. Removing it brings the count back to
                  // three, and index 3 becomes the first one out of range for the check that
                  // follows.
                  PDDocDeletePages(doc, 3, 3);
                  EXPECT_EQ(PDDocGetNumPages(doc), 3);
                  EXPECT_EQ(in_frame([&] { PDDocAcquirePage(doc, 3); }), kPDErrBadPageIndex);
                  LSText key = LSTextFromCString("Title"), value = LSTextFromWide(u"Überblick");
                  // Key and value are destroyed straight after the call, long before the save, so
                  // the document must hold its own copy.
                  PDDocSetInfoText(doc, key, value);
                  LSTextDestroy(key);
                  LSTextDestroy(value);
                  CosDocSetMinorVersion(PDDocGetCosDoc(doc), 7);
              }),
              0);
    // An empty name makes the fixture pass a null path, which means the file the document came
    // from.
    save(doc, "");  // in place: over the file qpdf is still reading from
    PDDocClose(doc);
    check(file);
    // Page index 1 is the inserted page. Its rectangle was given as left 0, top 100, right 200,
    // bottom 0 and appears in the file in PDF order, [0, 0, 200, 100].
    EXPECT_EQ(py("import pikepdf; p=pikepdf.open('" + file +
                 "'); print(p.pdf_version, len(p.pages), [int(x) for x in p.pages[1].MediaBox], "
                 "int(p.pages[0].Rotate), str(p.docinfo.Title))"),
              "1.7 3 [0, 0, 200, 100] 90 Überblick\n");
    // The page texts tell which pages survived, which the count alone cannot: the first two must
    // be there and the third must not. run assigns its output, so the string can be used again for
    // pdfinfo.
    std::string text;
    EXPECT_EQ(run("pdftotext -layout '" + file + "' -", &text), 0) << text;
    EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("Page 3"), std::string::npos) << "the deleted page is gone: " << text;
    EXPECT_EQ(run("pdfinfo '" + file + "'", &text), 0) << text;
    EXPECT_NE(text.find("Pages:           3"), std::string::npos) << text;
    EXPECT_NE(text.find("Title:           Überblick"), std::string::npos) << text;
    // Saving in place may need a second file for a while; by now the test's directory must hold
    // nothing but PDFs.
    for (auto f : std::filesystem::directory_iterator(dir_))
        EXPECT_EQ(f.path().extension(), ".pdf") << "no temporary file is left: " << f.path();
}

// Four inputs that cannot be opened: half a file, a damaged cross-reference keyword, plain text
// and a path with nothing behind it.
TEST_F(Document, BrokenInputGivesAnErrorCodeThroughTheFrame) {
    std::string good = make_pdf("good.pdf", 2);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        bytes = ss.str();
    }
    // The stream is a temporary, so the file is complete and closed before its path is returned.
    auto write = [&](const std::string& name, const std::string& data) {
        std::ofstream(path(name), std::ios::binary) << data;
        return path(name);
    };
    std::string damaged_xref = bytes;
    // Four letters replace four, so every offset in the file stays right and only the keyword is
    // damaged. The search has to succeed, since replace throws std::out_of_range for npos.
    damaged_xref.replace(damaged_xref.find("xref"), 4, "xrxf");
    std::string cases[] = {write("truncated.pdf", bytes.substr(0, bytes.size() / 2)), write("xref.pdf", damaged_xref),
                           write("text.pdf", "not a pdf at all"), path("missing.pdf")};
    for (const auto& f : cases) {
        FolioError code = in_frame([&] {
            LSPathName p = LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("Cstring"), f.c_str(),
                                                   nullptr);
            PDDoc d = nullptr;
            // The inner frame keeps the raise from jumping over the release of the path. When the
            // open raises, the assignment does not happen and d stays null.
            FolioError inner = in_frame([&] { d = PDDocOpen(p, LSGetDefaultFileSys(), nullptr, false); });
            LSFileSysReleasePath(LSGetDefaultFileSys(), p);
            if (d) PDDocClose(d);
            // Raised again so that the outer frame reports the code, which tests a raise from
            // within the body after an inner frame has already handled one.
            if (inner) RaiseError(inner);
        });
        // It matters only that an error arrives, not which one, since the four inputs fail for
        // different reasons.
        EXPECT_NE(code, 0) << f;
    }
}

// Compatibility levels as the security pass writes them, and the handler
// revision each gives.
TEST_F(Document, StandardSecurityEncryptsWithTheRevisionOfEachLevel) {
    // The first two rows differ only in level, 5 against 6, and move from revision 2 to 3. The
    // last two differ only in flavour, 2 against 6, and move from 4 to 6. So both fields must have
    // an effect of their own.
    struct Case {
        int32_t method, flavour, level;
        int revision;
    } cases[] = {{2, 0, 5, 2}, {2, 0, 6, 3}, {3, 0, 6, 3}, {4, 2, 6, 4}, {4, 6, 6, 6}};
    for (auto c : cases) {
        std::string in = make_pdf("plain.pdf", 1, "1.7");
        // Two rows expect revision 3 and so share one output name; the later round overwrites the
        // earlier file, whose document is closed by then.
        std::string out = path("secure" + std::to_string(c.revision) + ".pdf");
        PDDoc doc = open(in);
        ASSERT_EQ(in_frame([&] {
                      PDDocSetNewCryptHandler(doc, AtomFromString("Standard"));
                      // The cast holds because the handler chosen just above is the standard one;
                      // the handler must therefore be set before its data is asked for.
                      auto* s = static_cast<StdSecurityData*>(PDDocNewSecurityData(doc));
                      ASSERT_NE(s, nullptr);
                      s->encryptMethod = c.method;
                      s->keyFlavour = c.flavour;
                      s->securityLevel = c.level;
                      // All permission bits are set except copy and edit. That is why pikepdf and
                      // pdfinfo below must report printing as allowed and extraction and changes
                      // as refused.
                      s->perms = 0xFFFFFFFF & ~uint32_t(PDPermCopy | PDPermEdit);
                      char* user = PDDocMakePasswordBlock("user");
                      // The user password goes in as a block of 32 bytes copied by length, the
                      // owner password as an ordinary terminated string. The block is the caller's
                      // to free once copied.
                      std::memcpy(s->userPassword, user, 32);
                      LSFree(user);
                      std::strcpy(s->ownerPassword, "owner");
                      s->hasUserPassword = s->newUserPassword = 1;
                      s->hasOwnerPassword = s->newOwnerPassword = 1;
                      s->encryptMetadata = 1;
                      PDDocSetNewSecurityData(doc, s);
                      PDDocSetFlags(doc, PDDocRequiresFullSave);
                  }),
                  0);
        save(doc, out);
        PDDocClose(doc);
        std::string got = py("import pikepdf; p=pikepdf.open('" + out +
                             "', password='user'); e=p.encryption; a=p.allow; print(e.R, a.extract, a.modify_other, "
                             "a.print_lowres)");
        EXPECT_EQ(got, std::to_string(c.revision) + " False False True\n") << "revision " << c.revision;
        std::string info;
        EXPECT_EQ(run("pdfinfo -upw user '" + out + "'", &info), 0) << info;
        // Only the start of poppler's list is matched; the permissions that follow it on the line
        // are left open.
        EXPECT_NE(info.find("Encrypted:       yes (print:yes copy:no change:no"), std::string::npos) << info;
        EXPECT_NE(run("pdfinfo -upw wrong '" + out + "'", &info), 0) << "poppler takes no wrong password";
        std::string out_text;
        EXPECT_NE(run("qpdf --check --password=wrong '" + out + "'", &out_text), 0);

        // The library must refuse a wrong password itself. The inner frame lets the path be
        // released before the code is raised again, and had the open succeeded, the code would be
        // 0 and the check below would fail.
        FolioError wrong = in_frame([&] {
            LSPathName p = LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("Cstring"), out.c_str(),
                                                   nullptr);
            PDDoc d = nullptr;
            FolioError e = in_frame([&] { d = PDDocOpenWithPassword(p, LSGetDefaultFileSys(), "nope", false); });
            LSFileSysReleasePath(LSGetDefaultFileSys(), p);
            if (d) PDDocClose(d);
            if (e) RaiseError(e);
        });
        EXPECT_EQ(wrong, kPDErrBadPassword);
    }
}

TEST_F(Document, XmpPropertiesAndEmbeddedFilesTree) {
    std::string in = make_pdf("meta.pdf", 1), out = path("meta_out.pdf");
    PDDoc doc = open(in);
    ASSERT_EQ(in_frame([&] {
                  // A document without metadata answers null here, so the first property written
                  // below also has to create the packet.
                  EXPECT_EQ(PDDocGetXAPMetadata(doc), nullptr);
                  LSText ns = LSTextFromCString("http://www.aiim.org/pdfua/ns/id/"),
                         prefix = LSTextFromCString("pdfuaid"), part = LSTextFromCString("part"),
                         one = LSTextFromCString("1"), two = LSTextFromCString("2");
                  PDDocSetXAPMetadataProperty(doc, ns, prefix, part, two);
                  PDDocSetXAPMetadataProperty(doc, ns, prefix, part, one);  // replaces, does not repeat
                  LSText got = PDDocGetXAPMetadataProperty(doc, ns, part);
                  ASSERT_NE(got, nullptr);
                  auto* u8 = static_cast<char*>(LSTextGetUnicodeCopy(got, LSUnicodeUTF8));
                  EXPECT_STREQ(u8, "1");
                  LSFree(u8);
                  for (LSText t : {ns, prefix, part, one, two, got}) LSTextDestroy(t);

                  // With false the tree is only looked up, so this has to come before the call
                  // with true. The third call must find the tree made by the second and not build
                  // another.
                  EXPECT_EQ(CosObjGetType(PDDocGetOrCreateEmbeddedFiles(doc, false)), kCosNull);
                  CosObj tree = PDDocGetOrCreateEmbeddedFiles(doc, true);
                  EXPECT_EQ(CosObjGetType(tree), kCosDict);
                  EXPECT_TRUE(CosObjEqual(tree, PDDocGetOrCreateEmbeddedFiles(doc, true)));
              }),
              0);
    save(doc, out);
    PDDocClose(doc);
    check(out);
    // The property is looked up by its full namespace in braces, so the result does not depend on
    // the prefix in the file.
    EXPECT_EQ(
        py("import pikepdf; p=pikepdf.open('" + out +
           "'); m=p.open_metadata(); print(m.get('{http://www.aiim.org/pdfua/ns/id/}part')); print('/EmbeddedFiles' in p.Root.Names)"),
        "1\nTrue\n");
}

// The Dublin Core properties XMP defines as arrays are written as arrays,
// one item, and read back as that item; a second write replaces it.
TEST_F(Document, XmpDublinCoreArrays) {
    std::string in = make_pdf("dc.pdf", 1), out = path("dc_out.pdf");
    PDDoc doc = open(in);
    // The texts are made and destroyed within each call, so the metadata cannot refer to them
    // afterwards. An error raised inside leaves as an exception, which is why the lambda is called
    // within in_frame.
    auto set = [&](const char* name, const char* value) {
        LSText ns = LSTextFromCString("http://purl.org/dc/elements/1.1/"), prefix = LSTextFromCString("dc"),
               n = LSTextFromCString(name), v = LSTextFromCString(value);
        PDDocSetXAPMetadataProperty(doc, ns, prefix, n, v);
        for (LSText t : {ns, prefix, n, v}) LSTextDestroy(t);
    };
    ASSERT_EQ(in_frame([&] {
                  set("title", "Draft");
                  set("title", "Road trip");
                  set("creator", "Ana Lima");
                  set("format", "application/pdf");
                  LSText ns = LSTextFromCString("http://purl.org/dc/elements/1.1/"), n = LSTextFromCString("title");
                  // The reader must hand out the item's text, not the array around it. The
                  // returned text is the caller's and is destroyed with the others.
                  LSText got = PDDocGetXAPMetadataProperty(doc, ns, n);
                  ASSERT_NE(got, nullptr);
                  auto* u8 = static_cast<char*>(LSTextGetUnicodeCopy(got, LSUnicodeUTF8));
                  EXPECT_STREQ(u8, "Road trip");
                  LSFree(u8);
                  for (LSText t : {ns, n, got}) LSTextDestroy(t);
              }),
              0);
    save(doc, out);
    PDDocClose(doc);
    check(out);
    // pikepdf shows the array forms differently: the title's language alternative as a string, the
    // creator's ordered list as a Python list, the format as plain text. Counting the opening
    // title tag shows that the second write left no duplicate element.
    EXPECT_EQ(py("import pikepdf; p=pikepdf.open('" + out +
                 "'); m=p.open_metadata(); x=p.Root.Metadata.read_bytes().decode();"
                 " print(m['dc:title'], m['dc:creator'], m['dc:format'], x.count('<dc:title>'))"),
              "Road trip ['Ana Lima'] application/pdf 1\n");
}

}  // namespace
