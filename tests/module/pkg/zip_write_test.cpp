/*
 * Checks how zip packages are written, both by reading entries back and by looking at raw header
 * bytes, with archives kept in an in-memory file system. The usual path is to open a package, fill
 * entries, run BeginWrite and then FinishWrite, or one call to SaveAsPath, and reopen the result
 * as a second package. Entries filled before BeginWrite wait for the pass, while those written
 * between the two calls belong to the running pass. The fixture's file system is shared by the
 * packages of a test, so a space limit or unseekable mode stays in force until the test resets it.
 */
#include <gtest/gtest.h>

#include "pkg/package_exception.h"
#include "pkg/zip/zip_package_factory.h"
#include "pkg/zip/zip_records.h"
#include "zip_test_support.h"

namespace {

using namespace pkgtest;
using pkg::PackageException;
using pkg::zip::Get16;
using pkg::zip::Get32;

const auto kIn = std::ios_base::in;
const auto kOut = std::ios_base::out;
// Reading is included because tests also read entries back through the package that wrote them.
const auto kNew = std::ios_base::in | std::ios_base::out | std::ios_base::trunc;

// The content depends only on n and seed, so a test can rebuild the expected text instead of
// keeping it. With seed 1, indexes 0 to 6 give A to G and index 7 gives I, since 7 + 7/7 is 8. The
// text repeats every 91 characters, because 91 + 13 is 4 * 26, so long texts deflate well.
std::string Text(size_t n, int seed = 1) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += char('A' + (i * seed + i / 7) % 26);
    return s;
}

struct EndRecord {
    uint16_t total;
    uint32_t cd_size;
    uint32_t cd_offset;
    size_t position;
};

// Searches from the back because the end record is the last structure in the archive. The field
// offsets 10, 12 and 16 count from its signature, and the bytes must contain such a record, as the
// found position is used directly.
EndRecord ReadEnd(const std::string& bytes) {
    const size_t at = bytes.rfind(std::string("PK\x05\x06", 4));
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
    return {Get16(p + 10), Get32(p + 12), Get32(p + 16), at};
}

class ZipWrite : public ::testing::Test {
protected:
    // A package saved in memory holding a, b (deflated) and c (stored).
    std::string Sample() {
        auto package = pkg::zip::GetZipPackageFactory().OpenPackagePath(u"sample.zip", kNew, &fs_);
        // Passing false lets GetFile make an entry that does not exist yet.
        WriteAll(package->GetFile(u"a.txt", false), "alpha");
        WriteAll(package->GetFile(u"dir/b.txt", false), Text(50000));
        pkg::FilePtr c = package->GetFile(u"c.bin", false);
        c->SetMethod(pkg::kStored);
        WriteAll(c, "stored");
        package->BeginWrite();
        package->FinishWrite();
        // The archive also stays in fs_, so a test that only wants to reopen it can ignore the
        // returned bytes.
        return MemoryBytes(fs_, u"sample.zip");
    }
    // Even with the default read mode the package can be changed and saved in place, as the update
    // tests do.
    pkg::PackagePtr Reopen(const std::u16string& path, std::ios_base::openmode mode = kIn) {
        return pkg::zip::GetZipPackageFactory().OpenPackagePath(path, mode, &fs_);
    }
    pkg::MemoryPkgFileSystem fs_;
};

TEST_F(ZipWrite, WritesANewArchiveThatReadsBack) {
    const std::string bytes = Sample();
    auto package = Reopen(u"sample.zip");
    EXPECT_EQ(ReadAll(package->GetFile(u"a.txt", true)), "alpha");
    EXPECT_TRUE(ReadAll(package->GetFile(u"dir/b.txt", true)) == Text(50000));
    EXPECT_EQ(ReadAll(package->GetFile(u"c.bin", true)), "stored");
    EXPECT_EQ(package->GetFile(u"dir/b.txt", true)->GetMethod(), pkg::kDeflated);
    // A strictly smaller size shows that the data was really compressed, not just labelled as
    // deflated.
    EXPECT_LT(package->GetFile(u"dir/b.txt", true)->GetCompressedSize(), 50000u);
    EXPECT_EQ(package->GetFile(u"c.bin", true)->GetMethod(), pkg::kStored);

    const EndRecord end = ReadEnd(bytes);
    EXPECT_EQ(end.total, 3);
    // The central directory must end exactly where the end record begins, so a wrong offset or
    // size shows up here.
    EXPECT_EQ(end.cd_offset + end.cd_size, end.position);
}

