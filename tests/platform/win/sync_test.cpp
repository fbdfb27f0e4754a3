// Critical sections, events, mutexes, threads, the wait functions and the
// time conversions.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "win/files.h"
#include "win/sync.h"

namespace {

// A critical section counts the entries of its owner, so another thread gets in only after as many
// leaves as enters.
TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
    CRITICAL_SECTION cs;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));  // the owner may enter again
    // It starts as TRUE so that the FALSE checked below must come from the other thread's attempt.
    BOOL other_entered = TRUE;
    std::thread([&] { other_entered = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(other_entered);
    // Two leaves match the Enter and the successful TryEnter. After only one the section would
    // still be owned and the next thread would fail.
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        other_entered = TryEnterCriticalSection(&cs);
        // The thread that entered must also be the one that leaves, and it has to do so before it
        // ends.
        if (other_entered) LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(other_entered);
    DeleteCriticalSection(&cs);
}

// Eight threads of 20000 rounds each must add up to exactly 160000.
TEST(CriticalSection, SerialisesContendedUpdates) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    long counter = 0;  // deliberately not atomic
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                EnterCriticalSection(&cs);
                // Reading and writing in separate steps gives a second thread room to slip in
                // between. If the lock failed to exclude it, increments would be lost and the
                // total would fall short.
                long seen = counter;
                counter = seen + 1;
                LeaveCriticalSection(&cs);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 8 * 20000);
    DeleteCriticalSection(&cs);
}

// Increment and decrement return the new value, while the exchange calls return the old one. The
// variable goes 5, 6, 5, 9, 12, and finally 1.
TEST(Interlocked, ReturnTheWindowsValues) {
    LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12);  // no match: unchanged
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
    int a = 0, b = 0;
    PVOID p = &a;
    // The argument order is target, new value, expected value. The pointer equals &a, so it is
    // replaced by &b and the old &a is returned.
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &a), &a);
    EXPECT_EQ(p, &b);
    EXPECT_EQ(InterlockedExchangePointer(&p, nullptr), &b);
}

TEST(Event, AutoResetReleasesOneWaitManualResetStaysSet) {
    // The second argument chooses manual reset and the third the initial state, so both events
    // start unset.
    HANDLE automatic = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(automatic, nullptr);
    // A timeout of 0 only polls the state and never blocks.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), DWORD(WAIT_TIMEOUT));
    SetEvent(automatic);
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), DWORD(WAIT_OBJECT_0));
    // The successful wait before this one consumed the automatic event's signal, whereas the
    // manual event stays set until ResetEvent.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(manual, 0), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(manual, 0), DWORD(WAIT_OBJECT_0));
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), DWORD(WAIT_TIMEOUT));
    CloseHandle(automatic);
    CloseHandle(manual);
}

TEST(Event, WakesAWaiterOnAnotherThread) {
    HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread waiter([&] {
        if (WaitForSingleObject(go, INFINITE) == WAIT_OBJECT_0) SetEvent(done);
    });
    // The signal is kept until a wait takes it, so the test passes whether the other thread is
    // already waiting or has yet to start.
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(done, INFINITE), DWORD(WAIT_OBJECT_0));
    // The thread uses both handles, so it is joined before they are closed.
    waiter.join();
    CloseHandle(go);
    CloseHandle(done);
}

TEST(Event, NamesOpenTheSameObject) {
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"sync_test.named");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    // Creating an event under a name in use returns a handle to the existing object and reports
    // that through the last error. The call still succeeds, so only the last error tells the two
    // cases apart.
    HANDLE second = CreateEventW(nullptr, TRUE, FALSE, u"sync_test.named");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    SetEvent(first);
    EXPECT_EQ(WaitForSingleObject(second, 0), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"sync_test.named"), nullptr);  // taken by another kind
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(first);
    CloseHandle(second);
    // The name lasts only as long as some handle to the object is open. Both are closed by now, so
    // there is nothing left to open.
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"sync_test.named"), nullptr);
}

