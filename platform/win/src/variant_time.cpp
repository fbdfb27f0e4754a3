// DATE <-> SYSTEMTIME. Times are whole seconds: milliseconds are ignored
// on the way in and rounded on the way out, as OLE Automation does.
#include "oleauto.h"
#include "win/com_variant_text.h"

extern "C" {

INT WINAPI SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE* pvtime) {
    if (!lpSystemTime || !pvtime) return FALSE;
    return win::com::system_time_to_date(*lpSystemTime, *pvtime) ? TRUE : FALSE;
}

INT WINAPI VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime) {
    if (!lpSystemTime) return FALSE;
    return win::com::date_to_system_time(vtime, *lpSystemTime) ? TRUE : FALSE;
}

}  // extern "C"
