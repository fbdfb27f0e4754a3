#include "media/mp4_file_input.h"

#include <algorithm>
#include <limits>

#include "pdf/folio_tables.h"
#include "pdf/pdf_document_io.h"

ReadFileIO::~ReadFileIO() { Close(); }

bool ReadFileIO::Open() {
    if (m_pathName && !m_file) {
        LSFile file = nullptr;
        FolioError code = 0;
        FolioError raised = FolioErrorFrame([&] { code = LSFileOpen(m_fileSys, m_pathName, LSFileModeRead, &file); });
        if (!raised && code == 0 && file) {
            m_file = file;
            m_position = 0;
            m_size = GetSize();
        }
    }
    return IsOpen();
}

void ReadFileIO::Close() {
    if (!m_file) return;
    LSFile file = m_file;
    m_file = nullptr;
    FolioErrorFrame([&] { LSFileClose(file); });
}

int64_t ReadFileIO::Seek(int64_t offset, int32_t whence) {
    if (!m_file) return -1;
    int64_t base = whence == 0 ? m_position : whence == 2 ? m_size : 0;
    // Offsets come from the file: an overflowing sum is taken as the end.
    int64_t target = 0;
    if (__builtin_add_overflow(offset, base, &target)) target = offset < 0 ? 0 : m_size;
    // No lower bound, as the library's own position would have none; the
    // parser never seeks backwards past the start.
    m_position = std::min(target, m_size);
    int64_t position = m_position;
    FolioErrorFrame([&] { LSFileSetPos(m_file, position < 0 ? 0 : position); });
    return m_position;
}

int64_t ReadFileIO::Read(void* buffer, int64_t count) {
    if (!m_file) return -1;
    if (count <= 0) return m_position;
    int32_t wanted = int32_t(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
    int32_t got = 0;
    FolioError raised = FolioErrorFrame([&] { got = LSFileRead(m_file, buffer, wanted); });
    if (raised || got < 0) return 0;
    m_position += got;
    return got;
}

int64_t ReadFileIO::Write(const void*, int64_t) { return -1; }

int64_t ReadFileIO::Tell() { return m_file ? m_position : -1; }

int64_t ReadFileIO::GetSize() {
    if (!m_file) return -1;
    int64_t size = -1;
    FolioErrorFrame([&] { size = LSFileGetEOF(m_file); });
    return size;
}

bool ReadFileIO::IsOpen() { return m_file != nullptr; }

bool CreateMp4PathName(const char16_t* path, LSFileSys* fileSys, LSPathName* pathName) {
    *fileSys = nullptr;
    *pathName = nullptr;
    FolioError raised = FolioErrorFrame([&] {
        *fileSys = LSGetDefaultFileSys();
        *pathName = CreateUnicodePathName(path);
    });
    if (raised) {
        *pathName = nullptr;
        return false;
    }
    return *pathName != nullptr;
}

bool ProbeMp4File(LSFileSys fileSys, LSPathName pathName) {
    ReadFileIO io(fileSys, pathName);
    if (!io.Open()) return false;
    // The model is large (its fixed records) but the probe runs on the
    // caller's stack, as one parse at a time.
    MP4File model;
    bool parsed = false;
    FolioError raised = FolioErrorFrame([&] {
        int64_t size = io.IsOpen() ? io.GetSize() : -1;
        parsed = model.Parse(io, size, -1);
    });
    if (raised) return false;
    return parsed && model.avcConfigFound && model.h264EntryFound;
}

bool IsH264Mp4File(const char16_t* path) {
    if (!path || !*path) return false;
    // Without the library's tables (it was not loaded) there is no file layer.
    if (!gCoreHFT || !gLumoSupportHFT) return false;
    try {
        LSFileSys fileSys = nullptr;
        LSPathName pathName = nullptr;
        if (!CreateMp4PathName(path, &fileSys, &pathName)) return false;
        bool result = ProbeMp4File(fileSys, pathName);
        FolioErrorFrame([&] { LSFileSysReleasePath(fileSys, pathName); });
        return result;
    } catch (...) {
        return false;
    }
}
