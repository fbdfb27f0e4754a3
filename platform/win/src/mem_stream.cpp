// SHCreateMemStream: a stream over a growable byte buffer, the stream a
// container hands to a control that saves or loads its state as bytes.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "objidl.h"

namespace {

// A reference-counted stream whose reads, writes and copies all move one position. That position
// may lie past the end of the data, after a Seek or a shrinking SetSize, so methods compare it
// with the size before using it.
class MemStream final : public IStream {
public:
    // A null pointer gives an empty stream whatever size is passed.
    MemStream(const BYTE* bytes, UINT size) : data_(bytes, bytes ? bytes + size : bytes) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_ISequentialStream && riid != IID_IStream) return E_NOINTERFACE;
        *ppv = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --refs_;
        // The count is kept in a local because refs_ is gone once the object deletes itself.
        if (left == 0) delete this;
        return left;
    }

    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        // The comparison comes first because the unsigned subtraction would wrap for a position
        // past the end. With 10 bytes, position 8 and cb = 5, this gives 2 bytes and S_FALSE.
        size_t n = pos_ < data_.size() ? std::min<size_t>(cb, data_.size() - pos_) : 0;
        if (n) std::memcpy(pv, data_.data() + pos_, n);
        pos_ += n;
        if (pcbRead) *pcbRead = ULONG(n);
        return n == cb ? S_OK : S_FALSE;
    }
    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        // Writing past the end fills the gap with zeros: 3 bytes at position 12 of a 10-byte
        // stream make it 15 long, with bytes 10 and 11 zero.
        if (pos_ + cb > data_.size()) data_.resize(pos_ + cb);
        if (cb) std::memcpy(data_.data() + pos_, pv, cb);
        pos_ += cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        // An unknown origin is marked by -1, which no valid base can be.
        long long base = origin == STREAM_SEEK_SET   ? 0
                         : origin == STREAM_SEEK_CUR ? (long long)pos_
                         : origin == STREAM_SEEK_END ? (long long)data_.size()
                                                     : -1;
        if (base < 0) return STG_E_INVALIDFUNCTION;
        long long to = base + move.QuadPart;
        // Moving before the start fails and leaves the position alone; moving past the end is
        // allowed and does not grow the data.
        if (to < 0) return STG_E_INVALIDFUNCTION;
        pos_ = size_t(to);
        if (position) position->QuadPart = pos_;
        return S_OK;
    }
    // Growing adds zero bytes. The position stays put even when the data shrinks below it.
    STDMETHODIMP SetSize(ULARGE_INTEGER size) override {
        try {
            data_.resize(size_t(size.QuadPart));
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }
    STDMETHODIMP CopyTo(IStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
        if (!to) return STG_E_INVALIDPOINTER;
        // Limits the request to what is left, so a caller may pass a huge cb to copy the
        // remainder.
        size_t n = pos_ < data_.size() ? std::min<unsigned long long>(cb.QuadPart, data_.size() - pos_) : 0;
        ULONG done = 0;
        HRESULT hr = n ? to->Write(data_.data() + pos_, ULONG(n), &done) : S_OK;
        pos_ += n;
        if (read) read->QuadPart = n;
        if (written) written->QuadPart = done;
        return hr;
    }
    // Writes go straight into the buffer, so there is nothing pending to commit.
    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP Revert() override { return S_OK; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* stat, DWORD) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        // Clearing the structure leaves the name null, so there is no string for the caller to
        // free, whatever the flag asks.
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = data_.size();
        return S_OK;
    }
    STDMETHODIMP Clone(IStream** out) override {
        if (!out) return STG_E_INVALIDPOINTER;
        auto* copy = new (std::nothrow) MemStream(data_.data(), UINT(data_.size()));
        if (!copy) return E_OUTOFMEMORY;
        // The constructor starts at 0, so the current position has to be carried over separately.
        copy->pos_ = pos_;
        *out = copy;
        return S_OK;
    }

private:
    // Starts at 1: the creator owns the first reference and must Release it.
    std::atomic<ULONG> refs_{1};
    std::vector<BYTE> data_;
    size_t pos_ = 0;
};

}  // namespace

extern "C" IStream* WINAPI SHCreateMemStream(const BYTE* pInit, UINT cbInit) {
    return new (std::nothrow) MemStream(pInit, cbInit);
}
