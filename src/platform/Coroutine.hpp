#pragma once
// The C++20 coroutine types. libc++ 13 (the browser build's) still has them only in
// <experimental/coroutine>; there they are brought into std, where the rest of the code looks.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
