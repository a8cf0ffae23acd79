#pragma once
// The coroutine library: the standard one, or, on standard libraries that have it only as
// the experimental one (the browser build's libc++ 13), that one under the standard names.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
