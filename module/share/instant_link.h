// Sharing a converted PDF as a cloud link ("InstantLink"): the cloud
// library makes a link for the file, uploads it and parcels the share,
// each step answered through a callback on the library's threads; the user
// gets a mail with the link as soon as it exists. Every step goes to the
// request's share log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <comdef.h>

#include "share/share_request.h"

// StartInstantLinkShare when the policy allows InstantLink; false otherwise.
bool StartInstantLinkIfAllowed(const std::shared_ptr<ShareRequest>& request, const _bstr_t& pdfPath, int synchronous);
// On PowerPoint's thread. True when the link was asked for; with the
// synchronous flag the link comes back at once and only goes to the
// test-automation file.
bool StartInstantLinkShare(const std::shared_ptr<ShareRequest>& request, BSTR pdfPath, int synchronous);

// The library's callbacks and the upload thread's body.
void OnInstantLinkCreated(int32_t code, const std::u16string& first, const std::u16string& second,
                          const std::u16string& third, void* context);
void UploadWorker(std::u16string first, std::u16string second, std::u16string third,
                  std::shared_ptr<ShareRequest> request);
void OnUploadDone(int32_t code, std::u16string first, std::u16string second, void* context, std::u16string last);
void OnParcelDone(int32_t code, const std::u16string& first, const std::u16string& second, const std::u16string& third,
                  void* context);

// With test automation switched on (HKCU ...\VevovOduzudi\TestAutomation,
// "TestAutomationOn" "1"), appends the text as one UTF-8 line to Test.txt
// in the configured "TestAutomationPath" folder; otherwise writes nothing.
void WriteTestAutomationResult(const ShareRequest& request, const std::u16string& text);
