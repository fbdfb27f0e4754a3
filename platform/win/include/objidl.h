// Streams and persistence: ISequentialStream, IStream, IPersist and
// IPersistStream, and the memory stream of SHCreateMemStream (shlwapi).
#pragma once

#include "oaidl.h"

// Defines the abstract interfaces through which objects read, write and save themselves as bytes.
// ISequentialStream moves data at the current position, and IStream adds seeking, sizing, copying
// and status. IPersistStream builds on IPersist: a container stores the class ID, creates the
// object from it later and hands it a stream to Load from. Each interface is tied to its IID by
// WIN_DECLARE_UUID, which must come before the IID_ constant that reads uuid_of.
typedef enum tagSTREAM_SEEK { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 } STREAM_SEEK;

typedef enum tagSTATFLAG { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1, STATFLAG_NOOPEN = 2 } STATFLAG;

typedef enum tagSTGTY { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 } STGTY;

// Filled by IStream::Stat. Unless STATFLAG_NONAME was passed, pwcsName may be task memory that the
// caller frees.
typedef struct tagSTATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
} STATSTG;

// A call can move fewer bytes than asked, so callers go by the count returned and not by success
// alone.
interface ISequentialStream : public IUnknown {
    STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) PURE;
    STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) PURE;
};
WIN_DECLARE_UUID(ISequentialStream, "0C733A30-2A1C-11CE-ADE5-00AA0044773D");
inline constexpr const IID& IID_ISequentialStream = uuid_of<ISequentialStream>();

// The order of the methods is the vtable layout, so they can't be moved or have others put between
// them.
interface IStream : public ISequentialStream {
    STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) PURE;
    STDMETHOD(SetSize)(ULARGE_INTEGER libNewSize) PURE;
    STDMETHOD(CopyTo)(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) PURE;
    STDMETHOD(Commit)(DWORD grfCommitFlags) PURE;
    STDMETHOD(Revert)() PURE;
    STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) PURE;
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) PURE;
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) PURE;
    STDMETHOD(Clone)(IStream** ppstm) PURE;
};
typedef IStream* LPSTREAM;
WIN_DECLARE_UUID(IStream, "0000000C-0000-0000-C000-000000000046");
inline constexpr const IID& IID_IStream = uuid_of<IStream>();

interface IPersist : public IUnknown {
    STDMETHOD(GetClassID)(CLSID* pClassID) PURE;
};
WIN_DECLARE_UUID(IPersist, "0000010C-0000-0000-C000-000000000046");
inline constexpr const IID& IID_IPersist = uuid_of<IPersist>();

// IsDirty answers S_OK for changed and S_FALSE for unchanged; both pass SUCCEEDED, so compare with
// S_OK.
interface IPersistStream : public IPersist {
    STDMETHOD(IsDirty)() PURE;
    STDMETHOD(Load)(IStream* pStm) PURE;
    STDMETHOD(Save)(IStream* pStm, BOOL fClearDirty) PURE;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pcbSize) PURE;
};
WIN_DECLARE_UUID(IPersistStream, "00000109-0000-0000-C000-000000000046");
inline constexpr const IID& IID_IPersistStream = uuid_of<IPersistStream>();

extern "C" {
// A growable stream over a copy of the bytes given (none for null); seekable,
// readable and writable. The caller owns the one reference.
IStream* WINAPI SHCreateMemStream(const BYTE* pInit, UINT cbInit);
}