TEST_F(ZipWrite, NamesBeyondAsciiAreStoredAsUtf8) {
    const std::u16string key = u"docProps/\u00FCber \u4E2D\U0001F600.xml";
    // The literal is split because a hex escape takes in every hex digit that follows: the b and e
    // of "ber" would become part of \xBC.
    const std::string utf8 =
        "docProps/\xC3\xBC"
        "ber \xE4\xB8\xAD\xF0\x9F\x98\x80.xml";
    auto package = pkg::zip::GetZipPackageFactory().OpenPackagePath(u"u.zip", kNew, &fs_);
    WriteAll(package->GetFile(key, false), "content");
    package->BeginWrite();
    package->FinishWrite();

    const std::string bytes = MemoryBytes(fs_, u"u.zip");
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    // The first local header starts at byte 0, with flags at 6, the name length at 26 and the name
    // at 30. The length counts UTF-8 bytes: 26 here, against 21 UTF-16 units in the key.
    EXPECT_EQ(Get16(b + 26), utf8.size());
    EXPECT_EQ(bytes.substr(30, utf8.size()), utf8);
    EXPECT_EQ(Get16(b + 6) & pkg::zip::kFlagUtf8, pkg::zip::kFlagUtf8);
    // The central record repeats the flags and the name at its own offsets, 8 and 46, and both
    // copies must agree.
    const size_t central = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    EXPECT_EQ(Get16(b + central + 8) & pkg::zip::kFlagUtf8, pkg::zip::kFlagUtf8);
    EXPECT_EQ(bytes.substr(central + 46, utf8.size()), utf8);

    auto back = Reopen(u"u.zip");
    // The leading slash and the "." segment are normalized away, so this path finds the same
    // entry.
    EXPECT_EQ(ReadAll(back->GetFile(u"/docProps/./\u00FCber \u4E2D\U0001F600.xml", true)), "content");
    pkg::IteratorPtr it;
    back->CreateIterator(it, back->GetDirectory(u"docProps", false), u"");
    ASSERT_TRUE(it->IsValid());
    EXPECT_EQ(it->Current()->GetName(), key);
}

TEST_F(ZipWrite, EmptyEntriesAreStoredAndAnEmptyPackageIsAValidArchive) {
    auto package = pkg::zip::GetZipPackageFactory().OpenPackagePath(u"e.zip", kNew, &fs_);
    package->GetFile(u"nothing", false);  // made, never written: an empty file
    package->BeginWrite();
    WriteAll(package->GetFile(u"during", false), "");
    package->FinishWrite();
    EXPECT_EQ(package->GetFile(u"nothing", true)->GetMethod(), pkg::kStored);
    // Even empty input deflates to two bytes, so a size of zero is possible only when the entry is
    // stored.
    EXPECT_EQ(package->GetFile(u"during", true)->GetCompressedSize(), 0u);
    EXPECT_EQ(ReadAll(package->GetFile(u"during", true)), "");

    auto empty = pkg::zip::GetZipPackageFactory().OpenPackagePath(u"none.zip", kNew, &fs_);
    empty->BeginWrite();
    empty->FinishWrite();
    // An end record without a comment is 22 bytes, so nothing else was written.
    EXPECT_EQ(MemoryBytes(fs_, u"none.zip").size(), 22u);
}

TEST_F(ZipWrite, UpdatingInPlaceKeepsUnchangedEntries) {
    Sample();
    auto package = Reopen(u"sample.zip");
    WriteAll(package->GetFile(u"a.txt", true), "changed");
    EXPECT_TRUE(package->IsModified());
    // The new text is readable from the package before any pass has saved it.
    EXPECT_EQ(ReadAll(package->GetFile(u"a.txt", true)), "changed");
    package->BeginWrite();
    package->FinishWrite();
    EXPECT_FALSE(package->IsModified());
    EXPECT_EQ(fs_.FileCount(), 1u);  // no temporary file left beside it

    auto again = Reopen(u"sample.zip");
    EXPECT_EQ(ReadAll(again->GetFile(u"a.txt", true)), "changed");
    EXPECT_TRUE(ReadAll(again->GetFile(u"dir/b.txt", true)) == Text(50000));
    EXPECT_EQ(ReadAll(again->GetFile(u"c.bin", true)), "stored");
    // The changed entry takes the place of the old one in the directory instead of being listed
    // beside it.
    EXPECT_EQ(ReadEnd(MemoryBytes(fs_, u"sample.zip")).total, 3);
}

