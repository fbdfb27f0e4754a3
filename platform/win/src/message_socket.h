// Messages between processes: each process that has published windows binds
// a Unix datagram socket in the runtime folder. The thread that made the
// first window owns the socket and reads it whenever it looks for messages;
// what arrives goes into the queue of the target window's thread.
#pragma once

#include <string>

#include "window_shared.h"
#include "windows.h"

namespace win::msgsock {

// The path of this process's socket, binding it on first use (the caller's
// thread becomes its reader); empty when it cannot be bound.
const std::string& path();
int fd();  // -1 until bound
DWORD reader_thread();

// Reads every waiting datagram and routes it.
void drain();

// ERROR_NOT_ENOUGH_QUOTA when the receiver's socket is full,
// ERROR_INVALID_WINDOW_HANDLE when it is gone.
bool post(const window_shared::PublishedWindow& target, UINT message, WPARAM wparam, LPARAM lparam);
// Waits for the answer while the receiving process lives, at most timeout_ms
// (INFINITE for no limit); false with ERROR_TIMEOUT or
// ERROR_INVALID_WINDOW_HANDLE.
bool send(const window_shared::PublishedWindow& target, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms,
          LRESULT* result);
void reply(const std::string& reply_path, uint64_t call_id, LRESULT result);

}  // namespace win::msgsock