TEST(Mutex, IsOwnedRecursivelyByOneThread) {
    // The second argument makes the creating thread the owner at once, with a count of 1.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), DWORD(WAIT_OBJECT_0));  // owner again: count 2
    DWORD other = 0;
    BOOL other_released = TRUE;
    // A thread that does not own the mutex can neither take it nor release it.
    std::thread([&] {
        other = WaitForSingleObject(mutex, 0);
        other_released = ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(other, DWORD(WAIT_TIMEOUT));
    EXPECT_FALSE(other_released);
    // Two releases undo the initial ownership and the extra wait. The third finds the mutex
    // unowned and fails.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));
    std::thread([&] {
        other = WaitForSingleObject(mutex, 0);
        // Releasing before the thread ends keeps the mutex from being abandoned by its owner.
        ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(other, DWORD(WAIT_OBJECT_0));
    CloseHandle(mutex);
}

TEST(Wait, MultipleObjectsAnyOrAll) {
    HANDLE a = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Only b starts out set, so waiting for all must time out and waiting for any can succeed.
    HANDLE b = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE both[] = {a, b};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(b, 0), DWORD(WAIT_OBJECT_0));  // a failed wait-all took nothing
    // The wait just above reset b, so it has to be set again.
    SetEvent(b);
    // A wait for any object returns WAIT_OBJECT_0 plus the array index of the one that was set,
    // here 1 for b.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), DWORD(WAIT_OBJECT_0 + 1));
    SetEvent(a);
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), DWORD(WAIT_OBJECT_0));
    // The successful wait for all took both signals at once, so nothing is left to wait for.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), DWORD(WAIT_TIMEOUT));
    CloseHandle(a);
    CloseHandle(b);

    // A closed handle must be recognised and refused with an error rather than waited on.
    HANDLE stale = a;
    EXPECT_EQ(WaitForSingleObject(stale, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForMultipleObjects(0, both, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// Hands the thread's parameter back as its exit code, so the test can follow one number through
// creation, run and exit.
DWORD WINAPI return_parameter(LPVOID p) { return DWORD(reinterpret_cast<uintptr_t>(p)); }

TEST(Thread, HandleSignalsAtExitWithTheReturnValue) {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, return_parameter, reinterpret_cast<LPVOID>(uintptr_t(17)),
                                 CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadId(thread), id);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    // 259 is the STILL_ACTIVE code, which stands in for an exit code until the thread has
    // finished.
    EXPECT_EQ(code, 259u);  // still active while suspended
    EXPECT_EQ(WaitForSingleObject(thread, 0), DWORD(WAIT_TIMEOUT));
    // ResumeThread returns the suspend count from before the call. It was 1, so the thread now
    // runs.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), DWORD(WAIT_OBJECT_0));
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 17u);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(Time, FileTimeAndSystemTimeConvertBothWays) {
    struct Case {
        SYSTEMTIME st;  // wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds
        ULONGLONG ticks;
    };
    // Ticks are units of 100 ns since the start of 1601, which makes the first case 0. The start
    // of 1970 is 11644473600 seconds later, times 10000000 ticks. The third case falls on a leap
    // day in a century year, one millisecond before midnight.
    const Case cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
        {{2000, 2, 2, 29, 23, 59, 59, 999}, 125963423999990000ULL},
        {{2024, 12, 2, 31, 12, 30, 15, 250}, 133801218152500000ULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.st.wYear);
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        // The 64-bit tick count is split over two 32-bit halves, which are joined here for the
        // comparison.
        EXPECT_EQ((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, c.ticks);
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        // The tick count carries no weekday, so this one has to be worked out from the date, with
        // Sunday as 0.
        EXPECT_EQ(back.wDayOfWeek, c.st.wDayOfWeek);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
    }
    // In order: 29 February in a year without one, a date before the 1601 epoch, month 13, and
    // hour 24.
    const SYSTEMTIME invalid[] = {{2023, 2, 0, 29, 0, 0, 0, 0},
                                  {1600, 12, 0, 31, 0, 0, 0, 0},
                                  {2024, 13, 0, 1, 0, 0, 0, 0},
                                  {2024, 1, 0, 1, 24, 0, 0, 0}};
    for (const auto& st : invalid) {
        FILETIME ft{};
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

TEST(Time, ClocksMoveForward) {
    ULONGLONG before = GetTickCount64();
    LARGE_INTEGER frequency, start, end;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // At ten million counts per second one count is 100 ns, and one millisecond is 10000 counts.
    // The 20 ms sleep below must therefore add at least 200000.
    EXPECT_EQ(frequency.QuadPart, 10000000);
    QueryPerformanceCounter(&start);
    Sleep(20);
    QueryPerformanceCounter(&end);
    // Sleep may take longer than asked, so the clock checks set a lower bound only.
    EXPECT_GE(GetTickCount64(), before + 20);
    EXPECT_GE(end.QuadPart - start.QuadPart, 20 * 10000);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    SYSTEMTIME st;
    FileTimeToSystemTime(&now, &st);
    EXPECT_GE(st.wYear, 2024);
}

}  // namespace