TEST_F(ZipWrite, AFailedUpdateLeavesTheArchiveAsItWas) {
    const std::string before = Sample();
    auto package = Reopen(u"sample.zip");
    WriteAll(package->GetFile(u"big", false), Text(200000, 3));
    package->GetFile(u"big", true)->SetMethod(pkg::kStored);
    // Set only after the content was handed over, so that the save fails and not WriteAll. Stored,
    // the entry needs 200000 bytes, twice the limit; deflated, this repeating text would fit.
    fs_.SetSpaceLeft(100000);
    EXPECT_THROW(
        {
            package->BeginWrite();
            package->FinishWrite();
        },
        pkg::PackageIOException);
    fs_.SetSpaceLeft(-1);
    EXPECT_TRUE(MemoryBytes(fs_, u"sample.zip") == before);
    EXPECT_EQ(fs_.FileCount(), 1u);
    // After the failure the package must still read unchanged entries from the old archive.
    EXPECT_TRUE(ReadAll(package->GetFile(u"dir/b.txt", true)) == Text(50000));

    // The same package saves once there is room again.
    package->BeginWrite();
    package->FinishWrite();
    EXPECT_TRUE(ReadAll(Reopen(u"sample.zip")->GetFile(u"big", true)) == Text(200000, 3));
}

TEST_F(ZipWrite, SavingCopiesUnchangedDataByteForByte) {
    const std::string before = Sample();
    auto package = Reopen(u"sample.zip");
    pkg::FilePtr b = package->GetFile(u"dir/b.txt", true);
    // Reads the compressed bytes as they lie in the archive, for comparison with those in the
    // copy.
    const std::string raw = ReadAll(b, true);
    const uint32_t crc = b->GetCrc();
    package->SaveAsPath(u"copy.zip", kOut);
    EXPECT_EQ(package->GetArchivePath(), u"copy.zip");
    EXPECT_TRUE(MemoryBytes(fs_, u"sample.zip") == before);

    auto copy = Reopen(u"copy.zip");
    pkg::FilePtr b2 = copy->GetFile(u"dir/b.txt", true);
    EXPECT_TRUE(ReadAll(b2, true) == raw);
    EXPECT_EQ(b2->GetCrc(), crc);
    EXPECT_TRUE(ReadAll(b2) == Text(50000));
    // The package itself now reads from the copy it wrote.
    EXPECT_EQ(ReadAll(package->GetFile(u"a.txt", true)), "alpha");
}

TEST_F(ZipWrite, RewritingAnEntryDuringAPassReplacesIt) {
    Sample();
    auto package = Reopen(u"sample.zip");
    package->AttachTargetPath(u"out.zip", kOut);  // copies every entry
    WriteAll(package->GetFile(u"a.txt", true), "new alpha");
    WriteAll(package->GetFile(u"a.txt", true), "newest alpha");
    package->FinishWrite();
    EXPECT_EQ(ReadAll(package->GetFile(u"a.txt", true)), "newest alpha");
    auto out = Reopen(u"out.zip");
    EXPECT_EQ(ReadAll(out->GetFile(u"a.txt", true)), "newest alpha");
    // The copy of a.txt made at the start and the first rewrite are both superseded, and neither
    // may leave a record in the directory.
    EXPECT_EQ(ReadEnd(MemoryBytes(fs_, u"out.zip")).total, 3);
}

TEST_F(ZipWrite, DuplicateRecordsAreSavedOnce) {
    auto package = OpenBytes(fs_, RawArchive{{Stored("a", "first"), Stored("a", "second")}}.Build());
    package->SaveAsPath(u"out.zip", kOut);
    EXPECT_EQ(ReadEnd(MemoryBytes(fs_, u"out.zip")).total, 1);
    // Of two records with the same name, the first one wins.
    EXPECT_EQ(ReadAll(Reopen(u"out.zip")->GetFile(u"a", true)), "first");
}

TEST_F(ZipWrite, RemovedEntriesLeaveTheArchiveAndThePackage) {
    Sample();
    auto package = Reopen(u"sample.zip");
    pkg::FilePtr a = package->GetFile(u"a.txt", true);
    a->Remove();
    // The entry is gone from the package at once, before anything is saved.
    EXPECT_EQ(package->GetEntryKind(u"a.txt"), pkg::kEntryNone);
    package->SaveAsPath(u"out.zip", kOut);
    EXPECT_EQ(Reopen(u"out.zip")->GetEntryKind(u"a.txt"), pkg::kEntryNone);
    EXPECT_EQ(package->GetEntryKind(u"a.txt"), pkg::kEntryNone);
    // The variable a keeps the old object alive, so its address cannot be reused and a different
    // pointer proves that a new entry was made.
    EXPECT_NE(package->GetFile(u"a.txt", false).get(), a.get());
    EXPECT_THROW(ReadAll(a), PackageException);  // the old handle is cut off
}

