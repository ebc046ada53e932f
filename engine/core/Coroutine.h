#pragma once
// The standard coroutine names, also where the C++ library still keeps them in
// std::experimental (the browser build's). Include this instead of <coroutine>.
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
