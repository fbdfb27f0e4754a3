// The current version of a COM ProgID.
#pragma once

#include <comdef.h>

// HKCR\<ProgID>\CurVer's default value when it is a string; empty otherwise.
void GetCurVerProgID(_bstr_t& result, const _bstr_t& prog_id);