TEST_F(ZipWrite, UnseekableTargetsGetDataDescriptors) {
    fs_.SetWritesUnseekable(true);
    pkg::FSFileNamePtr name;
    fs_.MakeFileName(name, u"pipe.zip");
    pkg::FSFilePtr file;
    fs_.OpenFile(file, name, kOut);
    auto package = pkg::zip::GetZipPackageFactory().CreatePackage(file);
    package->BeginWrite();
    WriteAll(package->GetFile(u"d", false), Text(3000));
    pkg::FilePtr s = package->GetFile(u"s", false);
    s->SetMethod(pkg::kStored);
    WriteAll(s, "stored");
    package->FinishWrite();
    fs_.SetWritesUnseekable(false);

    const std::string bytes = MemoryBytes(fs_, u"pipe.zip");
    // Flag bit 3 announces a data descriptor: the header cannot be patched afterwards on such a
    // target, so the CRC and sizes follow the data.
    EXPECT_EQ(Get16(reinterpret_cast<const uint8_t*>(bytes.data()) + 6) & 8, 8);
    const size_t descriptor = bytes.find(std::string("PK\x07\x08", 4));
    ASSERT_NE(descriptor, std::string::npos);
    // Signature, CRC and two 32-bit sizes take 4 bytes each, which makes the 16.
    EXPECT_EQ(bytes.substr(descriptor + 16, 4), std::string("PK\x03\x04", 4));  // 16 bytes, then the next entry
    auto back = Reopen(u"pipe.zip");
    EXPECT_TRUE(ReadAll(back->GetFile(u"d", true)) == Text(3000));
    EXPECT_EQ(ReadAll(back->GetFile(u"s", true)), "stored");
}

TEST_F(ZipWrite, CentralDirectorySizeCountsZip64BlocksAddedAtClose) {
    auto package = pkg::zip::GetZipPackageFactory().OpenPackagePath(u"z.zip", kNew, &fs_);
    package->BeginWrite();
    // A raw entry announced at 8 GiB: its record takes a Zip64 block.
    pkg::FilePtr big = package->GetFile(u"big", false);
    // A raw stream carries data that is already compressed, so the size and CRC are given by the
    // caller. Only two bytes follow, and the test checks the records without reading the entry's
    // content.
    big->SetSize(uint64_t(1) << 33);
    big->SetCrc(0x1234);
    pkg::StreamPtr stream;
    big->OpenStream(stream, kOut, true);
    stream->write("\x03\x00", 2);
    stream->Close();
    WriteAll(package->GetFile(u"small", false), "x");
    package->FinishWrite();
    EXPECT_EQ(package->GetFile(u"big", true)->GetSize(), uint64_t(1) << 33);

    const std::string bytes = MemoryBytes(fs_, u"z.zip");
    const EndRecord end = ReadEnd(bytes);
    // If the Zip64 block were left out of cd_size, the sum would fall short of the end record.
    EXPECT_EQ(end.cd_offset + end.cd_size, end.position);
}

TEST_F(ZipWrite, ASecondWriterDuringAPassLandsAfterTheFirst) {
    auto package = pkg::zip::GetZipPackageFactory().OpenPackagePath(u"two.zip", kNew, &fs_);
    WriteAll(package->GetFile(u"early", false), "early");
    package->BeginWrite();
    pkg::StreamPtr first;
    package->GetFile(u"first", false)->OpenStream(first, kOut);
    *first << "one";
    WriteAll(package->GetFile(u"second", false), "two");  // the target is busy: a temporary file
    // A new entry the pass wrote at its start, written again while busy.
    WriteAll(package->GetFile(u"early", true), "rewritten");
    first->Close();
    package->FinishWrite();
    EXPECT_EQ(ReadAll(package->GetFile(u"early", true)), "rewritten");
    const std::string bytes = MemoryBytes(fs_, u"two.zip");
    // Local headers precede the central directory, so find meets each name in its local header
    // first and the comparison gives the order of the entries.
    EXPECT_LT(bytes.find("first"), bytes.find("second"));
    EXPECT_EQ(ReadAll(package->GetFile(u"second", true)), "two");
}

TEST_F(ZipWrite, AFailureSwallowedByADestructorFailsTheFinish) {
    auto package = pkg::zip::GetZipPackageFactory().OpenPackagePath(u"f.zip", kNew, &fs_);
    package->BeginWrite();
    {
        // The inner scope makes the stream's destructor run before FinishWrite is called.
        pkg::StreamPtr stream;
        package->GetFile(u"f", false)->OpenStream(stream, kOut);
        // A local header with a one-byte name and no extra field takes 31 bytes, leaving 9 for
        // data.
        fs_.SetSpaceLeft(40);  // the local header fits, the deflate data will not
        stream->write(Text(1000).data(), 1000);
    }  // closed by the destructor, which must not throw
    // With room available again, an exception from FinishWrite can only come from the remembered
    // failure.
    fs_.SetSpaceLeft(-1);
    try {
        package->FinishWrite();
        FAIL() << "the failed entry was reported as saved";
    } catch (const PackageException& e) {
        EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
    }
}

