/*
 * Opens handmade Zip archives, mostly held in memory, and checks what the package reader gives
 * back or which exception it raises. RawEntry and RawArchive describe the bytes, OpenBytes turns
 * them into a package, and ReadAll drains an entry through its stream. The ZipRead tests cover
 * archives that must open, including ones with odd names, methods or trailing bytes. The
 * ZipReadBadInput tests mostly feed headers that lie about the data and expect a PackageException.
 * Some lookups depend on what was iterated or fetched earlier on the same package, so the order of
 * statements inside a test matters.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>

#include "pkg/char_conv.h"
#include "pkg/package_exception.h"
#include "pkg/zip/zip_package_factory.h"
#include "zip_test_support.h"

namespace {

using namespace pkgtest;
using pkg::PackageException;
using pkg::PackageIOException;

// Repeatable sample text without a random source. The i / 13 term shifts the pattern after each 13
// letters, so it starts "aho" and repeats only after 169 characters: 169 * 7 + 13 = 1196 = 46 *
// 26. It deflates well, yet a misplaced block of data usually shows.
std::string Text(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += char('a' + (i * 7 + i / 13) % 26);
    return s;
}

// Opens the bytes and reads every entry to its end; answers "" when all of
// it worked, else the message of the package exception. Any other outcome
// fails the test.
std::string OpenAndReadAll(const std::string& bytes) {
    // Declared outside the try block so that it outlives the package and iterator, which use it.
    pkg::MemoryPkgFileSystem fs;
    try {
        pkg::PackagePtr package = OpenBytes(fs, bytes);
        pkg::IteratorPtr it;
        package->CreateIterator(it, pkg::DirectoryPtr(), u"");
        // Opening alone is not enough: wrong sizes and checksums come to light only while the data
        // is read.
        for (; it->IsValid(); it->Next())
            if (it->Current()->GetKind() == pkg::kEntryFile) ReadAll(it->Current()->AsFile());
        return "";
    } catch (const PackageException& e) {
        // An empty message would look like success to the caller, so it fails here.
        EXPECT_STRNE(e.what(), "");
        return e.what();
    }
}

// The file system is a member so that it outlives the package handles a test body holds. Each Open
// stores its bytes under the same name, mem.zip.
class ZipRead : public ::testing::Test {
protected:
    pkg::PackagePtr Open(const RawArchive& archive) { return OpenBytes(fs_, archive.Build()); }
    pkg::MemoryPkgFileSystem fs_;
};

TEST_F(ZipRead, ReadsStoredDeflatedAndRawData) {
    // Longer than the 65536-byte block in ReadAll, so the entry takes more than one read.
    const std::string text = Text(100000);
    auto package = Open({{Stored("a.txt", "stored data"), Deflated("dir/b.txt", text), Stored("empty", "")}});
    EXPECT_EQ(ReadAll(package->GetFile(u"a.txt", true)), "stored data");
    // A leading slash and a "." segment make no difference to the lookup. Comparing inside
    // EXPECT_TRUE keeps 100000 characters out of a failure message.
    EXPECT_TRUE(ReadAll(package->GetFile(u"/dir/./b.txt", true)) == text);
    EXPECT_EQ(ReadAll(package->GetFile(u"empty", true)), "");

    pkg::FilePtr b = package->GetFile(u"dir/b.txt", true);
    // A raw read gives the data as it stands in the archive. It can be compared with a fresh
    // RawDeflate because the same input and settings give the same bytes.
    EXPECT_TRUE(ReadAll(b, true) == RawDeflate(text));
    EXPECT_EQ(b->GetSize(), text.size());
    EXPECT_EQ(b->GetCompressedSize(), RawDeflate(text).size());
    EXPECT_EQ(b->GetCrc(), Crc(text));
    EXPECT_EQ(b->GetMethod(), pkg::kDeflated);
}

TEST_F(ZipRead, CharacterReadsSeeksAndBulkReadsAgree) {
    const std::string text = Text(20000);
    auto package = Open({{Deflated("d", text), Stored("s", text)}});
    // The same steps run on both forms, since a deflated entry cannot be positioned by simple
    // arithmetic on the file offset as a stored one can.
    for (const char* name : {"d", "s"}) {
        pkg::StreamPtr stream;
        package->GetFile(pkg::CharConv::FromUtf8(name), true)->OpenStream(stream, std::ios_base::in);
        std::string by_char((std::istreambuf_iterator<char>(*stream)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(by_char == text) << name;

        stream->clear();
        // Seeking from the end needs the uncompressed length, here 20000, so the read starts at
        // 19995.
        stream->seekg(-5, std::ios_base::end);
        std::string tail(5, '\0');
        stream->read(tail.data(), 5);
        EXPECT_EQ(tail, text.substr(text.size() - 5)) << name;
        // The read before this took exactly the five characters left, which does not set eofbit,
        // so no clear() is needed.
        stream->seekg(100);
        EXPECT_EQ(stream->tellg(), 100);
        EXPECT_EQ(stream->get(), text[100]) << name;
        // Steps back right after a seek, when there may be little buffered data before the
        // position.
        EXPECT_TRUE(stream->unget());
        EXPECT_EQ(stream->get(), text[100]) << name;
    }
    // The inflated copy made for seeking serves the next stream.
    EXPECT_TRUE(ReadAll(package->GetFile(u"d", true)) == text);
}

TEST_F(ZipRead, ReadsTheMimeType) {
    // The line break at the end of the entry must not become part of the type.
    auto with = Open({{Stored("mimetype", "application/vnd.oasis.opendocument.text\n"), Stored("a", "x")}});
    EXPECT_EQ(with->ReadMimeType(), u"application/vnd.oasis.opendocument.text");
    // A package without the entry answers an empty string instead of raising an exception.
    auto without = Open({{Stored("a", "x")}});
    EXPECT_EQ(without->ReadMimeType(), u"");
}

// Collects full entry names, not names relative to dir. A null directory means a flat walk over
// the whole archive, while a given one yields its direct children. The set drops order and
// duplicates.
std::set<std::u16string> Names(const pkg::PackagePtr& package, const pkg::DirectoryPtr& dir) {
    std::set<std::u16string> names;
    pkg::IteratorPtr it;
    package->CreateIterator(it, dir, u"");
    for (; it->IsValid(); it->Next()) names.insert(it->Current()->GetName());
    return names;
}

TEST_F(ZipRead, IteratesDirectoriesWithoutTheirRecords) {
    auto package = Open(
        {{Stored("ppt/a.xml", "1"), Stored("ppt/b/c.xml", "2"), Stored("ppt/b/d.xml", "3"), Stored("top.xml", "4")}});
    // No record is named "ppt/", so nothing is found yet. This must stay ahead of the calls below,
    // after which the same question gets another answer.
    EXPECT_EQ(package->GetEntryKind(u"ppt/"), pkg::kEntryNone);
    EXPECT_EQ(Names(package, package->GetRootDirectory()), (std::set<std::u16string>{u"ppt/", u"top.xml"}));
    pkg::DirectoryPtr ppt = package->GetDirectory(u"ppt", false);
    EXPECT_EQ(Names(package, ppt), (std::set<std::u16string>{u"ppt/a.xml", u"ppt/b/"}));
    EXPECT_EQ(ReadAll(package->GetFileAt(u"b/c.xml", ppt, true)), "2");
    // The flat walk gives the four recorded entries and leaves out the directories that are merely
    // implied by their names.
    EXPECT_EQ(Names(package, pkg::DirectoryPtr()).size(), 4u);
    // The implied directory is known by now, unlike at the start of the test.
    EXPECT_EQ(package->GetEntryKind(u"ppt/"), pkg::kEntryDirectory);
}

// A walk down the directory tree of hostile names comes to an end.
size_t Walk(const pkg::PackagePtr& package, const pkg::DirectoryPtr& dir, int depth) {
    // A loop would recurse without end. Past this depth the huge count makes the caller's limit of
    // 100 fail instead.
    if (depth > 20) return 1000000;
    size_t n = 0;
    pkg::IteratorPtr it;
    package->CreateIterator(it, dir, u"");
    for (; it->IsValid(); it->Next()) {
        ++n;
        if (it->Current()->GetKind() == pkg::kEntryDirectory)
            n += Walk(package, it->Current()->AsDirectory(), depth + 1);
    }
    return n;
}

TEST_F(ZipRead, HostileNamesDoNotMakeDirectoryLoops) {
    auto package = Open({{Stored("../evil", "1"), Stored("/abs/x", "2"), Stored("a/../../b/c", "3"),
                          Stored("a/./x", "4"), Stored("ok/y", "5")}});
    // Five entries with short paths give far fewer than 100 nodes, so the limit leaves room
    // without pinning how ".." and empty segments are arranged.
    EXPECT_LT(Walk(package, package->GetRootDirectory(), 0), 100u);
    // Names are keys, never paths on disk: the entry is read as it is named.
    pkg::IteratorPtr it;
    package->CreateIterator(it, pkg::DirectoryPtr(), u"");
    // The flat walk starts with the first record of the archive.
    EXPECT_EQ(it->Current()->GetName(), u"../evil");
    EXPECT_EQ(ReadAll(it->Current()->AsFile()), "1");
}

TEST_F(ZipRead, IllFormedUtf8NamesReadAsReplacementCharacters) {
    const std::string bad = "bad\xFF name";
    // Three kinds of damage: a byte that is never valid, a three-byte sequence cut after two
    // bytes, and an overlong coding of "/". The cut sequence becomes one U+FFFD. The overlong pair
    // becomes two and must not turn into a path separator.
    auto package = Open({{Stored(bad, "x"), Stored("cut\xE4\xB8", "y"), Stored("d\xC0\xAF/f", "z")}});
    // The key is not the UTF-8 the archive holds, so only iteration finds it.
    EXPECT_EQ(package->GetEntryKind(u"bad\uFFFD name"), pkg::kEntryNone);

    std::map<std::u16string, std::string> read;
    pkg::IteratorPtr it;
    package->CreateIterator(it, pkg::DirectoryPtr(), u"");
    for (; it->IsValid(); it->Next()) read[it->Current()->GetName()] = ReadAll(it->Current()->AsFile());
    EXPECT_EQ(read, (std::map<std::u16string, std::string>{
                        {u"bad\uFFFD name", "x"}, {u"cut\uFFFD", "y"}, {u"d\uFFFD\uFFFD/f", "z"}}));
    // The walk above has made the entry known under its decoded name, so a direct lookup now
    // works.
    EXPECT_EQ(ReadAll(package->GetFile(u"bad\uFFFD name", true)), "x");

    // An unchanged entry is copied with its record: the name's bytes stay.
    package->SaveAsPath(u"copy.zip", std::ios_base::out);
    const std::string copy = MemoryBytes(fs_, u"copy.zip");
    // A local header has 30 fixed bytes before the name, and the first entry starts at offset 0.
    EXPECT_EQ(copy.substr(30, bad.size()), bad);
    // These three bytes are U+FFFD in UTF-8. Finding them nowhere shows that no header, local or
    // central, was written from the decoded name.
    EXPECT_EQ(copy.find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(ZipRead, LookupsShareEntriesAndCheckKinds) {
    RawEntry odd = Stored("odd", "zz");
    auto package = Open({{Stored("a", "first"), Stored("a", "second"), Stored("d/", ""), odd}});
    // Of two records with the same name, the first one wins.
    EXPECT_EQ(ReadAll(package->GetFile(u"a", true)), "first");
    // Both spellings lead to the same object, not to two equal ones.
    EXPECT_EQ(package->GetFile(u"a", true).get(), package->GetFile(u"/a", true).get());
    EXPECT_EQ(package->GetEntryKind(u"d/"), pkg::kEntryDirectory);

    const struct {
        std::function<void()> call;
        const char* message;
    } failures[] = {
        {[&] { package->GetFile(u"d/", true); }, "File name must not end in \"/\""},
        {[&] { package->GetFile(u"missing", true); }, "Entry not found"},
        {[&] { package->GetDirectory(u"d", true)->AsFile(); }, "not a file"},
        {[&] { package->GetFile(u"a", true)->AsDirectory(); }, "not a directory"},
        {[&] { package->GetFile(u"a", true)->SetMethod(12); }, "Illegal compression method: 12"},
        {[&] { package->GetFile(u"", true); }, "empty path"},
        {[&] {
             pkg::StreamPtr s;
             package->GetFile(u"a", true)->OpenStream(s, std::ios_base::in | std::ios_base::out);
         },
         "unimplemented"},
        {[&] {
             pkg::StreamPtr s;
             package->GetFile(u"a", true)->OpenStream(s, std::ios_base::binary);
         },
         "Illegal mode"},
        {[&] {
             pkg::IteratorPtr it;
             package->CreateIterator(it, pkg::DirectoryPtr(), u"*.xml");
         },
         "unimplemented"},
    };
    // Messages are compared in full. An exception of another type is not caught here and fails the
    // test.
    for (const auto& f : failures) {
        try {
            f.call();
            ADD_FAILURE() << "no exception, expected " << f.message;
        } catch (const PackageException& e) {
            EXPECT_STREQ(e.what(), f.message);
        }
    }
}

TEST_F(ZipRead, AnyNonZeroMethodIsReadAsDeflate) {
    RawEntry e = Deflated("x", "hello hello hello");
    // Both headers now say 12, while the payload is still deflate data.
    e.method = 12;
    auto package = Open({{e}});
    EXPECT_EQ(package->GetFile(u"x", true)->GetMethod(), pkg::kDeflated);
    EXPECT_EQ(ReadAll(package->GetFile(u"x", true)), "hello hello hello");
}

TEST_F(ZipRead, FindsTheEndRecordBehindTrailingBytes) {
    const std::string zip = RawArchive{{Stored("a", "payload")}}.Build();
    // The end record is 22 bytes, so with 4074 trailing bytes it starts exactly 4096 from the end
    // of the file. With 4075 or 4076 its four-byte signature straddles that distance, which
    // catches a backward search by blocks that forgets to overlap them.
    for (size_t trailing : {0, 1, 3, 4, 5, 4073, 4074, 4075, 4076, 4095, 4096, 4097, 8190, 100000}) {
        std::string bytes = zip + std::string(trailing, '\x7f');
        pkg::MemoryPkgFileSystem fs;
        EXPECT_EQ(ReadAll(OpenBytes(fs, bytes)->GetFile(u"a", true)), "payload") << trailing;
    }
    RawArchive commented{{Stored("a", "payload")}};
    // The longest comment a 16-bit length can state. With "tail" the end record starts 22 + 65535
    // + 4 = 65561 bytes from the end, four more than a search limited to record and comment would
    // cover.
    commented.comment = std::string(65535, 'c');
    pkg::MemoryPkgFileSystem fs;
    EXPECT_EQ(ReadAll(OpenBytes(fs, commented.Build() + "tail")->GetFile(u"a", true)), "payload");
}

TEST(ZipReadBadInput, RaisesPackageExceptionsAndNeverCrashes) {
    const std::string text = Text(5000);
    // With no comment the end record is the last 22 bytes, so the case that cuts 30 bytes also
    // takes 8 from the central directory.
    const std::string good = RawArchive{{Stored("a", "abc"), Deflated("b", text)}}.Build();

    RawEntry early = Deflated("early", text);
    early.payload.resize(early.payload.size() / 2);
    // The header agrees with the cut payload, so the fault shows only inside the deflate stream.
    early.compressed = uint32_t(early.payload.size());

    RawEntry bomb = Deflated("bomb", std::string(8 << 20, '\0'));
    // Inflates to 8 MiB but claims 1000 bytes, with the checksum of just those 1000 zeros. A
    // reader that stopped at the claimed size would see nothing wrong; it has to notice that more
    // data follows.
    bomb.size = 1000;
    bomb.crc = Crc(std::string(1000, '\0'));

    RawEntry short_size = Deflated("short", text);
    // Claims 5001 bytes where inflating gives 5000.
    short_size.size = uint32_t(text.size() + 1);

    RawEntry bad_crc = Stored("crc", "abc");
    bad_crc.crc ^= 1;

    RawEntry stored_lie = Stored("lie", "abc");
    // Both sizes agree, as they must for a stored entry, but only three bytes of data exist.
    stored_lie.compressed = stored_lie.size = 5000000;

    RawEntry wild_offset_zip64 = Stored("z", "abc");
    // A Zip64 block with tag 1, length 8 and the value 0x7FFFFFFFFFFFFFFF, the largest signed
    // 64-bit offset, to which nothing can be added without overflow. The length 12 is passed
    // because the literal contains zero bytes.
    wild_offset_zip64.central_extra = std::string("\x01\x00\x08\x00\xff\xff\xff\xff\xff\xff\xff\x7f", 12);
    // The maxed 32-bit field sends the reader to the Zip64 block for the real offset.
    wild_offset_zip64.offset = 0xFFFFFFFF;
    RawEntry wrong_offset = Stored("w", "abc");
    // One byte into the local header, so the signature does not match.
    wrong_offset.offset = 1;

    RawArchive lying_count{{Stored("a", "abc")}};
    // The directory holds one record of 46 + 1 bytes, while 60000 records would need at least
    // 2760000.
    lying_count.total = 60000;
    RawArchive far_cd{{Stored("a", "abc")}};
    far_cd.cd_offset = 1 << 30;
    RawArchive big_cd{{Stored("a", "abc")}};
    big_cd.cd_size = 0x7FFFFFFF;
    RawArchive zip64_without_locator{{Stored("a", "abc")}};
    // The maxed size announces Zip64 records, but Build writes none.
    zip64_without_locator.cd_size = 0xFFFFFFFF;

    const struct {
        const char* what;
        std::string bytes;
        const char* message;  // null: any package exception
    } cases[] = {
        {"empty file", "", nullptr},
        {"short file", "PK\x03\x04", nullptr},
        {"not a zip", std::string(100, 'x'), "Not a Zip file"},
        {"end record only", std::string("PK\x05\x06", 4) + std::string(18, '\0'), "Not a Zip file"},
        {"no end record", "PK\x03\x04" + std::string(5000, 'x'), "Could not find ECD"},
        {"cut before the end", good.substr(0, good.size() - 1), nullptr},
        {"cut in half", good.substr(0, good.size() / 2), nullptr},
        {"cut in the directory", good.substr(0, good.size() - 30), nullptr},
        {"count larger than the directory", lying_count.Build(),
         "Too many CD entries for the size of the central directory"},
        {"directory beyond the file", far_cd.Build(), "Central directory lies outside the file"},
        {"directory larger than the file", big_cd.Build(), "Central directory lies outside the file"},
        {"Zip64 size without locator", zip64_without_locator.Build(), "Bad Zip64 ECDL signature"},
        {"deflate data ends early", RawArchive{{early}}.Build(), nullptr},
        {"zip bomb", RawArchive{{bomb}}.Build(), "Entry data is longer than its recorded size: bomb"},
        {"size larger than the data", RawArchive{{short_size}}.Build(),
         "Entry data is shorter than its recorded size: short"},
        {"CRC mismatch", RawArchive{{bad_crc}}.Build(), "CRC-32 mismatch in entry crc"},
        {"stored size beyond the file", RawArchive{{stored_lie}}.Build(), nullptr},
        {"offset beyond any file", RawArchive{{wild_offset_zip64}}.Build(), nullptr},
        {"offset off the header", RawArchive{{wrong_offset}}.Build(), "Bad LFH signature"},
    };
    for (const auto& c : cases) {
        const std::string message = OpenAndReadAll(c.bytes);
        EXPECT_NE(message, "") << c.what;
        if (c.message) {
            EXPECT_EQ(message, c.message) << c.what;
        }
    }
}

TEST(ZipReadBadInput, TellsWhichExceptionClass) {
    // The data of "abc" has a nonzero CRC-32, so a recorded zero must count as a mismatch, not as
    // "unknown".
    RawEntry bad_crc = Stored("crc", "abc");
    bad_crc.crc = 0;
    pkg::MemoryPkgFileSystem fs;
    auto package = OpenBytes(fs, RawArchive{{bad_crc}}.Build());
    EXPECT_THROW(ReadAll(package->GetFile(u"crc", true)), PackageIOException);
    // Raw reads are not checked: write passes copy such data as it is.
    EXPECT_EQ(ReadAll(package->GetFile(u"crc", true), true), "abc");
    // The base class is enough here; PackageIOException, expected above, derives from it.
    EXPECT_THROW(OpenBytes(fs, "PK\x03\x04" + std::string(30, '\0')), PackageException);
}

TEST(ZipReadBadInput, ExactlyFullCountWithoutZip64IsAccepted) {
    // 65,535 in the 16-bit count is a true count for writers that go to
    // Zip64 only above it.
    RawArchive archive;
    // The total is left alone, so Build writes the true count, 0xFFFF, which is also the value
    // that marks Zip64.
    for (int i = 0; i < 0xFFFF; ++i) archive.entries.push_back(Stored(std::to_string(i), ""));
    pkg::MemoryPkgFileSystem fs;
    auto package = OpenBytes(fs, archive.Build());
    // Names run from 0 to 65534, so finding the last one shows the directory was read to its end.
    EXPECT_EQ(package->GetEntryKind(u"65534"), pkg::kEntryFile);
}

TEST(ZipOpen, ReportsFileLayerErrorsFromDisk) {
    TempDir dir;
    try {
        // No file system is passed, so this goes to the real disk, with the path in Windows form.
        pkg::zip::GetZipPackageFactory().OpenPackagePath(dir.Windows("missing.zip"), std::ios_base::in);
        FAIL();
    } catch (const PackageIOException& e) {
        EXPECT_STREQ(e.what(), "No such file or directory");
    }
    // Four bytes are enough for the signature check of IsZipPath but not for opening a package.
    PutFile(dir.Linux("short.zip"), "PK\x03\x04");
    EXPECT_THROW(pkg::zip::GetZipPackageFactory().OpenPackagePath(dir.Windows("short.zip"), std::ios_base::in),
                 PackageIOException);
    EXPECT_TRUE(pkg::zip::GetZipPackageFactory().IsZipPath(dir.Windows("short.zip")));
    // Shorter than a signature: the answer is false, not an exception.
    PutFile(dir.Linux("tiny"), "PK");
    EXPECT_FALSE(pkg::zip::GetZipPackageFactory().IsZipPath(dir.Windows("tiny")));
}

}  // namespace
