// The output name of a conversion: a temporary PDF to write, and the final
// name the result is copied to: the settings' name for a silent request, a
// file in the temporary folder for a share, review or sign request, else
// the name the user confirms in the product's save dialog.
#pragma once

#include <string>

#include <comdef.h>

#include "powerpoint/om/msppt.h"

class CScribex;

// What the product's save dialog may ask of PowerPoint.
struct IOptionsInfo : IUnknown {
    virtual int STDMETHODCALLTYPE IsSlidesSelection() = 0;
    virtual int STDMETHODCALLTYPE GetSlideCount() = 0;
    virtual int STDMETHODCALLTYPE NotSupported() = 0;
};
WIN_DECLARE_UUID(IOptionsInfo, "CF53A387-7794-4336-A7CD-51049038B4F7");

class COptionsInfo : public IOptionsInfo {
public:
    COptionsInfo(PowerPoint::_Application* application, PowerPoint::_Presentation* presentation);
    virtual ~COptionsInfo();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    int STDMETHODCALLTYPE IsSlidesSelection() override;
    int STDMETHODCALLTYPE GetSlideCount() override;
    int STDMETHODCALLTYPE NotSupported() override;

private:
    long refs_ = 1;
    PowerPoint::_Application* application_ = nullptr;
    PowerPoint::_Presentation* presentation_ = nullptr;
};

// A fresh name in the temporary folder, prefix "ppt"; the file made to
// reserve it is deleted again.
_bstr_t MakeTempFileName();

// Longer than 9 characters and beginning with "https://" or "http://",
// compared without case.
bool IsHttpUrl(const _bstr_t& text);

// The product's save dialog (method 11): the chosen path, empty when cancelled.
_bstr_t ShowProductSaveDialog(IDispatch* product, const _bstr_t& folder, int showDialog, const _bstr_t& fileName,
                              IOptionsInfo* info);

// The PDF of a share request in the temporary folder: <base>.pdf, or
// <base>(n).pdf when that one is held open by another program.
std::u16string MakeSharePdfName(const std::u16string& tempFolder, const std::u16string& base);

// A message box whose text is already made; silent for a silent no-prompt
// request.
int ShowMessageBoxWithText(const _bstr_t& text, int captionId, UINT flags, int silentAnswer, const CScribex& scribex);

// Fills the first "%s" or "%ls" of a localized text with the value; the
// text is never used as a printf format.
std::u16string FillStringPlaceholder(std::u16string_view text, std::u16string_view value);
