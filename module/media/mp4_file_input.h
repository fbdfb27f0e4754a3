// MP4 file input: the byte stream of the MP4 parser over a file opened
// through the PDF library's file layer, and the H.264 probe built on it.
#pragma once

#include <cstdint>

#include "folio/folio.h"
#include "media/mp4_file.h"

// True when the file is an MP4 or F4V whose moov box parses completely and
// whose avc1 sample entry holds an avcC of configuration version 1. Any
// failure (no file, no library, bad input) answers false.
bool IsH264Mp4File(const char16_t* path);

// The default file system and a "WinUnicodePath" path name of the text;
// false when the library raised or gave no path name.
bool CreateMp4PathName(const char16_t* path, LSFileSys* fileSys, LSPathName* pathName);

bool ProbeMp4File(LSFileSys fileSys, LSPathName pathName);

// Reads a file through the library. Owns neither the file system nor the
// path name; closes the file it opened.
class ReadFileIO : public BaseIO {
public:
    ReadFileIO(LSFileSys fileSys, LSPathName pathName) : m_fileSys(fileSys), m_pathName(pathName) {}
    ~ReadFileIO() override;

    bool Open() override;
    void Close() override;
    int64_t Seek(int64_t offset, int32_t whence) override;
    int64_t Read(void* buffer, int64_t count) override;
    // Writing is not supported: always -1.
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Tell() override;
    int64_t GetSize() override;
    bool IsOpen() override;

private:
    int64_t m_position = 0;
    int64_t m_size = 0;
    LSFile m_file = nullptr;
    LSFileSys m_fileSys;
    LSPathName m_pathName;
};