TEST_F(ZipWrite, MimeTypeComesFirstAndStored) {
    auto package = pkg::zip::GetZipPackageFactory().OpenPackagePath(u"m.zip", kNew, &fs_);
    package->WriteMimeType(u"application/epub+zip");
    WriteAll(package->GetFile(u"content.xml", false), "<x/>");
    package->BeginWrite();
    package->FinishWrite();
    const std::string bytes = MemoryBytes(fs_, u"m.zip");
    EXPECT_EQ(bytes.substr(30, 8), "mimetype");
    // The content starts at 30 + 8 = 38, so the header has no extra field. The 21 bytes are the 20
    // characters of the type and a newline, which ReadMimeType drops again.
    EXPECT_EQ(bytes.substr(38, 21), "application/epub+zip\n");
    EXPECT_EQ(Get16(reinterpret_cast<const uint8_t*>(bytes.data()) + 8), 0);
    EXPECT_EQ(package->ReadMimeType(), u"application/epub+zip");

    auto other = OpenBytes(fs_, RawArchive{{Stored("a", "x")}}.Build());
    try {
        // This package already holds an entry, so the type could no longer come first and the call
        // is refused.
        other->WriteMimeType(u"x/y");
        FAIL();
    } catch (const PackageException& e) {
        EXPECT_STREQ(e.what(), "illegal state");
    }
}

TEST_F(ZipWrite, DirectoriesAreCreatedOnce) {
    auto package = pkg::zip::GetZipPackageFactory().OpenPackagePath(u"d.zip", kNew, &fs_);
    pkg::DirectoryPtr dir = package->GetDirectory(u"media", false);
    // The path counts as a directory even before Create is called.
    EXPECT_EQ(package->GetEntryKind(u"media/"), pkg::kEntryDirectory);
    dir->Create();
    EXPECT_THROW(dir->Create(), PackageException);
    package->BeginWrite();
    package->FinishWrite();
    auto back = Reopen(u"d.zip");
    EXPECT_EQ(back->GetEntryKind(u"media/"), pkg::kEntryDirectory);
    EXPECT_THROW(back->GetDirectory(u"media", true)->Create(), PackageException);
}

TEST_F(ZipWrite, CompressedOutputCannotSeek) {
    auto package = pkg::zip::GetZipPackageFactory().OpenPackagePath(u"s.zip", kNew, &fs_);
    package->BeginWrite();
    pkg::StreamPtr stream;
    package->GetFile(u"x", false)->OpenStream(stream, kOut);
    *stream << "abc";
    // The position counts the bytes given to the stream, not the compressed bytes produced.
    EXPECT_EQ(stream->tellp(), 3);
    EXPECT_THROW(stream->seekp(0), PackageException);
}

TEST_F(ZipWrite, EntriesAndStreamsOutlivingThePackageRefuseToWork) {
    Sample();
    auto package = Reopen(u"sample.zip");
    pkg::FilePtr b = package->GetFile(u"dir/b.txt", true);
    pkg::StreamPtr stream;
    b->OpenStream(stream, kIn);
    char c;
    stream->read(&c, 1);
    package.reset();
    // An entry does not keep its package alive, but it still knows its own name.
    EXPECT_EQ(b->GetPackage(), nullptr);
    EXPECT_THROW(stream->read(&c, 1), PackageException);
    pkg::StreamPtr again;
    EXPECT_THROW(b->OpenStream(again, kIn), PackageException);
    EXPECT_EQ(b->GetName(), u"dir/b.txt");
}

TEST_F(ZipWrite, ClosingThePackageFinishesOpenStreamsFirst) {
    auto package = pkg::zip::GetZipPackageFactory().OpenPackagePath(u"c.zip", kNew, &fs_);
    package->BeginWrite();
    pkg::StreamPtr stream;
    package->GetFile(u"open", false)->OpenStream(stream, kOut);
    *stream << Text(10000);
    package->Close();
    EXPECT_THROW(*stream << "more", PackageException);
    // Closing a stream that the package has already closed must do nothing, whereas writing to it
    // throws.
    EXPECT_NO_THROW(stream->Close());
    EXPECT_THROW(package->GetFile(u"other", false), PackageException);
}

}  // namespace
