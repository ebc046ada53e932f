#pragma once
// A cheap identity for each C++ class, for finding components by their class in every frame.
// typeid and dynamic_cast do the same job, but in the browser build they compare type names and
// walk the class tree in the C++ run-time library, far dearer than comparing one pointer.
#include <type_traits>

namespace eng {

using TypeTag = const void*;

namespace detail {
template <class T>
struct TagAnchor {
    // One object per class in the whole program (an inline variable): its address is the tag.
    static constexpr char anchor = 0;
};
}  // namespace detail

template <class T>
constexpr TypeTag TagOf() {
    return &detail::TagAnchor<std::remove_cv_t<T>>::anchor;
}

}  // namespace eng
