#include "presentation/com_identity.h"

#include <functional>

namespace {

// The IUnknown identity pointer; the reference taken by the query is given
// back at once, only the address is compared.
IUnknown* IdentityOf(IUnknown* p) {
    if (!p) return nullptr;
    IUnknown* identity = nullptr;
    HRESULT hr = p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    if (FAILED(hr)) _com_issue_error(hr);
    identity->Release();
    return identity;
}

}  // namespace

int CompareComIdentity(IUnknown* a, IUnknown* b) {
    IUnknown* ia = IdentityOf(a);
    IUnknown* ib = IdentityOf(b);
    if (ia == ib) return 0;
    return std::less<IUnknown*>()(ib, ia) ? 1 : -1;
}
