// Archives made by writers no one here wrote (Python's zipfile, Info-ZIP
// zip) read back byte for byte, and archives this library writes pass
// Info-ZIP's unzip -t and Python's testzip().
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/statvfs.h>

#include "pkg/char_conv.h"
#include "pkg/package_exception.h"
#include "pkg/zip/zip_package_factory.h"
#include "zip_test_support.h"

namespace {

using namespace pkgtest;

const auto kIn = std::ios_base::in;
const auto kNew = std::ios_base::in | std::ios_base::out | std::ios_base::trunc;

// Takes the dir_.Windows() spelling of a path; shell commands and standard streams use
// dir_.Linux() for the same file.
pkg::PackagePtr OpenDisk(const std::u16string& path, std::ios_base::openmode mode = kIn) {
    return pkg::zip::GetZipPackageFactory().OpenPackagePath(path, mode);
}

// A file that cannot be opened gives an empty list and no error, so callers have to check for that
// themselves.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every entry of the dump (names.txt and one file per entry) reads back
// from the package with the same bytes.
void ExpectMatchesDump(const pkg::PackagePtr& package, const std::string& dump) {
    const auto names = Lines(dump + "/names.txt");
    // Without this a missing or empty dump would pass, as the loop would compare nothing.
    ASSERT_FALSE(names.empty());
    for (size_t i = 0; i < names.size(); ++i) {
        // Line i of names.txt belongs to the dump file named i, so the order of the lines matters.
        const std::string expected = FileBytes(dump + "/" + std::to_string(i));
        const std::u16string key = pkg::CharConv::FromUtf8(names[i]);
        if (names[i].back() == '/') {
            EXPECT_EQ(package->GetEntryKind(key), pkg::kEntryDirectory) << names[i];
            continue;
        }
        // Compared inside EXPECT_TRUE so that a mismatch prints the entry's name and not megabytes
        // of content.
        EXPECT_TRUE(ReadAll(package->GetFile(key, true)) == expected) << names[i];
    }
}

class Interop : public ::testing::Test {
protected:
    void SetUp() override {
        // Each tool is run once as a probe. A skip in SetUp keeps the test body from running, so
        // the tests can rely on all three.
        if (RunCommand("python3 -c 'import zipfile'") != 0 || RunCommand("zip -v") != 0 || RunCommand("unzip -v") != 0)
            GTEST_SKIP() << "python3, zip or unzip is missing";
    }
    // Checks an archive with both outside readers, then compares what
    // Python reads with what the library wrote.
    void ExpectOthersRead(const std::string& zip, const std::map<std::string, std::string>& contents) {
        std::string out;
        EXPECT_EQ(RunCommand("unzip -t '" + zip + "'", &out), 0) << out;
        EXPECT_EQ(RunCommand(PythonScript("zip_tool.py") + " test '" + zip + "'", &out), 0) << out;
        // The counter gives each call its own directory, dump_1 and then dump_2, so a second check
        // in one test does not read files left by the first.
        const std::string dump = dir_.Linux("dump_" + std::to_string(++dumps_));
        ASSERT_EQ(RunCommand(PythonScript("zip_tool.py") + " dump '" + zip + "' '" + dump + "'", &out), 0) << out;
        const auto names = Lines(dump + "/names.txt");
        std::map<std::string, std::string> read;
        for (size_t i = 0; i < names.size(); ++i) read[names[i]] = FileBytes(dump + "/" + std::to_string(i));
        // The maps must match exactly, so contents has to list directory entries too, with a
        // trailing slash and empty data. The loops below only name the culprits: the first finds
        // changed and unexpected entries, the second missing ones.
        EXPECT_TRUE(read == contents);
        for (const auto& [name, data] : read)
            if (!contents.count(name) || contents.at(name) != data) ADD_FAILURE() << "differs: " << name;
        for (const auto& [name, data] : contents)
            if (!read.count(name)) ADD_FAILURE() << "missing: " << name;
    }
    TempDir dir_;
    int dumps_ = 0;
};

TEST_F(Interop, ReadsPythonArchives) {
    const std::string zip = dir_.Linux("mixed.zip");
    std::string out;
    // One run writes both the archive and the dump of what went into it, so the expected bytes
    // come from Python and not from the library.
    ASSERT_EQ(RunCommand(PythonScript("zip_tool.py") + " mixed '" + zip + "' '" + dir_.Linux("dump") + "'", &out), 0)
        << out;
    auto package = OpenDisk(dir_.Windows("mixed.zip"));
    ExpectMatchesDump(package, dir_.Linux("dump"));
    EXPECT_EQ(package->GetFile(u"stored.bin", true)->GetMethod(), pkg::kStored);

    // With trailing bytes after the 65,535-byte comment.
    std::ofstream(zip, std::ios::app | std::ios::binary) << std::string(70000, 't');
    // The end record is 22 bytes and its comment at most 65,535, so a search of the last 65,557
    // bytes would now see only the 70,000 added ones. The reader has to look further back.
    ExpectMatchesDump(OpenDisk(dir_.Windows("mixed.zip")), dir_.Linux("dump"));
}

TEST_F(Interop, ReadsZip64WithMoreThan65535Entries) {
    const std::string zip = dir_.Linux("many.zip");
    std::string out;
    // 70,000 entries do not fit the 16-bit count of the ordinary end record, so the count must
    // come from the Zip64 one. Cut to 16 bits it would be 4,464.
    ASSERT_EQ(RunCommand(PythonScript("zip_tool.py") + " many '" + zip + "' 70000", &out), 0) << out;
    auto package = OpenDisk(dir_.Windows("many.zip"));
    size_t files = 0;
    pkg::IteratorPtr it;
    package->CreateIterator(it, pkg::DirectoryPtr(), u"");
    for (; it->IsValid(); it->Next()) ++files;
    EXPECT_EQ(files, 70000u);
    // Each entry holds its own number as text, so a lookup that lands on the wrong entry shows up
    // in the content.
    EXPECT_EQ(ReadAll(package->GetFile(u"e/69999.txt", true)), "69999");
    EXPECT_EQ(ReadAll(package->GetFile(u"e/0.txt", true)), "0");

    // The Zip64 locator is found from the end record, behind trailing bytes.
    PutFile(dir_.Linux("trailing.zip"), FileBytes(zip) + std::string(3000, 'x'));
    EXPECT_EQ(ReadAll(OpenDisk(dir_.Windows("trailing.zip"))->GetFile(u"e/65999.txt", true)), "65999");

    // Saved again by the library: Zip64 end records that both readers take.
    package->SaveAsPath(dir_.Windows("many2.zip"), kNew);
    EXPECT_EQ(RunCommand("unzip -tq '" + dir_.Linux("many2.zip") + "'", &out), 0) << out;
    EXPECT_EQ(RunCommand(PythonScript("zip_tool.py") + " test '" + dir_.Linux("many2.zip") + "'", &out), 0) << out;
    // 65536 is the first index beyond 16 bits; if it wrapped, it would land on entry 0.
    EXPECT_EQ(ReadAll(OpenDisk(dir_.Windows("many2.zip"))->GetFile(u"e/65536.txt", true)), "65536");
}

TEST_F(Interop, ReadsInfoZipArchives) {
    std::filesystem::create_directories(dir_.Path() / "src/sub");
    std::string big;
    // Every line carries its number, so a lost, repeated or misplaced block changes the text.
    for (int i = 0; i < 30000; ++i) big += "Info-ZIP line " + std::to_string(i) + "\n";
    const std::map<std::string, std::string> files = {
        {"src/a.txt", "small"}, {"src/sub/big.txt", big}, {"src/empty", ""}, {"src/sub/bin", std::string(3000, '\1')}};
    for (const auto& [name, data] : files) PutFile(dir_.Linux(name), data);
    std::string out;
    // zip stores names relative to the working directory, so the cd is what makes the entries
    // start with src/.
    const std::string cd = "cd '" + dir_.Path().string() + "' && ";
    // -r also records the directories, -0 stores without compression, and -z takes the archive
    // comment from standard input, here the echoed "c".
    ASSERT_EQ(
        RunCommand(cd + "zip -qr deflated.zip src && zip -qr0 stored.zip src && echo c | zip -qrz commented.zip src",
                   &out),
        0)
        << out;
    // The first dash writes the archive to standard output and the second reads the data from
    // standard input. The entry is therefore named "-", which is the key looked up below.
    ASSERT_EQ(RunCommand(cd + "cat src/sub/big.txt | zip -q - - > streamed.zip", &out), 0) << out;

    for (const char* name : {"deflated.zip", "stored.zip", "commented.zip"}) {
        auto package = OpenDisk(dir_.Windows(name));
        for (const auto& [file, data] : files)
            EXPECT_TRUE(ReadAll(package->GetFile(pkg::CharConv::FromUtf8(file), true)) == data) << name << file;
        EXPECT_EQ(package->GetEntryKind(u"src/sub/"), pkg::kEntryDirectory) << name;
    }
    // Streaming writes a Zip64 local header and a data descriptor.
    auto streamed = OpenDisk(dir_.Windows("streamed.zip"));
    EXPECT_TRUE(ReadAll(streamed->GetFile(u"-", true)) == big);

    // Trailing bytes after the end record.
    std::ofstream(dir_.Linux("stored.zip"), std::ios::app | std::ios::binary) << std::string(5000, '\0');
    EXPECT_TRUE(ReadAll(OpenDisk(dir_.Windows("stored.zip"))->GetFile(u"src/sub/big.txt", true)) == big);

    // An update in place keeps everything Info-ZIP wrote.
    auto update = OpenDisk(dir_.Windows("deflated.zip"), kIn | std::ios_base::out);
    // The new content goes to the entry first; BeginWrite and FinishWrite then bring it into the
    // archive. The outside readers may look only after that.
    WriteAll(update->GetFile(u"src/a.txt", true), "changed");
    update->BeginWrite();
    update->FinishWrite();
    auto contents = std::map<std::string, std::string>{};
    for (const auto& [file, data] : files) contents[file] = data;
    contents["src/a.txt"] = "changed";
    // zip -r recorded these two directories, and the update must keep them for the exact
    // comparison to hold.
    contents["src/"] = "";
    contents["src/sub/"] = "";
    ExpectOthersRead(dir_.Linux("deflated.zip"), contents);
}

TEST_F(Interop, ArchivesWrittenHerePassOutsideReaders) {
    auto package = OpenDisk(dir_.Windows("ours.zip"), kNew);
    package->WriteMimeType(u"application/vnd.openxmlformats-officedocument.presentationml.presentation");
    std::string big;
    for (int i = 0; i < 50000; ++i) big += "slide text " + std::to_string(i % 977) + " ";
    // The expected mimetype ends in a newline that the argument of WriteMimeType lacks.
    // ppt/slides/ is absent from the map, so the library must not add directory entries that
    // nobody created.
    std::map<std::string, std::string> contents = {
        {"mimetype", "application/vnd.openxmlformats-officedocument.presentationml.presentation\n"},
        {"ppt/slides/slide1.xml", big},
        {"ppt/media/image1.png", std::string(10000, '\x89')},
        {"docProps/\xC3\xBC.xml", "unicode"},
        {"empty.txt", ""},
        {"ppt/media/", ""},
    };
    for (const auto& [name, data] : contents) {
        // These two were or will be made by WriteMimeType and Create, not by writing a file.
        if (name == "mimetype" || name.back() == '/') continue;
        pkg::FilePtr file = package->GetFile(pkg::CharConv::FromUtf8(name), false);
        // The method is chosen before the data is written. The 10,000 equal bytes would deflate
        // well, so this entry covers the stored path.
        if (name == "ppt/media/image1.png") file->SetMethod(pkg::kStored);
        WriteAll(file, data);
    }
    package->GetDirectory(u"ppt/media", false)->Create();
    package->BeginWrite();
    package->FinishWrite();
    ExpectOthersRead(dir_.Linux("ours.zip"), contents);

    // Saved again during a second pass: raw copies keep the data intact.
    WriteAll(package->GetFile(u"ppt/slides/slide2.xml", false), "second");
    package->SaveAsPath(dir_.Windows("again.zip"), kNew);
    // slide2.xml was written to the package but never finished into ours.zip, so the new archive
    // has to combine this pending entry with those already saved.
    contents["ppt/slides/slide2.xml"] = "second";
    ExpectOthersRead(dir_.Linux("again.zip"), contents);
}

// An entry over 4 GiB: Info-ZIP stores a sparse file of zeros; the library
// reads it back (checking size and CRC-32) and copies it raw into a new
// archive that both outside readers accept.
TEST_F(Interop, HugeEntryOver4GiB) {
    // The skip variable wins over the other one, which has to be exactly "1"; unset or any other
    // value skips the test.
    if (std::getenv("SCRIBEX_SKIP_HUGE")) GTEST_SKIP() << "SCRIBEX_SKIP_HUGE is set";
    if (const char* huge = std::getenv("SCRIBEX_HUGE_TESTS"); !huge || std::string_view(huge) != "1")
        GTEST_SKIP() << "set SCRIBEX_HUGE_TESTS=1 to run (about a minute, 9 GB of disk)";
    struct statvfs fs {};
    // 4,294,971,409 bytes; a size cut to 32 bits would be 4,113, so truncation cannot go
    // unnoticed.
    const uint64_t size = (uint64_t(1) << 32) + 4096 + 17;
    // Asks for three times the entry size plus 1 GiB, nearly 14 GB, before anything is written.
    // The cast makes the product 64 bits wide.
    if (statvfs(dir_.Path().c_str(), &fs) != 0 || uint64_t(fs.f_bavail) * fs.f_frsize < 3 * size + (1ull << 30))
        GTEST_SKIP() << "not enough disk space";
    const std::string cd = "cd '" + dir_.Path().string() + "' && ";
    std::string out;
    ASSERT_EQ(
        RunCommand(cd + "truncate -s " + std::to_string(size) + " zeros && zip -q0 huge.zip zeros && rm zeros", &out),
        0)
        << out;

    auto package = OpenDisk(dir_.Windows("huge.zip"));
    pkg::FilePtr file = package->GetFile(u"zeros", true);
    EXPECT_EQ(file->GetSize(), size);
    pkg::StreamPtr stream;
    file->OpenStream(stream, kIn);
    std::vector<char> block(1 << 20);
    uint64_t total = 0;
    bool zeros = true;
    // The last, shorter read sets the stream's fail state but still delivers bytes, so the loop
    // goes by gcount() and not by the stream's state.
    while (stream->read(block.data(), std::streamsize(block.size())), stream->gcount() > 0) {
        total += uint64_t(stream->gcount());
        // Looks at only the first and last byte of each block to save time; the CRC-32 check
        // covers the bytes between.
        zeros = zeros && block[0] == 0 && block[size_t(stream->gcount()) - 1] == 0;
    }
    EXPECT_EQ(total, size);  // and no CRC-32 or size mismatch was raised
    EXPECT_TRUE(zeros);
    stream->Close();

    package->SaveAsPath(dir_.Windows("copy.zip"), kNew);
    // Saving a copy must leave the open package usable, with the entry's full size unchanged.
    EXPECT_EQ(package->GetFile(u"zeros", true)->GetSize(), size);
    EXPECT_EQ(RunCommand("unzip -tq '" + dir_.Linux("copy.zip") + "'", &out), 0) << out;
    EXPECT_EQ(RunCommand(PythonScript("zip_tool.py") + " test '" + dir_.Linux("copy.zip") + "'", &out), 0) << out;
}

}  // namespace
