#pragma once
// A value held behind a pointer, for records that contain themselves (a solid's
// history holds solids) or are large and rarely changed (the document's
// tables, so an undo snapshot shares every table its step did not touch). Copies share the
// pointee until one of them is changed through `mut()`, which copies first when
// the pointee is shared. Equality and hashing look at the value, never at the
// pointer, so a NaN inside still makes the value unequal to itself.

#include "engine/Math/Hash.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace zorva {

template <class T>
class Indirect {
public:
    Indirect() : ptr_(std::make_shared<T>()) {}
    Indirect(T value) : ptr_(std::make_shared<T>(std::move(value))) {}

    const T& operator*() const { return *ptr_; }
    const T* operator->() const { return ptr_.get(); }
    const T& get() const { return *ptr_; }

    // Writable access; unshares first.
    T& mut() {
        if (ptr_.use_count() > 1) ptr_ = std::make_shared<T>(*ptr_);
        return const_cast<T&>(*ptr_);
    }

    // Read access to a held container, so a shared table reads like the
    // container itself: `for (const Layer& l : doc.layers)`.
    auto begin() const { return ptr_->begin(); }
    auto end() const { return ptr_->end(); }
    auto size() const { return ptr_->size(); }
    bool empty() const { return ptr_->empty(); }
    decltype(auto) operator[](std::size_t i) const { return (*ptr_)[i]; }
    decltype(auto) front() const { return ptr_->front(); }
    decltype(auto) back() const { return ptr_->back(); }

    // True when both hold the very same storage (a cheap "unchanged" test).
    bool sharesStorageWith(const Indirect& other) const { return ptr_ == other.ptr_; }

    friend bool operator==(const Indirect& l, const Indirect& r) { return *l.ptr_ == *r.ptr_; }

private:
    std::shared_ptr<const T> ptr_;
};

template <class T>
void hashAppend(Hasher& h, const Indirect<T>& v) {
    hashAppend(h, *v);
}

}  // namespace zorva
