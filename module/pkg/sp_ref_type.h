// Handles to reference-counted entries: a boost::shared_ptr whose deleter
// gives the entry's reference back instead of deleting it.
#pragma once

#include <boost/shared_ptr.hpp>

namespace pkg {

template <class T>
struct SPRefType {
    static void DeleteRefType(T* p) {
        if (p) p->Release();
    }
    // A new handle: one more reference.
    static boost::shared_ptr<T> Make(T* p) {
        p->AddRef();
        return boost::shared_ptr<T>(p, &DeleteRefType);
    }
    // Takes over a reference the caller already holds.
    static boost::shared_ptr<T> Adopt(T* p) { return boost::shared_ptr<T>(p, &DeleteRefType); }
};

}  // namespace pkg
