#pragma once
// Live(ref): the target of a Ref that a test expects to be alive; throws (failing the test) when
// it is gone, so the test never dereferences an empty Ref.
#include <stdexcept>

#include "platform/Ref.hpp"

namespace tessaro::test {

template <class T>
T& Live(const Ref<T>& ref) {
    T* target = ref.get();
    if (!target) throw std::runtime_error("a reference the test expects to be alive is empty");
    return *target;
}

template <class T>
T& Live(T* pointer) {
    if (!pointer) throw std::runtime_error("a pointer the test expects to be set is null");
    return *pointer;
}

}  // namespace tessaro::test
