/*
 * Checks the SAFEARRAY calls for index bounds, ownership of elements, locking and layout in
 * memory. Elements go in through SafeArrayPutElement and are read back through SafeArrayGetElement
 * or straight from pvData, which lets a test tell a copy from a shared pointer. For interface
 * pointers, a counting object shows each reference the array takes or drops. What a test reads out
 * as a copy it frees itself, apart from the array.
 */
#include <gtest/gtest.h>

#include <string>

#include "oleauto.h"

namespace {

// An object that only counts its references.
class Counted final : public IUnknown {
public:
    // Starts at 1 for the test's own hold. It is public so that a test can compare it after each
    // array call.
    ULONG refs = 1;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid != IID_IUnknown) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = this;
        ++refs;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, because the test keeps the object on the stack and reads refs
    // after the array is gone.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
};

TEST(SafeArray, VectorBoundsAndBadIndices) {
    // The arguments are the lower bound and the element count, so the valid indices are 1 to 3.
    SAFEARRAY* a = SafeArrayCreateVector(VT_I4, 1, 3);
    ASSERT_NE(a, nullptr);
    LONG lb = 0, ub = 0;
    EXPECT_EQ(SafeArrayGetLBound(a, 1, &lb), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a, 1, &ub), S_OK);
    EXPECT_EQ(lb, 1);
    EXPECT_EQ(ub, 3);
    // Dimensions count from 1, and a vector has just one.
    EXPECT_EQ(SafeArrayGetLBound(a, 2, &lb), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetDim(a), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(a), 4u);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(a, &vt), S_OK);
    EXPECT_EQ(vt, VT_I4);

    // The indices just below and just above the valid range; both reading and writing must refuse
    // them.
    for (LONG i : {0, 4}) {
        LONG value = 9;
        EXPECT_EQ(SafeArrayPutElement(a, &i, &value), DISP_E_BADINDEX) << i;
        EXPECT_EQ(SafeArrayGetElement(a, &i, &value), DISP_E_BADINDEX) << i;
    }
    LONG i = 3, value = 77, read = 0;
    ASSERT_EQ(SafeArrayPutElement(a, &i, &value), S_OK);
    ASSERT_EQ(SafeArrayGetElement(a, &i, &read), S_OK);
    EXPECT_EQ(read, 77);
    // Memory starts at the lower bound: index 3 minus 1 is slot 2.
    EXPECT_EQ(static_cast<LONG*>(a->pvData)[2], 77);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);

    // These two types have no data to store, so they can't be element types and no array is made.
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
}

TEST(SafeArray, StringAndInterfaceElementsAreCopied) {
    SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 2);
    BSTR original = SysAllocString(u"one");
    LONG i = 0;
    ASSERT_EQ(SafeArrayPutElement(strings, &i, original), S_OK);  // the BSTR itself, not its address
    // Freed before reading, so the array must hold its own copy of the string.
    SysFreeString(original);
    BSTR read = nullptr;
    ASSERT_EQ(SafeArrayGetElement(strings, &i, &read), S_OK);
    EXPECT_EQ(std::u16string(read), u"one");
    EXPECT_NE(read, static_cast<BSTR*>(strings->pvData)[0]);
    SysFreeString(read);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(strings, &copy), S_OK);
    EXPECT_NE(static_cast<BSTR*>(copy->pvData)[0], static_cast<BSTR*>(strings->pvData)[0]);
    EXPECT_EQ(std::u16string(static_cast<BSTR*>(copy->pvData)[0]), u"one");
    SafeArrayDestroy(copy);
    SafeArrayDestroy(strings);

    Counted object;
    SAFEARRAY* objects = SafeArrayCreateVector(VT_UNKNOWN, 0, 3);
    for (LONG k = 0; k < 3; ++k) ASSERT_EQ(SafeArrayPutElement(objects, &k, &object), S_OK);
    // One reference for the test and one for each of the three slots. Reading an element adds a
    // fifth, which the caller has to release.
    EXPECT_EQ(object.refs, 4u);
    IUnknown* got = nullptr;
    ASSERT_EQ(SafeArrayGetElement(objects, &i, &got), S_OK);
    EXPECT_EQ(got, &object);
    EXPECT_EQ(object.refs, 5u);
    got->Release();

    // The bound gives the count first, then the lower bound. Shrinking from three elements to one
    // releases two: 4 - 2 = 2.
    SAFEARRAYBOUND smaller = {1, 0};
    ASSERT_EQ(SafeArrayRedim(objects, &smaller), S_OK);
    EXPECT_EQ(object.refs, 2u);
    // Growing fills the new slots with null, so the destroy below has a single reference to drop,
    // and refs returns to 1.
    SAFEARRAYBOUND larger = {4, 0};
    ASSERT_EQ(SafeArrayRedim(objects, &larger), S_OK);
    EXPECT_EQ(static_cast<IUnknown**>(objects->pvData)[3], nullptr);
    ASSERT_EQ(SafeArrayDestroy(objects), S_OK);
    EXPECT_EQ(object.refs, 1u);
}

TEST(SafeArray, VariantElementsAreCopiedWithVariantCopy) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"inside");
    LONG i = 0;
    ASSERT_EQ(SafeArrayPutElement(a, &i, &v), S_OK);
    // Clearing v frees its string, so the text read below must come from a copy made by the array.
    VariantClear(&v);
    VARIANT out;
    ASSERT_EQ(SafeArrayGetElement(a, &i, &out), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(out.bstrVal), u"inside");
    VariantClear(&out);
    SafeArrayDestroy(a);
}

TEST(SafeArray, LockedArrayIsNotDestroyed) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_R8, 0, 4);
    void* data = nullptr;
    // Getting the data pointer also locks the array. Destroy and redim must fail until the lock is
    // given back, since either could free the memory behind data.
    ASSERT_EQ(SafeArrayAccessData(a, &data), S_OK);
    EXPECT_EQ(data, a->pvData);
    EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
    SAFEARRAYBOUND b = {8, 0};
    EXPECT_EQ(SafeArrayRedim(a, &b), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(a), S_OK);
    // The lock count is already zero, so one more unlock is an error.
    EXPECT_EQ(SafeArrayUnlock(a), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
}

TEST(SafeArray, TwoDimensionsAreColumnMajor) {
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 1}};  // rows 0..1, columns 1..3
    SAFEARRAY* a = SafeArrayCreate(VT_I2, 2, bounds);
    ASSERT_NE(a, nullptr);
    LONG lb = 0, ub = 0;
    SafeArrayGetLBound(a, 2, &lb);
    SafeArrayGetUBound(a, 2, &ub);
    EXPECT_EQ(lb, 1);
    EXPECT_EQ(ub, 3);
    LONG at[2] = {1, 3};
    SHORT value = 5;
    ASSERT_EQ(SafeArrayPutElement(a, at, &value), S_OK);
    // The first index moves fastest: row 1 plus (column 3 - 1) * 2 rows gives slot 5, the last of
    // six.
    EXPECT_EQ(static_cast<SHORT*>(a->pvData)[1 + 2 * 2], 5);
    // Column 1 is valid but row 2 is not; one bad index is enough to refuse the whole position.
    LONG outside[2] = {2, 1};
    EXPECT_EQ(SafeArrayPutElement(a, outside, &value), DISP_E_BADINDEX);
    SafeArrayDestroy(a);
}

}  // namespace
